/*
 * Converts a TestPackage to and from its scrambled byte form. The layout is the header, the tests
 * with their questions and components nested inside, one sized block of pictures, then RTF strings
 * up to the end. Saving builds the whole image in memory before handing it to a device. Loading by
 * path, stream or buffer ends in ReadTestPackage, which empties the model and fills it from a
 * source of plain bytes. Writer and reader must agree on the field order and on each count, as
 * nothing in the data marks where a record begins.
 */
#include "testpackage.h"

#include "records/bytereader.h"
#include "records/writefailure.h"
#include "scrambledfile.h"
#include "scrambler.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <cstring>
#include <limits>

namespace zorvo {

namespace {

const QString ReadErrorText = QStringLiteral("Stream read error");

// Returns false so that a bool caller can report and leave in one statement; a null error just
// drops the text.
bool fail(QString *error, const QString &text)
{
    if (error) {
        *error = text;
    }
    return false;
}

// Adds up what the writer will append, except the pictures, which WriteTestPackage adds once it
// has their bytes. EmptyPackageSize is 780 for the header plus 4 each for the test count and the
// picture block size. A test with one bare question adds 800 + 544.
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
bool readPackage(TestPackage &package, ByteSource &in, const PackageReadOptions &options, bool &refused)
{
    if (!in.readRecord(package.PackageHeader)) {
        return false;
    }
    if (options.askPassword && !package.PackageHeader.PackagePassword.isEmpty()) {
        const ShortString entered = options.passwordPrompt
            ? options.passwordPrompt(QStringLiteral("Введите пароль пакета тестов"))
            : ShortString();
        if (!(entered == package.PackageHeader.PackagePassword)) {
            // The header just read holds the password, so the model is emptied again. Returning
            // true with refused set keeps this case apart from a damaged file, and the caller then
            // writes no error.
            ResetTestPackage(package);
            refused = true;
            return true;
        }
    }

    // Every count is checked against the bytes that could hold it before a
    // list is sized, so a damaged file cannot ask for a huge allocation.
    std::int32_t testCount = 0;
    // A test takes at least 796 + 4 bytes, so 1700 bytes left allow a count of 2 at most.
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
    if (!in.readInt32(pictureBlockSize) || pictureBlockSize < 0 || pictureBlockSize > in.remaining()) {
        return false;
    }
    // The pictures stay as their stored bytes; they are decoded when shown.
    for (qsizetype left = pictureBlockSize; left > 0;) {
        std::int32_t length = 0;
        QByteArray bytes;
        // Each picture uses up 4 bytes plus its length. A block of 10 holds one picture of 6 and
        // left drops to 0; a length of 7 would cross the block's end and fails.
        if (left < 4 || !in.readInt32(length) || length < 0 || length > left - 4 || !in.readBytes(length, bytes)) {
            return false;
        }
        left -= 4 + qsizetype(length);
        package.TestPictures.appendStored(bytes);
    }

    // No count is stored for the strings, so they run until the source is used up; a package must
    // therefore be the last thing in its source.
    while (!in.atEnd()) {
        std::int32_t length = 0;
        stringstream bytes;
        if (!in.readInt32(length) || !in.readBytes(length, bytes)) {
            return false;
        }
        package.RtfStrings.append(bytes);
    }
    return true;
}

} // namespace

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

    // The block's size stands before its pictures, so it is summed first: pictures of 100 and 50
    // bytes give 104 + 54 = 158.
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

    // Runs last, because everything above is appended plain and the key byte used depends on the
    // distance from start.
    Scramble(out.data() + start, out.size() - start, ScrambleDirection::Forward);
}

QByteArray WriteTestPackage(const TestPackage &package)
{
    QList<QByteArray> pictures;
    pictures.reserve(package.TestPictures.size());
    qsizetype size = estimatedSize(package);
    for (int i = 0; i < package.TestPictures.size(); ++i) {
        pictures.append(package.TestPictures.bytes(i));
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
    return WriteAll(stream, bytes.constData(), bytes.size(), error);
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
    // Only commit() puts the new file in place, so each earlier return leaves the file at path
    // untouched.
    if (!file.commit()) {
        return fail(error, file.errorString());
    }
    return true;
}

PackageReadResult ReadTestPackage(TestPackage &package, ByteSource &plain, const PackageReadOptions &options,
                                  QString *error)
{
    // readPackage appends pictures and strings, so without this reset they would be added to the
    // old ones.
    ResetTestPackage(package);
    bool refused = false;
    const bool ok = readPackage(package, plain, options, refused);
    package.CurrentTest = -1;
    if (!ok) {
        fail(error, ReadErrorText);
        return PackageReadResult::Failed;
    }
    return refused ? PackageReadResult::PasswordRefused : PackageReadResult::Loaded;
}

PackageReadResult LoadTestPackageInPlace(TestPackage &package, char *data, qsizetype size,
                                         const PackageReadOptions &options, QString *error)
{
    // The caller's buffer holds the plain bytes afterwards; passing it in a second time would
    // scramble it again.
    Scramble(data, size, ScrambleDirection::Forward);
    ByteReader in(data, size);
    return ReadTestPackage(package, in, options, error);
}

PackageReadResult LoadTestPackage(TestPackage &package, QIODevice &stream, const PackageReadOptions &options,
                                  QString *error)
{
    // A sequential device has no known size and cannot seek, so its bytes are collected first.
    if (stream.isSequential()) {
        QByteArray bytes = stream.readAll();
        return LoadTestPackageInPlace(package, bytes.data(), bytes.size(), options, error);
    }
    // Read straight into the records, without a copy of the whole file.
    stream.seek(0);
    ScrambledFileSource in(stream, stream.size(), ScrambleDirection::Forward);
    const PackageReadResult result = ReadTestPackage(package, in, options, error);
    // Failed can mean bad data or a bad read. When the source itself failed, the device's own
    // message replaces the generic text.
    if (result == PackageReadResult::Failed && in.failed() && error) {
        *error = stream.errorString();
    }
    return result;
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
