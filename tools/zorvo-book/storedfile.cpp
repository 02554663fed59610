/*
 * Reads book files and test packages into their stored records and writes them back, keeping
 * pictures and texts as raw bytes. A device is tried as a book and then as a package; if neither
 * is accepted, it is either read again as a damaged book or returned as unknown with the reasons.
 * The parsers walk the blocks in file order, hold counts and block sizes against the bytes left,
 * and leave the first fault in a problem string. Writing goes through QSaveFile, so the target is
 * replaced only at commit.
 */
#include "storedfile.h"

#include "book/book.h"
#include "book/bookfile.h"
#include "quiz/testpackage.h"
#include "records/bytereader.h"
#include "records/scrambledfile.h"
#include "records/scrambler.h"
#include "records/writefailure.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <future>

namespace zorvo::booktool {

namespace {

constexpr qsizetype HeaderSize = qsizetype(sizeof(BookFileHeader));
constexpr qsizetype LookSize = qsizetype(sizeof(LookAssignments));
constexpr qsizetype TestSize = qsizetype(sizeof(TestRecord));
constexpr qsizetype QuestionSize = qsizetype(sizeof(QuestionRecord));
constexpr qsizetype ComponentSize = qsizetype(sizeof(ComponentRecord));

// The header's magic field exactly as the program writes it.
const QByteArray &writtenMagic()
{
    // The magic is taken from the book writer itself: an empty book is written, unscrambled and
    // cut to the length of the field. Being static, it is worked out once, on the first call.
    static const QByteArray magic = [] {
        Book empty;
        TestPackage none;
        resetTestPackage(none);
        QByteArray bytes = writeBook(empty, none);
        scramble(bytes.data(), bytes.size(), ScrambleDirection::Backward);
        return bytes.left(qsizetype(sizeof BookFileHeader::magic));
    }();
    return magic;
}

QString bytesText(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

// Splits a block of `size` bytes of [int32 length, bytes] entries.
bool splitEntries(ByteSource &in, qsizetype size, QList<QByteArray> &entries, const QString &what, QString &problem)
{
    // Here left counts down the block and not the whole source, so an entry cannot run on into the
    // next block. In a block of 10 bytes, a length of 6 uses it up exactly, while a length of 7 is
    // refused because only 6 bytes remain after the length. A block of size 0 yields no entries.
    for (qsizetype left = size; left > 0;) {
        std::int32_t length = 0;
        if (left < 4 || !in.readInt32(length)) {
            problem = QStringLiteral("%1 block ends inside the length of entry %2").arg(what).arg(entries.size());
            return false;
        }
        left -= 4;
        QByteArray bytes;
        // A length of 0 is valid and appends an empty entry, which keeps the numbers of the
        // entries after it.
        if (length < 0 || length > left || !in.readBytes(length, bytes)) {
            problem = QStringLiteral("%1 %2 claims %3 but %4 remain")
                          .arg(what)
                          .arg(entries.size())
                          .arg(bytesText(length))
                          .arg(bytesText(left));
            return false;
        }
        left -= length;
        entries.append(std::move(bytes));
    }
    return true;
}

// The plain (unscrambled) bytes of a test package, to the end of `in`.
bool parsePackage(ByteSource &in, StoredPackage &package, QString &problem)
{
    if (!in.readRecord(package.header)) {
        problem = QStringLiteral("%1 cannot hold the 780-byte package header").arg(bytesText(in.remaining()));
        return false;
    }
    std::int32_t testCount = 0;
    // Every test takes at least its record and a 4-byte question count, so the division caps the
    // count before the list is resized. With room for exactly three such tests, 3 passes and 4 is
    // refused, and a damaged count cannot ask for a huge allocation.
    if (!in.readInt32(testCount) || testCount < 0 || testCount > in.remaining() / (TestSize + 4)) {
        problem = QStringLiteral("the test count %1 does not fit the package").arg(testCount);
        return false;
    }
    package.tests.resize(testCount);
    for (qsizetype t = 0; t < package.tests.size(); ++t) {
        Test &test = package.tests[t];
        std::int32_t questionCount = 0;
        // The cast narrows the read to the record part that lies on disk; the question list is not
        // stored there and is filled below from the count that follows.
        if (!in.readRecord(static_cast<TestRecord &>(test)) || !in.readInt32(questionCount) || questionCount < 0
            || questionCount > in.remaining() / (QuestionSize + 4)) {
            problem = QStringLiteral("test %1 does not fit the package (question count %2)").arg(t).arg(questionCount);
            return false;
        }
        test.questions.resize(questionCount);
        for (qsizetype q = 0; q < test.questions.size(); ++q) {
            Question &question = test.questions[q];
            std::int32_t componentCount = 0;
            // A component is a flat record with no count behind it, so the divisor here has no
            // extra 4 bytes.
            if (!in.readRecord(static_cast<QuestionRecord &>(question)) || !in.readInt32(componentCount)
                || componentCount < 0 || componentCount > in.remaining() / ComponentSize) {
                problem = QStringLiteral("test %1 question %2 does not fit the package (component count %3)")
                              .arg(t)
                              .arg(q)
                              .arg(componentCount);
                return false;
            }
            question.components.resize(componentCount);
            // The components are read as one run straight into the list. The check above keeps the
            // product within the bytes remaining.
            if (!in.read(question.components.data(), componentCount * ComponentSize)) {
                problem = QStringLiteral("test %1 question %2 ends inside its components").arg(t).arg(q);
                return false;
            }
        }
    }
    std::int32_t pictureBlockSize = 0;
    if (!in.readInt32(pictureBlockSize)) {
        problem = QStringLiteral("the package ends before its picture block");
        return false;
    }
    // splitEntries takes its size as given, so the block has to be held against the source first.
    if (pictureBlockSize < 0 || pictureBlockSize > in.remaining()) {
        problem = QStringLiteral("the picture block claims %1 but %2 remain")
                      .arg(bytesText(pictureBlockSize))
                      .arg(bytesText(in.remaining()));
        return false;
    }
    if (!splitEntries(in, pictureBlockSize, package.pictures, QStringLiteral("picture"), problem)) {
        return false;
    }
    // The RTF strings have no block length of their own: they take all that is left. Within a book
    // this relies on the source being limited to the test block by enterPart.
    return splitEntries(in, in.remaining(), package.rtfStrings, QStringLiteral("RTF string"), problem);
}

// A book file, read a piece at a time and unscrambled on the way. Every
// block that is read whole is flagged.
bool parseBook(ScrambledFileSource &in, StoredFile &file, QString &problem)
{
    StoredBook &book = file.book;
    const qsizetype fileSize = in.remaining();
    BookFileHeader header;
    if (!in.readRecord(header) || !in.readRecord(book.settings)) {
        problem = QStringLiteral("%1 cannot hold the header and the settings").arg(bytesText(fileSize));
        return false;
    }
    const QByteArray &magic = writtenMagic();
    // Only noted: a different magic is not a framing fault and does not stop the read.
    book.magicFillerZero = std::memcmp(header.magic, magic.constData(), std::size_t(magic.size())) == 0;

    // The size must divide evenly into records: 2720 bytes make two, while 2000 bytes are refused.
    // Past this check the resize is exact and bounded by the file.
    if (header.treeSize < 0 || header.treeSize % qsizetype(sizeof(TreeItem)) != 0 || header.treeSize > in.remaining()) {
        problem = QStringLiteral("the tree block of %1 is not a whole number of 1360-byte records within the file")
                      .arg(bytesText(header.treeSize));
        return false;
    }
    book.tree.resize(header.treeSize / qsizetype(sizeof(TreeItem)));
    if (!in.read(book.tree.data(), header.treeSize)) {
        problem = QStringLiteral("the file ends inside its tree block");
        return false;
    }
    // Each flag is set only once its block is complete, so a fault further on still leaves the
    // caller knowing which blocks can be used.
    file.treeRead = true;

    book.lookSize = header.lookSize;
    if (header.lookSize < 0 || header.lookSize > in.remaining()) {
        problem = QStringLiteral("the look block of %1 does not fit the file").arg(bytesText(header.lookSize));
        return false;
    }
    // The defaults go in first because a shorter block overwrites only the leading bytes. A block
    // 8 bytes short leaves the last 8 at their defaults; one 8 bytes too long fills the record and
    // has its last 8 skipped.
    applyLookDefaults(book.look);
    if (!in.read(&book.look, std::min(LookSize, qsizetype(header.lookSize)))
        || !in.skip(std::max<qsizetype>(0, header.lookSize - LookSize))) {
        problem = QStringLiteral("the file ends inside its look block");
        return false;
    }
    file.lookRead = true;

    std::int32_t helpLength = 0;
    if (!in.readInt32(helpLength) || !in.readBytes(helpLength, book.helpText)) {
        problem = QStringLiteral("the help text of %1 does not fit the file").arg(bytesText(helpLength));
        return false;
    }

    if (header.picturesSize < 0 || header.picturesSize > in.remaining()) {
        problem = QStringLiteral("the picture block of %1 does not fit the file").arg(bytesText(header.picturesSize));
        return false;
    }
    if (!splitEntries(in, header.picturesSize, book.pictures, QStringLiteral("picture"), problem)) {
        return false;
    }
    file.picturesRead = true;

    std::int32_t packageSize = 0;
    if (!in.readInt32(packageSize)) {
        problem = QStringLiteral("the file ends before the length of its test block");
        return false;
    }
    if (packageSize < 0 || packageSize > in.remaining()) {
        problem = QStringLiteral("the test block of %1 does not fit the file").arg(bytesText(packageSize));
        return false;
    }
    // A length of 0 means that the book has no test block. The package then stays as constructed,
    // and packageRead is still set below.
    book.hasPackage = packageSize > 0;
    if (book.hasPackage) {
        // The test block carries a scrambling layer of its own.
        in.enterPart(packageSize, ScrambleDirection::Forward);
        QString packageProblem;
        const bool read = parsePackage(in, book.package, packageProblem);
        // The part is left before the outcome is looked at, since trailingBytes below must be
        // measured against the file and not the block.
        in.leavePart();
        if (!read) {
            problem = QStringLiteral("test block: ") + packageProblem;
            return false;
        }
    }
    file.packageRead = true;
    book.trailingBytes = in.remaining();
    if (book.trailingBytes > 0) {
        // Bytes left over count as a framing fault, although every block has been read and flagged
        // by now.
        problem = QStringLiteral("%1 after the test block").arg(bytesText(book.trailingBytes));
        return false;
    }
    return true;
}

// Reads the device as a book file: what framed, why not, and the check of
// every byte. False when the device failed.
bool readAsBook(QIODevice &device, qint64 size, StoredFile &asBook, bool &framed, QString &problem, std::uint8_t &check)
{
    // The same device may be read up to three times, so each pass starts by rewinding it.
    device.seek(0);
    ScrambledFileSource in(device, size, ScrambleDirection::Backward);
    framed = parseBook(in, asBook, problem);
    in.leavePart(); // a fault inside the test block leaves the reader there
    in.readToEnd(); // the check takes in every byte, read or not
    check = in.check();
    // Bad content is not a failure here: it returns true with framed false and the reason in
    // problem.
    return !in.failed();
}

} // namespace

// A book without faults needs both a zero check and whole framing. Failing that, the content is a
// package if it frames as one. Failing that too, either sign of a book is enough to return it as a
// damaged one: whole framing with a check of 0x1f gives kind Book and a single problem line. With
// neither sign the kind stays Unknown.
StoredFile readStoredFile(QIODevice &device, QString *error)
{
    StoredFile file;
    const qint64 size = device.size();
    if (size <= 0) {
        // An empty file is reported as a problem of its content, and error is left untouched.
        file.problems.append(QStringLiteral("the file is empty"));
        return file;
    }
    // A device failure gives back a blank StoredFile with no problem lines; the reason goes only
    // into error.
    const auto failed = [&] {
        if (error) {
            *error = device.errorString().isEmpty() ? QStringLiteral("the file could not be read to its end")
                                                    : device.errorString();
        }
        return StoredFile {};
    };
    StoredFile asBook;
    QString bookProblem;
    bool bookFramed = false;
    std::uint8_t check = 0;
    if (!readAsBook(device, size, asBook, bookFramed, bookProblem, check)) {
        return failed();
    }
    if (check == 0 && bookFramed) {
        asBook.kind = StoredKind::Book;
        return asBook;
    }
    // Not held while the file is read as a package: a large file would be
    // in memory twice. A book that reads in part is read again below.
    asBook = StoredFile {};

    device.seek(0);
    // A package is unscrambled in the other direction than a book, so what the first pass read is
    // of no use here and a new source starts from the beginning.
    ScrambledFileSource asPackage(device, size, ScrambleDirection::Forward);
    StoredPackage package;
    QString packageProblem;
    const bool packageFramed = parsePackage(asPackage, package, packageProblem);
    if (asPackage.failed()) {
        return failed();
    }
    // Framing alone decides for a package; no check byte is consulted.
    if (packageFramed) {
        file.kind = StoredKind::Package;
        file.package = std::move(package);
        file.packageRead = true;
        return file;
    }
    package = StoredPackage {};

    // The cast makes the byte print as a number and not as a character; a check of 5 shows as
    // 0x05.
    const QString checkProblem = QStringLiteral("check byte: the content does not sum to zero (off by 0x%1)")
                                     .arg(int(check), 2, 16, QLatin1Char('0'));
    if (check == 0 || bookFramed) {
        if (!readAsBook(device, size, asBook, bookFramed, bookProblem, check)) {
            return failed();
        }
        asBook.kind = StoredKind::Book;
        if (check != 0) {
            asBook.problems.append(checkProblem);
        }
        if (!bookFramed) {
            asBook.problems.append(QStringLiteral("framing: ") + bookProblem);
        }
        return asBook;
    }
    file.problems.append(QStringLiteral("neither a book file (%1; %2) nor a test package (%3)")
                             .arg(checkProblem, bookProblem, packageProblem));
    return file;
}

StoredFile readStoredFile(const QByteArray &fileBytes)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened, as QBuffer ignores setData on an open
    // buffer.
    buffer.setData(fileBytes);
    buffer.open(QIODevice::ReadOnly);
    return readStoredFile(buffer, nullptr);
}

StoredFile readStoredFile(const QString &path, QString *error)
{
    // Only a regular file: a device or a FIFO would be read without end.
    const QFileInfo info(path);
    // A path that does not exist gets past this test, so that the open below supplies the system's
    // reason.
    if (info.exists() && !info.isFile()) {
        if (error) {
            *error = QStringLiteral("not a regular file");
        }
        return {};
    }
    if (info.size() > MaxStoredFileBytes) {
        if (error) {
            *error = QStringLiteral("%1 bytes, more than a book file or test package can hold (%2)")
                         .arg(info.size())
                         .arg(MaxStoredFileBytes);
        }
        return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = f.errorString();
        }
        return {};
    }
    // Read a piece at a time, never whole.
    return readStoredFile(f, error);
}

namespace {

qsizetype entriesSize(const QList<QByteArray> &entries)
{
    qsizetype size = 0;
    for (const QByteArray &e : entries) {
        // Each entry costs its bytes and a 4-byte length, empty ones included: entries of 3 and 0
        // bytes take 7 + 4 = 11. The book header's picture size comes from here, so this must
        // agree with the loop that writes the pictures.
        size += 4 + e.size();
    }
    return size;
}

// The two fours stand for the test count and the length of the picture block. The result only
// reserves memory in writeStoredPackage.
qsizetype packageSize(const StoredPackage &package)
{
    qsizetype size
        = qsizetype(sizeof(PackageHeader)) + 4 + 4 + entriesSize(package.pictures) + entriesSize(package.rtfStrings);
    for (const Test &test : package.tests) {
        size += TestSize + 4;
        for (const Question &question : test.questions) {
            size += QuestionSize + 4 + question.components.size() * ComponentSize;
        }
    }
    return size;
}

void appendPackage(QByteArray &out, const StoredPackage &package)
{
    appendTestPackage(out, package.header, package.tests, package.pictures, package.rtfStrings);
}

} // namespace

QByteArray writeStoredPackage(const StoredPackage &package)
{
    QByteArray out;
    out.reserve(packageSize(package));
    appendPackage(out, package);
    return out;
}

bool saveStoredBook(const StoredBook &book, const QString &path, QString *error)
{
    // The file is streamed through the book file's writer rather than built
    // whole, as a large book would otherwise take a buffer of its own size.
    // The test block is built meanwhile.
    auto packageBytes = std::async(std::launch::async, [&book] { return writeStoredPackage(book.package); });

    // The header goes out first in a streamed file, so the block sizes are worked out from the
    // lists before anything is written. They must match what is appended below, or parseBook will
    // lose its place.
    BookFileHeader header {};
    const QByteArray &magic = writtenMagic();
    std::memcpy(header.magic, magic.constData(), std::size_t(magic.size()));
    header.treeSize = std::int32_t(book.tree.size() * qsizetype(sizeof(TreeItem)));
    // The look block is written at full size whatever length was read, which is why the read
    // length is kept apart in book.lookSize.
    header.lookSize = std::int32_t(LookSize);
    header.picturesSize = std::int32_t(entriesSize(book.pictures));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        // Even this early return waits for the test block: a future from std::async joins in its
        // destructor, so the task cannot outlive its reference to book.
        return false;
    }
    BookFileWriter out(file);
    out.appendRecord(header);
    out.appendRecord(book.settings);
    out.append(reinterpret_cast<const char *>(book.tree.constData()), header.treeSize);
    out.appendRecord(book.look);
    // From here the order mirrors parseBook: help text, pictures, test block, each text or picture
    // behind its own length.
    out.appendInt32(std::int32_t(book.helpText.size()));
    out.append(book.helpText);
    for (const QByteArray &picture : book.pictures) {
        out.appendInt32(std::int32_t(picture.size()));
        out.append(picture);
    }
    // The length precedes the block, so the finished package is needed here; get waits for it and
    // passes on an exception from the task. hasPackage is not asked, so a book read without a test
    // block is written with one.
    const QByteArray package = packageBytes.get();
    out.appendInt32(std::int32_t(package.size()));
    out.append(package);
    // finish must succeed before commit. On failure the temporary file is dropped and whatever
    // stands at path remains.
    if (!out.finish(error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

bool writableTarget(const QString &path, const QStringList &inputs, QString *error)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (error) {
            *error = QStringLiteral("not a regular file; it would be replaced by one");
        }
        return false;
    }
    for (const QString &input : inputs) {
        // Canonical paths resolve links and relative parts, so ./a.ful and a.ful count as the same
        // file. The exists test matters because a missing file has an empty canonical path, and a
        // missing target would otherwise equal a missing input.
        if (info.exists() && QFileInfo(input).canonicalFilePath() == info.canonicalFilePath()) {
            if (error) {
                *error = QStringLiteral("is one of the inputs");
            }
            return false;
        }
    }
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    // The bytes go to a temporary file, so a short write is cancelled without path having been
    // touched.
    if (!writeAll(file, bytes.constData(), bytes.size(), error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

} // namespace zorvo::booktool
