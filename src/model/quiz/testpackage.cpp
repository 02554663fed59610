/*
 * Converts a TestPackage to and from its scrambled byte form, in files, streams and memory. Saving
 * gathers the picture bytes, lays out the whole package in one array through appendTestPackage and
 * scrambles it last. The loaders differ only in where the bytes come from: each one that gets its
 * data ends in readTestPackage, which empties the model and lets readPackage fill it. Reader and
 * writer must keep the same order: header, tests with their questions and components, the picture
 * block, then the rich-text strings up to the end.
 */
#include "testpackage.h"

#include "records/bytereader.h"
#include "records/scrambledfile.h"
#include "records/scrambler.h"
#include "records/writefailure.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <cstring>
#include <limits>

namespace zorvo {

namespace {

const QString ReadErrorText = QStringLiteral("Stream read error");

// Returns false so that a caller can store the message and fail in one statement; a null error
// drops the message.
bool fail(QString *error, const QString &text)
{
    if (error) {
        *error = text;
    }
    return false;
}

// Counts everything but the pictures, which writeTestPackage adds as it fetches them. The base of
// 788 is the 780-byte header plus two 4-byte numbers, the test count and the picture block size.
// It only sets how much memory is reserved.
qsizetype estimatedSize(const TestPackage &package)
{
    qsizetype size = EmptyPackageSize;
    for (const Test &test : package.tests) {
        size += qsizetype(sizeof(TestRecord)) + 4;
        for (const Question &question : test.questions) {
            size += qsizetype(sizeof(QuestionRecord)) + 4
                + question.components.size() * qsizetype(sizeof(ComponentRecord));
        }
    }
    for (const RtfDocument &rtf : package.rtfDocuments) {
        size += 4 + rtf.size();
    }
    return size;
}

// Reads steps 4 to 8 of a package; returns false at the first shortfall.
bool readPackage(TestPackage &package, ByteSource &in, const PackageReadOptions &options, bool &refused)
{
    if (!in.readRecord(package.header)) {
        return false;
    }
    // Asked before any test is read, so a refusal leaves nothing to undo but the header. Refusal
    // returns true with the flag set, because false would be reported as a read error.
    if (options.askPassword && !package.header.packagePassword.isEmpty()) {
        const ShortString entered = options.passwordPrompt
            ? options.passwordPrompt(QStringLiteral("Введите пароль пакета тестов"))
            : ShortString();
        if (!(entered == package.header.packagePassword)) {
            resetTestPackage(package);
            refused = true;
            return true;
        }
    }

    // Every count is checked against the bytes that could hold it before a
    // list is sized, so a damaged file cannot ask for a huge allocation.
    std::int32_t testCount = 0;
    // A test takes at least 800 bytes, its 796-byte record and a 4-byte question count, so with
    // 1700 bytes left a count of 3 is rejected. The remaining size is taken after the count itself
    // has been read.
    if (!in.readInt32(testCount) || testCount < 0 || testCount > in.remaining() / qsizetype(sizeof(TestRecord) + 4)) {
        return false;
    }
    package.tests.resize(testCount);
    for (Test &test : package.tests) {
        std::int32_t questionCount = 0;
        if (!in.readRecord(static_cast<TestRecord &>(test)) || !in.readInt32(questionCount) || questionCount < 0
            || questionCount > in.remaining() / qsizetype(sizeof(QuestionRecord) + 4)) {
            return false;
        }
        test.questions.resize(questionCount);
        for (Question &question : test.questions) {
            std::int32_t componentCount = 0;
            if (!in.readRecord(static_cast<QuestionRecord &>(question)) || !in.readInt32(componentCount)
                || componentCount < 0 || componentCount > in.remaining() / qsizetype(sizeof(ComponentRecord))) {
                return false;
            }
            question.components.resize(componentCount);
            // Components are stored exactly as they lie in memory, so the whole list is read in
            // one go.
            if (!in.read(question.components.data(), componentCount * qsizetype(sizeof(ComponentRecord)))) {
                return false;
            }
        }
    }

    std::int32_t pictureBlockSize = 0;
    if (!in.readInt32(pictureBlockSize) || pictureBlockSize < 0 || pictureBlockSize > in.remaining()) {
        return false;
    }
    // The pictures stay as their stored bytes; they are decoded when shown.
    for (qsizetype left = pictureBlockSize; left > 0;) {
        std::int32_t length = 0;
        QByteArray bytes;
        // Each picture uses 4 bytes for its length plus its data, and must end inside the block:
        // with 14 bytes left a length of 10 fits and 11 fails. This keeps left from going below
        // zero, so the loop ends exactly at the block's end.
        if (left < 4 || !in.readInt32(length) || length < 0 || length > left - 4 || !in.readBytes(length, bytes)) {
            return false;
        }
        left -= 4 + qsizetype(length);
        package.pictures.appendStored(bytes);
    }

    // No count is stored for the strings, so whatever follows the pictures is read as one; the
    // source must end where the package does.
    while (!in.atEnd()) {
        std::int32_t length = 0;
        RtfDocument bytes;
        if (!in.readInt32(length) || !in.readBytes(length, bytes)) {
            return false;
        }
        package.rtfDocuments.append(bytes);
    }
    return true;
}

} // namespace

void appendTestPackage(QByteArray &out, const PackageHeader &header, const QList<Test> &tests,
                       const QList<QByteArray> &bmpPictures, const QList<RtfDocument> &rtfStrings)
{
    // Bytes already in the array belong to the caller and are not scrambled.
    const qsizetype start = out.size();
    appendRecord(out, header);
    appendInt32(out, std::int32_t(tests.size()));
    for (const Test &test : tests) {
        appendRecord(out, static_cast<const TestRecord &>(test));
        appendInt32(out, std::int32_t(test.questions.size()));
        for (const Question &question : test.questions) {
            appendRecord(out, static_cast<const QuestionRecord &>(question));
            appendInt32(out, std::int32_t(question.components.size()));
            out.append(reinterpret_cast<const char *>(question.components.constData()),
                       question.components.size() * qsizetype(sizeof(ComponentRecord)));
        }
    }

    // The block's total size stands before its pictures, so it is summed first, 4 bytes of length
    // for each included.
    qsizetype picturesSize = 0;
    for (const QByteArray &bmp : bmpPictures) {
        picturesSize += 4 + bmp.size();
    }
    appendInt32(out, std::int32_t(picturesSize));
    for (const QByteArray &bmp : bmpPictures) {
        appendInt32(out, std::int32_t(bmp.size()));
        out.append(bmp);
    }

    for (const RtfDocument &rtf : rtfStrings) {
        appendInt32(out, std::int32_t(rtf.size()));
        out.append(rtf);
    }

    // Comes after the last append, since it must cover every length and record, and appending may
    // move the array's memory.
    scramble(out.data() + start, out.size() - start, ScrambleDirection::Forward);
}

QByteArray writeTestPackage(const TestPackage &package)
{
    QList<QByteArray> pictures;
    pictures.reserve(package.pictures.size());
    qsizetype size = estimatedSize(package);
    for (int i = 0; i < package.pictures.size(); ++i) {
        pictures.append(package.pictures.bytes(i));
        size += 4 + pictures.last().size();
    }
    QByteArray out;
    out.reserve(size);
    appendTestPackage(out, package.header, package.tests, pictures, package.rtfDocuments);
    return out;
}

bool saveTestPackage(const TestPackage &package, QIODevice &stream, QString *error)
{
    const QByteArray bytes = writeTestPackage(package);
    return writeAll(stream, bytes.constData(), bytes.size(), error);
}

bool saveTestPackage(const TestPackage &package, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(error, file.errorString());
    }
    if (!saveTestPackage(package, file, error)) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so
        // cancelling here keeps the old file.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        return fail(error, file.errorString());
    }
    return true;
}

PackageReadResult readTestPackage(TestPackage &package, ByteSource &plain, const PackageReadOptions &options,
                                  QString *error)
{
    resetTestPackage(package);
    bool refused = false;
    const bool ok = readPackage(package, plain, options, refused);
    package.currentTest = -1;
    if (!ok) {
        fail(error, ReadErrorText);
        return PackageReadResult::Failed;
    }
    return refused ? PackageReadResult::PasswordRefused : PackageReadResult::Loaded;
}

PackageReadResult loadTestPackageInPlace(TestPackage &package, char *data, qsizetype size,
                                         const PackageReadOptions &options, QString *error)
{
    // The same direction as in appendTestPackage. The caller's buffer holds the plain bytes
    // afterwards, so it cannot be passed in a second time.
    scramble(data, size, ScrambleDirection::Forward);
    ByteReader in(data, size);
    return readTestPackage(package, in, options, error);
}

PackageReadResult loadTestPackage(TestPackage &package, QIODevice &stream, const PackageReadOptions &options,
                                  QString *error)
{
    // A sequential device such as a socket can neither seek nor tell its full size, so its data is
    // collected in memory first.
    if (stream.isSequential()) {
        QByteArray bytes = stream.readAll();
        return loadTestPackageInPlace(package, bytes.data(), bytes.size(), options, error);
    }
    // Read straight into the records, without a copy of the whole file.
    stream.seek(0);
    ScrambledFileSource in(stream, stream.size(), ScrambleDirection::Forward);
    const PackageReadResult result = readTestPackage(package, in, options, error);
    // A device error replaces the general read message; a damaged package on a working device
    // keeps it.
    if (result == PackageReadResult::Failed && in.failed() && error) {
        *error = stream.errorString();
    }
    return result;
}

PackageReadResult loadTestPackage(TestPackage &package, const QString &path, const PackageReadOptions &options,
                                  QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // readTestPackage is not reached from here, so the old model has to be cleared separately.
        resetTestPackage(package);
        fail(error, file.errorString());
        return PackageReadResult::Failed;
    }
    return loadTestPackage(package, file, options, error);
}

} // namespace zorvo
