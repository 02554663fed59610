// Books whose values no author would write, as a damaged or hostile file
// holds them: each one is checked, opened, its tree built and used, its look
// applied and every question shown, while editing and while taking the test.
// Under the sanitizer build nothing may overflow or abort; the tool warns of
// each value (or calls it a problem, as it did before for indexes).

#include "bookbuilder.h"
#include "fakebrowser.h"
#include "takingfixture.h"

#include "book/bookfile.h"
#include "booktool.h"
#include "commands.h"
#include "questions/questionwindow.h"
#include "records/controlvalues.h"
#include "records/picturestore.h"
#include "shell/booktree.h"
#include "shell/defaultlook.h"
#include "shell/lookconfig.h"
#include "shell/mainwindow.h"

#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <limits>

using namespace zorvo;
using namespace zorvo::testing;
using namespace zorvo::booktool;

namespace {

// The two ends of a stored 32-bit number. Signed overflow is undefined in C++ and the sanitizer
// reports it: Max + Max would be 4294967294 and Min - 1 would be -2147483649, and neither fits.
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

using Fault = std::function<void(Book &, TestPackage &)>;

// A run-length compressed bitmap whose header claims width × height.
QByteArray claimedBitmap(qint32 width, qint32 height)
{
    // A real one-pixel picture is encoded first, so the file is sound but for its claimed size,
    // and a few bytes can claim billions of pixels.
    QImage one(1, 1, QImage::Format_Indexed8);
    one.setColorCount(1);
    one.setColor(0, qRgb(10, 20, 30));
    QByteArray bmp = encodeStoredPicture(one);
    // A BMP file has 14 bytes of file header and then the 4-byte length of the next header, which
    // puts the width at byte 18 and the height at byte 22.
    std::memcpy(bmp.data() + 18, &width, 4);
    std::memcpy(bmp.data() + 22, &height, 4);
    return bmp;
}

FontRecord font(std::int32_t size)
{
    FontRecord f = questionWindowFontRecord();
    f.size = size;
    return f;
}

// Records 0 root, 1 "Глава", 2 its container, 3 "Раздел", 4 "Глава 2", a
// picture of each store; one timed test whose question has every kind of
// component, the picture showing test picture 0.
BookBuilder soundBook()
{
    BookBuilder b;
    b.root(QStringLiteral("index.html"))
        .item(QStringLiteral("Глава"), QStringLiteral("ch1.html"))
        .subItem(1, QStringLiteral("Раздел"), QStringLiteral("ch1.html#a"))
        .item(QStringLiteral("Глава 2"), QStringLiteral("ch2.html"))
        .picture(checkerPicture(16, 16, 0xFF000000, 0xFFFFFFFF));
    // All the records get fonts, colours and a cursor, so a fault put into one field is the odd
    // value out.
    for (TreeItem &r : b.book().tree) {
        r.normalFont = font(9);
        r.hoverFont = font(10);
        r.normalColor = StoredColour::White;
        r.selectedColor = StoredColour::fromRgb(255, 220, 120);
        r.cursor = -21;
    }
    b.book().tree[1].testLink = 0;

    TestPackage p;
    Test test = makeTest(QStringLiteral("Тест"), { Shape::TwoBoxes }, TimeWholeTest);
    // q refers into the local test, so components must be appended before p.tests takes its copy;
    // later changes through q would not reach the package.
    Question &q = test.questions[0];
    q.components.append(makeComponent(ComponentKind::RadioButton, 20, 150, QStringLiteral("Р")));
    // For an Edit the caption is an RTF document number and for an Image a picture number, so "0"
    // names the first entry of the stores filled below.
    q.components.append(makeComponent(ComponentKind::Edit, 120, 20, QStringLiteral("0")));
    q.components.append(makeComponent(ComponentKind::Label, 120, 120, QStringLiteral("0")));
    q.components.append(makeComponent(ComponentKind::Image, 200, 150, QStringLiteral("0")));
    p.tests = { test };
    p.pictures.append(checkerPicture(20, 10, 0xFF102030, 0xFFA0B0C0));
    p.rtfDocuments.append(QByteArray("{\\rtf1 Текст}"));
    b.tests(p);
    return b;
}

// Returns the first component of the kind by reference, so that a fault changes the package and
// not a copy. If the kind is absent it falls back to component 0, so soundBook must keep one of
// each kind that the rows name.
ComponentRecord &componentOf(TestPackage &p, ComponentKind kind)
{
    for (ComponentRecord &c : p.tests[0].questions[0].components) {
        if (c.kind() == kind) {
            return c;
        }
    }
    return p.tests[0].questions[0].components[0];
}

// The tree and its rows, used as a reader uses them.
void useTree(AppState &state)
{
    // Declared before the tree that takes its address, so it outlives the tree.
    QScrollArea area;
    area.resize(200, 400);
    area.show();
    BookTree tree(state.book, state.session, &area);
    tree.build();
    // Clicks go by record number, so a record that has no row is tried too; row may return null
    // for it.
    for (int r = 0; r < state.book.tree.size(); ++r) {
        tree.click(r);
        if (TreeRow *row = tree.row(r)) {
            tree.rowHovered(*row, true);
            tree.rowHovered(*row, false);
        }
    }
    // The clicks above come first, to give back and forward a history to move in. grab renders
    // into a pixmap that is dropped: what counts is that the painting code runs.
    tree.back();
    tree.forward();
    area.grab();
}

void useLook(AppState &state)
{
    // look is given the defaults and form is given look, so this order destroys the users before
    // what they use. The main target is set before anything is applied to it.
    DefaultPictures defaults;
    LookWindow look(state.book, defaults);
    MainWindow form(state.book, state.session, look, [](QWidget *p) { return new FakeBrowser(p); });
    look.setMainTarget(&form);
    look.applyAllLookElements();
    for (int i = 0; i < int(LookId::Count); ++i) {
        look.applyLookElement(LookId(i), LookApply::WithPreview);
    }
    form.resize(800, 600);
    form.show();
    form.grab();
}

void showQuestionsWhileEditing(AppState &state)
{
    state.session.editingTests = true;
    QuestionWindow form(state.tests, state.session, state.run);
    for (int t = 0; t < state.tests.tests.size(); ++t) {
        for (int q = 0; q < state.tests.tests[t].questions.size(); ++q) {
            // restoreComponents makes the live controls from parkedComponents, so the question's
            // records go in first. parkComponents, its counterpart, ends the round before the next
            // records replace them.
            state.tests.currentTest = t;
            state.tests.currentQuestion = q;
            form.parkedComponents = state.tests.tests[t].questions[q].components;
            form.restoreComponents();
            form.show();
            form.grab();
            form.hide();
            form.parkComponents();
        }
    }
}

void takeTests(const TestPackage &package)
{
    for (int t = 0; t < package.tests.size(); ++t) {
        // A new rig per test keeps one run's state out of the next. startTest takes no number and
        // starts the test that currentTest names, so that is set first.
        TakingRig rig(package);
        rig.state->tests.currentTest = t;
        rig.run().startTest();
        for (int q = 0; q < package.tests[t].questions.size(); ++q) {
            rig.run().showQuestion(q);
            rig.form->grab();
        }
        rig.form->hide();
    }
}

// The book file in a folder of its own, with its pages beside it.
QString saved(BookBuilder &b, const QTemporaryDir &dir)
{
    // Creates the pages soundBook names as empty files; ch1.html#a is a place within ch1.html and
    // needs no file. A page added there needs its name here.
    for (const char *page : { "index.html", "ch1.html", "ch2.html" }) {
        QFile file(dir.filePath(QLatin1String(page)));
        file.open(QIODevice::WriteOnly);
    }
    const QString path = dir.filePath(BookFileName);
    // A null string tells of a failed save. The path is good while the caller's QTemporaryDir
    // lives, as its destructor removes the folder.
    return saveBook(b.book(), b.package(), path) ? path : QString();
}

} // namespace

class TestHostileBooks : public QObject {
    Q_OBJECT

private slots:
    void hostileValues_showSomethingSaneAndAreReported_data();
    void hostileValues_showSomethingSaneAndAreReported();
    void overLimitPicture_showsEmptyEverywhere();
    void hugeComponent_isShownWithinTheWindowAndKeptInItsRecord();
};

// A row is an edit to a sound book, a piece of the message the tool must give, and the list that
// message must be in.
void TestHostileBooks::hostileValues_showSomethingSaneAndAreReported_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("warning"); // else a problem, as the tool reported it before

    // These helpers turn an edit of a tree record, a component or the first question into a Fault.
    // Captures are by value, as in the rows: the faults run after this function has returned, when
    // references to r, kind or size would dangle.
    const auto tree = [](int r, std::function<void(TreeItem &)> f) -> Fault {
        return [r, f](Book &b, TestPackage &) { f(b.tree[r]); };
    };
    const auto component = [](ComponentKind kind, std::function<void(ComponentRecord &)> f) -> Fault {
        return [kind, f](Book &, TestPackage &p) { f(componentOf(p, kind)); };
    };
    const auto question = [](std::function<void(Test &, Question &)> f) -> Fault {
        return [f](Book &, TestPackage &p) { f(p.tests[0], p.tests[0].questions[0]); };
    };

    // Zero is out of range just as the extremes are. The text names no record, so it serves tree
    // and component rows alike.
    for (const std::int32_t size : { Max, Min, 0 }) {
        const QString text = QStringLiteral("font size %1 out of range").arg(size);
        QTest::addRow("tree font size %d", size)
            << tree(1, [size](TreeItem &r) { r.normalFont.size = size; }) << text << true;
        QTest::addRow("tree hover font size %d", size)
            << tree(3, [size](TreeItem &r) { r.hoverFont.size = size; }) << text << true;
        for (const ComponentKind kind : { ComponentKind::Button, ComponentKind::Label, ComponentKind::Image }) {
            QTest::addRow("%s font size %d", ComponentKindNames[std::size_t(kind)], size)
                << component(kind, [size](ComponentRecord &c) { c.font.size = size; }) << text << true;
        }
        QTest::addRow("check box hover font size %d", size)
            << component(ComponentKind::CheckBox, [size](ComponentRecord &c) { c.hoverFont.size = size; }) << text
            << true;
    }
    for (const ComponentKind kind : { ComponentKind::Button, ComponentKind::CheckBox, ComponentKind::RadioButton,
                                      ComponentKind::Edit, ComponentKind::Label, ComponentKind::Image }) {
        const char *name = ComponentKindNames[std::size_t(kind)];
        // left + width is 4294967294 here, twice what fits. The expected text stops at the comma
        // after left, so the rest of the place is not compared.
        QTest::addRow("%s left and width 2^31-1", name) << component(kind, [](ComponentRecord &c) {
            c.left = Max;
            c.width = Max;
        }) << QStringLiteral("place %1,").arg(Max) << true;
        // The sum overflows downwards: top -1 plus height -2147483648 is one below Min. The text
        // checks the size alone.
        QTest::addRow("%s negative geometry", name) << component(kind, [](ComponentRecord &c) {
            c.left = Min;
            c.top = -1;
            c.width = -5;
            c.height = Min;
        }) << QStringLiteral("size -5×%1").arg(Min) << true;
        QTest::addRow("%s height 2^31-1 at the bottom", name) << component(kind, [](ComponentRecord &c) {
            c.top = Max;
            c.height = Max;
        }) << QStringLiteral("out of range") << true;
    }
    QTest::newRow("window 2^31-1 wide") << question([](Test &, Question &q) { q.formWidth = Max; })
                                        << QStringLiteral("window %1×200 out of range").arg(Max) << true;
    QTest::newRow("window of negative height") << question([](Test &, Question &q) { q.formHeight = Min; })
                                               << QStringLiteral("window 300×%1").arg(Min) << true;
    QTest::newRow("test time 2^31-1") << question([](Test &t, Question &) { t.testTime = Max; })
                                      << QStringLiteral("time %1 s out of range").arg(Max) << true;
    // answerTime belongs to TimePerQuestion, while soundBook's test uses TimeWholeTest, so the
    // mode is switched as well.
    QTest::newRow("question time -2^31") << question([](Test &t, Question &q) {
        t.timeMode = TimePerQuestion;
        q.answerTime = Min;
    }) << QStringLiteral("time %1 s out of range").arg(Min)
                                         << true;

    // The length is given because a QByteArray made from a plain literal would stop at the zero
    // byte and hold just "Te".
    QTest::newRow("test name with U+0000")
        << question([](Test &t, Question &) { t.name.setRawText(QByteArray("Te\0st", 5)); })
        << QStringLiteral("test 0 name: control characters") << true;
    QTest::newRow("button caption with an escape")
        << component(ComponentKind::Button, [](ComponentRecord &c) { c.caption.setRawText("\x1b[2J"); })
        << QStringLiteral("caption: control characters") << true;
    // A hex escape takes in all the hex digits that follow. The letter after \x07 is a Cyrillic а,
    // so the escape ends there; a Latin a would join it.
    QTest::newRow("tree caption with a bell") << tree(1, [](TreeItem &r) { r.caption.setRawText("Гл\x07ава"); })
                                              << QStringLiteral("caption: control characters") << true;
    QTest::newRow("tree colour") << tree(1, [](TreeItem &r) { r.normalColor = 0x7F123456; })
                                 << QStringLiteral("colour 0x7f123456") << true;
    // The number is above Max, so it is written unsigned and cast, which keeps its bits. Colours
    // are reported as eight hex digits, so the -1 of a later row reads 0xffffffff.
    QTest::newRow("tree selected colour, unknown system colour")
        << tree(4, [](TreeItem &r) { r.selectedColor = std::int32_t(0x800000FFu); })
        << QStringLiteral("selected: colour 0x800000ff") << true;
    QTest::newRow("tree font colour") << tree(3, [](TreeItem &r) { r.normalFont.color = std::int32_t(0x80001234u); })
                                      << QStringLiteral("font: colour 0x80001234") << true;
    QTest::newRow("label background colour")
        << component(ComponentKind::Label, [](ComponentRecord &c) { c.font.color = -1; })
        << QStringLiteral("font: colour 0xffffffff") << true;
    QTest::newRow("navigation buttons colour")
        << Fault([](Book &b, TestPackage &) { b.settings.navButtonsColor = std::int32_t(0x80FF0001u); })
        << QStringLiteral("navigation buttons: colour 0x80ff0001") << true;
    QTest::newRow("tree cursor") << tree(1, [](TreeItem &r) { r.cursor = 32767; })
                                 << QStringLiteral("cursor 32767 is not a cursor code") << true;
    QTest::newRow("component cursor") << component(ComponentKind::Button, [](ComponentRecord &c) { c.cursor = -32768; })
                                      << QStringLiteral("cursor -32768 is not a cursor code") << true;

    // From here on the values are indexes and the last column is false: the message must be among
    // the problems, yet the book must still load and be used.
    QTest::newRow("tree picture index 2^31-1") << tree(3, [](TreeItem &r) { r.leafPicture = Max; })
                                               << QStringLiteral("leaf picture %1 out of range").arg(Max) << false;
    QTest::newRow("tree picture index -2^31") << tree(1, [](TreeItem &r) { r.closedPicture = Min; })
                                              << QStringLiteral("closed picture %1 out of range").arg(Min) << false;
    // Two elements are spoilt and the second is looked for, so the check has to go on past the
    // first.
    QTest::newRow("look picture index") << Fault([](Book &b, TestPackage &) {
        b.look.pictures[1] = Max;
        b.look.pictures[40] = -3;
    }) << QStringLiteral("look element 40: picture -3 out of range")
                                        << false;
    QTest::newRow("test link 2^31-1") << tree(4, [](TreeItem &r) { r.testLink = Max; })
                                      << QStringLiteral("test link %1 out of range").arg(Max) << false;
    // 99999999999 does not fit even an unsigned 32-bit number, and the 2147483648 of the next row
    // is Max + 1. Both are all digits, so a test for digits alone would pass them.
    QTest::newRow("component picture index")
        << component(ComponentKind::Image, [](ComponentRecord &c) { c.caption.setText(QStringLiteral("99999999999")); })
        << QStringLiteral("\"99999999999\" is not a picture number") << false;
    QTest::newRow("component RTF index") << component(
        ComponentKind::Edit, [](ComponentRecord &c) { c.caption.setText(QStringLiteral("2147483648")); })
                                         << QStringLiteral("\"2147483648\" is not an RTF string number") << false;
}

void TestHostileBooks::hostileValues_showSomethingSaneAndAreReported()
{
    QFETCH(Fault, fault);
    QFETCH(QString, reported);
    QFETCH(bool, warning);

    BookBuilder b = soundBook();
    fault(b.book(), b.package());
    QTemporaryDir dir;
    const QString path = saved(b, dir);
    QVERIFY(!path.isEmpty());

    // The tool says what it found, as a warning (exit 0, 1 with --strict)
    // or as a problem (exit 1).
    const CheckReport report = check(path);
    const QStringList &where = warning ? report.warnings : report.problems;
    QVERIFY2(std::any_of(where.begin(), where.end(), [&](const QString &line) { return line.contains(reported); }),
             qPrintable(report.problems.join(u'\n') + u'\n' + report.warnings.join(u'\n')));
    if (warning) {
        QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
        ToolIo io;
        io.out = [](const QString &) {};
        io.err = [](const QString &) {};
        QCOMPARE(runBookTool({ QStringLiteral("check"), path }, io), int(ExitOk));
        QCOMPARE(runBookTool({ QStringLiteral("check"), QStringLiteral("--strict"), path }, io), int(ExitProblems));
    }

    // Loading must succeed whatever the fault. The uses below hand back nothing to compare: they
    // pass by ending without a crash or a sanitizer report.
    AppState state;
    QCOMPARE(loadBook(state.book, state.tests, path), BookLoadResult::Loaded);
    useTree(state);
    useLook(state);
    showQuestionsWhileEditing(state);
    takeTests(state.tests);
}

void TestHostileBooks::overLimitPicture_showsEmptyEverywhere()
{
    BookBuilder b = soundBook();
    // Emptying the stores gives the claimed picture index 0, which record 1, the look elements and
    // the question's Image component name. 60000×60000 is 3600000000 pixels, 56 times the limit
    // and too many for a signed 32-bit product.
    b.book().pictures.clear();
    b.book().pictures.appendStored(claimedBitmap(60000, 60000));
    b.book().tree[1].closedPicture = 0;
    for (int i = 0; i < LookElementCount; ++i) {
        b.book().look.pictures[i] = 0;
    }
    b.package().pictures.clear();
    b.package().pictures.appendStored(claimedBitmap(60000, 60000));
    QTemporaryDir dir;
    const QString path = saved(b, dir);
    QVERIFY(!path.isEmpty());

    const CheckReport report = check(path);
    QVERIFY(report.problems.isEmpty());
    QVERIFY(
        report.warnings.contains(QStringLiteral("picture 0: 60000×60000 is more than 64000000 pixels, shown empty")));
    QVERIFY(report.warnings.contains(
        QStringLiteral("test picture 0: 60000×60000 is more than 64000000 pixels, shown empty")));

    AppState state;
    QCOMPARE(loadBook(state.book, state.tests, path), BookLoadResult::Loaded);
    // Read after loading and again at the end: equal counts show that the three uses added no
    // decoded picture to it.
    const qint64 decoded = PictureStore::decodedBytes();
    {
        QScrollArea area;
        BookTree tree(state.book, state.session, &area);
        tree.build();
        QVERIFY(tree.row(1)->picture.picture.isNull());
    }
    {
        DefaultPictures defaults;
        LookWindow look(state.book, defaults);
        MainWindow form(state.book, state.session, look, [](QWidget *p) { return new FakeBrowser(p); });
        look.setMainTarget(&form);
        look.applyAllLookElements();
        for (int i = 1; i < int(LookId::Count); ++i) {
            QVERIFY(look.lookPicture(LookId(i)).isNull());
        }
    }
    {
        state.session.editingTests = true;
        QuestionWindow form(state.tests, state.session, state.run);
        form.parkedComponents = state.tests.tests[0].questions[0].components;
        form.restoreComponents();
        const TestImage *image = form.testImages().first();
        QVERIFY(image->picture().isNull());
        QCOMPARE(image->size(), QSize(0, 0));
    }
    QCOMPARE(PictureStore::decodedBytes(), decoded);
}

void TestHostileBooks::hugeComponent_isShownWithinTheWindowAndKeptInItsRecord()
{
    AppState state;
    state.session.editingTests = true;
    Test test = makeTest(QStringLiteral("Тест"), { Shape::TwoBoxes });
    ComponentRecord huge = makeComponent(ComponentKind::Button, 10, 10, QStringLiteral("Далее"));
    huge.width = 1749251187;
    huge.height = 1700006912;
    // The length is given because of the zero byte. The tool tip below has U+FFFD for each of the
    // two control characters, while the raw text keeps its bytes.
    huge.hint.setRawText(QByteArray("a\0b\x1b", 4));
    test.questions[0].components.append(huge);
    state.tests.tests = { test };
    state.tests.currentTest = 0;
    state.tests.currentQuestion = 0;
    QuestionWindow form(state.tests, state.session, state.run);
    form.parkedComponents = test.questions[0].components;
    form.restoreComponents();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The huge button was appended last; a record and its control share the index.
    const int i = int(form.liveComponents().size()) - 1;
    QWidget *button = form.controlOfRecord(i)->widget();
    const int most = ControlLimits::MaxWindowExtent;
    QCOMPARE(button->size(), QSize(most, most));
    QCOMPARE(button->toolTip(), QStringLiteral("a\uFFFDb\uFFFD"));
    form.grab(); // painted within the window's own budget

    // Read back when it is selected, the record keeps what was stored.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 20));
    // Selecting must not write the limited size back, or saving an unedited question would change
    // it.
    const ComponentRecord &kept = form.liveComponents().at(i);
    QCOMPARE(kept.width, huge.width);
    QCOMPARE(kept.height, huge.height);
    QCOMPARE(kept.hint.rawText(), huge.hint.rawText());

    // Changed by the author, it takes what the window shows.
    button->setFocus();
    // Ctrl+Right moves the button by one, from 10 to 11. This edit takes the size from the
    // control, so the limit is stored now; the hint was not edited and keeps its bytes.
    QTest::keyClick(button, Qt::Key_Right, Qt::ControlModifier);
    const ComponentRecord &moved = form.liveComponents().at(i);
    QCOMPARE(moved.left, 11);
    QCOMPARE(moved.width, most);
    QCOMPARE(moved.height, most);
    QCOMPARE(moved.hint.rawText(), huge.hint.rawText());
}

QTEST_MAIN(TestHostileBooks)
#include "tst_hostilebooks.moc"
