#include "bookbuilder.h"
#include "fakebrowser.h"
#include "treefixture.h"

#include "book/session.h"
#include "book/treenavigation.h"
#include "shell/booktree.h"
#include "widgets/cursors.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace zorvo;
using namespace Qt::StringLiterals;
using namespace zorvo::testing;

namespace {

// Records what the tree asks of the other windows.
struct FakeServices : TreeServices {
    QStringList pages;
    QList<QStringList> hints;
    QList<int> testsOpened;
    QList<std::pair<QPoint, int>> menus;
    FakeBrowser *browser = nullptr;

    void ShowPage(const QString &path) override
    {
        pages.append(path);
        if (browser) {
            browser->ShowPage(path);
        }
    }
    void SetNavigationHints(const QString &back, const QString &forward, const QString &contents) override
    {
        hints.append({ back, forward, contents });
    }
    void OpenTestFromItem(int testLink) override { testsOpened.append(testLink); }
    void PopupTreeMenu(const QPoint &globalPos, int tag) override { menus.append({ globalPos, tag }); }
};

// The scroll box of the tree; it counts the presses that reach it, on which
// the main window opens its menu for the empty tree area.
class RecordingScrollArea : public QScrollArea {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

const QString ProgramDir = QStringLiteral("/книга/");
const QColor Selected(255, 220, 120);

} // namespace

class TestBookTree : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void build_showsEachKindWithEveryListClosed();
    void mark_data();
    void mark();
    void stateChange_blanksThePictureFirst();
    void fewerThanTwoRecords_changeNoColours();
    void click_withoutAPageKeepsTheBrowserWhereItIs();
    void navigation_entersClosedListsAndShowsPages();
    void hints_nameTheTargets();
    void browserSync_data();
    void browserSync();
    void browserSync_followsALinkInsideAPage();
    void testLink_data();
    void testLink();
    void allTestsLink_opensTheOrganizerOnEverySelection();
    void rightButton_data();
    void rightButton();
    void select_scrollsItsRowIntoView();
    void buildRow_data();
    void buildRow();
    void hover_switchesFontAndCursor();
    void treeImageList_drawsTheThreeStatePictures();
    void cursorCodes_data();
    void cursorCodes();

private:
    void build();
    int at(const QString &name) const { return indexOf(m_state->book.Treearray, name); }
    TTreeItem &record(const QString &name) { return m_state->book.Treearray[at(name)]; }
    Tmainpanel *rowOf(const QString &name) const { return m_tree->row(at(name)); }
    void clickCaption(const QString &name, Qt::MouseButton button = Qt::LeftButton);
    bool isHighlighted(const QString &name) const { return rowOf(name)->textArea.color == Selected; }

    std::unique_ptr<AppState> m_state;
    std::unique_ptr<RecordingScrollArea> m_area;
    std::unique_ptr<BookTree> m_tree;
    FakeServices m_services;
};

void TestBookTree::init()
{
    m_state = std::make_unique<AppState>();
    m_state->session.ProgramDir = ProgramDir;
    m_state->book.Treearray = fixtureTree();
    // Book picture 0 is taller than a caption; C shows it while closed and
    // nothing while open; B asks for a picture the store does not have.
    m_state->book.Pictures.clear();
    m_state->book.Pictures.append(checkerPicture(30, 40, qRgb(0, 0, 0), qRgb(255, 0, 0)));
    record("D").leafPicture = 0;
    record("picA").leafPicture = 0;
    record("C").closedPicture = 0;
    record("C").openPicture = NoPicture;
    record("B").leafPicture = 5;
    record("sepEnd").normalColor = TColor::fromRgb(200, 0, 0);
    ResetTestPackage(m_state->tests);

    // The scroll box as the main window sets up ThemesList.
    m_area = std::make_unique<RecordingScrollArea>();
    m_area->setProperty("tag", -1);
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->resize(240, 600);
    m_services = FakeServices();
    m_tree = std::make_unique<BookTree>(m_state->book, m_state->session, m_area.get(), &m_services);
}

void TestBookTree::cleanup()
{
    m_tree.reset();
    m_area.reset();
    m_state.reset();
}

void TestBookTree::build()
{
    m_tree->Build();
    m_area->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
}

void TestBookTree::clickCaption(const QString &name, Qt::MouseButton button)
{
    Tmainpanel *row = rowOf(name);
    QVERIFY2(row->isVisible(), qPrintable(name));
    QTest::mouseClick(row, button, {}, row->caption.geometry.center());
}

void TestBookTree::build_showsEachKindWithEveryListClosed()
{
    record("A2").state = StateOpen; // saved states do not survive the build
    record("A").open = 1;
    build();
    const QList<QImage> &images = TreeImageList();

    QCOMPARE(m_tree->CurrentItem, 0);
    QVERIFY(!rowOf("root")->isVisible());
    for (const QString &list : QStringList { u"[A]"_s, u"[A2]"_s, u"[C]"_s }) {
        QVERIFY(!rowOf(list)->isVisible());
    }
    QCOMPARE(record("A2").state, StateClosed);
    QCOMPARE(record("B").state, StateLeaf);

    // The top chain is stacked in display order, each row as high as its
    // caption or picture plus the gap.
    int y = 0;
    for (const QString &name : QStringList { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"sepEnd"_s }) {
        const Tmainpanel *row = rowOf(name);
        QVERIFY(row->isVisible());
        QCOMPARE(row->y(), y);
        QCOMPARE(row->width(), m_tree->top()->width());
        y += row->height();
    }
    const Tmainpanel *a = rowOf("A");
    QCOMPARE(a->picture.picture, images[StateClosed]);
    QCOMPARE(a->caption.text, QStringLiteral("A"));
    QCOMPARE(a->caption.font.font, FontFromRec(record("A").normalFont).font);
    QCOMPARE(a->textArea.geometry.left(), 16);
    QCOMPARE(a->height(), std::max(a->caption.geometry.height(), 16) + 3);
    // A picture the store lacks shows none; the text starts at the edge.
    QVERIFY(rowOf("B")->picture.picture.isNull());
    QCOMPARE(rowOf("B")->textArea.geometry.left(), 0);
    QCOMPARE(rowOf("D")->height(), 40 + 3);
    // The separator: a 2-pixel line in the record's normal colour.
    Tmainpanel *sep = rowOf("sepEnd");
    QCOMPARE(sep->height(), 5);
    QVERIFY(!sep->textArea.visible && !sep->picture.visible);
    QCOMPARE(sep->line.geometry, QRect(2, 0, sep->width() - 4, 2));
    QCOMPARE(sep->grab().toImage().pixelColor(sep->width() / 2, 1), QColor(200, 0, 0));

    // Open flags are kept by the build; the first selection, the main
    // window's move to the contents item, closes them.
    QVERIFY(record("A").open);
    m_tree->Contents();
    QVERIFY(!record("A").open);

    // A picture row fills the row's width right of the indent.
    clickCaption(QStringLiteral("A"));
    const Tmainpanel *picture = rowOf("picA");
    QVERIFY(picture->isVisible());
    QCOMPARE(picture->picture.geometry, QRect(16, 0, picture->width() - 16, 40));
    QCOMPARE(picture->height(), 43);
    QCOMPARE(rowOf("A1")->textArea.geometry.left(), 16 + 16);
    QCOMPARE(rowOf("[A]")->y(), a->y() + a->height());
}

void TestBookTree::mark_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QStringList>("highlighted");

    QTest::newRow("an item opens its list") << QStringList { "A" } << QStringList { "A" } << QStringList { "A" };
    QTest::newRow("the open item above stays highlighted")
        << QStringList { "A", "A2" } << QStringList { "A", "A2" } << QStringList { "A", "A2" };
    QTest::newRow("an open item closes with everything below and stays highlighted")
        << QStringList { "A", "A2", "A" } << QStringList {} << QStringList { "A" };
    QTest::newRow("opening an item closes the open one of its list")
        << QStringList { "A", "A2", "C" } << QStringList { "C" } << QStringList { "C" };
    QTest::newRow("a leaf beside an open item closes it")
        << QStringList { "A", "A2", "A1" } << QStringList { "A" } << QStringList { "A", "A1" };
    QTest::newRow("a leaf of the top chain") << QStringList { "A", "D" } << QStringList {} << QStringList { "D" };
}

void TestBookTree::mark()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, open);
    QFETCH(QStringList, highlighted);
    build();
    for (const QString &name : clicks) {
        clickCaption(name);
    }
    for (const QString &name : QStringList { u"A"_s, u"A2"_s, u"C"_s }) {
        const bool isOpen = open.contains(name);
        QCOMPARE(bool(record(name).open), isOpen);
        QCOMPARE(record(name).state, isOpen ? StateOpen : StateClosed);
        QCOMPARE(m_tree->row(record(name).first)->isVisibleTo(m_area.get()), isOpen);
    }
    QCOMPARE(rowOf("A")->picture.picture, TreeImageList()[record("A").state]);
    for (const QString &name : QStringList { u"A"_s, u"A1"_s, u"A2"_s, u"A2a"_s, u"B"_s, u"C"_s, u"C1"_s, u"D"_s }) {
        QCOMPARE(isHighlighted(name), highlighted.contains(name));
    }
    QCOMPARE(m_tree->CurrentItem, at(clicks.last()));
}

void TestBookTree::stateChange_blanksThePictureFirst()
{
    build();
    QCOMPARE(rowOf("C")->picture.picture, m_state->book.Pictures.picture(0));
    clickCaption(QStringLiteral("C"));
    // Opened with no open picture: the closed one is whited out, size kept.
    QImage white(30, 40, QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(rowOf("C")->picture.picture, white);
    QCOMPARE(rowOf("C1")->textArea.geometry.left(), 30 + 16);
    clickCaption(QStringLiteral("C"));
    QCOMPARE(rowOf("C")->picture.picture, m_state->book.Pictures.picture(0));
}

void TestBookTree::fewerThanTwoRecords_changeNoColours()
{
    m_state->book.Treearray = { fixtureRecord({ QStringLiteral("root"), QStringLiteral("index.html"), KindItem, {} }) };
    build();
    m_tree->Click(0);
    QCOMPARE(m_tree->row(0)->textArea.color, QColor(Qt::white));
    QCOMPARE(m_services.pages, QStringList { ProgramDir + "index.html" });
    m_tree->Forward();
    m_tree->Back();
    QCOMPARE(m_tree->CurrentItem, 0);
    QCOMPARE(m_tree->row(0)->textArea.color, QColor(Qt::white));
}

void TestBookTree::click_withoutAPageKeepsTheBrowserWhereItIs()
{
    build();
    clickCaption(QStringLiteral("A"));
    QCOMPARE(m_services.pages, QStringList { ProgramDir + "a.html" });
    clickCaption(QStringLiteral("C"));
    QCOMPARE(m_services.pages.size(), 1);
    QCOMPARE(m_tree->CurrentItem, at("C"));
    QVERIFY(isHighlighted("C"));
    QVERIFY(rowOf("[C]")->isVisible());
}

void TestBookTree::navigation_entersClosedListsAndShowsPages()
{
    build();
    clickCaption(QStringLiteral("B"));
    m_tree->Back(); // into A's and A2's closed lists, past picA and sepA2
    QCOMPARE(m_tree->CurrentItem, at("A2a"));
    QVERIFY(rowOf("A2a")->isVisible());
    QVERIFY(isHighlighted("A") && isHighlighted("A2") && isHighlighted("A2a"));
    QCOMPARE(m_services.pages.last(), ProgramDir + "a2a.html");
    m_tree->Contents();
    QCOMPARE(m_tree->CurrentItem, at("A2"));
    m_tree->Forward(); // contents closed A2; forward opens it again on the way to A2a
    QCOMPARE(m_tree->CurrentItem, at("A2a"));
    m_tree->Forward();
    QCOMPARE(m_tree->CurrentItem, at("B"));
    QVERIFY(!rowOf("[A]")->isVisible());

    clickCaption(QStringLiteral("A"));
    m_tree->Back();
    QCOMPARE(m_tree->CurrentItem, 0);
    QCOMPARE(m_services.pages.last(), ProgramDir + "index.html");
    m_tree->Back();
    QCOMPARE(m_tree->CurrentItem, 0);

    clickCaption(QStringLiteral("D"));
    const qsizetype shown = m_services.pages.size();
    m_tree->Forward();
    QCOMPARE(m_tree->CurrentItem, at("D"));
    QCOMPARE(m_services.pages.size(), shown + 1); // the last page is shown again
}

void TestBookTree::hints_nameTheTargets()
{
    build();
    m_tree->Contents(); // what the main window does after the build
    QCOMPARE(m_services.hints.last(), (QStringList { "root", "A", "root" }));
    clickCaption(QStringLiteral("A"));
    clickCaption(QStringLiteral("A1"));
    QCOMPARE(m_services.hints.last(), (QStringList { "A", "A2", "A" }));
    m_tree->Select(at("C1"));
    QCOMPARE(m_services.hints.last(), (QStringList { "C", "D", "C" }));
    QCOMPARE(NavigationHint(m_services.hints.last()[1]), QStringLiteral("Перейти к D"));
}

void TestBookTree::browserSync_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("selected"); // empty: nothing happens

    QTest::newRow("a page selects its item, ignoring case")
        << QStringLiteral("/КНИГА/разделы/c1.html") << QStringLiteral("C1");
    QTest::newRow("an unknown page changes nothing") << QStringLiteral("/книга/other.html") << QString();
    QTest::newRow("the current item's page is not selected again") << QStringLiteral("/книга/A.html") << QString();
    QTest::newRow("the start page") << QStringLiteral("/книга/index.html") << QStringLiteral("root");
}

void TestBookTree::browserSync()
{
    QFETCH(QString, url);
    QFETCH(QString, selected);
    build();
    // Containers carry a page too, and C's comes before C1's in the array.
    QVERIFY(at("[C]") < at("C1"));
    QCOMPARE(record("[C]").page, record("C1").page);
    clickCaption(QStringLiteral("A"));
    const qsizetype hints = m_services.hints.size();
    const qsizetype pages = m_services.pages.size();

    m_tree->BrowserSync(url);
    QCOMPARE(m_services.pages.size(), pages); // a sync never navigates
    if (selected.isEmpty()) {
        QCOMPARE(m_tree->CurrentItem, at("A"));
        QCOMPARE(m_services.hints.size(), hints);
        QVERIFY(record("A").open);
    } else {
        QCOMPARE(m_tree->CurrentItem, at(selected));
        QCOMPARE(m_services.hints.size(), hints + 1);
    }
}

void TestBookTree::browserSync_followsALinkInsideAPage()
{
    FakeBrowser browser;
    m_services.browser = &browser;
    connect(&browser, &ContentBrowser::navigationComplete, m_tree.get(), &BookTree::BrowserSync);
    QSignalSpy completed(&browser, &ContentBrowser::navigationComplete);
    build();
    clickCaption(QStringLiteral("A"));
    QTRY_COMPARE(completed.size(), 1);
    QCOMPARE(m_tree->CurrentItem, at("A"));
    // Links in a.html lead to the page of an item inside a closed list: with
    // an anchor it is another page, without one the item's own.
    browser.ShowPage(ProgramDir + "Разделы/C1.html#задача");
    QTRY_COMPARE(completed.size(), 2);
    QCOMPARE(m_tree->CurrentItem, at("A"));
    browser.ShowPage(ProgramDir + "Разделы/C1.html");
    QTRY_COMPARE(completed.size(), 3);
    QCOMPARE(m_tree->CurrentItem, at("C1"));
    QVERIFY(rowOf("C1")->isVisible());
    QCOMPARE(browser.visited.size(), 3); // selecting from the browser navigates no further
}

void TestBookTree::testLink_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<QList<int>>("opened");

    // The test taking decides what a link opens (a link past the last test
    // opens nothing); the tree reports every link it meets.
    QTest::newRow("none") << NoTestLink << QList<int> {};
    QTest::newRow("all tests") << AllTestsLink << QList<int> { AllTestsLink };
    QTest::newRow("a test") << 1 << QList<int> { 1 };
    QTest::newRow("past the last test") << 2 << QList<int> { 2 };
}

void TestBookTree::testLink()
{
    QFETCH(int, link);
    QFETCH(QList<int>, opened);
    m_state->tests = PackageBuilder().test(QStringLiteral("Первый")).test(QStringLiteral("Второй")).package();
    record("B").testLink = link;
    m_state->session.TestEditMode = true;
    build();
    clickCaption(QStringLiteral("B"));
    QCOMPARE(m_services.testsOpened, opened);
    QCOMPARE(m_state->tests.CurrentTest, -1); // left to the test taking
    QVERIFY(m_state->session.TestEditMode);
}

void TestBookTree::allTestsLink_opensTheOrganizerOnEverySelection()
{
    record("B").testLink = AllTestsLink;
    build();
    clickCaption(QStringLiteral("B"));
    clickCaption(QStringLiteral("B"));
    m_tree->Back();
    m_tree->Forward();
    m_tree->Select(at("D"));
    m_tree->BrowserSync(ProgramDir + "b.html");
    QCOMPARE(m_services.testsOpened, QList<int>(4, AllTestsLink));
}

void TestBookTree::rightButton_data()
{
    QTest::addColumn<bool>("authoring");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("menu");

    for (const bool authoring : { true, false }) {
        const char *mode = authoring ? "authoring" : "reading";
        QTest::addRow("%s: caption", mode)
            << authoring << QStringLiteral("D") << QStringLiteral("caption") << authoring;
        QTest::addRow("%s: text area below the caption", mode)
            << authoring << QStringLiteral("D") << QStringLiteral("textArea") << authoring;
        QTest::addRow("%s: separator line", mode)
            << authoring << QStringLiteral("sepEnd") << QStringLiteral("line") << authoring;
        QTest::addRow("%s: state picture", mode)
            << authoring << QStringLiteral("D") << QStringLiteral("picture") << false;
        QTest::addRow("%s: empty area below the rows", mode)
            << authoring << QString() << QStringLiteral("empty") << false;
    }
}

void TestBookTree::rightButton()
{
    QFETCH(bool, authoring);
    QFETCH(QString, record);
    QFETCH(QString, part);
    QFETCH(bool, menu);
    m_state->session.EditMode = authoring;
    build();
    if (part == QLatin1String("empty")) {
        // Not a row's: the press goes on to the scroll box behind the tree.
        QTest::mouseClick(m_tree->top(), Qt::RightButton, {}, QPoint(5, m_tree->top()->height() - 5));
        QCOMPARE(m_area->presses, 1);
        QVERIFY(m_services.menus.isEmpty());
        return;
    }
    Tmainpanel *row = rowOf(record);
    const QRect area = part == QLatin1String("caption") ? row->caption.geometry
        : part == QLatin1String("textArea")             ? row->textArea.geometry.adjusted(0, 30, 0, 0)
        : part == QLatin1String("line")                 ? row->line.geometry
                                                        : row->picture.geometry;
    QVERIFY(!area.isEmpty());
    QVERIFY(part != QLatin1String("textArea") || !row->caption.geometry.intersects(area));
    QTest::mouseClick(row, Qt::RightButton, {}, area.center());
    if (menu) {
        QCOMPARE(m_services.menus.size(), 1);
        QCOMPARE(m_services.menus[0].second, at(record));
        QCOMPARE(m_services.menus[0].first, row->mapToGlobal(area.center()));
    } else {
        QVERIFY(m_services.menus.isEmpty());
    }
    QCOMPARE(m_area->presses, 0); // a row keeps its presses
    QCOMPARE(m_tree->CurrentItem, 0); // the right button selects nothing
}

void TestBookTree::select_scrollsItsRowIntoView()
{
    m_area->resize(240, 60);
    build();
    QScrollBar *bar = m_area->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    m_tree->Select(at("C1"));
    QVERIFY(bar->value() > 0);
    const Tmainpanel *c1 = rowOf("C1");
    QVERIFY(m_area->viewport()->rect().contains(QRect(c1->mapTo(m_area->viewport(), QPoint()), c1->size())));
    m_tree->Select(at("A"));
    QCOMPARE(bar->value(), 0);
}

void TestBookTree::buildRow_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("below"); // empty: the top of the holder

    QTest::newRow("after a leaf") << QStringLiteral("B") << QStringLiteral("B");
    QTest::newRow("after an item with a list comes below the list") << QStringLiteral("A") << QStringLiteral("[A]");
    QTest::newRow("first of a list") << QStringLiteral("[A2]") << QString();
}

void TestBookTree::buildRow()
{
    QFETCH(QString, previous);
    QFETCH(QString, below);
    build();
    clickCaption(QStringLiteral("A"));

    // A new record linked in after the previous one, as the authoring
    // commands add it.
    Treearray &items = m_state->book.Treearray;
    const int p = at(previous);
    TTreeItem added = fixtureRecord({ QStringLiteral("new"), QStringLiteral("new.html"), KindItem, {} });
    added.next = items[p].next;
    items.append(added);
    const int r = int(items.size() - 1);
    items[p].next = r;
    Tmainpanel *holder = items[p].kind == KindContainer ? m_tree->row(p) : m_tree->row(p)->holderPanel;

    QCOMPARE(m_tree->BuildRow(holder, r), holder);
    Tmainpanel *row = m_tree->row(r);
    QCOMPARE(row->caption.text, QStringLiteral("new"));
    QCOMPARE(holder->held.indexOf(row), below.isEmpty() ? 0 : holder->held.indexOf(rowOf(below)) + 1);
    if (holder->isVisible()) {
        QVERIFY(row->isVisible());
        QCOMPARE(row->y(), rowOf(below)->y() + rowOf(below)->height());
    }
}

void TestBookTree::hover_switchesFontAndCursor()
{
    build();
    Tmainpanel *b = rowOf("B");
    const int normalHeight = b->height();
    const QFont normal = FontFromRec(record("B").normalFont).font;
    const QFont hover = FontFromRec(record("B").hoverFont).font;
    QVERIFY(normal != hover);

    QTest::mouseMove(b, b->caption.geometry.center());
    QTRY_COMPARE(b->caption.font.font, hover);
    QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(b->height() > normalHeight); // the larger font needs a taller row
    QCOMPARE(rowOf("C")->y(), b->y() + b->height());

    QTest::mouseMove(m_tree->top(), QPoint(5, m_tree->top()->height() - 5));
    QTRY_COMPARE(b->caption.font.font, normal);
    QCOMPARE(b->height(), normalHeight);
    QCOMPARE(b->cursor().shape(), Qt::ArrowCursor);
}

void TestBookTree::treeImageList_drawsTheThreeStatePictures()
{
    const QList<QImage> &images = TreeImageList();
    QCOMPARE(images.size(), 3);
    const auto opaque = [](const QImage &image, int x, int y) { return qAlpha(image.pixel(x, y)) > 200; };
    for (const QImage &image : images) {
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(15, 15)), 0);
        const QColor centre = image.pixelColor(8, 8);
        QVERIFY(centre.blue() > 150 && centre.red() < 100);
    }
    // Closed points down: wide at the top. Open points up.
    QVERIFY(opaque(images[0], 3, 5) && !opaque(images[0], 3, 11));
    QVERIFY(opaque(images[2], 3, 11) && !opaque(images[2], 3, 5));
    QVERIFY(opaque(images[1], 6, 6) && !opaque(images[1], 3, 3) && !opaque(images[1], 12, 12));
}

void TestBookTree::cursorCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Qt::CursorShape>("shape");

    const std::pair<int, Qt::CursorShape> table[] = {
        { 0, Qt::ArrowCursor },       { -2, Qt::ArrowCursor },         { -3, Qt::CrossCursor },
        { -4, Qt::IBeamCursor },      { -6, Qt::SizeBDiagCursor },     { -7, Qt::SizeVerCursor },
        { -8, Qt::SizeFDiagCursor },  { -9, Qt::SizeHorCursor },       { -10, Qt::UpArrowCursor },
        { -11, Qt::WaitCursor },      { -12, Qt::DragMoveCursor },     { -13, Qt::ForbiddenCursor },
        { -14, Qt::SplitHCursor },    { -15, Qt::SplitVCursor },       { -16, Qt::DragCopyCursor },
        { -17, Qt::WaitCursor },      { -18, Qt::ForbiddenCursor },    { -19, Qt::BusyCursor },
        { -20, Qt::WhatsThisCursor }, { -21, Qt::PointingHandCursor }, { -22, Qt::SizeAllCursor },
        { -5, Qt::ArrowCursor },      { 7, Qt::ArrowCursor },
    };
    for (const auto &[code, shape] : table) {
        QTest::addRow("%d", code) << code << shape;
    }
}

void TestBookTree::cursorCodes()
{
    QFETCH(int, code);
    QFETCH(Qt::CursorShape, shape);
    QCOMPARE(CursorFromCode(std::int16_t(code)), shape);
}

QTEST_MAIN(TestBookTree)
#include "tst_booktree.moc"
