/*
 * Reads and writes the book file: header, settings, tree, look, help text, pictures and test
 * package, in that order, as one scrambled stream whose bytes fold to zero by exclusive-or. Saving
 * runs through writeBook into a BookFileWriter, which scrambles chunk by chunk and goes back to
 * set the check byte in the header. Loading runs through readBook into a fresh book, moved over
 * the caller's only after framing and check hold. A change to the order or size of a block has to
 * be made in readBook and writeBook alike.
 */
#include "bookfile.h"

#include "book.h"
#include "quiz/testpackage.h"
#include "records/scrambledfile.h"
#include "records/scrambler.h"
#include "records/writefailure.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace zorvo {

namespace {

constexpr char MagicText[] = "Zorvo_v1.0";
constexpr std::int32_t LookBlockSize = std::int32_t(sizeof(LookAssignments));
constexpr qsizetype CheckAt = qsizetype(offsetof(BookFileHeader, check));
// A multiple of 8, so every chunk starts on key byte 7.
constexpr qsizetype ChunkSize = 1 << 20;

// Returns false so that a caller can set the message and leave in one statement; error may be
// null.
bool fail(QString *error, const QString &text)
{
    if (error) {
        *error = text;
    }
    return false;
}

// Reads the file into a fresh book and package, every block straight into
// its records; the check is folded on the way and tested by the caller.
bool readBook(ScrambledFileSource &in, Book &book, TestPackage &package)
{
    BookFileHeader header;
    if (!in.readRecord(header) || !in.readRecord(book.settings)) {
        return false;
    }

    // The size must be whole records and fit in what is left of the file. This comes before the
    // resize, so a damaged size cannot ask for a huge allocation.
    if (header.treeSize < 0 || header.treeSize % qsizetype(sizeof(TreeItem)) != 0 || header.treeSize > in.remaining()) {
        return false;
    }
    book.tree.resize(header.treeSize / qsizetype(sizeof(TreeItem)));
    if (!in.read(book.tree.data(), header.treeSize)) {
        return false;
    }

    if (header.lookSize < 0) {
        return false;
    }
    // The block may differ in size from LookAssignments: a shorter one fills the front and leaves
    // the rest as constructed, a longer one has its tail skipped.
    if (header.lookSize > 0) {
        const qsizetype intoBlock = std::min<qsizetype>(header.lookSize, LookBlockSize);
        if (!in.read(&book.look, intoBlock) || !in.skip(header.lookSize - intoBlock)) {
            return false;
        }
    }

    std::int32_t helpLength = 0;
    QByteArray help;
    if (!in.readInt32(helpLength) || !in.readBytes(helpLength, help)) {
        return false;
    }
    book.helpText = fromCp1251(help);

    // Needed again after the read, since a stored count of 0 means that the stored picture numbers
    // do not apply.
    applyLookDefaults(book.look);

    // The pictures stay as their stored bytes; they are decoded when shown.
    if (header.picturesSize < 0 || header.picturesSize > in.remaining()) {
        return false;
    }
    // Each picture is a 4-byte length and its bytes, and together they must use up picturesSize
    // exactly. Two pictures of 100 bytes need 208; with 210, the 2 bytes left over cannot hold a
    // length and the book is refused.
    for (qsizetype left = header.picturesSize; left > 0;) {
        std::int32_t length = 0;
        QByteArray bmp;
        if (left < 4 || !in.readInt32(length) || length < 0 || length > left - 4 || !in.readBytes(length, bmp)) {
            return false;
        }
        left -= 4 + qsizetype(length);
        book.pictures.appendStored(bmp);
    }

    std::int32_t packageSize = 0;
    if (!in.readInt32(packageSize)) {
        return false;
    }
    if (packageSize > 0) {
        // The package carries its own scrambling inside the book's.
        if (!in.enterPart(packageSize, ScrambleDirection::Forward)
            || readTestPackage(package, in) != PackageReadResult::Loaded || !in.leavePart()) {
            return false;
        }
    }
    return in.readToEnd();
}

bool writeBook(Book &book, const TestPackage &package, QIODevice &device, QString *error)
{
    // finish() seeks back to the header, which a sequential device cannot do.
    if (device.isSequential()) {
        return fail(error, QStringLiteral("The book needs a device that can seek"));
    }
    // Summed up front because the header goes out first; it must match what the picture loop below
    // appends.
    qsizetype picturesSize = 0;
    for (int i = 0; i < book.pictures.size(); ++i) {
        picturesSize += 4 + book.pictures.bytes(i).size();
    }

    // The count must be fresh: a stale 0 would make applyLookDefaults wipe every assigned picture
    // at the next load.
    book.look.count = book.look.assignedCount();

    // The braces zero the check field, which finish() relies on, and the unused end of magic.
    BookFileHeader header {};
    // A length byte comes before the text: 10 here, without the closing zero.
    header.magic[0] = std::uint8_t(sizeof MagicText - 1);
    std::memcpy(header.magic + 1, MagicText, sizeof MagicText - 1);
    header.treeSize = std::int32_t(book.tree.size() * qsizetype(sizeof(TreeItem)));
    header.lookSize = LookBlockSize;
    header.picturesSize = std::int32_t(picturesSize);
    const QByteArray help = toCp1251(book.helpText);
    const QByteArray tests = writeTestPackage(package);

    BookFileWriter out(device);
    out.appendRecord(header);
    out.appendRecord(book.settings);
    out.append(reinterpret_cast<const char *>(book.tree.constData()), header.treeSize);
    out.appendRecord(book.look);
    out.appendInt32(std::int32_t(help.size()));
    out.append(help);
    // Every picture goes back as the bytes it was read as.
    for (int i = 0; i < book.pictures.size(); ++i) {
        const QByteArray bmp = book.pictures.bytes(i);
        out.appendInt32(std::int32_t(bmp.size()));
        out.append(bmp);
    }
    out.appendInt32(std::int32_t(tests.size()));
    out.append(tests);
    return out.finish(error);
}

} // namespace

// The fold takes in the old check byte, so the new one cancels everything: if all bytes fold to
// 0x5A and the check byte is 0, it becomes 0x5A. Running it twice changes nothing. Data that ends
// before the check byte is left alone.
void setBookCheck(QByteArray &plain)
{
    if (plain.size() > CheckAt) {
        plain[CheckAt] = char(std::uint8_t(plain[CheckAt]) ^ xorOfAll(plain.constData(), plain.size()));
    }
}

// The book starts where the device stands now, and finish() counts the check byte's place from
// there.
BookFileWriter::BookFileWriter(QIODevice &device)
    : m_device(device)
    , m_start(device.pos())
{
    m_buffer.reserve(ChunkSize);
}

// With 1048000 bytes waiting, an append of 1000 takes 576, flushes the full chunk and buffers the
// other 424. After a failed write the data is dropped, and finish() reports it.
void BookFileWriter::append(const char *data, qsizetype n)
{
    while (n > 0 && m_ok) {
        const qsizetype take = std::min(n, ChunkSize - m_buffer.size());
        m_buffer.append(data, take);
        data += take;
        n -= take;
        if (m_buffer.size() == ChunkSize) {
            flush();
        }
    }
}

void BookFileWriter::flush()
{
    if (m_buffer.isEmpty() || !m_ok) {
        return;
    }
    // Folded before scrambling, which works in place: the check is over the plain bytes.
    m_check ^= xorOfAll(m_buffer.constData(), m_buffer.size());
    scramble(m_buffer.data(), m_buffer.size(), ScrambleDirection::Backward);
    m_ok = writeAll(m_device, m_buffer.constData(), m_buffer.size(), &m_error);
    m_buffer.clear();
}

bool BookFileWriter::finish(QString *error)
{
    flush();
    if (m_ok) {
        const qint64 end = m_device.pos();
        char check = char(m_check);
        // The byte goes out alone, so it is scrambled for its offset in the file, 268, as if it
        // had been part of the first chunk.
        scrambleAt(&check, 1, ScrambleDirection::Backward, CheckAt);
        // The last seek leaves the device behind the book, not inside its header.
        m_ok = m_device.seek(m_start + CheckAt) && writeAll(m_device, &check, 1, &m_error) && m_device.seek(end);
        // A failed seek sets no message of its own, so the device's is taken.
        if (!m_ok && m_error.isEmpty()) {
            m_error = m_device.errorString();
        }
    }
    return m_ok || fail(error, m_error);
}

QByteArray writeBook(Book &book, const TestPackage &package)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeBook(book, package, buffer, nullptr);
    return bytes;
}

bool saveBook(Book &book, const TestPackage &package, QIODevice &device, QString *error)
{
    return writeBook(book, package, device, error);
}

bool saveBook(Book &book, const TestPackage &package, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(error, file.errorString());
    }
    // Until commit() the old file is untouched; cancelling discards what was written.
    if (!writeBook(book, package, file, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        return fail(error, file.errorString());
    }
    return true;
}

// The caller's book is marked not loaded at once, so after any failure it keeps its content but
// not the flag. Only Unreadable sets *error; Empty and Damaged speak through the result.
BookLoadResult loadBook(Book &book, TestPackage &package, QIODevice &device, QString *error)
{
    book.loaded = false;
    applyLookDefaults(book.look);
    const qint64 size = device.size() - device.pos();
    if (size <= 0) {
        return BookLoadResult::Empty;
    }

    Book loaded;
    TestPackage loadedPackage;
    ScrambledFileSource in(device, size, ScrambleDirection::Backward);
    const bool read = readBook(in, loaded, loadedPackage);
    // Asked first, because a device error also makes readBook return false and would pass for
    // damage.
    if (in.failed()) {
        fail(error, device.errorString());
        return BookLoadResult::Unreadable;
    }
    // The fold includes the stored check byte, so an undamaged book gives 0.
    if (!read || in.check() != 0) {
        return BookLoadResult::Damaged;
    }
    loaded.loaded = true;
    book = std::move(loaded);
    package = std::move(loadedPackage);
    return BookLoadResult::Loaded;
}

BookLoadResult loadBookBytes(Book &book, TestPackage &package, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return loadBook(book, package, buffer);
}

BookLoadResult loadBook(Book &book, TestPackage &package, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The overload that clears the flag is not reached when the file does not open.
        book.loaded = false;
        fail(error, file.errorString());
        return BookLoadResult::Unreadable;
    }
    return loadBook(book, package, file, error);
}

} // namespace zorvo
