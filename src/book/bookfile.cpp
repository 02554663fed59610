#include "bookfile.h"

#include "book.h"
#include "bytereader.h"
#include "tests/model/scrambler.h"
#include "tests/model/testpackage.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace zorvo {

namespace {

constexpr char MagicText[] = "Zorvo_v1.0";
constexpr std::int32_t LookBlockSize = std::int32_t(sizeof(LookAssignments));

std::uint8_t xorOfAll(const char *data, qsizetype size)
{
    // Folding whole words first keeps a pass over a large book cheap.
    std::uint64_t wide = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        wide ^= word;
    }
    std::uint8_t x = 0;
    for (int b = 0; b < 8; ++b) {
        x ^= std::uint8_t(wide >> (8 * b));
    }
    for (; i < size; ++i) {
        x ^= std::uint8_t(data[i]);
    }
    return x;
}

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

    if (header.treeSize < 0 || header.treeSize % qsizetype(sizeof(TTreeItem)) != 0 || header.treeSize > in.remaining()) {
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

} // namespace

QByteArray WriteBook(Book &book, const TestPackage &package)
{
    QByteArray pictures;
    for (const QImage &picture : book.Pictures) {
        const QByteArray bmp = EncodeStoredPicture(picture);
        appendInt32(pictures, std::int32_t(bmp.size()));
        pictures.append(bmp);
    }

    book.Look.count = book.Look.assignedCount();

    BookFileHeader header{};
    header.magic[0] = std::uint8_t(sizeof MagicText - 1);
    std::memcpy(header.magic + 1, MagicText, sizeof MagicText - 1);
    header.treeSize = std::int32_t(book.Treearray.size() * qsizetype(sizeof(TTreeItem)));
    header.lookSize = LookBlockSize;
    header.picturesSize = std::int32_t(pictures.size());

    const QByteArray help = toCp1251(book.HelpText);
    const QByteArray tests = WriteTestPackage(package);

    QByteArray out;
    out.reserve(qsizetype(sizeof header) + qsizetype(sizeof(TBookSettings)) + header.treeSize + LookBlockSize + 4
                + help.size() + pictures.size() + 4 + tests.size());
    appendRecord(out, header);
    appendRecord(out, book.Settings);
    out.append(reinterpret_cast<const char *>(book.Treearray.constData()), header.treeSize);
    appendRecord(out, book.Look);
    appendInt32(out, std::int32_t(help.size()));
    out.append(help);
    out.append(pictures);
    appendInt32(out, std::int32_t(tests.size()));
    out.append(tests);

    // The check byte makes the XOR of the whole plain content zero.
    const std::uint8_t check = xorOfAll(out.constData(), out.size());
    out[qsizetype(offsetof(BookFileHeader, check))] = char(check);

    Scramble(out.data(), out.size(), ScrambleDirection::Backward);
    return out;
}

bool SaveBook(Book &book, const TestPackage &package, QIODevice &device, QString *error)
{
    const QByteArray bytes = WriteBook(book, package);
    if (device.write(bytes) != bytes.size()) {
        return fail(error, device.errorString());
    }
    return true;
}

bool SaveBook(Book &book, const TestPackage &package, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(error, file.errorString());
    }
    if (!SaveBook(book, package, file, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        return fail(error, file.errorString());
    }
    return true;
}

BookLoadResult LoadBookBytes(Book &book, TestPackage &package, QByteArray bytes)
{
    book.BookLoaded = false;
    ApplyLookDefaults(book.Look);
    if (bytes.isEmpty()) {
        return BookLoadResult::Empty;
    }

    Scramble(bytes.data(), bytes.size(), ScrambleDirection::Backward);
    if (xorOfAll(bytes.constData(), bytes.size()) != 0) {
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
        book.BookLoaded = false;
        fail(error, file.errorString());
        return BookLoadResult::Unreadable;
    }
    return LoadBookBytes(book, package, file.readAll());
}

} // namespace zorvo
