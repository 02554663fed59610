/*
 * Tests that a book file survives writing and reading, and that a bad file, path or disk is
 * reported without harm to what was there. A fixture becomes a scrambled file through
 * BookBuilder::bytes or writeBook and returns through loadBookBytes or loadBook into fresh records
 * for comparison. To break one field, reframed unscrambles the file, edits it, renews the check
 * byte and scrambles it again, so that the loader has to judge the content itself. Offsets refer
 * to the plain layout: a 272-byte header, 3356 bytes of settings, 1360 bytes a tree record, then
 * the look block.
 */
#include "bookbuilder.h"
#include "smalldisk.h"

#include "book/bookfile.h"
#include "book/booklocation.h"
#include "quiz/testpackage.h"
#include "records/scrambler.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// Copies the whole memory of a record, padding and bytes behind a short text included, so a
// comparison is stricter than one field by field. Record must be trivially copyable for this to
// mean anything.
template<typename Record> QByteArray bytesOf(const Record &r)
{
    return QByteArray(reinterpret_cast<const char *>(&r), sizeof r);
}

// Takes the array by value: data() detaches it from the caller's copy, which stays scrambled.
QByteArray unscrambled(QByteArray file)
{
    scramble(file.data(), file.size(), ScrambleDirection::Backward);
    return file;
}

// Changes the plain content of a book file and gives it a valid check byte
// again, as a damaged or hostile file that passes the check would.
QByteArray reframed(const QByteArray &file, const std::function<void(QByteArray &)> &edit)
{
    QByteArray plain = unscrambled(file);
    edit(plain);
    // The order matters. The old check value is cleared so that it cannot enter the new one, the
    // new one is made from the edited plain bytes, and scrambling comes last. An edit may change
    // the length, which is why size() is read again afterwards.
    plain[offsetof(BookFileHeader, check)] = 0;
    setBookCheck(plain);
    scramble(plain.data(), plain.size(), ScrambleDirection::Backward);
    return plain;
}

// Writes in the machine's own byte order, through memcpy because the offset need not be aligned
// for an int. The four bytes from the offset on must already exist; the array is not grown.
void putInt32(QByteArray &bytes, qsizetype at, qint32 value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// The subItem call adds two records, a container and the sub-item, so the tree holds five: 0 root,
// 1 first chapter, 2 container, 3 section, 4 second chapter. Tests that compute offsets behind the
// tree rely on that five.
BookBuilder smallBook()
{
    BookBuilder b;
    b.root(QStringLiteral("start.html"))
        .item(QStringLiteral("Глава 1"), QStringLiteral("ch1.html"))
        .subItem(1, QStringLiteral("Раздел 1.1"), QStringLiteral("ch1/s1.html"))
        .item(QStringLiteral("Глава 2"), QStringLiteral("главы/два.html#начало"))
        .help(QStringLiteral("Помощь по учебнику.\r\nВторая строка."))
        .picture(checkerPicture(5, 3, 0xFF102030, 0xFFF0E0D0))
        .picture(checkerPicture(2, 7, 0xFF000000, 0xFFFFFFFF));
    b.book().settings.bookName.setText(QStringLiteral("Сети"));
    // Two look elements differ from DefaultPicture: one names picture 1, the other is explicitly
    // NoPicture. Both count as assigned, which gives the look count of 2 expected further down.
    b.book().look.pictures[4] = 1;
    b.book().look.pictures[9] = NoPicture;
    b.book().tree[4].testLink = AllTestsLink;
    b.tests(PackageBuilder()
                .test(QStringLiteral("Тест"))
                .question(QStringLiteral("Вопрос"))
                .component(ComponentKind::CheckBox, QStringLiteral("Да"), true)
                .rtf("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}")
                .package());
    return b;
}

} // namespace

// Qt Test calls the private slots in turn and runs a test once for each row that its _data slot
// made. The tests share no members, so each can be run alone.
class TestBookFile : public QObject {
    Q_OBJECT

private slots:
    void saveThenLoad_roundTripsEveryRecord();
    void saveOfLoadedBook_isByteIdentical();
    void save_recomputesLookCount();
    void emptyBook_framesRight();
    void keyOrder_runsBackwardsFromKeyByte7();
    void anySingleFlippedByte_failsTheCheck();
    void emptyFile_loadsNothing();
    void damagedFile_keepsDefaults();
    void hostileFraming_isRefused_data();
    void hostileFraming_isRefused();
    void oversizedLookBlock_readsOnly212Bytes();
    void save_isAtomicAndReportsErrors();
    void saveOntoAFullDisk_keepsTheOldFileAndSaysWhy_data();
    void saveOntoAFullDisk_keepsTheOldFileAndSaysWhy();
    void loadReadsStraightIntoTheRecords();
    void bookOnTheCommandLine_isAFolderOrItsFile_data();
    void bookOnTheCommandLine_isAFolderOrItsFile();
    void sampleBook_isFoundBesideTheProgram_data();
    void sampleBook_isFoundBesideTheProgram();
};

void TestBookFile::saveThenLoad_roundTripsEveryRecord()
{
    BookBuilder b = smallBook();
    // The bytes are made before anything is compared, because writing also updates look.count in
    // the builder's own book. Compared earlier, the look records could differ in that one field.
    const QByteArray file = b.bytes();

    Book loaded;
    TestPackage package;
    QCOMPARE(loadBookBytes(loaded, package, file), BookLoadResult::Loaded);
    QVERIFY(loaded.loaded);
    QCOMPARE(bytesOf(loaded.settings), bytesOf(b.book().settings));
    QCOMPARE(bytesOf(loaded.look), bytesOf(b.book().look));
    QCOMPARE(loaded.tree.size(), b.book().tree.size());
    for (int i = 0; i < loaded.tree.size(); ++i) {
        QCOMPARE(bytesOf(loaded.tree[i]), bytesOf(b.book().tree[i]));
    }
    QCOMPARE(loaded.helpText, b.book().helpText);
    QCOMPARE(loaded.pictures.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(loaded.pictures.bytes(i), b.book().pictures.bytes(i));
        QCOMPARE(loaded.pictures.picture(i).size(), b.book().pictures.picture(i).size());
        // The stored bytes were compared already; this compares pixels. Both sides are brought to
        // RGB32 so that a difference in image format alone does not fail the test.
        QCOMPARE(loaded.pictures.picture(i).convertToFormat(QImage::Format_RGB32),
                 b.book().pictures.picture(i).convertToFormat(QImage::Format_RGB32));
    }
    QCOMPARE(package.tests.size(), 1);
    QCOMPARE(package.tests[0].questions[0].components[0].caption.text(), QStringLiteral("Да"));
    QCOMPARE(package.rtfDocuments, b.package().rtfDocuments);
    QCOMPARE(package.currentTest, -1);
}

void TestBookFile::saveOfLoadedBook_isByteIdentical()
{
    BookBuilder b = smallBook();
    const QByteArray file = b.bytes();
    Book loaded;
    TestPackage package;
    QCOMPARE(loadBookBytes(loaded, package, file), BookLoadResult::Loaded);
    QCOMPARE(writeBook(loaded, package), file);
}

void TestBookFile::save_recomputesLookCount()
{
    BookBuilder b = smallBook();
    // A wrong count is planted to show that the writer does not copy it. The count is the first
    // int of the look block, which begins behind the tree: 272 + 3356 + 5 × 1360 = 10428. The new
    // value must appear both in the file and in the book that was written.
    b.book().look.count = 0;
    const QByteArray plain = unscrambled(b.bytes());
    qint32 count = 0;
    std::memcpy(&count, plain.constData() + 272 + 3356 + b.book().tree.size() * 1360, 4);
    QCOMPARE(count, 2);
    QCOMPARE(b.book().look.count, 2);
}

void TestBookFile::emptyBook_framesRight()
{
    Book book;
    TestPackage package;
    resetTestPackage(package);
    const QByteArray plain = unscrambled(writeBook(book, package));
    // With no tree records, help text or pictures, what remains is the fixed part: header,
    // settings, look block, the help length, the package size and an empty package.
    // resetTestPackage is called first so that the package has the form that EmptyPackageSize
    // measures.
    QCOMPARE(plain.size(), 272 + 3356 + 0 + 212 + 4 + 0 + 4 + EmptyPackageSize);
    // The signature is a text with its length in front: the byte 0x0a is 10, the number of
    // characters that follow.
    QCOMPARE(plain.left(11), QByteArray("\x0aZorvo_v1.0"));
    qint32 t, k, p, q;
    std::memcpy(&t, plain.constData() + 256, 4);
    std::memcpy(&k, plain.constData() + 260, 4);
    std::memcpy(&p, plain.constData() + 264, 4);
    std::memcpy(&q, plain.constData() + 272 + 3356 + 212 + 4, 4);
    QCOMPARE(t, 0);
    QCOMPARE(k, 212);
    QCOMPARE(p, 0);
    QCOMPARE(q, EmptyPackageSize);

    Book loaded;
    // Three records are put into the target first, to show that loading replaces the old tree and
    // does not add to it.
    loaded.tree.resize(3);
    QCOMPARE(loadBookBytes(loaded, package, writeBook(book, package)), BookLoadResult::Loaded);
    QVERIFY(loaded.tree.isEmpty());
    QVERIFY(loaded.pictures.isEmpty());
}

void TestBookFile::keyOrder_runsBackwardsFromKeyByte7()
{
    Book book;
    TestPackage package;
    const QByteArray file = writeBook(book, package);
    const QByteArray plain = unscrambled(file);
    const auto &key = buildScrambleKey();
    for (int i = 0; i < 16; ++i) {
        // Byte 0 is combined with key[7], byte 7 with key[0], and byte 8 starts again at key[7].
        // Sixteen bytes cover two turns of the key, enough to catch a wrong direction or a wrong
        // restart.
        QCOMPARE(quint8(file[i]), quint8(quint8(plain[i]) ^ key[7 - i % 8]));
    }
}

void TestBookFile::anySingleFlippedByte_failsTheCheck()
{
    BookBuilder b;
    b.root(QStringLiteral("a.html")).item(QStringLiteral("x"), QStringLiteral("x.html"));
    const QByteArray file = b.bytes();
    // Goes through the file from first byte to last, flipping the lowest bit of one byte at a
    // time. That includes the size fields and the check byte itself, so a damaged size has to end
    // as Damaged too and must not lead the reader astray.
    for (qsizetype i = 0; i < file.size(); ++i) {
        QByteArray damaged = file;
        damaged[i] = char(damaged[i] ^ 0x01);
        Book book;
        TestPackage package;
        QCOMPARE(loadBookBytes(book, package, damaged), BookLoadResult::Damaged);
        QVERIFY(!book.loaded);
    }
}

void TestBookFile::emptyFile_loadsNothing()
{
    Book book;
    TestPackage package;
    QCOMPARE(loadBookBytes(book, package, QByteArray()), BookLoadResult::Empty);
    QVERIFY(!book.loaded);
    QVERIFY(book.tree.isEmpty());
}

void TestBookFile::damagedFile_keepsDefaults()
{
    QByteArray file = smallBook().bytes();
    // Byte 300 lies in the settings, which run from 272 to 3627. The check must fail before those
    // settings reach the book, so the default name, the empty tree and the default look are
    // expected afterwards.
    file[300] = char(file[300] ^ 0x40);
    Book book;
    TestPackage package;
    QCOMPARE(loadBookBytes(book, package, file), BookLoadResult::Damaged);
    QCOMPARE(book.settings.bookName.text(), QStringLiteral("Электронный учебник"));
    QVERIFY(book.tree.isEmpty());
    QCOMPARE(book.look.pictures[4], DefaultPicture);
    QVERIFY(package.tests.isEmpty());
}

void TestBookFile::hostileFraming_isRefused_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<qint32>("value");
    // Offsets in the plain content of the small book.
    const int tree = 272 + 3356;
    const int help = tree + 5 * 1360 + 212;
    // Each row defeats a different shortcut. A size near the top of a 32-bit int would overflow if
    // added to an offset in 32 bits; -1360 divides evenly into records, so only a sign test
    // catches it; 1361 is one record and one byte, so only a test for whole records does.
    QTest::newRow("tree size past the end") << 256 << qint32(0x7FFFFFF0);
    QTest::newRow("tree size negative") << 256 << qint32(-1360);
    QTest::newRow("tree size not whole records") << 256 << qint32(1361);
    QTest::newRow("look size past the end") << 260 << qint32(0x7FFFFFFF);
    QTest::newRow("look size negative") << 260 << qint32(-4);
    QTest::newRow("pictures size past the end") << 264 << qint32(0x40000000);
    QTest::newRow("pictures size negative") << 264 << qint32(-1);
    QTest::newRow("help length past the end") << help << qint32(0x7FFFFFFF);
    QTest::newRow("help length negative") << help << qint32(-2);
}

void TestBookFile::hostileFraming_isRefused()
{
    QFETCH(int, field);
    QFETCH(qint32, value);
    const QByteArray file = reframed(smallBook().bytes(), [&](QByteArray &plain) { putInt32(plain, field, value); });
    Book book;
    TestPackage package;
    QCOMPARE(loadBookBytes(book, package, file), BookLoadResult::Damaged);
    QVERIFY(book.tree.isEmpty());
    QVERIFY(package.tests.isEmpty());
}

void TestBookFile::oversizedLookBlock_readsOnly212Bytes()
{
    Book book;
    TestPackage package;
    book.look.pictures[0] = 5;
    const QByteArray file = reframed(writeBook(book, package), [](QByteArray &plain) {
        // Eight more look bytes than a block holds: the reader skips them.
        putInt32(plain, 260, 220);
        // The extra bytes go in at 3840, the end of the 212 that hold one count and 52 pictures,
        // and the stored size becomes 220. Were they not skipped, the help length would be read
        // from them as 0x7f7f7f7f, far past the end, and the load would fail.
        plain.insert(272 + 3356 + 212, QByteArray(8, '\x7f'));
    });
    Book loaded;
    QCOMPARE(loadBookBytes(loaded, package, file), BookLoadResult::Loaded);
    QCOMPARE(loaded.look.pictures[0], 5);
    QCOMPARE(loaded.look.pictures[51], DefaultPicture);
}

void TestBookFile::save_isAtomicAndReportsErrors()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(BookFileName);
    BookBuilder b = smallBook();
    QString error;
    QVERIFY2(saveBook(b.book(), b.package(), path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QCOMPARE(saved, b.bytes());

    Book loaded;
    TestPackage package;
    QCOMPARE(loadBook(loaded, package, path), BookLoadResult::Loaded);

    // The folder named here does not exist, so the save cannot even begin. It must return false
    // and put a text in error.
    QVERIFY(!saveBook(b.book(), b.package(), dir.filePath(QStringLiteral("missing/") + BookFileName), &error));
    QVERIFY(!error.isEmpty());
}

void TestBookFile::saveOntoAFullDisk_keepsTheOldFileAndSaysWhy_data()
{
    QTest::addColumn<bool>("package");
    QTest::addColumn<bool>("fullBefore"); // else the disk fills while the file is written
    QTest::newRow("book, filling up") << false << false;
    QTest::newRow("book, full already") << false << true;
    QTest::newRow("test package, filling up") << true << false;
    QTest::newRow("test package, full already") << true << true;
}

void TestBookFile::saveOntoAFullDisk_keepsTheOldFileAndSaysWhy()
{
    QFETCH(bool, package);
    QFETCH(bool, fullBefore);
    SmallDisk disk(256 * 1024);
    // Without the right to mount a small file system there is nothing to test, so the test is
    // skipped and not failed.
    if (!disk.isMounted()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    BookBuilder b = smallBook();
    const QString path = disk.filePath(package ? QStringLiteral("tests.qzm") : BookFileName);
    const auto save = [&](QString *error) {
        return package ? saveTestPackage(b.package(), path, error) : saveBook(b.book(), b.package(), path, error);
    };
    QString error;
    QVERIFY2(save(&error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();

    // A picture larger than what is left of the disk.
    const QImage large = checkerPicture(300, 300, 0xFF000000, 0xFFFFFFFF);
    // The picture goes into both the book and the package because each has a list of its own and
    // the row decides which of the two is saved.
    b.book().pictures.append(large);
    b.package().pictures.append(large);
    if (fullBefore) {
        QVERIFY(disk.fill());
    }
    QVERIFY(!save(&error));
    QCOMPARE(error, diskFullText());
    QVERIFY(file.seek(0));
    QCOMPARE(file.readAll(), before);
    // A failed save must not leave a partly written file behind. The name filler belongs to
    // filling the disk, not to saving, so it is taken off the list before the comparison.
    QStringList left = QDir(disk.path()).entryList(QDir::Files);
    left.removeAll(QStringLiteral("filler"));
    QCOMPARE(left, QStringList(QFileInfo(path).fileName()));
}

void TestBookFile::loadReadsStraightIntoTheRecords()
{
    // The file is read a piece at a time: a device that gives its bytes in
    // small reads and cannot hand over the whole file at once loads the same.
    BookBuilder b = smallBook();
    // These 3000 bytes are no picture at all. The load has to carry them as they are, without
    // decoding, and they become picture 2 after the two of smallBook.
    b.book().pictures.appendStored(QByteArray(3000, 'p'));
    const QByteArray file = b.bytes();

    class Trickle : public QBuffer {
    public:
        using QBuffer::QBuffer;

    protected:
        // Gives at most 7 bytes a call. As 7 is no multiple of 4, reads end in the middle of
        // fields, and a loader that took one short read for the end of the data would fail here.
        qint64 readData(char *data, qint64 n) override { return QBuffer::readData(data, std::min<qint64>(n, 7)); }
    };
    QByteArray bytes = file;
    Trickle device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Book loaded;
    TestPackage package;
    QCOMPARE(loadBook(loaded, package, device), BookLoadResult::Loaded);
    QCOMPARE(writeBook(loaded, package), file);
    QCOMPARE(loaded.pictures.bytes(2), QByteArray(3000, 'p'));

    // A device that fails part-way is unreadable, not damaged, and changes nothing.
    class Failing : public QBuffer {
    public:
        using QBuffer::QBuffer;

    protected:
        qint64 readData(char *data, qint64 n) override
        {
            // Reads stop at position 5001 and then return -1, the device's sign for an error. That
            // point is inside the tree, which runs from 3628 to 10427, so header and settings have
            // been read by then and still must not show in the book.
            return pos() > 5000 ? -1 : QBuffer::readData(data, std::min<qint64>(n, 5001 - pos()));
        }
    };
    Failing failing(&bytes);
    QVERIFY(failing.open(QIODevice::ReadOnly));
    Book untouched;
    untouched.helpText = QStringLiteral("как было");
    QCOMPARE(loadBook(untouched, package, failing), BookLoadResult::Unreadable);
    QCOMPARE(untouched.helpText, QStringLiteral("как было"));
    QVERIFY(!untouched.loaded);
}

void TestBookFile::bookOnTheCommandLine_isAFolderOrItsFile_data()
{
    // Paths relative to a folder that holds book/bookconfig.ful,
    // book/other.ful and an empty folder book.ful.
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("fileName");
    const auto row = [](const char *name, const char *given, const char *dir, const char *fileName) {
        QTest::newRow(name) << QString::fromUtf8(given) << QString::fromUtf8(dir) << QString::fromUtf8(fileName);
    };
    row("a folder", "book", "book/", "bookconfig.ful");
    row("a folder with its separator", "book/", "book/", "bookconfig.ful");
    row("a folder by a winding way", "book/../book/.", "book/", "bookconfig.ful");
    row("its book file", "book/bookconfig.ful", "book/", "bookconfig.ful");
    row("a book file of another name", "book/other.ful", "book/", "other.ful");
    row("a folder named like a book file", "book.ful", "book.ful/", "bookconfig.ful");
    // Start-up then says where it looked.
    row("a folder that is not there", "gone", "gone/", "bookconfig.ful");
    row("a book file that is not there", "gone/bookconfig.ful", "gone/", "bookconfig.ful");
}

// The expected folder ends with a separator and has its dot parts resolved. What exists decides
// first, so the folder book.ful is a folder in spite of its name. For a path that is not there the
// name decides: gone is taken as a folder, gone/bookconfig.ful as a book file.
void TestBookFile::bookOnTheCommandLine_isAFolderOrItsFile()
{
    QFETCH(QString, given);
    QFETCH(QString, dir);
    QFETCH(QString, fileName);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("book")));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("book.ful")));
    for (const char *name : { "book/bookconfig.ful", "book/other.ful" }) {
        QFile file(root.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const BookLocation location = locateBook(root.filePath(given));
    QCOMPARE(location.dir, root.path() + QLatin1Char('/') + dir);
    QCOMPARE(location.fileName, fileName);
    QCOMPARE(location.filePath(), location.dir + fileName);
}

// Two places are looked at, seen from the folder of the program: share/zorvo/sample-book and
// sample-book, both beside bin, in that order. A place counts only if it holds bookconfig.ful as a
// file; otherwise the result is empty.
void TestBookFile::sampleBook_isFoundBesideTheProgram_data()
{
    QTest::addColumn<QStringList>("files"); // made under the root; the program is in root/bin
    QTest::addColumn<QString>("found");
    QTest::newRow("installed") << QStringList { "share/zorvo/sample-book/bookconfig.ful" } << "share/zorvo/sample-book";
    QTest::newRow("in the build") << QStringList { "sample-book/bookconfig.ful" } << "sample-book";
    QTest::newRow("installed comes first")
        << QStringList { "sample-book/bookconfig.ful", "share/zorvo/sample-book/bookconfig.ful" }
        << "share/zorvo/sample-book";
    QTest::newRow("a folder without its book")
        << QStringList { "share/zorvo/sample-book/pages/index.html" } << QString();
    QTest::newRow("a folder in the book file's place")
        << QStringList { "share/zorvo/sample-book/bookconfig.ful/x" } << QString();
    QTest::newRow("none") << QStringList() << QString();
}

void TestBookFile::sampleBook_isFoundBesideTheProgram()
{
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("bin")));
    for (const QString &name : std::as_const(files)) {
        // Only the parent folders are made here. For the name that ends in bookconfig.ful/x this
        // turns bookconfig.ful into a folder, which is the case that row wants.
        QVERIFY(QDir(root.path()).mkpath(QFileInfo(name).path()));
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(sampleBookFolder(root.filePath(QStringLiteral("bin"))),
             found.isEmpty() ? QString() : root.filePath(found));
}

// Runs the slots under a QCoreApplication, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(TestBookFile)
#include "tst_bookfile.moc"
