/*
 * Tests the command line tool that turns book files and test packages into folders with a JSON
 * manifest and back, and that checks and describes them. Most tests call runBookTool in this
 * process through runTool, which collects the status and the lines of both outputs; one starts the
 * real program for its exit codes. Fixtures are built in memory, each with one kind of oddity, and
 * written to a temporary folder. The main rule is that unpacking and packing give back the same
 * bytes; the other is that a refused or failed command leaves existing files as they were.
 */
#include "bookbuilder.h"

#include "booktool.h"
#include "rawfields.h"
#include "smalldisk.h"
#include "storedfile.h"

#include "book/bookfile.h"
#include "quiz/testpackage.h"
#include "records/scrambler.h"
#include "results/resultslog.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <optional>

#include <sys/stat.h>

using namespace zorvo;
using namespace zorvo::booktool;
using namespace zorvo::testing;

namespace {

// What one call of the tool left behind. The status starts at -1 so that a run that never set it
// cannot pass for a successful one, whose status is 0.
struct Run {
    int status = -1;
    QStringList out;
    QStringList err;
};

// The same answer is given to each password question of the run. That lets a test show that a
// second password was not asked for: had it been, the first answer would have been wrong for it.
// An absent password stands for a user who gives none, which is not the same as an empty text.
Run runTool(const QStringList &arguments, std::optional<QString> password = std::nullopt)
{
    Run run;
    ToolIo io;
    // The two outputs are kept apart because several tests need to know that an error came alone,
    // or that a result was not mixed with warnings. The callbacks hold references to run, so they
    // may be used only while this function runs.
    io.out = [&](const QString &line) { run.out << line; };
    io.err = [&](const QString &line) { run.err << line; };
    io.askPassword = [password](const QString &) { return password; };
    run.status = runBookTool(arguments, io);
    return run;
}

// Gives an empty array both for an empty file and for one that cannot be opened. Callers therefore
// compare with content that is known not to be empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    // Makes the folders on the way, so that a test can name a nested path directly. If that fails,
    // opening the file fails as well and the function returns false.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file unpacked into a folder and packed again: the bytes of the new file.
QByteArray repacked(const QByteArray &file, bool package, const QString &password = QString())
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.bin"));
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    const QString source = dir.filePath(QStringLiteral("source"));
    writeAll(in, file);
    const Run unpack = runTool(
        { package ? QStringLiteral("unpack-tests") : QStringLiteral("unpack"), in, QStringLiteral("-o"), source },
        password);
    // A failed step prints what the tool said and gives an empty array. The fixtures are not
    // empty, so the caller's comparison then fails, with the reason already in the log.
    if (unpack.status != ExitOk) {
        qWarning() << "unpack:" << unpack.err;
        return {};
    }
    // The packing gets no password: whatever passwords the file had must come from the unpacked
    // folder.
    const Run pack = runTool(
        { package ? QStringLiteral("pack-tests") : QStringLiteral("pack"), source, QStringLiteral("-o"), out });
    if (pack.status != ExitOk) {
        qWarning() << "pack:" << pack.err;
        return {};
    }
    return readAll(out);
}

// Where two files first differ, for a readable failure.
QByteArray firstDifference(const QByteArray &a, const QByteArray &b)
{
    // Compares only the common length first. If that part is equal, the arrays differ by length at
    // most, and the two sizes are the useful thing to report.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return "first difference at byte " + QByteArray::number(i);
        }
    }
    return "sizes " + QByteArray::number(a.size()) + " and " + QByteArray::number(b.size());
}

QImage indexedPicture()
{
    // A picture with a colour table, unlike the checker pictures, so that palette data takes part
    // in the round trip. The index grows along both axes and wraps at three colours: pixel (5, 3)
    // gets 8 % 3 = 2.
    QImage image(6, 4, QImage::Format_Indexed8);
    image.setColorTable({ qRgb(0, 0, 0), qRgb(200, 30, 40), qRgb(250, 250, 250) });
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, uint((x + y) % 3));
        }
    }
    return image;
}

// Question 1 has five components, so index 2 is the checked radio button and 4 the button;
// question 2 has two. The label's and the image's caption of 0 are numbers, an RTF string and a
// picture. The second test without questions and the empty second RTF string are here because an
// empty entry must keep its place in the list.
TestPackage richPackage()
{
    return PackageBuilder()
        .test(QStringLiteral("Основы сетей"))
        .question(QStringLiteral("Вопрос 1"))
        .component(ComponentKind::Label, QStringLiteral("0"))
        .component(ComponentKind::Image, QStringLiteral("0"))
        .component(ComponentKind::RadioButton, QStringLiteral("Шина"), true)
        .component(ComponentKind::RadioButton, QStringLiteral("Кольцо"))
        .component(ComponentKind::Button, QStringLiteral("Далее"))
        .question(QStringLiteral("Вопрос 2"))
        .component(ComponentKind::CheckBox, QStringLiteral("Да"), true)
        .component(ComponentKind::Edit, QString())
        .test(QStringLiteral("Пустой тест"))
        .picture(checkerPicture(3, 5, 0xFF0000FF, 0xFFFFFF00))
        .rtf("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
        .rtf(QByteArray())
        .package();
}

// A book as the program writes one: Russian text everywhere, pictures,
// sub-lists, look assignments, tests with pictures and RTF strings.
BookBuilder richBook()
{
    // The sub-list adds a container, so the records are 0 root, 1 first chapter, 2 container, 3
    // and 4 its sections, 5 second chapter. Other fixtures change records by these numbers, so
    // adding or moving an item here shifts what they change.
    BookBuilder b;
    b.root(QStringLiteral("pages/index.html"))
        .item(QStringLiteral("Глава 1"), QStringLiteral("pages/ch1.html"))
        .subItem(1, QStringLiteral("Раздел 1.1"), QStringLiteral("pages/ch1-1.html"))
        .subItem(1, QStringLiteral("Раздел 1.2"), QStringLiteral("главы/два.html#начало"))
        .item(QStringLiteral("Глава 2"), QStringLiteral("pages/ch2.html"))
        .help(QStringLiteral("Помощь по учебнику.\r\nВторая строка. ") + QString(300, QChar(u'ж')))
        .picture(checkerPicture(5, 3, 0xFF102030, 0xFFF0E0D0))
        .picture(indexedPicture())
        .tests(richPackage());
    Book &book = b.book();
    book.settings.bookName.setText(QStringLiteral("Сети")); // over the longer default: stale bytes follow
    book.settings.showSplash = 0;
    book.settings.navButtonsColor = StoredColour::BtnFace;
    book.look.pictures[4] = 1;
    // NoPicture is an assignment of its own and differs from leaving the element at its default.
    // It has to appear in the manifest as -1.
    book.look.pictures[9] = NoPicture;
    book.tree[1].openPicture = 0;
    book.tree[1].closedPicture = 1;
    // The two chapters cover both forms of a link: the number of one test, and the special value
    // for all tests, which the manifest writes as a word.
    book.tree[1].testLink = 0;
    book.tree[5].testLink = AllTestsLink;
    book.tree[5].normalFont.style = StyleBold | StyleItalic;
    book.tree[5].cursor = -3;
    return b;
}

QByteArray newEmptyBook()
{
    Book book;
    TestPackage package;
    // The package is reset before writing, so that the file holds the tool's starting point: an
    // empty book with a proper empty package.
    resetTestPackage(package);
    return writeBook(book, package);
}

QByteArray staleTextBook()
{
    BookBuilder b = richBook();
    TreeItem &item = b.book().tree[3];
    // Each text is set twice, long and then short. Setting a text leaves the bytes behind its new
    // end, so after Arial the ten characters that followed Times are still in the record. The
    // shown texts do not reveal them, yet the packed file must contain them again.
    item.caption.setText(QStringLiteral("Очень длинная старая подпись раздела"));
    item.caption.setText(QStringLiteral("Коротко"));
    item.normalFont.name.setText(QStringLiteral("Times New Roman"));
    item.normalFont.name.setText(QStringLiteral("Arial"));
    TestPackage &p = b.package();
    p.tests[0].name.setText(QStringLiteral("Имя теста подлиннее"));
    p.tests[0].name.setText(QStringLiteral("Тест"));
    p.tests[0].questions[0].components[2].caption.setText(QStringLiteral("Шина и ещё что-то"));
    p.tests[0].questions[0].components[2].caption.setText(QStringLiteral("Шина"));
    p.header.reserved1.setText(QStringLiteral("забытое"));
    // Only the length is set to zero, so the field reads as empty although its bytes are still
    // there. A tool that left out empty texts without looking behind them would lose these.
    p.header.reserved1.length = 0;
    return b.bytes();
}

QByteArray reservedBytesBook()
{
    BookBuilder b = richBook();
    Book &book = b.book();
    // Puts non-zero values in fields that carry no meaning for a reader: reserved ones and the
    // gaps between fields. They are spread over the settings, two tree records, a font, the
    // package header, a test, both questions and a component, as each kind of record is unpacked
    // by its own layout.
    book.settings.reservedBytes[0] = 7;
    book.settings.reservedBytes[258] = 0xFF;
    book.settings.padding1[1] = 3;
    book.settings.reservedInt1 = -5;
    book.settings.reservedByte2 = 9;
    book.settings.reservedString.setText(QStringLiteral("запас"));
    book.tree[1].padding1[2] = 1;
    book.tree[4].padding2[0] = 0x80;
    book.tree[4].normalFont.padding2[1] = 4;
    TestPackage &p = b.package();
    p.header.reservedInt2 = 42;
    p.header.reservedBool1 = 0;
    p.header.padding[0] = 1;
    p.tests[0].reserved1[100] = 1;
    p.tests[0].reserved2[15] = 2;
    p.tests[0].padding[0] = 3;
    p.tests[0].questions[0].reserved1[0] = 4;
    p.tests[0].questions[1].reserved2[3] = 5;
    ComponentRecord &c = p.tests[0].questions[0].components[0];
    c.reserved[3] = 6;
    c.padding1[0] = 7;
    c.padding2[2] = 8;
    // A component that pack makes without a given value gets -1 here, so 3 has to be carried by
    // the manifest to survive.
    c.controlIndex = 3;
    return b.bytes();
}

// Values that name nothing, as stale links after deleted tests leave them.
QByteArray unnamedValuesBook()
{
    BookBuilder b = richBook();
    Book &book = b.book();
    // The package has tests 0 and 1, and the book pictures 0 and 1, so 7, 9 and 12 point at
    // nothing. Unpacking must not refuse or correct them; they have to come back as the same
    // numbers.
    book.tree[4].testLink = 7;
    book.tree[3].leafPicture = 9;
    book.tree[3].state = 5;
    book.tree[3].open = 3;
    book.tree[4].normalColor = 0x1FFFFFFF;
    book.tree[4].selectedColor = StoredColour::system(25);
    book.tree[4].cursor = -1;
    // The last chapter gets a kind that is neither an item nor a container. It stays in its place
    // in the chain, as only the links decide what is reached.
    book.tree[5].kind = 7;
    book.look.pictures[0] = 12;
    book.settings.helpButtonShown = 2;
    TestPackage &p = b.package();
    p.tests[0].timeMode = 7;
    p.tests[0].questions[0].components[0].caption.setText(QStringLiteral("9"));
    // An image component keeps its picture number as text in the caption. Here the text is not a
    // number, so it must be kept as text.
    p.tests[0].questions[0].components[1].caption.setText(QStringLiteral("картинка"));
    p.tests[0].questions[0].components[4].action.setText(QStringLiteral("Jump"));
    // Differs from a known kind name by the case of one letter. Written plainly as a kind, this
    // name is refused by pack, so the manifest must carry it in a form that pack takes back.
    p.tests[0].questions[1].components[0].kindName.setText(QStringLiteral("TestCheckbox"));
    return b.bytes();
}

// Swaps two records and the links that point at them: the array order that
// the program's delete leaves.
void swapRecords(TreeItems &tree, int a, int b)
{
    // The root has to stay record 0, so neither index may be 0. Both links of each record are
    // rewritten, the two moved records included.
    std::swap(tree[a], tree[b]);
    for (TreeItem &r : tree) {
        // One test decides for both numbers at once. Done as two separate replacements, a link
        // changed from a to b would be changed straight back. With 2 and 5 in richBook, record 1
        // had first 2 and next 5 and ends with first 5 and next 2; a link of -1 matches neither
        // and stays.
        for (std::int32_t *link : { &r.next, &r.first }) {
            *link = *link == a ? b : *link == b ? a : *link;
        }
    }
}

QByteArray reorderedBook()
{
    BookBuilder b = richBook();
    // The second swap works on the result of the first. The records end as 0 root, 1 first
    // section, 2 second chapter, 3 first chapter, 4 second section, 5 container. What a reader
    // sees is the same as in richBook; only the positions differ, and packing has to restore
    // those.
    swapRecords(b.book().tree, 2, 5);
    swapRecords(b.book().tree, 1, 3);
    return b.bytes();
}

// A first item made the root, as a generator may: the root then has a
// sub-list, which the tree does not show.
QByteArray rootWithSubListBook()
{
    BookBuilder b = richBook();
    TreeItems &tree = b.book().tree;
    TreeItem container = TreeItem::newRoot();
    container.kind = KindContainer;
    TreeItem hidden = TreeItem::newRoot();
    hidden.caption.setText(QStringLiteral("Скрытый раздел"));
    // The two records land at 6 and 7. The root's first then points at the container, 6, and the
    // container's next at the hidden section, 7, the same chain as in a proper sub-list. The check
    // command calls such a root a problem, while a round trip has to keep it.
    tree.append(container);
    tree.append(hidden);
    tree[0].first = int(tree.size() - 2);
    tree[tree.size() - 2].next = int(tree.size() - 1);
    return b.bytes();
}

QByteArray lookAndHelpCopyBook()
{
    BookBuilder b = richBook();
    // One copy is on the root and one on an ordinary item, so keeping the root's alone would not
    // be enough.
    b.book().tree[0].helpCopy.setText(QStringLiteral("Старая помощь"));
    b.book().tree[1].helpCopy.setText(QStringLiteral("не корень"));
    b.book().pictures.append(QImage()); // a picture that did not decode: stored as no bytes
    QByteArray file = b.bytes();
    // A count that the writer would not compute, as another writer may leave.
    scramble(file.data(), file.size(), ScrambleDirection::Backward);
    // The look block follows the header, the settings and the six tree records, and its first int
    // is the count. This has to be patched in the finished bytes: the writer counts again and
    // would put 2 there whatever the book said.
    const qsizetype look
        = qsizetype(sizeof(BookFileHeader) + sizeof(BookSettings)) + b.book().tree.size() * qsizetype(sizeof(TreeItem));
    const std::int32_t count = 30;
    std::memcpy(file.data() + look, &count, 4);
    // The patched file needs a new check byte, made from the plain bytes with the old value
    // cleared, and then has to be scrambled again. Otherwise it would be refused as damaged before
    // the count mattered.
    file[offsetof(BookFileHeader, check)] = 0;
    setBookCheck(file);
    scramble(file.data(), file.size(), ScrambleDirection::Backward);
    return file;
}

// Changes the plain content of a book file and gives it a valid check byte again.
QByteArray reframed(QByteArray file, const std::function<void(QByteArray &)> &edit)
{
    // The array is the function's own copy, so the caller can use one good file for several edits.
    // The length must not shrink below the header, as the check byte in it is written after the
    // edit.
    scramble(file.data(), file.size(), ScrambleDirection::Backward);
    edit(file);
    file[offsetof(BookFileHeader, check)] = 0;
    setBookCheck(file);
    scramble(file.data(), file.size(), ScrambleDirection::Backward);
    return file;
}

// The book that the check fixtures break one fault at a time: records
// 0 root, 1 "Глава 1", 2 its container, 3 "Раздел", 4 "Глава 2".
BookBuilder checkedBook()
{
    BookBuilder b;
    b.root(QStringLiteral("pages/index.html"))
        .item(QStringLiteral("Глава 1"), QStringLiteral("pages/ch1.html"))
        .subItem(1, QStringLiteral("Раздел"), QStringLiteral("pages/ch1.html#part"))
        .item(QStringLiteral("Глава 2"), QStringLiteral("pages/ch2.html"))
        .picture(checkerPicture(2, 2, 0xFF000000, 0xFFFFFFFF))
        .picture(checkerPicture(3, 3, 0xFF000000, 0xFFFFFFFF))
        .tests(PackageBuilder()
                   .test(QStringLiteral("Тест"))
                   .question(QStringLiteral("Вопрос"))
                   .component(ComponentKind::Image, QStringLiteral("0"))
                   .component(ComponentKind::Label, QStringLiteral("0"))
                   .picture(checkerPicture(2, 2, 0xFF000000, 0xFFFFFFFF))
                   .rtf("{\\rtf1 x}")
                   .package());
    // Sizes that the program would store, so that the book draws no warning.
    for (TreeItem &r : b.book().tree) {
        r.normalFont.size = 10;
        r.hoverFont.size = 10;
    }
    for (ComponentRecord &c : b.package().tests[0].questions[0].components) {
        c.font.size = 8;
        c.hoverFont.size = 8;
    }
    return b;
}

// Applies the fault to the records and only then writes the file. Sizes and check byte are
// therefore right, and the fault is the one thing wrong with the content.
QByteArray checkedBookWith(const std::function<void(Book &, TestPackage &)> &fault)
{
    BookBuilder b = checkedBook();
    fault(b.book(), b.package());
    return b.bytes();
}

// Stands at the place of the output before a command that must fail. Reading it back whole
// afterwards shows that the command neither emptied nor replaced the file.
const char PreviousOutput[] = "the previous file, which a failed pack must leave whole";

} // namespace

// Each test works in a temporary folder of its own, so the order of the slots does not matter and
// a failed one leaves nothing for the next.
class TestBookTool : public QObject {
    Q_OBJECT

private slots:
    void hostileTargetsAndInputs_areRefusedAndLeftAsTheyAre_data();
    void hostileTargetsAndInputs_areRefusedAndLeftAsTheyAre();
    void rawLayoutsCoverTheirRecords();
    void bookRoundTrip_data();
    void bookRoundTrip();
    void packageRoundTrip_data();
    void packageRoundTrip();
    void unpackWritesAReadableManifest();
    void packGivesTheProgramsDefaults();
    void bmpIsStoredVerbatimOtherPicturesConverted();
    void badInput_data();
    void badInput();
    void longTextWarnsAndIsCut();
    void unpackRefusesATreeItCannotWalk();
    void packagePasswordIsAskedFor();
    void bookPasswordIsAskedForBeforeAnyPasswordIsWritten();
    void fullDisk_isNamedAndTheOldFileStays_data();
    void fullDisk_isNamedAndTheOldFileStays();
    void checkFindsSeededFaults_data();
    void checkFindsSeededFaults();
    void infoSummarisesTheBook();
    void binaryExitCodes();
    void sampleBookPacksCleanAndRoundTrips();
    void results_listTheRunsTheServerSetAsideWithTheReason();
};

// Goes through the layouts of the seven record kinds. A field added to a record without an entry
// in its layout should be caught here, with the layout at fault, before it shows as a puzzling
// byte difference in a round trip.
void TestBookTool::rawLayoutsCoverTheirRecords()
{
    for (const RawLayout *layout : { &settingsLayout(), &treeItemLayout(), &lookLayout(), &packageHeaderLayout(),
                                     &testLayout(), &questionLayout(), &componentLayout() }) {
        QVERIFY(layout->coversRecord());
    }
}

// Each row holds something that a plain reading of the records would lose: stale bytes, padding,
// numbers out of range, an unusual order, a wrong count. The first two rows are ordinary books, so
// a failure there points at the common path.
void TestBookTool::bookRoundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("new empty book") << newEmptyBook();
    QTest::newRow("Russian text, pictures, sub-lists and tests") << richBook().bytes();
    QTest::newRow("stale bytes after shorter texts") << staleTextBook();
    QTest::newRow("reserved and padding bytes") << reservedBytesBook();
    QTest::newRow("values that name nothing") << unnamedValuesBook();
    QTest::newRow("records out of display order") << reorderedBook();
    QTest::newRow("look count, help copies, empty picture") << lookAndHelpCopyBook();
    QTest::newRow("root with a sub-list") << rootWithSubListBook();
}

void TestBookTool::bookRoundTrip()
{
    // The comparison is of whole files, so the order of records, the check byte and the scrambling
    // are covered together. On failure the message gives the first differing byte, which can be
    // placed in a record by the sizes of the blocks.
    QFETCH(QByteArray, file);
    const QByteArray again = repacked(file, false);
    QVERIFY2(again == file, firstDifference(again, file).constData());
    // And what the tool wrote comes back the same way.
    QCOMPARE(repacked(again, false), again);
}

void TestBookTool::packageRoundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("password");
    TestPackage empty;
    resetTestPackage(empty);
    QTest::newRow("empty package") << writeTestPackage(empty) << QString();
    QTest::newRow("tests, pictures and RTF strings") << writeTestPackage(richPackage()) << QString();
    TestPackage guarded = richPackage();
    // The password is set twice so that the longer one leaves bytes behind the shorter. The
    // shorter one must still be the one that is asked for, and the leftover bytes must return with
    // the packed file.
    guarded.header.packagePassword.setText(QStringLiteral("секретный пароль"));
    guarded.header.packagePassword.setText(QStringLiteral("секрет"));
    // A single test has a password of its own as well. runTool would answer with the package
    // password if asked, so the row passes only if unpacking does not insist on this one.
    guarded.tests[1].password.setText(QStringLiteral("учитель"));
    QTest::newRow("package password, stale bytes") << writeTestPackage(guarded) << QStringLiteral("секрет");
}

void TestBookTool::packageRoundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, password);
    // As in the book test, an unpacking that was refused gives an empty array, which then differs
    // from the file.
    const QByteArray again = repacked(file, true, password);
    QVERIFY2(again == file, firstDifference(again, file).constData());
}

void TestBookTool::unpackWritesAReadableManifest()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(BookFileName);
    QVERIFY(writeAll(file, richBook().bytes()));
    QCOMPARE(
        runTool({ QStringLiteral("unpack"), file, QStringLiteral("-o"), dir.filePath(QStringLiteral("src")) }).status,
        int(ExitOk));
    const QJsonObject manifest
        = QJsonDocument::fromJson(readAll(dir.filePath(QStringLiteral("src/book.json")))).object();

    // Only what differs from the defaults, in words where there are words.
    const QJsonObject settings = manifest.value(QStringLiteral("settings")).toObject();
    // The object's keys come back sorted, hence this order. Three settings were changed in
    // richBook; raw is the fourth key because the short book name left bytes of the longer default
    // behind it, and those have no readable form.
    QCOMPARE(settings.keys(),
             QStringList({ QStringLiteral("bookName"), QStringLiteral("navButtonsColor"), QStringLiteral("raw"),
                           QStringLiteral("showSplash") }));
    QCOMPARE(settings.value(QStringLiteral("bookName")).toString(), QStringLiteral("Сети"));
    QCOMPARE(settings.value(QStringLiteral("navButtonsColor")).toString(), QStringLiteral("buttonFace"));
    // The items of the manifest are nested as a reader sees them. The container record is not
    // listed, so the first chapter has two items although its sub-list takes three records, and
    // the second chapter, record 5, is item 1.
    const QJsonObject chapter
        = manifest.value(QStringLiteral("tree")).toObject().value(QStringLiteral("items")).toArray().at(0).toObject();
    QCOMPARE(chapter.value(QStringLiteral("caption")).toString(), QStringLiteral("Глава 1"));
    QCOMPARE(chapter.value(QStringLiteral("testLink")).toInt(), 0);
    QCOMPARE(chapter.value(QStringLiteral("items")).toArray().size(), 2);
    const QJsonObject last
        = manifest.value(QStringLiteral("tree")).toObject().value(QStringLiteral("items")).toArray().at(1).toObject();
    QCOMPARE(last.value(QStringLiteral("testLink")).toString(), QStringLiteral("all"));
    QCOMPARE(last.value(QStringLiteral("cursor")).toString(), QStringLiteral("crCross"));
    // The style is a set of bits in the record and a list of words in the manifest, one word for
    // each bit that is set.
    QCOMPARE(last.value(QStringLiteral("normalFont")).toObject().value(QStringLiteral("style")).toArray(),
             QJsonArray({ QStringLiteral("bold"), QStringLiteral("italic") }));
    QCOMPARE(manifest.value(QStringLiteral("look")).toObject(),
             QJsonObject({ { QStringLiteral("4"), 1 }, { QStringLiteral("9"), -1 } }));
    QCOMPARE(manifest.value(QStringLiteral("pictures")).toArray(),
             QJsonArray({ QStringLiteral("pictures/0.bmp"), QStringLiteral("pictures/1.bmp") }));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("src/tests/rtf/0.rtf"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("src/tests/pictures/0.bmp"))));
}

void TestBookTool::packGivesTheProgramsDefaults()
{
    QTemporaryDir dir;
    // The manifest names almost nothing, so nearly all that the test reads afterwards comes from
    // the defaults of pack. An empty object is enough for a sub-item, a question needs only its
    // components, and a component only its kind.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("src/book.json")), R"({
        "tree": { "items": [ { "caption": "Глава", "items": [ {} ] } ] },
        "tests": { "tests": [ { "questions": [ { "components": [
            { "kind": "TestButton" }, { "kind": "TestButton" }, { "kind": "TestLabel" }, { "kind": "TestImage" } ] } ] } ] }
    })"));
    const QString file = dir.filePath(BookFileName);
    const Run run
        = runTool({ QStringLiteral("pack"), dir.filePath(QStringLiteral("src")), QStringLiteral("-o"), file });
    QVERIFY2(run.status == ExitOk, qPrintable(run.err.join(QLatin1Char('\n'))));

    Book book;
    TestPackage package;
    QCOMPARE(loadBook(book, package, file), BookLoadResult::Loaded);
    // The braces clear the padding as well as the fields. The comparison is by memcmp over the
    // whole record, so uninitialised gaps here would make it fail at random.
    BookSettings settings {};
    setSettingsDefaults(settings);
    QVERIFY(std::memcmp(&book.settings, &settings, sizeof settings) == 0);
    QCOMPARE(book.look.count, 0);

    // Root, item, its container and its sub-item.
    QCOMPARE(book.tree.size(), 4);
    TreeItem root = TreeItem::newRoot();
    // A new root is not quite what pack makes: the first item follows as record 1, and the state
    // is that of a leaf because the root has no sub-list.
    root.next = 1;
    root.state = StateLeaf;
    QVERIFY(std::memcmp(&book.tree[0], &root, sizeof root) == 0);
    const TreeItem &item = book.tree[1];
    // The sub-list's container comes directly after its owner, at 2, and the sub-item follows at
    // 3. Having a sub-list also gives the item the closed state, while the sub-item is a leaf.
    QCOMPARE(item.first, 2);
    QCOMPARE(item.state, int(StateClosed));
    QCOMPARE(item.normalColor, 0xFFFFFF);
    QCOMPARE(item.selectedColor, 0xF7F7F7);
    QCOMPARE(item.cursor, -21);
    QCOMPARE(item.testLink, NoTestLink);
    QCOMPARE(item.leafPicture, DefaultPicture);
    QCOMPARE(item.normalFont.name.text(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(item.normalFont.size, 8);
    QCOMPARE(item.normalFont.color, StoredColour::WindowText);
    QCOMPARE(item.hoverFont.color, 0x800080);
    QCOMPARE(book.tree[2].kind, int(KindContainer));
    QCOMPARE(book.tree[2].next, 3);
    QCOMPARE(book.tree[2].caption.text(), QString()); // a copy of the sub-item it was made with
    QCOMPARE(book.tree[3].state, int(StateLeaf));

    const Test &test = package.tests.at(0);
    QCOMPARE(test.testTime, 300);
    QCOMPARE(test.timeMode, int(TimeUnlimited));
    QCOMPARE(test.randomOrder, 1);
    const Question &question = test.questions.at(0);
    QCOMPARE(question.answerTime, 300);
    QCOMPARE(question.formWidth, 423);
    QCOMPARE(question.formHeight, 332);
    const ComponentRecords &c = question.components;
    // A button without a caption is given a numbered one, counted from 0. A label stays empty, and
    // an image gets the text -1, the written form of no picture, since its caption holds a picture
    // number.
    QCOMPARE(c[0].caption.text(), QStringLiteral("Кнопка 0"));
    QCOMPARE(c[1].caption.text(), QStringLiteral("Кнопка 1"));
    QCOMPARE(c[1].width, 75);
    QCOMPARE(c[1].controlIndex, -1);
    QCOMPARE(c[2].caption.text(), QString());
    QCOMPARE(c[2].height, 23);
    QCOMPARE(c[2].font.color, StoredColour::White);
    QCOMPARE(c[2].hoverFont.color, StoredColour::WindowText);
    QCOMPARE(c[3].caption.text(), QStringLiteral("-1"));
}

void TestBookTool::bmpIsStoredVerbatimOtherPicturesConverted()
{
    QTemporaryDir dir;
    // A BMP that no encoder of ours would write: trailing bytes after the pixels.
    const QByteArray bmp = encodeStoredPicture(indexedPicture()) + QByteArray("\0\0\x01\x02", 4);
    QVERIFY(!decodeStoredPicture(bmp.constData(), bmp.size()).isNull());
    QVERIFY(writeAll(dir.filePath(QStringLiteral("src/odd.bmp")), bmp));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(checkerPicture(7, 3, 0xFF00FF00, 0xFF0000FF).save(&buffer, "PNG"));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("src/a.png")), png));
    // Three entries for three treatments: a BMP goes in byte for byte, a PNG is turned into a BMP,
    // and null stands for a picture without bytes. The null still takes index 2, so later numbers
    // would not shift.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("src/book.json")), R"({ "pictures": ["odd.bmp", "a.png", null] })"));

    const QString file = dir.filePath(BookFileName);
    QCOMPARE(
        runTool({ QStringLiteral("pack"), dir.filePath(QStringLiteral("src")), QStringLiteral("-o"), file }).status,
        int(ExitOk));
    QCOMPARE(
        runTool({ QStringLiteral("unpack"), file, QStringLiteral("-o"), dir.filePath(QStringLiteral("out")) }).status,
        int(ExitOk));
    // The four trailing bytes are what this proves. Had the picture been decoded and encoded
    // again, they would be gone although the image looked the same.
    QCOMPARE(readAll(dir.filePath(QStringLiteral("out/pictures/0.bmp"))), bmp);
    const QByteArray converted = readAll(dir.filePath(QStringLiteral("out/pictures/1.bmp")));
    // The converted picture is recognised by the BMP signature and then by its size. Its bytes are
    // not compared, as they depend on the encoder.
    QVERIFY(converted.startsWith("BM"));
    QCOMPARE(decodeStoredPicture(converted.constData(), converted.size()).size(), QSize(7, 3));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out/pictures/2.bmp"))));
}

void TestBookTool::badInput_data()
{
    QTest::addColumn<QString>("manifestName");
    QTest::addColumn<QByteArray>("manifest");
    // The beginning of the message after the source folder: the manifest, the path of the value in
    // it, and the fault. The path is the part a person needs most, so each row fixes it exactly.
    QTest::addColumn<QString>("message");

    const QString book = QStringLiteral("book.json");
    // An empty manifest means that no file is written at all, so this row tests a source folder
    // without one.
    QTest::newRow("no manifest") << book << QByteArray() << QStringLiteral("book.json: no such file");
    QTest::newRow("broken JSON") << book << QByteArray(R"({ "tree": { "caption": "x", } })")
                                 << QStringLiteral("book.json: line 1, column");
    QTest::newRow("unknown key") << book << QByteArray(R"({ "tree": { "captoin": "Начало" } })")
                                 << QStringLiteral("book.json: tree.captoin: unknown key");
    QTest::newRow("wrong type") << book << QByteArray(R"({ "settings": { "showSplash": "yes" } })")
                                << QStringLiteral(
                                       "book.json: settings.showSplash: expected true or false, got a string");
    QTest::newRow("missing picture") << book << QByteArray(R"({ "pictures": ["pictures/none.png"] })")
                                     << QStringLiteral("book.json: pictures[0]: pictures/none.png: no such file");
    QTest::newRow("not a picture") << book << QByteArray(R"({ "pictures": ["pictures/notes.png"] })")
                                   << QStringLiteral(
                                          "book.json: pictures[0]: pictures/notes.png: not a PNG, BMP or JPEG picture");
    // Four pictures allow 0 to 3. The bad value is in a sub-item, so the message has to follow the
    // nesting: the third item, then its first item.
    QTest::newRow("picture index out of range")
        << book << QByteArray(R"({ "pictures": ["pictures/a.png", "pictures/a.png", "pictures/a.png", "pictures/a.png"],
                           "tree": { "items": [ {}, {}, { "items": [ { "leafPicture": 9 } ] } ] } })")
        << QStringLiteral("book.json: tree.items[2].items[0].leafPicture: index 9 out of range (4 pictures)");
    // Two faults are present, one in item 2 and one in item 9. Only the earlier in reading order
    // may be reported, whatever order the items are worked through in.
    QTest::newRow("first fault of many items")
        << book << QByteArray(R"({ "tree": { "items": [ {}, {}, { "captoin": "x" }, {}, {}, {}, {}, {}, {},
                                                  { "leafPicture": 9 }, {}, {}, {}, {}, {}, {} ] } })")
        << QStringLiteral("book.json: tree.items[2].captoin: unknown key");
    QTest::newRow("test link out of range")
        << book << QByteArray(R"({ "tree": { "items": [ { "testLink": 1 } ] }, "tests": { "tests": [ {} ] } })")
        << QStringLiteral("book.json: tree.items[0].testLink: test 1 out of range (1 test)");
    QTest::newRow("look picture out of range")
        << book << QByteArray(R"({ "look": { "3": 0 } })")
        << QStringLiteral("book.json: look.3: index 0 out of range (0 pictures)");
    QTest::newRow("component picture out of range")
        << QStringLiteral("tests.json") << QByteArray(R"({ "pictures": ["pictures/a.png"],
                           "tests": [ { "questions": [ { "components": [ { "kind": "TestImage", "caption": 1 } ] } ] } ] })")
        << QStringLiteral(
               "tests.json: tests[0].questions[0].components[0].caption: picture 1 out of range (1 picture)");
    QTest::newRow("component kind")
        << QStringLiteral("tests.json")
        << QByteArray(R"({ "tests": [ { "questions": [ { "components": [ { "kind": "TestCheckbox" } ] } ] } ] })")
        << QStringLiteral(
               "tests.json: tests[0].questions[0].components[0].kind: unknown component kind \"TestCheckbox\"");
    QTest::newRow("colour") << book << QByteArray(R"({ "settings": { "navButtonsColor": "grey" } })")
                            << QStringLiteral("book.json: settings.navButtonsColor: expected a colour");
    // Without a given index, records take their places in reading order: the root is 0 and the
    // items 1 and 2. The first item asks for 2, which is also the natural place of the second.
    QTest::newRow("index clash") << book << QByteArray(R"({ "tree": { "items": [ { "index": 2 }, {} ] } })")
                                 << QStringLiteral(
                                        "book.json: tree.items[0].index: index 2 is also the place of tree.items[1]");
    QTest::newRow("raw bytes too long") << book
                                        << QByteArray(R"({ "settings": { "raw": { "padding1": "AAAAAA==" } } })")
                                        << QStringLiteral(
                                               "book.json: settings.raw.padding1: 4 bytes do not fit the field's 2");
}

void TestBookTool::badInput()
{
    QFETCH(QString, manifestName);
    QFETCH(QByteArray, manifest);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(source);
    if (!manifest.isEmpty()) {
        QVERIFY(writeAll(QDir(source).filePath(manifestName), manifest));
    }
    QVERIFY(writeAll(QDir(source).filePath(QStringLiteral("pictures/notes.png")), "a text, not a picture"));
    // The file is called a.png but holds a BMP. Rows that use it get past the picture and reach
    // the fault they are about, so the kind must be judged by the content and not by the name.
    QVERIFY(writeAll(QDir(source).filePath(QStringLiteral("pictures/a.png")), encodeStoredPicture(indexedPicture())));
    const QString output = dir.filePath(QStringLiteral("out.bin"));
    QVERIFY(writeAll(output, PreviousOutput));

    const bool tests = manifestName == QLatin1String("tests.json");
    const Run run = runTool(
        { tests ? QStringLiteral("pack-tests") : QStringLiteral("pack"), source, QStringLiteral("-o"), output });
    QCOMPARE(run.status, int(ExitBadInput));
    // One line only: the tool stops at the fault and adds no follow-up errors. The start is
    // compared rather than the whole, because the text after a JSON fault comes from the parser.
    QCOMPARE(run.err.size(), 1);
    QVERIFY2(run.err[0].startsWith(QStringLiteral("error: ") + source + QLatin1Char('/') + message),
             qPrintable(run.err[0]));
    QCOMPARE(readAll(output), QByteArray(PreviousOutput));
}

void TestBookTool::longTextWarnsAndIsCut()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    // The letter takes two bytes in UTF-8, so the caption is 600 bytes long in the manifest. The
    // limit of 255 is counted in characters, and the test would notice a cut made by bytes, which
    // would leave far fewer.
    QVERIFY(writeAll(QDir(source).filePath(QStringLiteral("book.json")),
                     "{ \"tree\": { \"caption\": \"" + QString(300, QChar(u'Я')).toUtf8() + "\" } }"));
    const QString file = dir.filePath(BookFileName);
    const Run run = runTool({ QStringLiteral("pack"), source, QStringLiteral("-o"), file });
    QCOMPARE(run.status, int(ExitOk));
    QCOMPARE(run.err,
             QStringList(
                 QStringLiteral("warning: %1/book.json: tree.caption: text of 300 characters cut to 255").arg(source)));
    Book book;
    TestPackage package;
    QCOMPARE(loadBook(book, package, file), BookLoadResult::Loaded);
    QCOMPARE(book.tree[0].caption.text(), QString(255, QChar(u'Я')));
}

void TestBookTool::unpackRefusesATreeItCannotWalk()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(BookFileName);
    // With next cleared on the first chapter, nothing leads to record 4. Such a record has no
    // place in a nested manifest, and leaving it out would lose it silently, so unpacking is
    // refused.
    QVERIFY(writeAll(file, checkedBookWith([](Book &b, TestPackage &) { b.tree[1].next = -1; })));
    const QString output = dir.filePath(QStringLiteral("out"));
    const Run run = runTool({ QStringLiteral("unpack"), file, QStringLiteral("-o"), output });
    QCOMPARE(run.status, int(ExitBadInput));
    // value(0) gives an empty text if there were no lines, so the test fails with a message where
    // first() would stop on an empty list.
    QVERIFY2(run.err.value(0).contains(QStringLiteral("is not reached from the root")), qPrintable(run.err.value(0)));
    QVERIFY(!QFile::exists(output));
}

void TestBookTool::bookPasswordIsAskedForBeforeAnyPasswordIsWritten()
{
    QTemporaryDir dir;
    BookBuilder b = richBook();
    b.password(QStringLiteral("книга"));
    // The package inside the book has a password too. The right book password alone must be enough
    // below, because runTool would give the same, wrong answer to a second question.
    b.package().header.packagePassword.setText(QStringLiteral("пакет"));
    const QString file = dir.filePath(BookFileName);
    QVERIFY(writeAll(file, b.bytes()));
    const QString output = dir.filePath(QStringLiteral("out"));
    const QStringList unpack = { QStringLiteral("unpack"), file, QStringLiteral("-o"), output };

    // The first round gives no password, the second one that differs by a capital letter, so the
    // comparison must mind the case. Each has its own message, and neither may leave the output
    // folder behind.
    for (const std::optional<QString> &wrong : { std::optional<QString>(), std::optional(QStringLiteral("Книга")) }) {
        const Run run = runTool(unpack, wrong);
        QCOMPARE(run.status, int(ExitBadInput));
        QCOMPARE(run.err.size(), 1);
        QVERIFY2(run.err.first().startsWith(
                     wrong ? QStringLiteral("error: %1: wrong book password").arg(file)
                           : QStringLiteral("error: %1: the book has a password and none was given").arg(file)),
                 qPrintable(run.err.first()));
        QVERIFY(!QFile::exists(output));
    }
    QCOMPARE(runTool(unpack, QStringLiteral("книга")).status, int(ExitOk));
    const QByteArray manifest = readAll(QDir(output).filePath(QStringLiteral("book.json")));
    // This is why the question comes first: the manifest holds the password in readable form.
    QVERIFY(manifest.contains(QStringLiteral("книга").toUtf8()));

    // A book whose tests alone have a password asks for theirs: the folder
    // would hold their right answers.
    BookBuilder tests = richBook();
    tests.package().header.packagePassword.setText(QStringLiteral("пакет"));
    QVERIFY(writeAll(file, tests.bytes()));
    const QString guarded = dir.filePath(QStringLiteral("guarded"));
    const QStringList unpackTests = { QStringLiteral("unpack"), file, QStringLiteral("-o"), guarded };
    // The book password of the earlier part is of no use here, as this book has none. The message
    // says which password was wrong, so that a user does not try the other one.
    const Run refused = runTool(unpackTests, QStringLiteral("книга"));
    QCOMPARE(refused.status, int(ExitBadInput));
    QVERIFY2(refused.err.value(0).contains(QStringLiteral("wrong book's test package password")),
             qPrintable(refused.err.value(0)));
    QVERIFY(!QFile::exists(guarded));
    QCOMPARE(runTool(unpackTests, QStringLiteral("пакет")).status, int(ExitOk));

    // A book without a password unpacks without a question.
    QVERIFY(writeAll(file, richBook().bytes()));
    bool asked = false;
    // Built by hand because runTool cannot tell whether the question was put at all. The callback
    // would refuse if called, and the flag shows that it was not.
    ToolIo io;
    io.out = [](const QString &) {};
    io.err = [](const QString &) {};
    io.askPassword = [&](const QString &) {
        asked = true;
        return std::optional<QString>();
    };
    QCOMPARE(
        runBookTool({ QStringLiteral("unpack"), file, QStringLiteral("-o"), dir.filePath(QStringLiteral("o2")) }, io),
        int(ExitOk));
    QVERIFY(!asked);
}

void TestBookTool::fullDisk_isNamedAndTheOldFileStays_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("pack") << QStringLiteral("pack");
    QTest::newRow("pack-tests") << QStringLiteral("pack-tests");
    QTest::newRow("unpack") << QStringLiteral("unpack");
    // The last row's command is not one of the tool's. The test turns it into an unpack whose
    // target folder does not exist yet.
    QTest::newRow("unpack into a new folder") << QStringLiteral("unpack-new");
}

void TestBookTool::fullDisk_isNamedAndTheOldFileStays()
{
    QFETCH(QString, command);
    SmallDisk disk(64 * 1024);
    if (!disk.isMounted()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    // A source folder, and a book, larger than the disk.
    QTemporaryDir dir;
    BookBuilder b = richBook();
    b.picture(checkerPicture(200, 200, 0xFF000000, 0xFFFFFFFF));
    const QString book = dir.filePath(BookFileName);
    QVERIFY(writeAll(book, b.bytes()));
    const QString source = dir.filePath(QStringLiteral("source"));
    QCOMPARE(runTool({ QStringLiteral("unpack"), book, QStringLiteral("-o"), source }).status, int(ExitOk));
    TestPackage package = richPackage();
    package.pictures.append(checkerPicture(200, 200, 0xFF000000, 0xFFFFFFFF));
    QVERIFY(writeAll(QDir(source).filePath(QStringLiteral("tests.qzm")), writeTestPackage(package)));
    const QString testsSource = dir.filePath(QStringLiteral("tests"));
    QCOMPARE(runTool({ QStringLiteral("unpack-tests"), QDir(source).filePath(QStringLiteral("tests.qzm")),
                       QStringLiteral("-o"), testsSource })
                 .status,
             int(ExitOk));

    if (command == QLatin1String("unpack-new")) {
        // A folder that is not there yet: none is left half written.
        const QString output = disk.filePath(QStringLiteral("new"));
        const Run run = runTool({ QStringLiteral("unpack"), book, QStringLiteral("-o"), output });
        QCOMPARE(run.status, int(ExitBadInput));
        QVERIFY2(run.err.value(0).endsWith(QStringLiteral(": ") + diskFullText()), qPrintable(run.err.join(u'\n')));
        // Hidden entries are listed as well, since temporary files often have hidden names. The
        // disk must be as empty as it was before the run.
        QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        return;
    }
    const QString output = disk.filePath(command == QLatin1String("unpack") ? QStringLiteral("out") : BookFileName);
    // For unpack the file to protect is the manifest inside an output folder that exists already;
    // for the two packing commands it is the output file itself.
    const QString previous
        = command == QLatin1String("unpack") ? QDir(output).filePath(QStringLiteral("book.json")) : output;
    QVERIFY(writeAll(previous, PreviousOutput));
    const QString input = command == QLatin1String("pack") ? source
        : command == QLatin1String("pack-tests")           ? testsSource
                                                           : book;
    const Run run = runTool({ command, input, QStringLiteral("-o"), output });
    QCOMPARE(run.status, int(ExitBadInput));
    QVERIFY2(run.err.value(0).startsWith(QStringLiteral("error: ")), qPrintable(run.err.join(u'\n')));
    // The message must end with the text for a full disk. A general write error would leave the
    // user guessing.
    QVERIFY2(run.err.value(0).endsWith(QStringLiteral(": ") + diskFullText()), qPrintable(run.err.join(u'\n')));
    QCOMPARE(readAll(previous), QByteArray(PreviousOutput));
}

void TestBookTool::packagePasswordIsAskedFor()
{
    QTemporaryDir dir;
    TestPackage package = richPackage();
    package.header.packagePassword.setText(QStringLiteral("секрет"));
    const QString file = dir.filePath(QStringLiteral("tests.qzm"));
    QVERIFY(writeAll(file, writeTestPackage(package)));
    const QString output = dir.filePath(QStringLiteral("out"));
    const QStringList unpack = { QStringLiteral("unpack-tests"), file, QStringLiteral("-o"), output };

    // The wrong answer again differs by one capital letter. A wrong password and a missing one
    // both end with the status for bad input, and the output folder appears only after the right
    // one.
    Run run = runTool(unpack, QStringLiteral("Секрет"));
    QCOMPARE(run.status, int(ExitBadInput));
    QCOMPARE(run.err, QStringList(QStringLiteral("error: %1: wrong package password").arg(file)));
    QVERIFY(!QFile::exists(output));
    QCOMPARE(runTool(unpack).status, int(ExitBadInput));
    QCOMPARE(runTool(unpack, QStringLiteral("секрет")).status, int(ExitOk));
    QVERIFY(QFile::exists(QDir(output).filePath(QStringLiteral("tests.json"))));
}

void TestBookTool::checkFindsSeededFaults_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");

    const QByteArray good = checkedBook().bytes();
    QByteArray flipped = good;
    // Changes one bit of the last byte and leaves the check byte as it was, so the two no longer
    // agree.
    flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 0x10);
    QTest::newRow("check byte") << flipped << QStringLiteral("check byte: ");
    QTest::newRow("framing") << reframed(good, [](QByteArray &plain) {
        // 1000 is less than one record of 1360 bytes, so it cannot be a whole number of them. The
        // check byte is renewed by reframed, which makes the framing the first thing found.
        const std::int32_t treeSize = 1000;
        std::memcpy(plain.data() + offsetof(BookFileHeader, treeSize), &treeSize, 4);
    }) << QStringLiteral("framing: the tree block of 1000 bytes");
    QTest::newRow("record not reached") << checkedBookWith([](Book &b, TestPackage &) { b.tree[1].next = -1; })
                                        << QStringLiteral("tree record 4 \"Глава 2\" is not reached from the root");
    // Record 4 is already the next of record 1. As the next of record 3 too, it is met once in the
    // sub-list and once at the top level.
    QTest::newRow("record reached twice") << checkedBookWith([](Book &b, TestPackage &) { b.tree[3].next = 4; })
                                          << QStringLiteral("tree record 4 \"Глава 2\" is reached twice");
    // The first of record 1 still points at record 2, which now calls itself an item. The
    // following row is the reverse: a record that calls itself a container, but is reached through
    // a next.
    QTest::newRow("sub-list without its container")
        << checkedBookWith([](Book &b, TestPackage &) { b.tree[2].kind = KindItem; })
        << QStringLiteral("tree record 2 begins a sub-list but is not a container (kind 0)");
    QTest::newRow("container out of place")
        << checkedBookWith([](Book &b, TestPackage &) { b.tree[4].kind = KindContainer; })
        << QStringLiteral("tree record 4 \"Глава 2\" is a container (kind 1) but no first points at it");
    QTest::newRow("sub-list of the root") << checkedBookWith([](Book &b, TestPackage &) {
        // Moves the sub-list from the first chapter to the root. The chain itself stays whole, so
        // the only thing wrong is its owner.
        b.tree[0].first = 2;
        b.tree[1].first = -1;
    }) << QStringLiteral("tree record 0 (the root) has a sub-list (first 2)");
    QTest::newRow("state picture") << checkedBookWith([](Book &b, TestPackage &) {
        b.tree[3].leafPicture = 9;
    }) << QStringLiteral("tree record 3 \"Раздел\": leaf picture 9 out of range (2 pictures)");
    QTest::newRow("look picture") << checkedBookWith([](Book &b, TestPackage &) { b.look.pictures[3] = 7; })
                                  << QStringLiteral("look element 3: picture 7 out of range (2 pictures)");
    QTest::newRow("test link") << checkedBookWith([](Book &b, TestPackage &) { b.tree[4].testLink = 5; })
                               << QStringLiteral("tree record 4 \"Глава 2\": test link 5 out of range (1 test)");
    QTest::newRow("component picture") << checkedBookWith([](Book &, TestPackage &p) {
        p.tests[0].questions[0].components[0].caption.setText("4");
    }) << QStringLiteral("test 0 question 0 component 0 (TestImage): picture 4 out of range (1 picture)");
    QTest::newRow("component RTF string")
        << checkedBookWith([](Book &, TestPackage &p) { p.tests[0].questions[0].components[1].caption.setText("2"); })
        << QStringLiteral("test 0 question 0 component 1 (TestLabel): RTF string 2 out of range (1 string)");
    QTest::newRow("missing page") << checkedBookWith([](Book &b, TestPackage &) {
        // The test creates three pages beside the book, and this one is not among them.
        b.tree[4].page.setText(QStringLiteral("pages/нет.html"));
    }) << QStringLiteral("tree record 4 \"Глава 2\": page pages/нет.html is not beside the book");
    TestPackage package = checkedBook().package();
    package.tests[0].questions[0].components[0].caption.setText(QStringLiteral("-2"));
    // This row holds a test package although the test saves it under the name of a book file. The
    // check must therefore recognise the format by its content.
    QTest::newRow("component picture in a package")
        << writeTestPackage(package)
        << QStringLiteral("test 0 question 0 component 0 (TestImage): \"-2\" is not a picture number");
    // An empty problem asks for a result of exactly OK. It guards the other rows too: if the base
    // fixture had a fault of its own, it would show here.
    QTest::newRow("sound book") << good << QString();
}

void TestBookTool::checkFindsSeededFaults()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString path = dir.filePath(BookFileName);
    QVERIFY(writeAll(path, file));
    // The pages must exist, or the row for the sound book would report them missing. Their content
    // is of no interest to the check.
    for (const char *page : { "pages/index.html", "pages/ch1.html", "pages/ch2.html" }) {
        QVERIFY(writeAll(dir.filePath(QLatin1String(page)), "<html></html>"));
    }
    const Run run = runTool({ QStringLiteral("check"), path });
    if (problem.isEmpty()) {
        QCOMPARE(run.out, QStringList(QStringLiteral("OK")));
        QCOMPARE(run.status, int(ExitOk));
        return;
    }
    QCOMPARE(run.status, int(ExitProblems));
    // Looks for one line that begins with the expected text. A fault can have consequences that
    // are reported as well, and these may stand beside it.
    const bool found
        = std::any_of(run.out.begin(), run.out.end(), [&](const QString &l) { return l.startsWith(problem); });
    QVERIFY2(found, qPrintable(run.out.join(QLatin1Char('\n'))));
}

void TestBookTool::infoSummarisesTheBook()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(BookFileName);
    QVERIFY(writeAll(file, richBook().bytes()));
    const Run run = runTool({ QStringLiteral("info"), file });
    QCOMPARE(run.status, int(ExitOk));
    // The numbers in brackets are record numbers, so 2 is skipped: it is the container. The
    // components stand 24 apart from the top, which puts component 2 at 8 + 2 × 24 = 56. Only the
    // presence of each line is tested, not the order.
    const QStringList expected = {
        QStringLiteral("  book name: \"Сети\""),
        QStringLiteral("  start page: pages/index.html, caption \"Начало\""),
        QStringLiteral("  [1] \"Глава 1\", page pages/ch1.html, test 0 \"Основы сетей\""),
        QStringLiteral("    [3] \"Раздел 1.1\", page pages/ch1-1.html"),
        QStringLiteral("  [5] \"Глава 2\", page pages/ch2.html, all tests"),
        QStringLiteral("Look: 2 of 52 elements assigned"),
        QStringLiteral("  element 9: none"),
        QStringLiteral("  1: 6×4, %1 bytes").arg(encodeStoredPicture(indexedPicture()).size()),
        QStringLiteral("  test 0 \"Основы сетей\": no time limit, stored order, 2 questions"),
        QStringLiteral("      2 TestRadioButton \"Шина\" at 8,56 200×20, checked"),
        QStringLiteral("      0 TestLabel RTF string 0 at 8,8 200×20"),
        QStringLiteral("RTF strings: 2"),
    };
    for (const QString &line : expected) {
        QVERIFY2(run.out.contains(line),
                 qPrintable(line + QStringLiteral(" not in:\n") + run.out.join(QLatin1Char('\n'))));
    }
}

void TestBookTool::binaryExitCodes()
{
    QTemporaryDir dir;
    const QString book = dir.filePath(BookFileName);
    QVERIFY(writeAll(book, checkedBookWith([](Book &b, TestPackage &) { b.tree[3].leafPicture = 9; })));
    // Starts the program itself, as its exit codes and its reading of a password from standard
    // input cannot be seen through runBookTool. The write channel is closed after the input, so a
    // read there ends and does not wait. Both outputs are joined into one text.
    auto run = [](const QStringList &arguments, const QByteArray &input = QByteArray()) {
        QProcess p;
        p.start(QStringLiteral(ZORVO_BOOK_TOOL), arguments);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return std::pair { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()) };
    };
    const auto [checked, problems] = run({ QStringLiteral("check"), book });
    // The numbers are written out on purpose: scripts depend on 0 for success, 1 for problems that
    // check found and 2 for input that was refused, so a changed constant has to fail here.
    QCOMPARE(checked, 1);
    QVERIFY2(problems.contains(QStringLiteral("leaf picture 9 out of range")), qPrintable(problems));

    QVERIFY(writeAll(dir.filePath(QStringLiteral("src/book.json")), R"({ "look": [] })"));
    const auto [packed, message]
        = run({ QStringLiteral("pack"), dir.filePath(QStringLiteral("src")), QStringLiteral("-o"), book });
    QCOMPARE(packed, 2);
    QVERIFY2(message.contains(QStringLiteral("book.json: look: expected an object, got an array")),
             qPrintable(message));

    TestPackage package = richPackage();
    package.header.packagePassword.setText(QStringLiteral("секрет"));
    const QString qzm = dir.filePath(QStringLiteral("tests.qzm"));
    QVERIFY(writeAll(qzm, writeTestPackage(package)));
    const QStringList unpack = { QStringLiteral("unpack-tests"), qzm, QStringLiteral("-o"),
                                 dir.filePath(QStringLiteral("out")), QStringLiteral("--password-stdin") };
    QCOMPARE(run(unpack, "неверный\n").first, 2);
    // The line ends with a newline that is not part of the password, so the program must drop it
    // before comparing.
    QCOMPARE(run(unpack, "секрет\n").first, 0);
    // Without a terminal and without --password-stdin nothing is read, and nothing written.
    const auto [refused, why] = run(unpack.mid(0, 4), "секрет\n");
    QCOMPARE(refused, 2);
    QVERIFY2(why.contains(QStringLiteral("--password-stdin")), qPrintable(why));
    // The package has a password, yet check is given none and succeeds: it reports on the
    // structure and does not ask.
    QCOMPARE(run({ QStringLiteral("check"), qzm }).first, 0);
    QCOMPARE(run({ QStringLiteral("frobnicate") }).first, 2);
}

void TestBookTool::sampleBookPacksCleanAndRoundTrips()
{
    const QDir sample(QStringLiteral(ZORVO_SAMPLE_DIR));
    QVERIFY(sample.exists(QStringLiteral("book.json")));
    QTemporaryDir dir;
    const QString file = dir.filePath(BookFileName);
    const Run pack = runTool({ QStringLiteral("pack"), sample.path(), QStringLiteral("-o"), file });
    QVERIFY2(pack.status == ExitOk, qPrintable(pack.err.join(QLatin1Char('\n'))));
    // Warnings do not change the status, so the error lines are tested separately. The sample has
    // to pack without one.
    QVERIFY2(pack.err.isEmpty(), qPrintable(pack.err.join(QLatin1Char('\n'))));

    // The pages lie beside the book as the manifest names them.
    const QString pages = sample.filePath(QStringLiteral("pages"));
    QDirIterator it(pages, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString page = it.next();
        // The path below pages is kept, subfolders included, because the tree records name pages
        // by that relative path. Without the copies the check would report each of them as
        // missing.
        QVERIFY(writeAll(dir.filePath(QStringLiteral("pages/") + QDir(pages).relativeFilePath(page)), readAll(page)));
    }
    const Run check = runTool({ QStringLiteral("check"), file });
    QCOMPARE(check.out, QStringList(QStringLiteral("OK")));

    const QByteArray bytes = readAll(file);
    Book book;
    TestPackage package;
    QCOMPARE(loadBookBytes(book, package, bytes), BookLoadResult::Loaded);
    QVERIFY(!book.tree.isEmpty());
    // A last round trip on real content, in addition to the fixtures built for single cases.
    QCOMPARE(repacked(bytes, false), bytes);
}

void TestBookTool::hostileTargetsAndInputs_areRefusedAndLeftAsTheyAre_data()
{
    QTest::addColumn<QString>("command");
    // "SRC" the source folder, "FIFO" a named pipe made here, "BIG" a file
    // larger than the formats can hold (sparse)
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("said");
    // A read of this device never ends, and opening a pipe that nobody writes to waits for ever.
    // The tool must look at the kind of file before it opens it; a late refusal would hang the
    // test.
    QTest::newRow("info of /dev/zero") << "info"
                                       << "/dev/zero"
                                       << "not a regular file";
    QTest::newRow("check of a FIFO") << "check"
                                     << "FIFO"
                                     << "not a regular file";
    QTest::newRow("info of a file beyond what the formats hold") << "info"
                                                                 << "BIG"
                                                                 << "more than a book file or test package can hold";
    QTest::newRow("unpack of a file beyond what the formats hold") << "unpack"
                                                                   << "BIG"
                                                                   << "more than a book file or test package can hold";
    QTest::newRow("pack onto /dev/full") << "pack"
                                         << "/dev/full"
                                         << "not a regular file";
    QTest::newRow("pack onto a FIFO") << "pack"
                                      << "FIFO"
                                      << "not a regular file";
    // Packing onto a file that is being read would destroy the source. The two rows are needed
    // because each command has its own manifest name.
    QTest::newRow("pack onto its own manifest") << "pack"
                                                << "SRC/book.json"
                                                << "one of the inputs";
    QTest::newRow("pack-tests onto its own manifest") << "pack-tests"
                                                      << "SRC/tests.json"
                                                      << "one of the inputs";
    // The command is a mark for the test: it runs pack with a manifest whose test name holds the
    // character U+0000.
    QTest::newRow("a test name with U+0000") << "pack-nul"
                                             << "out.ful"
                                             << "control characters are refused";
}

void TestBookTool::hostileTargetsAndInputs_areRefusedAndLeftAsTheyAre()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    // In the raw literal the escape stays as written, six characters, and becomes the zero
    // character only when the JSON is read.
    const QByteArray manifest = command == QLatin1String("pack-nul")
        ? QByteArray(R"({ "tests": { "tests": [ { "name": "Тест\u0000" } ] } })")
        : QByteArray(R"({ "tests": { "tests": [ { "name": "Тест" } ] } })");
    QVERIFY(writeAll(src + QStringLiteral("/book.json"), manifest));
    QVERIFY(writeAll(src + QStringLiteral("/tests.json"), R"({ "tests": [ { "name": "Тест" } ] })"));
    QString path = target;
    path.replace(QStringLiteral("SRC"), src);
    if (target == QLatin1String("FIFO")) {
        path = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (target == QLatin1String("BIG")) {
        path = dir.filePath(QStringLiteral("big.ful"));
        QFile big(path);
        // One byte more than allowed, the smallest size that has to be refused. Growing the file
        // by resize writes no data, so it takes hardly any space.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(MaxStoredFileBytes + 1));
    } else if (!target.startsWith(QLatin1Char('/')) && !target.startsWith(QLatin1String("SRC"))) {
        path = dir.filePath(target);
    }
    // Only ordinary files are read for the comparison: a pipe would block, and the big file is
    // judged by its size instead.
    const QByteArray before = QFileInfo(path).isFile() && target != QLatin1String("BIG") ? readAll(path) : QByteArray();
    QStringList arguments;
    if (command == QLatin1String("info") || command == QLatin1String("check")) {
        arguments = { command, path };
    } else if (command == QLatin1String("unpack")) {
        arguments = { command, path, QStringLiteral("-o"), dir.filePath(QStringLiteral("out")) };
    } else {
        arguments = { command == QLatin1String("pack-nul") ? QStringLiteral("pack") : command, src,
                      QStringLiteral("-o"), path };
    }
    const Run run = runTool(arguments);
    QCOMPARE(run.status, int(ExitBadInput));
    QVERIFY2(run.err.join(QLatin1Char('\n')).contains(said), qPrintable(run.err.join(QLatin1Char('\n'))));
    // The tool could have refused and still replaced or changed the target. The pipe must still be
    // a pipe, the big file must keep its size with no output folder made, and a manifest must have
    // its old content.
    if (target == QLatin1String("FIFO")) {
        QVERIFY(!QFileInfo(path).isFile()); // still the pipe
    } else if (target == QLatin1String("BIG")) {
        QCOMPARE(QFileInfo(path).size(), MaxStoredFileBytes + 1);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
    } else if (QFileInfo(path).isFile()) {
        QCOMPARE(readAll(path), before);
    } else {
        QVERIFY(!QFileInfo::exists(path) || !QFileInfo(path).isFile());
    }
}

void TestBookTool::results_listTheRunsTheServerSetAsideWithTheReason()
{
    // This computer's log in a data folder of the test's own.
    QTemporaryDir data;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // Restores the variable on each way out. A failed QVERIFY returns from the function at once,
    // and the tests that follow would otherwise use a data folder that has been deleted.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", before); });
    QTemporaryDir dir;
    BookBuilder b;
    b.root(QStringLiteral("index.html"));
    // The results command is given the folder of a book. The name here is the one in the runs
    // below, so that they belong to this book.
    b.book().settings.bookName.setText(QStringLiteral("Сети"));
    QVERIFY(saveBook(b.book(), b.package(), dir.filePath(BookFileName)));
    RunRecord refused;
    refused.runId = QUuid::createUuid();
    refused.bookName = QStringLiteral("Сети");
    refused.testName = QStringLiteral("Тест");
    refused.taker = QStringLiteral("Аня");
    refused.started = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    refused.ended = refused.started.addSecs(60);
    RunRecord waiting = refused;
    // The copy shares the times and names of the first run, so it needs an id of its own. The id
    // is also what the test searches for in the output.
    waiting.runId = QUuid::createUuid();
    waiting.taker = QStringLiteral("Борис");
    {
        // The log lives in a block of its own, so it is closed before the tool opens the same
        // data.
        ResultsLog log;
        QVERIFY(log.open());
        QVERIFY(log.add(refused, QStringLiteral("postgresql://class7@school/results")));
        QVERIFY(log.add(waiting, QStringLiteral("postgresql://class7@school/results")));
        QVERIFY(log.setAside(refused.runId, QStringLiteral("the book is not one the class uses")));
    }
    const Run run = runTool({ QStringLiteral("results"), dir.path() });
    QCOMPARE(run.status, int(ExitOk));
    const QString out = run.out.join(QLatin1Char('\n'));
    // The count is 1 although two runs are waiting here: only the one that was set aside belongs
    // under this heading.
    QVERIFY2(out.contains(QStringLiteral("did not take, waiting here (1)")), qPrintable(out));
    // The run must be listed once, and its one line must have both the taker and the reason, so
    // that the two can be read together.
    const QStringList aside = run.out.filter(refused.runId.toString(QUuid::WithoutBraces));
    QCOMPARE(aside.size(), 1);
    QVERIFY2(aside.first().contains(QStringLiteral("Аня"))
                 && aside.first().contains(QStringLiteral("not one the class uses")),
             qPrintable(aside.first()));
    // The other run is merely not sent yet. Listed here, it would look as if it had been refused
    // as well.
    QVERIFY(run.out.filter(waiting.runId.toString(QUuid::WithoutBraces)).isEmpty());
}

QTEST_GUILESS_MAIN(TestBookTool)
#include "tst_booktool.moc"
