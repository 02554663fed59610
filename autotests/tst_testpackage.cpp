/*
 * Checks that a test package survives being written, scrambled and read back, and that damaged
 * input or a wrong password is refused with a known result. Most cases write samplePackage() to
 * bytes, patch or cut them where needed, load them into a fresh TestPackage and compare. The sizes
 * and offsets further down are worked out from that sample, so changing it means recomputing them.
 * The picture cases need no package: they set the stored-picture decoder against Qt's BMP reader,
 * or check single pixels and broken headers.
 */
#include "bookbuilder.h"

#include "quiz/testpackage.h"
#include "records/scrambler.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// Copies the object's raw memory, including bytes no field uses, so it suits only flat records
// without pointers or Qt containers.
template<typename Record> QByteArray bytesOf(const Record &r)
{
    return QByteArray(reinterpret_cast<const char *>(&r), sizeof r);
}

// Two tests: the first has questions with four components and one component, the second has no
// questions. One picture and three RTF entries follow, the middle one empty. The patch offsets in
// the hugeCounts rows, the tail length in the truncation test and the counts in the password rows
// all depend on this shape.
TestPackage samplePackage()
{
    PackageBuilder b;
    b.test(QStringLiteral("Основы"))
        .question(QStringLiteral("Первый"))
        .component(ComponentKind::Label, QStringLiteral("0"))
        .component(ComponentKind::CheckBox, QStringLiteral("Верно"), true)
        .component(ComponentKind::RadioButton, QStringLiteral("Нет"))
        .component(ComponentKind::Image, QStringLiteral("0"))
        .question(QStringLiteral("Второй"))
        .component(ComponentKind::Button, QStringLiteral("Далее"))
        .test(QStringLiteral("Пустой"))
        .picture(checkerPicture(3, 4, 0xFFAA0000, 0xFF00BB00))
        .rtf("{\\rtf1 first}")
        .rtf(QByteArray())
        .rtf("{\\rtf1 third}");
    TestPackage p = b.package();
    p.tests[0].timeMode = TimeWholeTest;
    p.tests[0].testTime = 600;
    p.tests[0].randomOrder = 1;
    p.tests[0].password.setText(QStringLiteral("учитель"));
    p.tests[0].questions[0].components[3].caption.setText(QStringLiteral("0"));
    p.tests[0].questions[0].components[0].font.name.setText(QStringLiteral("Arial"));
    std::memset(p.tests[1].reserved1, 0x33, sizeof p.tests[1].reserved1); // carried from an older file
    // Reserved fields get non-zero values so that a reader or writer which dropped them would fail
    // the byte comparison.
    p.header.reservedInt2 = 77;
    return p;
}

// The whole stored content of a package, as comparable bytes.
QByteArray modelBytes(const TestPackage &p)
{
    QByteArray out = bytesOf(p.header);
    for (const Test &t : p.tests) {
        // Casting to the record base leaves out the child list, whose internal pointers would
        // differ between two equal packages. Questions are cut down the same way below.
        out += bytesOf(static_cast<const TestRecord &>(t));
        for (const Question &q : t.questions) {
            out += bytesOf(static_cast<const QuestionRecord &>(q));
            for (const ComponentRecord &c : q.components) {
                out += bytesOf(c);
            }
        }
    }
    return out;
}

// Builds options whose prompt gives a fixed answer and counts its calls. The answer is captured by
// value but the counter by pointer, so the counter must outlive every use of the options.
PackageReadOptions promptAnswering(const QString &answer, int *asked)
{
    PackageReadOptions options;
    options.askPassword = true;
    options.passwordPrompt = [answer, asked](const QString &prompt) {
        ++*asked;
        // A different prompt text is only logged; the answer is still given and the count still
        // rises.
        if (prompt != QStringLiteral("Введите пароль пакета тестов")) {
            qWarning() << "unexpected prompt" << prompt;
        }
        return ShortString::fromText(answer);
    };
    return options;
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot of the same name without that suffix. Rename such a pair together.
class TestTestPackage : public QObject {
    Q_OBJECT

private slots:
    void emptyPackage_is788Bytes();
    void keyOrder_runsForwardFromKeyByte0();
    void scrambleDirections_undoThemselvesOnly();
    void writeThenRead_roundTripsEverything();
    void zeroLengthRtfEntry_readsAsEmptyString();
    void streamAndFileVariants_agree();
    void password_data();
    void password();
    void truncatedAtAnyLength_isMemorySafe();
    void hugeCounts_failWithoutHugeAllocations_data();
    void hugeCounts_failWithoutHugeAllocations();
    void missingFile_reportsError();
    void storedPictures_decodeAsTheGeneralReaderDoes_data();
    void storedPictures_decodeAsTheGeneralReaderDoes();
    void storedPictures_flattenTransparencyOntoWhite();
    void storedPictures_refuseImpossibleHeaders();
};

void TestTestPackage::emptyPackage_is788Bytes()
{
    TestPackage p;
    resetTestPackage(p);
    // 780 bytes of header, 4 for the test count and 4 for the empty picture block make 788. RTF
    // entries have no count of their own, so an empty list adds nothing. The second check pins the
    // constant itself.
    QCOMPARE(writeTestPackage(p).size(), EmptyPackageSize);
    QCOMPARE(EmptyPackageSize, 788);
}

void TestTestPackage::keyOrder_runsForwardFromKeyByte0()
{
    TestPackage p;
    resetTestPackage(p);
    QByteArray plain = writeTestPackage(p);
    const QByteArray scrambled = plain;
    // The writer's output is already scrambled, so applying Forward again turns this copy into
    // plain bytes.
    scramble(plain.data(), plain.size(), ScrambleDirection::Forward);
    const auto &key = buildScrambleKey();
    // Sixteen bytes cover the 8-byte key twice, which also proves that it repeats: byte 8 uses
    // key[0] again.
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(quint8(scrambled[i]), quint8(quint8(plain[i]) ^ key[i % 8]));
    }
    // The header of a reset package starts with an empty password: byte 0 is 0.
    QCOMPARE(quint8(scrambled[0]), key[0]);
}

void TestTestPackage::scrambleDirections_undoThemselvesOnly()
{
    const QByteArray original("The quick brown fox jumps over the lazy dog");
    QByteArray data = original;
    scramble(data.data(), data.size(), ScrambleDirection::Forward);
    QVERIFY(data != original);
    scramble(data.data(), data.size(), ScrambleDirection::Backward);
    QVERIFY(data != original);
    // The data now carries one Forward and one Backward pass. A second pass of each kind cancels
    // its own first one, which brings the text back.
    scramble(data.data(), data.size(), ScrambleDirection::Backward);
    scramble(data.data(), data.size(), ScrambleDirection::Forward);
    QCOMPARE(data, original);

    QByteArray streamed = original;
    QBuffer buffer(&streamed);
    buffer.open(QIODevice::ReadWrite);
    // The stream variant must cover the whole buffer even when it starts at position 5, and must
    // put the position back. The in-memory pass that follows restores the text only if both
    // variants changed the same bytes.
    buffer.seek(5);
    scrambleStream(buffer, ScrambleDirection::Forward);
    QCOMPARE(buffer.pos(), 5);
    scramble(streamed.data(), streamed.size(), ScrambleDirection::Forward);
    QCOMPARE(streamed, original);
}

void TestTestPackage::writeThenRead_roundTripsEverything()
{
    const TestPackage original = samplePackage();
    QByteArray bytes = writeTestPackage(original);

    TestPackage read;
    // A value other than -1 is set first, so the later check shows that loading resets it.
    read.currentTest = 0;
    QCOMPARE(loadTestPackageInPlace(read, bytes.data(), bytes.size()), PackageReadResult::Loaded);
    QCOMPARE(modelBytes(read), modelBytes(original));
    QCOMPARE(read.rtfDocuments, original.rtfDocuments);
    QCOMPARE(read.pictures.size(), 1);
    // QImage equality also compares the pixel format, hence the conversion before comparing.
    QCOMPARE(read.pictures.picture(0).convertToFormat(QImage::Format_RGB32), original.pictures.picture(0));
    QCOMPARE(read.currentTest, -1);
    // Both packages are written afresh here, because the loader was given bytes as writable
    // memory.
    QCOMPARE(writeTestPackage(read), writeTestPackage(original));
}

void TestTestPackage::zeroLengthRtfEntry_readsAsEmptyString()
{
    QByteArray bytes = writeTestPackage(samplePackage());
    TestPackage read;
    QCOMPARE(loadTestPackageInPlace(read, bytes.data(), bytes.size()), PackageReadResult::Loaded);
    QCOMPARE(read.rtfDocuments.size(), 3);
    QVERIFY(read.rtfDocuments[1].isEmpty());
    // The entry after the empty one must still arrive, so a zero length may not be taken for the
    // end of the list.
    QCOMPARE(read.rtfDocuments[2], QByteArray("{\\rtf1 third}"));
}

void TestTestPackage::streamAndFileVariants_agree()
{
    const TestPackage original = samplePackage();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("тесты.qzm"));
    QString error;
    QVERIFY2(saveTestPackage(original, path, &error), qPrintable(error));

    QByteArray streamed("prefix");
    QBuffer out(&streamed);
    out.open(QIODevice::WriteOnly | QIODevice::Append);
    // The writer adds at the current position and leaves the 6 bytes of "prefix" alone. The reader
    // goes back to byte 0 instead, so the prefix is cut off before the stream is read.
    QVERIFY(saveTestPackage(original, out));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(streamed.mid(6), file.readAll());

    TestPackage fromFile;
    QCOMPARE(loadTestPackage(fromFile, path), PackageReadResult::Loaded);
    QByteArray onlyPackage = streamed.mid(6);
    QBuffer in(&onlyPackage);
    in.open(QIODevice::ReadOnly);
    in.seek(10); // the reader takes the stream from its first byte
    TestPackage fromStream;
    QCOMPARE(loadTestPackage(fromStream, in), PackageReadResult::Loaded);
    QCOMPARE(modelBytes(fromFile), modelBytes(original));
    QCOMPARE(modelBytes(fromStream), modelBytes(original));
}

void TestTestPackage::password_data()
{
    QTest::addColumn<QString>("packagePassword");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("tests");
    const int loaded = int(PackageReadResult::Loaded);
    const int refused = int(PackageReadResult::PasswordRefused);
    QTest::newRow("taking: never asked") << "Ключ" << false << "" << 0 << loaded << 2;
    QTest::newRow("editing: right password") << "Ключ" << true << "Ключ" << 1 << loaded << 2;
    // The password comparison is case-sensitive, and an empty answer, as on cancel, counts as a
    // refusal.
    QTest::newRow("editing: wrong case") << "Ключ" << true << "ключ" << 1 << refused << 0;
    QTest::newRow("editing: cancel") << "Ключ" << true << "" << 1 << refused << 0;
    QTest::newRow("editing: no password") << "" << true << "" << 0 << loaded << 2;
}

void TestTestPackage::password()
{
    QFETCH(QString, packagePassword);
    QFETCH(bool, editing);
    QFETCH(QString, answer);
    QFETCH(int, prompts);
    QFETCH(int, result);
    QFETCH(int, tests);

    TestPackage original = samplePackage();
    original.header.packagePassword.setText(packagePassword);
    QByteArray bytes = writeTestPackage(original);

    int asked = 0;
    PackageReadOptions options = promptAnswering(answer, &asked);
    options.askPassword = editing;
    TestPackage read;
    QCOMPARE(int(loadTestPackageInPlace(read, bytes.data(), bytes.size(), options)), result);
    QCOMPARE(asked, prompts);
    QCOMPARE(read.tests.size(), tests);
    // The tests column also decides the picture count: a refused load must leave neither tests nor
    // pictures behind.
    QCOMPARE(read.pictures.size(), tests ? 1 : 0);
    QCOMPARE(read.currentTest, -1);
    if (result == int(PackageReadResult::PasswordRefused)) {
        QVERIFY(read.header.packagePassword.isEmpty());
    }
}

void TestTestPackage::truncatedAtAnyLength_isMemorySafe()
{
    const QByteArray full = writeTestPackage(samplePackage());
    for (qsizetype n = 0; n < full.size(); ++n) {
        // Each cut gets a buffer of its own, so reading past n cannot quietly find the rest of the
        // package.
        QByteArray part = full.left(n);
        TestPackage read;
        QString error;
        const PackageReadResult result = loadTestPackageInPlace(read, part.data(), part.size(), {}, &error);
        QCOMPARE(read.currentTest, -1);
        if (result == PackageReadResult::Failed) {
            QCOMPARE(error, QStringLiteral("Stream read error"));
        }
        // Cut inside the counted blocks, the read must fail; only RTF entries
        // can end early without anyone noticing the loss.
        if (n < full.size() - qsizetype(4 + 13 + 4 + 4 + 13)) {
            QCOMPARE(result, PackageReadResult::Failed);
        }
    }
}

void TestTestPackage::hugeCounts_failWithoutHugeAllocations_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint32>("value");
    QTest::newRow("tests") << 780 << qint32(0x7FFFFFFF);
    QTest::newRow("tests negative") << 780 << qint32(-1);
    // A test record takes 796 bytes and is followed by its question count, here at 780 + 4 + 796 =
    // 1580. A question record takes 540 bytes before its component count, which puts the first one
    // at 2124.
    QTest::newRow("questions") << 780 + 4 + 796 << qint32(0x7FFFFFFF);
    QTest::newRow("components") << 780 + 4 + 796 + 4 + 540 << qint32(0x7FFFFFFF);
    QTest::newRow("components negative") << 780 + 4 + 796 + 4 + 540 << qint32(-5);
    // The first test takes 800 bytes with its count, then 544 + 6400 and 544 + 1600 for its
    // questions; the second test takes 800. Added to 784, this puts the picture block at 11472.
    const int pictureBlock = 780 + 4 + (800 + (544 + 4 * 1600) + (544 + 1600)) + 800;
    QTest::newRow("picture block past the end") << pictureBlock << qint32(0x7FFFFFFF);
    QTest::newRow("picture block negative") << pictureBlock << qint32(-1);
}

void TestTestPackage::hugeCounts_failWithoutHugeAllocations()
{
    QFETCH(int, offset);
    QFETCH(qint32, value);
    QByteArray plain = writeTestPackage(samplePackage());
    // The value has to be patched into plain bytes, so one Forward pass uncovers them and a second
    // scrambles them again.
    scramble(plain.data(), plain.size(), ScrambleDirection::Forward);
    std::memcpy(plain.data() + offset, &value, 4);
    scramble(plain.data(), plain.size(), ScrambleDirection::Forward);

    TestPackage read;
    QCOMPARE(loadTestPackageInPlace(read, plain.data(), plain.size()), PackageReadResult::Failed);
    // A failed load may keep some tests, but a list sized from the patched count would exceed the
    // two in the sample.
    QVERIFY(read.tests.size() <= 2);
    QCOMPARE(read.currentTest, -1);
}

void TestTestPackage::missingFile_reportsError()
{
    // Starting from a filled package shows that a failed open also clears the old content.
    TestPackage read = samplePackage();
    QString error;
    QCOMPARE(loadTestPackage(read, QStringLiteral("/nonexistent/x.qzm"), {}, &error), PackageReadResult::Failed);
    QVERIFY(!error.isEmpty());
    QVERIFY(read.tests.isEmpty());
    QCOMPARE(read.currentTest, -1);
}

namespace {

// A bitmap file written by hand: 24 or 32 bits, bottom-up or top-down.
QByteArray handMadeBitmap(const QImage &image, int bits, bool topDown)
{
    // Rows are padded to a multiple of 4 bytes. Five pixels at 24 bits are 120 bits: (120 + 31) /
    // 32 * 4 = 16 bytes, 15 of colour and 1 of padding.
    const int stride = (image.width() * bits + 31) / 32 * 4;
    QByteArray pixels;
    for (int i = 0; i < image.height(); ++i) {
        const int y = topDown ? i : image.height() - 1 - i;
        QByteArray row(stride, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            row[x * bits / 8] = char(qBlue(c));
            row[x * bits / 8 + 1] = char(qGreen(c));
            row[x * bits / 8 + 2] = char(qRed(c));
        }
        pixels += row;
    }
    QByteArray out("BM");
    const auto put32 = [&](qint32 v) { out.append(reinterpret_cast<const char *>(&v), 4); };
    const auto put16 = [&](qint16 v) { out.append(reinterpret_cast<const char *>(&v), 2); };
    // The headers take 14 + 40 bytes, so pixels start at byte 54. Numbers are copied in host byte
    // order, which matches the format only on little-endian machines.
    put32(14 + 40 + pixels.size());
    put32(0);
    put32(14 + 40);
    put32(40);
    put32(image.width());
    // In a BMP a negative height means that the top row is stored first.
    put32(topDown ? -image.height() : image.height());
    put16(1);
    put16(qint16(bits));
    put32(0);
    put32(pixels.size());
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    return out + pixels;
}

} // namespace

void TestTestPackage::storedPictures_decodeAsTheGeneralReaderDoes_data()
{
    QTest::addColumn<QByteArray>("bmp");
    const QImage odd = checkerPicture(5, 3, 0xFF123456, 0xFFFEDCBA);
    QTest::newRow("as the program writes it") << encodeStoredPicture(checkerPicture(7, 4, 0xFF010203, 0xFFA0B0C0));
    QTest::newRow("one pixel") << encodeStoredPicture(checkerPicture(1, 1, 0xFF808080, 0xFF808080));
    QTest::newRow("24 bits, bottom-up, padded rows") << handMadeBitmap(odd, 24, false);
    QTest::newRow("24 bits, top-down") << handMadeBitmap(odd, 24, true);
    QTest::newRow("32 bits, bottom-up") << handMadeBitmap(odd, 32, false);
    QTest::newRow("32 bits, top-down") << handMadeBitmap(odd, 32, true);
    QImage indexed = odd.convertToFormat(QImage::Format_Indexed8);
    QTest::newRow("8 bits with a palette") << encodeStoredPicture(indexed);
}

void TestTestPackage::storedPictures_decodeAsTheGeneralReaderDoes()
{
    QFETCH(QByteArray, bmp);
    // The expected picture comes from the same bytes, so a row need not know which pixel format
    // the encoder chose.
    const QImage expected = QImage::fromData(bmp, "BMP");
    QVERIFY(!expected.isNull());
    const QImage decoded = decodeStoredPicture(bmp.constData(), bmp.size());
    QCOMPARE(decoded.size(), expected.size());
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

void TestTestPackage::storedPictures_flattenTransparencyOntoWhite()
{
    QImage see(2, 1, QImage::Format_ARGB32);
    // The transparent pixel is black underneath, so merely dropping its alpha would give black and
    // fail the check for white.
    see.setPixel(0, 0, qRgba(0, 0, 0, 0));
    see.setPixel(1, 0, qRgba(200, 10, 20, 255));
    const QByteArray bmp = encodeStoredPicture(see);
    const QImage back = decodeStoredPicture(bmp.constData(), bmp.size());
    QCOMPARE(back.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(back.pixel(1, 0), qRgb(200, 10, 20));
}

void TestTestPackage::storedPictures_refuseImpossibleHeaders()
{
    QByteArray bmp = encodeStoredPicture(checkerPicture(4, 4, 0xFF000000, 0xFFFFFFFF));
    // Patches a copy and leaves bmp intact for the next case. Width lies at byte 18 and height at
    // byte 22.
    const auto withInt = [&](int at, qint32 v) {
        QByteArray b = bmp;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    for (const QByteArray &bad :
         { withInt(18, 0x7FFFFFFF), withInt(22, 0x7FFFFFFF), withInt(22, qint32(0x80000000)), QByteArray("BM") }) {
        QVERIFY2(decodeStoredPicture(bad.constData(), bad.size()).isNull(), bad.left(30).toHex().constData());
    }
}

// QImage works without a GUI application, so no display is needed. Code that used QPixmap here
// would need a different main macro.
QTEST_GUILESS_MAIN(TestTestPackage)
#include "tst_testpackage.moc"
