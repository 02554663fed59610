/*
 * Turns a book and its test package into one scrambled run of bytes and back. Writing lays down
 * the header, settings, tree, look, help text, pictures and package in that order, and the reader
 * takes them in the same order, so the two must change together. Records are copied as raw memory,
 * which makes their layout in memory the file format. A check byte makes the XOR of the plain
 * content zero; loading tests this before it parses anything, and hands the parsed book over only
 * when the whole of it was read.
 */
#include "bookfile.h"

#include "book.h"
#include "quiz/model/scrambler.h"
#include "quiz/model/testpackage.h"
#include "records/bytereader.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <array>
#include <cstring>

namespace zorvo {

namespace {

constexpr char MagicText[] = "Zorvo_v1.0";
constexpr std::int32_t LookBlockSize = std::int32_t(sizeof(LookAssignments));

// Returns false in each case, so a caller can set the message and leave in one statement. The
// message is dropped when error is null.
bool fail(QString *error, const QString &text)
{
    if (error) {
        *error = text;
    }
    return false;
}

// Reads the plain (unscrambled) content into a fresh book and package.
bool readBook(char *data, qsizetype size, Book &book, TestPackage &package)
{
    ByteReader in(data, size);
    BookFileHeader header;
    if (!in.readRecord(header) || !in.readRecord(book.Settings)) {
        return false;
    }

    // Checked before the resize, so a damaged header cannot ask for more memory than the file has
    // bytes. The size must also be a whole number of items.
    if (header.treeSize < 0 || header.treeSize % qsizetype(sizeof(TTreeItem)) != 0
        || header.treeSize > in.remaining()) {
        return false;
    }
    book.Treearray.resize(header.treeSize / qsizetype(sizeof(TTreeItem)));
    if (!in.read(book.Treearray.data(), header.treeSize)) {
        return false;
    }

    if (header.lookSize < 0) {
        return false;
    }
    if (header.lookSize > 0) {
        // A shorter block fills only the start of the look, and the rest keeps the defaults of the
        // fresh book. Of a longer one the surplus is skipped: with 8 extra bytes the block is read
        // and those 8 are passed over, so the help text is still found.
        const qsizetype intoBlock = std::min<qsizetype>(header.lookSize, LookBlockSize);
        if (!in.read(&book.Look, intoBlock) || !in.skip(header.lookSize - intoBlock)) {
            return false;
        }
    }

    std::int32_t helpLength = 0;
    const char *help = nullptr;
    if (!in.readInt32(helpLength) || !in.take(helpLength, help)) {
        return false;
    }
    book.HelpText = fromCp1251(help, helpLength);

    ApplyLookDefaults(book.Look);

    const char *pictures = nullptr;
    if (header.picturesSize < 0 || !in.take(header.picturesSize, pictures)) {
        return false;
    }
    // A reader of its own keeps a wrong picture length from running on into the package that
    // follows.
    ByteReader pictureBlock(pictures, header.picturesSize);
    while (!pictureBlock.atEnd()) {
        std::int32_t length = 0;
        const char *bmp = nullptr;
        if (!pictureBlock.readInt32(length) || !pictureBlock.take(length, bmp)) {
            return false;
        }
        book.Pictures.append(DecodeStoredPicture(bmp, length));
    }

    std::int32_t packageSize = 0;
    if (!in.readInt32(packageSize)) {
        return false;
    }
    if (packageSize > 0) {
        // The package is unscrambled in place: the file's buffer is ours.
        char *packageBytes = data + in.position();
        // The pointer is taken before this call because skip() moves the position. The skip also
        // proves that the package lies wholly inside the buffer before it is altered.
        if (!in.skip(packageSize)) {
            return false;
        }
        const auto result = LoadTestPackageInPlace(package, packageBytes, packageSize);
        if (result != PackageReadResult::Loaded) {
            return false;
        }
    }
    return true;
}

// Writes the book through a small buffer: each full buffer is folded into
// the check, scrambled and written, so a large book is never held twice.
// The check byte is known only at the end; it is written into the header last.
class BookStream {
public:
    explicit BookStream(QIODevice &device)
        : m_device(device)
        , m_start(device.pos())
    {
        m_buffer.reserve(ChunkSize);
    }

    void append(const char *data, qsizetype n)
    {
        // Splits the input at chunk borders. With 3 bytes free and 10 arriving, 3 fill the chunk,
        // it is flushed, and the other 7 start the next one. After a failed write the rest is
        // ignored and finish() reports it.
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
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }
    template<typename Record> void appendRecord(const Record &record)
    {
        append(reinterpret_cast<const char *>(&record), qsizetype(sizeof(Record)));
    }
    void appendInt32(std::int32_t value) { appendRecord(value); }

    bool finish(QString *error)
    {
        flush();
        if (m_ok) {
            const qsizetype end = m_device.pos();
            constexpr qsizetype at = qsizetype(offsetof(BookFileHeader, check));
            char check = char(m_check);
            // The check was summed with its own header field still zero, so putting it there
            // brings the XOR of all plain bytes to 0, as loading demands. It is scrambled alone,
            // but must come out as if it had been scrambled in place at offset 268.
            Scramble(&check, 1, ScrambleDirection::Backward, shiftedKey(at));
            // Offsets count from where the device stood at the start, so a book need not begin at
            // position 0. The last seek puts the device back behind the book.
            m_ok = m_device.seek(m_start + at) && m_device.write(&check, 1) == 1 && m_device.seek(end);
        }
        if (!m_ok) {
            fail(error, m_device.errorString());
        }
        return m_ok;
    }

private:
    // ChunkSize is a multiple of 8, so every chunk starts on key byte 7.
    static constexpr qsizetype ChunkSize = 1 << 20;

    // The key as a buffer starting at offset `at` sees it.
    static std::array<std::uint8_t, 8> shiftedKey(qsizetype at)
    {
        const auto &key = BuildScrambleKey();
        std::array<std::uint8_t, 8> shifted;
        for (int i = 0; i < 8; ++i) {
            // For offset 268, 268 % 8 is 4, so key byte 3 moves to slot 7, the one a buffer's
            // first byte uses.
            shifted[std::size_t(7 - i)] = key[std::size_t(7 - (at + i) % 8)];
        }
        return shifted;
    }

    // Runs on a full chunk, or from finish() on what is left. Flushing a part chunk earlier would
    // put the following bytes out of step with the key.
    void flush()
    {
        if (m_buffer.isEmpty() || !m_ok) {
            return;
        }
        // The check covers plain bytes, so it must be taken before the buffer is scrambled in
        // place.
        m_check ^= XorOfAll(m_buffer.constData(), m_buffer.size());
        Scramble(m_buffer.data(), m_buffer.size(), ScrambleDirection::Backward);
        m_ok = m_device.write(m_buffer) == m_buffer.size();
        m_buffer.clear();
    }

    QIODevice &m_device;
    qint64 m_start;
    QByteArray m_buffer;
    std::uint8_t m_check = 0;
    bool m_ok = true;
};

bool writeBook(Book &book, const TestPackage &package, QIODevice &device, QString *error)
{
    // The check byte is written by seeking back into the header, which a pipe or socket cannot do.
    if (device.isSequential()) {
        return fail(error, QStringLiteral("The book needs a device that can seek"));
    }
    QList<QByteArray> pictures;
    pictures.reserve(book.Pictures.size());
    qsizetype picturesSize = 0;
    // Pictures are encoded ahead of the output because the header states their total size. Each
    // adds a 4-byte length: pictures of 100 and 50 bytes make 158.
    for (const QImage &picture : book.Pictures) {
        pictures.append(EncodeStoredPicture(picture));
        picturesSize += 4 + pictures.last().size();
    }

    // Must come before the look is written, since loading takes a count of 0 to mean that no
    // picture is assigned.
    book.Look.count = book.Look.assignedCount();

    BookFileHeader header {};
    // The text is stored with its length in front: 10 here, then the ten characters. The rest of
    // the field stays zero.
    header.magic[0] = std::uint8_t(sizeof MagicText - 1);
    std::memcpy(header.magic + 1, MagicText, sizeof MagicText - 1);
    header.treeSize = std::int32_t(book.Treearray.size() * qsizetype(sizeof(TTreeItem)));
    header.lookSize = LookBlockSize;
    header.picturesSize = std::int32_t(picturesSize);
    const QByteArray help = toCp1251(book.HelpText);
    const QByteArray tests = WriteTestPackage(package);

    BookStream out(device);
    out.appendRecord(header);
    out.appendRecord(book.Settings);
    out.append(reinterpret_cast<const char *>(book.Treearray.constData()), header.treeSize);
    out.appendRecord(book.Look);
    out.appendInt32(std::int32_t(help.size()));
    out.append(help);
    for (const QByteArray &bmp : pictures) {
        out.appendInt32(std::int32_t(bmp.size()));
        out.append(bmp);
    }
    out.appendInt32(std::int32_t(tests.size()));
    out.append(tests);
    return out.finish(error);
}

} // namespace

QByteArray WriteBook(Book &book, const TestPackage &package)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeBook(book, package, buffer, nullptr);
    return bytes;
}

bool SaveBook(Book &book, const TestPackage &package, QIODevice &device, QString *error)
{
    return writeBook(book, package, device, error);
}

bool SaveBook(Book &book, const TestPackage &package, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(error, file.errorString());
    }
    if (!writeBook(book, package, file, error)) {
        // Drops the new content and leaves the old file in place. The message was already set by
        // writeBook().
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        return fail(error, file.errorString());
    }
    return true;
}

// The bytes come by value because they are unscrambled in place; the caller's own array does not
// change.
BookLoadResult LoadBookBytes(Book &book, TestPackage &package, QByteArray bytes)
{
    // These two steps touch the caller's book even when loading then fails: it counts as not
    // loaded, and a look without assignments gets its defaults.
    book.BookLoaded = false;
    ApplyLookDefaults(book.Look);
    if (bytes.isEmpty()) {
        return BookLoadResult::Empty;
    }

    // The same direction as in writing: applying it a second time restores the plain bytes.
    Scramble(bytes.data(), bytes.size(), ScrambleDirection::Backward);
    if (XorOfAll(bytes.constData(), bytes.size()) != 0) {
        return BookLoadResult::Damaged;
    }

    Book loaded;
    TestPackage loadedPackage;
    if (!readBook(bytes.data(), bytes.size(), loaded, loadedPackage)) {
        return BookLoadResult::Damaged;
    }
    bytes.clear();
    loaded.BookLoaded = true;
    book = std::move(loaded);
    package = std::move(loadedPackage);
    return BookLoadResult::Loaded;
}

BookLoadResult LoadBook(Book &book, TestPackage &package, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A book loaded earlier must not go on counting as loaded once a new load has failed.
        book.BookLoaded = false;
        fail(error, file.errorString());
        return BookLoadResult::Unreadable;
    }
    return LoadBookBytes(book, package, file.readAll());
}

} // namespace zorvo
