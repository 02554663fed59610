#include "testpackage.h"

#include "records/bytereader.h"
#include "scrambler.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

#include <cstring>
#include <limits>

namespace zorvo {

namespace {

constexpr int PictureAllocationLimitMb = 128;

const QString ReadErrorText = QStringLiteral("Stream read error");

bool fail(QString *error, const QString &text)
{
    if (error) {
        *error = text;
    }
    return false;
}

qsizetype estimatedSize(const TestPackage &package)
{
    qsizetype size = EmptyPackageSize;
    for (const Tts_s &test : package.Tests) {
        size += qsizetype(sizeof(Tts_sFields)) + 4;
        for (const oneq &question : test.Questions) {
            size += qsizetype(sizeof(oneqFields)) + 4 + question.Components.size() * qsizetype(sizeof(TComponentRec));
        }
    }
    for (const stringstream &rtf : package.RtfStrings) {
        size += 4 + rtf.size();
    }
    return size;
}

// Reads steps 4 to 8 of a package; returns false at the first shortfall.
bool readPackage(TestPackage &package, ByteReader &in, const PackageReadOptions &options, bool &refused)
{
    if (!in.readRecord(package.PackageHeader)) {
        return false;
    }
    if (options.askPassword && !package.PackageHeader.PackagePassword.isEmpty()) {
        const ShortString entered = options.passwordPrompt
            ? options.passwordPrompt(QStringLiteral("Введите пароль пакета тестов"))
            : ShortString();
        if (!(entered == package.PackageHeader.PackagePassword)) {
            ResetTestPackage(package);
            refused = true;
            return true;
        }
    }

    // Every count is checked against the bytes that could hold it before a
    // list is sized, so a damaged file cannot ask for a huge allocation.
    std::int32_t testCount = 0;
    if (!in.readInt32(testCount) || testCount < 0 || testCount > in.remaining() / qsizetype(sizeof(Tts_sFields) + 4)) {
        return false;
    }
    package.Tests.resize(testCount);
    for (Tts_s &test : package.Tests) {
        std::int32_t questionCount = 0;
        if (!in.readRecord(static_cast<Tts_sFields &>(test)) || !in.readInt32(questionCount) || questionCount < 0
            || questionCount > in.remaining() / qsizetype(sizeof(oneqFields) + 4)) {
            return false;
        }
        test.Questions.resize(questionCount);
        for (oneq &question : test.Questions) {
            std::int32_t componentCount = 0;
            if (!in.readRecord(static_cast<oneqFields &>(question)) || !in.readInt32(componentCount)
                || componentCount < 0 || componentCount > in.remaining() / qsizetype(sizeof(TComponentRec))) {
                return false;
            }
            question.Components.resize(componentCount);
            if (!in.read(question.Components.data(), componentCount * qsizetype(sizeof(TComponentRec)))) {
                return false;
            }
        }
    }

    std::int32_t pictureBlockSize = 0;
    const char *pictureBlock = nullptr;
    if (!in.readInt32(pictureBlockSize) || !in.take(pictureBlockSize, pictureBlock)) {
        return false;
    }
    if (pictureBlockSize > 0) {
        ByteReader pictures(pictureBlock, pictureBlockSize);
        while (!pictures.atEnd()) {
            std::int32_t length = 0;
            const char *bytes = nullptr;
            if (!pictures.readInt32(length) || !pictures.take(length, bytes)) {
                return false;
            }
            package.TestPictures.append(DecodeStoredPicture(bytes, length));
        }
    }

    while (!in.atEnd()) {
        std::int32_t length = 0;
        const char *bytes = nullptr;
        if (!in.readInt32(length) || !in.take(length, bytes)) {
            return false;
        }
        package.RtfStrings.append(stringstream(bytes, length));
    }
    return true;
}

} // namespace

namespace {

template<typename T> T readLE(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The common case read directly: an uncompressed 24- or 32-bit bitmap with
// a plain info header, as the program itself writes them. Anything else
// returns a null image and goes to the general reader.
QImage decodePlainBitmap(const char *data, qsizetype size)
{
    constexpr qsizetype FileHeader = 14;
    if (size < FileHeader + 40 || data[0] != 'B' || data[1] != 'M') {
        return {};
    }
    const auto pixelsAt = qsizetype(readLE<std::uint32_t>(data + 10));
    const auto infoSize = readLE<std::uint32_t>(data + 14);
    const auto width = readLE<std::int32_t>(data + 18);
    const auto rawHeight = readLE<std::int32_t>(data + 22);
    const auto planes = readLE<std::uint16_t>(data + 26);
    const auto bits = readLE<std::uint16_t>(data + 28);
    const auto compression = readLE<std::uint32_t>(data + 30);
    if (infoSize != 40 || planes != 1 || (bits != 24 && bits != 32) || compression != 0 || width <= 0 || rawHeight == 0
        || rawHeight == std::numeric_limits<std::int32_t>::min()) {
        return {};
    }
    const qint64 height = rawHeight < 0 ? -qint64(rawHeight) : rawHeight;
    const qint64 stride = (qint64(width) * bits + 31) / 32 * 4;
    if (qint64(width) * height * 4 > qint64(PictureAllocationLimitMb) * 1024 * 1024 || pixelsAt < FileHeader + 40
        || pixelsAt > size || stride * height > size - pixelsAt) {
        return {};
    }
    QImage image(width, int(height), QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    const int step = bits / 8;
    for (qint64 row = 0; row < height; ++row) {
        const char *src = data + pixelsAt + stride * (rawHeight < 0 ? row : height - 1 - row);
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(int(row)));
        for (int x = 0; x < width; ++x, src += step) {
            dst[x] = qRgb(std::uint8_t(src[2]), std::uint8_t(src[1]), std::uint8_t(src[0]));
        }
    }
    return image;
}

} // namespace

QImage DecodeStoredPicture(const char *data, qsizetype size)
{
    QImage plain = decodePlainBitmap(data, size);
    if (!plain.isNull()) {
        return plain;
    }
    QByteArray bytes = QByteArray::fromRawData(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    reader.setAllocationLimit(PictureAllocationLimitMb);
    return reader.read();
}

QByteArray EncodeStoredPicture(const QImage &picture)
{
    QByteArray bytes;
    if (picture.isNull()) {
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.hasAlphaChannel()) {
        // A bitmap keeps no transparency: see-through parts become the
        // white the shell and the question windows are drawn on.
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
        painter.end();
        flat.save(&buffer, "BMP");
    } else {
        picture.save(&buffer, "BMP");
    }
    return bytes;
}

void AppendTestPackage(QByteArray &out, const TPackageHeader &header, const QList<Tts_s> &tests,
                       const QList<QByteArray> &bmpPictures, const QList<stringstream> &rtfStrings)
{
    const qsizetype start = out.size();
    appendRecord(out, header);
    appendInt32(out, std::int32_t(tests.size()));
    for (const Tts_s &test : tests) {
        appendRecord(out, static_cast<const Tts_sFields &>(test));
        appendInt32(out, std::int32_t(test.Questions.size()));
        for (const oneq &question : test.Questions) {
            appendRecord(out, static_cast<const oneqFields &>(question));
            appendInt32(out, std::int32_t(question.Components.size()));
            out.append(reinterpret_cast<const char *>(question.Components.constData()),
                       question.Components.size() * qsizetype(sizeof(TComponentRec)));
        }
    }

    qsizetype picturesSize = 0;
    for (const QByteArray &bmp : bmpPictures) {
        picturesSize += 4 + bmp.size();
    }
    appendInt32(out, std::int32_t(picturesSize));
    for (const QByteArray &bmp : bmpPictures) {
        appendInt32(out, std::int32_t(bmp.size()));
        out.append(bmp);
    }

    for (const stringstream &rtf : rtfStrings) {
        appendInt32(out, std::int32_t(rtf.size()));
        out.append(rtf);
    }

    Scramble(out.data() + start, out.size() - start, ScrambleDirection::Forward);
}

QByteArray WriteTestPackage(const TestPackage &package)
{
    QList<QByteArray> pictures;
    pictures.reserve(package.TestPictures.size());
    qsizetype size = estimatedSize(package);
    for (const QImage &picture : package.TestPictures) {
        pictures.append(EncodeStoredPicture(picture));
        size += 4 + pictures.last().size();
    }
    QByteArray out;
    out.reserve(size);
    AppendTestPackage(out, package.PackageHeader, package.Tests, pictures, package.RtfStrings);
    return out;
}

bool SaveTestPackage(const TestPackage &package, QIODevice &stream, QString *error)
{
    const QByteArray bytes = WriteTestPackage(package);
    if (stream.write(bytes) != bytes.size()) {
        return fail(error, stream.errorString());
    }
    return true;
}

bool SaveTestPackage(const TestPackage &package, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(error, file.errorString());
    }
    if (!SaveTestPackage(package, file, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        return fail(error, file.errorString());
    }
    return true;
}

PackageReadResult LoadTestPackageInPlace(TestPackage &package, char *data, qsizetype size,
                                         const PackageReadOptions &options, QString *error)
{
    ResetTestPackage(package);
    Scramble(data, size, ScrambleDirection::Forward);
    ByteReader in(data, size);
    bool refused = false;
    const bool ok = readPackage(package, in, options, refused);
    package.CurrentTest = -1;
    if (!ok) {
        fail(error, ReadErrorText);
        return PackageReadResult::Failed;
    }
    return refused ? PackageReadResult::PasswordRefused : PackageReadResult::Loaded;
}

PackageReadResult LoadTestPackage(TestPackage &package, QIODevice &stream, const PackageReadOptions &options,
                                  QString *error)
{
    if (!stream.isSequential()) {
        stream.seek(0);
    }
    QByteArray bytes = stream.readAll();
    return LoadTestPackageInPlace(package, bytes.data(), bytes.size(), options, error);
}

PackageReadResult LoadTestPackage(TestPackage &package, const QString &path, const PackageReadOptions &options,
                                  QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ResetTestPackage(package);
        fail(error, file.errorString());
        return PackageReadResult::Failed;
    }
    return LoadTestPackage(package, file, options, error);
}

} // namespace zorvo
