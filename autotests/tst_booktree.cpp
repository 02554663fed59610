/*
 * Drives a BookTree over a book held in memory and checks its rows, its current record and the
 * requests it sends out as signals. init() makes a new state, scroll box and tree before a run but
 * creates no rows, so a test can still change records or session flags; build() then creates the
 * rows and shows the window. The tests act by mouse, by keys or by direct calls, and compare the
 * records in m_state, the TreeRow objects and the signals gathered in m_services. A record's index
 * in the array joins these: rows, menu tags and the selection all use it, and at() finds it from a
 * caption.
 */
#include "bookbuilder.h"
#include "fakebrowser.h"
#include "modalhelper.h"
#include "treefixture.h"

#include "book/session.h"
#include "book/treenavigation.h"
#include "shell/booktree.h"
#include "shell/treecommands.h"
#include "widgets/cursors.h"

#include <QAccessible>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace zorvo;
using namespace Qt::StringLiterals;
using namespace zorvo::testing;

namespace {

// Records what the tree asks of the other windows through its signals.
struct TreeRequests {
    // Full paths, with the book folder already in front. A page asked for twice gives two entries,
    // so a test can tell a repeated request from none.
    QStringList pages;
    // Three names per entry in the order back, forward, contents; index 1 is therefore the forward
    // target.
    QList<QStringList> hints;
    QList<int> testsOpened;
    // The click point in screen coordinates, and the index of the record whose row was clicked.
    QList<std::pair<QPoint, int>> menus;
    // Optional and not owned. When it is set, a page request also goes to this browser, whose
    // navigationComplete a test can connect back to browserSync() to close the circle between tree
    // and browser.
    FakeBrowser *browser = nullptr;

    // The lambdas keep a pointer to this object and the connections last as long as the tree, so
    // this object must outlive the tree and stay at its address. Assigning a new value to it, as
    // init() does, keeps the address.
    void listen(BookTree &tree)
    {
        QObject::connect(&tree, &BookTree::pageRequested, [this](const QString &path) {
            pages.append(path);
            if (browser) {
                browser->showPage(path);
            }
        });
        QObject::connect(&tree, &BookTree::navigationHintsChanged,
                         [this](const QString &back, const QString &forward, const QString &contents) {
                             hints.append({ back, forward, contents });
                         });
        QObject::connect(&tree, &BookTree::testLinkFollowed, [this](int testLink) { testsOpened.append(testLink); });
        QObject::connect(&tree, &BookTree::menuRequested, [this](const QPoint &globalPos, int tag) {
            menus.append({ globalPos, tag });
        });
    }
};

// The scroll box of the tree; it counts the presses that reach it, on which
// the main window opens its menu for the empty tree area.
class RecordingScrollArea : public QScrollArea {
public:
    // A press that the tree view ignores travels up through its parents and ends here; one that it
    // accepts does not. A count of 0 after a click thus means that the tree kept the press.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// Ends in a slash because the tests form the expected paths by plain joining. The Cyrillic letters
// make the path comparisons cover more than ASCII, including upper and lower case in
// browserSync_data().
const QString ProgramDir = QStringLiteral("/книга/");
// isHighlighted() compares a row's text area with this exact colour, so a record whose selected
// colour differs would not count as highlighted.
const QColor Selected(255, 220, 120);

} // namespace

// Qt Test runs the private slots as tests, calls init() and cleanup() around each run, and takes a
// slot ending in _data as the table for the slot of the same name. The helpers stand under plain
// private so that they are not run as tests themselves.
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
    void addItem_putsTheRowInItsPlace_data();
    void addItem_putsTheRowInItsPlace();
    void authoring_data();
    void authoring();
    void authoring_firstItemOfAnEmptyBook();
    void keyboard_data();
    void keyboard();
    void keyboard_tabReachesTheTreeWithAFocusMark();
    void accessibility_exposesRowsAsListItems();
    void openState_forTheOtherWindows();
    void hover_switchesFontAndCursor();
    void treeImageList_drawsTheThreeStatePictures();
    void cursorCodes_data();
    void cursorCodes();

private:
    void build();
    void checkRows();
    // Looks the name up anew on every call. Deleting a record moves the last one into the hole, so
    // an index kept across an edit may belong to another record.
    int at(const QString &name) const { return indexOf(m_state->book.tree, name); }
    // The reference points into the list of records, so use it at once: adding or removing
    // records, or replacing the list, can leave it pointing nowhere.
    TreeItem &record(const QString &name) { return m_state->book.tree[at(name)]; }
    TreeRow *rowOf(const QString &name) const { return m_tree->row(at(name)); }
    // A row exists only once its list has been shown.
    bool shown(const QString &name) const { return rowOf(name) && rowOf(name)->isVisible(); }
    // A point of a row's part, in the tree view's coordinates.
    QPoint pointOf(const QString &name, const QRect &part) const { return part.center() + QPoint(0, rowOf(name)->y()); }
    void clickCaption(const QString &name, Qt::MouseButton button = Qt::LeftButton);
    // A row that does not exist yet counts as not highlighted, so mark() can ask about items
    // inside lists that were never opened.
    bool isHighlighted(const QString &name) const { return rowOf(name) && rowOf(name)->textArea.color == Selected; }

    // The tree is given this state's book and session and the scroll box, so the state and the box
    // have to live longer than the tree.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<RecordingScrollArea> m_area;
    std::unique_ptr<BookTree> m_tree;
    TreeRequests m_services;
};

void TestBookTree::init()
{
    m_state = std::make_unique<AppState>();
    m_state->session.bookDir = ProgramDir;
    m_state->book.tree = fixtureTree();
    // Book picture 0 is taller than a caption; C shows it while closed and
    // nothing while open; B asks for a picture the store does not have.
    m_state->book.pictures.clear();
    // The picture is 30 wide and 40 high. The numbers expected later come from it: D's row is 40 +
    // 3 = 43 high, and the text of C1 starts at 30 + 16.
    m_state->book.pictures.append(checkerPicture(30, 40, qRgb(0, 0, 0), qRgb(255, 0, 0)));
    record("D").leafPicture = 0;
    record("picA").leafPicture = 0;
    record("C").closedPicture = 0;
    record("C").openPicture = NoPicture;
    record("B").leafPicture = 5;
    record("sepEnd").normalColor = StoredColour::fromRgb(200, 0, 0);
    resetTestPackage(m_state->tests);

    // The scroll box as the main window sets up ThemesList.
    m_area = std::make_unique<RecordingScrollArea>();
    // No record has the index -1; authoring() passes the same number when a command comes from the
    // empty area.
    m_area->setProperty("tag", -1);
    // Makes the tree view at least as large as the visible area. With 600 pixels of height that
    // leaves free space below the rows, which the tests use when they click or point at height() -
    // 5.
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->resize(240, 600);
    // Drops what the last run recorded and also the browser pointer, which
    // browserSync_followsALinkInsideAPage() sets to a local object.
    m_services = TreeRequests();
    m_tree = std::make_unique<BookTree>(m_state->book, m_state->session, m_area.get());
    m_services.listen(*m_tree);
}

void TestBookTree::cleanup()
{
    // The tree goes first, while the scroll box and the records it works on still exist.
    m_tree.reset();
    m_area.reset();
    m_state.reset();
}

// Call this after the records and session flags are set. It waits until the window is exposed
// because the tests go on to send mouse and key events, check visibility and read pixels. A failed
// check ends this helper and marks the test as failed, but the calling test carries on.
void TestBookTree::build()
{
    m_tree->build();
    m_area->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
}

// Clicks the middle of the caption through the tree view, which takes the mouse for its rows;
// pointOf() turns the row's own coordinates into the view's. The check comes first because rowOf()
// gives null for a list never shown, and a failure returns before that pointer is used.
void TestBookTree::clickCaption(const QString &name, Qt::MouseButton button)
{
    QVERIFY2(shown(name), qPrintable(name));
    QTest::mouseClick(m_tree->top(), button, {}, pointOf(name, rowOf(name)->caption.geometry));
}

// The stages build on each other: the state straight after the build, then the first selection,
// then opening and closing A. The checks that rows are missing must come before the click that
// creates them.
void TestBookTree::build_showsEachKindWithEveryListClosed()
{
    record("A2").state = StateOpen; // saved states do not survive the build
    record("A").open = 1;
    build();
    const QList<QImage> &images = treeImageList();

    // The root, record 0, is current from the start although its row stays hidden, so nothing on
    // screen is selected yet.
    QCOMPARE(m_tree->currentItem, 0);
    QVERIFY(!rowOf("root")->isVisible());
    // Closed lists cost nothing but their records: no rows until first shown.
    for (const QString &name : QStringList { u"[A]"_s, u"A1"_s, u"[A2]"_s, u"A2a"_s, u"[C]"_s, u"C1"_s }) {
        QVERIFY2(!rowOf(name), qPrintable(name));
    }
    QCOMPARE(record("A2").state, StateClosed);
    QCOMPARE(record("B").state, StateLeaf);

    // The top chain is stacked in display order, each row as high as its
    // caption or picture plus the gap.
    int y = 0;
    for (const QString &name : QStringList { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"sepEnd"_s }) {
        const TreeRow *row = rowOf(name);
        QVERIFY(row->isVisible());
        QCOMPARE(row->y(), y);
        QCOMPARE(row->width(), m_tree->top()->width());
        // The lists of A and C hang between these rows but are not in the sum, so any height taken
        // by a closed list would shift the next row and fail its comparison.
        y += row->height();
    }
    const TreeRow *a = rowOf("A");
    QCOMPARE(a->picture.picture, images[StateClosed]);
    QCOMPARE(a->caption.text, QStringLiteral("A"));
    QCOMPARE(a->caption.font.font, fontFromRec(record("A").normalFont).font);
    // The text starts right after the state picture, which is 16 pixels wide.
    QCOMPARE(a->textArea.geometry.left(), 16);
    // The taller of caption and picture sets the height, and 3 pixels of gap are added. For D
    // below, the 40-pixel picture wins and gives 43.
    QCOMPARE(a->height(), std::max(a->caption.geometry.height(), 16) + 3);
    // A picture the store lacks shows none; the text starts at the edge.
    QVERIFY(rowOf("B")->picture.picture.isNull());
    QCOMPARE(rowOf("B")->textArea.geometry.left(), 0);
    QCOMPARE(rowOf("D")->height(), 40 + 3);
    // The separator: a 2-pixel line in the record's normal colour.
    TreeRow *sep = rowOf("sepEnd");
    // 2 pixels of line and 3 of gap.
    QCOMPARE(sep->height(), 5);
    QVERIFY(!sep->textArea.visible && !sep->picture.visible);
    // The line keeps 2 pixels free at either end, hence the width less 4. The pixel read next is
    // at y = 1, inside the line.
    QCOMPARE(sep->line.geometry, QRect(2, 0, sep->width() - 4, 2));
    QCOMPARE(m_tree->top()->grab(sep->geometry()).toImage().pixelColor(sep->width() / 2, 1), QColor(200, 0, 0));

    // Open flags are kept by the build; the first selection, the main
    // window's move to the contents item, closes them.
    QVERIFY(record("A").open);
    m_tree->contents();
    QVERIFY(!record("A").open);

    // A picture row fills the row's width right of the indent.
    clickCaption(QStringLiteral("A"));
    const TreeRow *picture = rowOf("picA");
    QVERIFY(picture->isVisible());
    // The picture starts at A's indent of 16 and is given the rest of the row, though it is only
    // 30 wide itself; its height stays at its own 40.
    QCOMPARE(picture->picture.geometry, QRect(16, 0, picture->width() - 16, 40));
    QCOMPARE(picture->height(), 43);
    // The first 16 is the indent, the width of A's picture, and the second is A1's own state
    // picture.
    QCOMPARE(rowOf("A1")->textArea.geometry.left(), 16 + 16);
    QCOMPARE(rowOf("[A]")->y(), a->y() + a->height());
    // A list shown once keeps its rows when it closes; the lists below it
    // still have none.
    clickCaption(QStringLiteral("A"));
    QVERIFY(rowOf("A1") && !shown("A1"));
    QVERIFY(!rowOf("A2a"));
}

// The clicks are captions, clicked in order. The other two columns are complete sets: mark() also
// checks that the items it looks at which are not named there are closed or not highlighted.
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
    // A and C belong to the same list, so opening C closes A, and A2 closes along with it. The
    // highlight leaves both as well, since neither is above C.
    QTest::newRow("opening an item closes the open one of its list")
        << QStringList { "A", "A2", "C" } << QStringList { "C" } << QStringList { "C" };
    // A1 and A2 share A's list. Selecting A1 closes A2 but not A, which is the parent of both and
    // stays highlighted as part of the path.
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
        // An item's first is the index of the container that holds its list. The container's row
        // is missing if the list was never shown and hidden if it was closed again; both count as
        // closed here.
        const TreeRow *list = m_tree->row(record(name).first);
        QCOMPARE(list && list->isVisible(), isOpen);
    }
    // The state value is also the index into the image list. C is left out because it has a closed
    // picture of its own.
    QCOMPARE(rowOf("A")->picture.picture, treeImageList()[record("A").state]);
    for (const QString &name : QStringList { u"A"_s, u"A1"_s, u"A2"_s, u"A2a"_s, u"B"_s, u"C"_s, u"C1"_s, u"D"_s }) {
        QCOMPARE(isHighlighted(name), highlighted.contains(name));
    }
    QCOMPARE(m_tree->currentItem, at(clicks.last()));
}

void TestBookTree::stateChange_blanksThePictureFirst()
{
    build();
    QCOMPARE(rowOf("C")->picture.picture, m_state->book.pictures.picture(0));
    clickCaption(QStringLiteral("C"));
    // Opened with no open picture: the closed one is whited out, size kept.
    QImage white(30, 40, QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(rowOf("C")->picture.picture, white);
    // The indent follows the parent's picture: 30 for C, even while that picture is whited out,
    // plus 16 for C1's own. Under A the same sum is 16 + 16.
    QCOMPARE(rowOf("C1")->textArea.geometry.left(), 30 + 16);
    clickCaption(QStringLiteral("C"));
    QCOMPARE(rowOf("C")->picture.picture, m_state->book.pictures.picture(0));
}

void TestBookTree::fewerThanTwoRecords_changeNoColours()
{
    // A root alone, put in place before the build. Selecting it still asks for its page, but no
    // highlight colour is set, and forward and back find no other record to move to.
    m_state->book.tree = { fixtureRecord({ QStringLiteral("root"), QStringLiteral("index.html"), KindItem, {} }) };
    build();
    m_tree->click(0);
    QCOMPARE(m_tree->row(0)->textArea.color, QColor(Qt::white));
    QCOMPARE(m_services.pages, QStringList { ProgramDir + "index.html" });
    m_tree->forward();
    m_tree->back();
    QCOMPARE(m_tree->currentItem, 0);
    QCOMPARE(m_tree->row(0)->textArea.color, QColor(Qt::white));
}

// C has no page. Selecting it still makes it current, highlights it and opens its list; only the
// page request is missing, so the count stays at the 1 that A brought.
void TestBookTree::click_withoutAPageKeepsTheBrowserWhereItIs()
{
    build();
    clickCaption(QStringLiteral("A"));
    QCOMPARE(m_services.pages, QStringList { ProgramDir + "a.html" });
    clickCaption(QStringLiteral("C"));
    QCOMPARE(m_services.pages.size(), 1);
    QCOMPARE(m_tree->currentItem, at("C"));
    QVERIFY(isHighlighted("C"));
    QVERIFY(rowOf("[C]")->isVisible());
}

void TestBookTree::navigation_entersClosedListsAndShowsPages()
{
    build();
    clickCaption(QStringLiteral("B"));
    m_tree->back(); // into A's and A2's closed lists, past picA and sepA2
    QCOMPARE(m_tree->currentItem, at("A2a"));
    QVERIFY(rowOf("A2a")->isVisible());
    QVERIFY(isHighlighted("A") && isHighlighted("A2") && isHighlighted("A2a"));
    QCOMPARE(m_services.pages.last(), ProgramDir + "a2a.html");
    m_tree->contents();
    QCOMPARE(m_tree->currentItem, at("A2"));
    m_tree->forward(); // contents closed A2; forward opens it again on the way to A2a
    QCOMPARE(m_tree->currentItem, at("A2a"));
    // A2a is the last item below A, so forward leaves both lists at once and lands on B. B lies
    // outside A's list, and that list closes.
    m_tree->forward();
    QCOMPARE(m_tree->currentItem, at("B"));
    QVERIFY(!rowOf("[A]")->isVisible());

    clickCaption(QStringLiteral("A"));
    // The item before A is the root, which back can reach although its row is hidden. A further
    // back from there stays where it is.
    m_tree->back();
    QCOMPARE(m_tree->currentItem, 0);
    QCOMPARE(m_services.pages.last(), ProgramDir + "index.html");
    m_tree->back();
    QCOMPARE(m_tree->currentItem, 0);

    clickCaption(QStringLiteral("D"));
    const qsizetype shown = m_services.pages.size();
    // D is the last item. Forward has nowhere to go and selects D again, which is why one more
    // page is asked for.
    m_tree->forward();
    QCOMPARE(m_tree->currentItem, at("D"));
    QCOMPARE(m_services.pages.size(), shown + 1); // the last page is shown again
}

void TestBookTree::hints_nameTheTargets()
{
    build();
    m_tree->contents(); // what the main window does after the build
    // Nothing lies before or above the root, so back and contents both name the root itself, and
    // forward names the first item, A.
    QCOMPARE(m_services.hints.last(), (QStringList { "root", "A", "root" }));
    clickCaption(QStringLiteral("A"));
    clickCaption(QStringLiteral("A1"));
    QCOMPARE(m_services.hints.last(), (QStringList { "A", "A2", "A" }));
    m_tree->select(at("C1"));
    // C1 is the last of its list: forward leads out to D, while back and contents both lead to C,
    // the item above it.
    QCOMPARE(m_services.hints.last(), (QStringList { "C", "D", "C" }));
    // The signal carries bare captions; the wording around them is added by navigationHint().
    QCOMPARE(navigationHint(m_services.hints.last()[1]), QStringLiteral("Перейти к D"));
}

// browserSync() selects A before it passes on the address, so the current page in these rows is
// a.html. The paths differ from the stored ones in case, slashes, fragment or query, and must
// still find their item.
void TestBookTree::browserSync_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("selected"); // empty: nothing happens

    QTest::newRow("a page selects its item, ignoring case")
        << QStringLiteral("/КНИГА/разделы/c1.html") << QStringLiteral("C1");
    QTest::newRow("an unknown page changes nothing") << QStringLiteral("/книга/other.html") << QString();
    QTest::newRow("the current item's page is not selected again") << QStringLiteral("/книга/A.html") << QString();
    QTest::newRow("the start page") << QStringLiteral("/книга/index.html") << QStringLiteral("root");
    QTest::newRow("a fragment no item names, on another page")
        << QStringLiteral("/книга/Разделы/C1.html#задача") << QStringLiteral("C1");
    QTest::newRow("a fragment no item names, on the current page") << QStringLiteral("/книга/a.html#x") << QString();
    // The test stores D's page as Разделы\D.html. The address matches it once the backslash counts
    // as a slash, case is ignored and ?x=1 is dropped.
    QTest::newRow("a page stored with a backslash, and a query")
        << QStringLiteral("/книга/Разделы/d.html?x=1") << QStringLiteral("D");
    QTest::newRow("percent-encoding") << QStringLiteral("/книга/%D0%A0%D0%B0%D0%B7%D0%B4%D0%B5%D0%BB%D1%8B/C1.html")
                                      << QStringLiteral("C1");
}

void TestBookTree::browserSync()
{
    QFETCH(QString, url);
    QFETCH(QString, selected);
    record("D").page.setText(QStringLiteral("Разделы\\D.html"));
    build();
    // Containers carry a page too, and C's comes before C1's in the array.
    QVERIFY(at("[C]") < at("C1"));
    // Taking the first record with a matching page would yield the container, so the rows that
    // expect C1 also check that containers are passed over.
    QCOMPARE(record("[C]").page, record("C1").page);
    clickCaption(QStringLiteral("A"));
    // Counted after the click on A, which adds its own entries, so that the comparisons below see
    // just the effect of the sync.
    const qsizetype hints = m_services.hints.size();
    const qsizetype pages = m_services.pages.size();

    m_tree->browserSync(url);
    QCOMPARE(m_services.pages.size(), pages); // a sync never navigates
    if (selected.isEmpty()) {
        QCOMPARE(m_tree->currentItem, at("A"));
        QCOMPARE(m_services.hints.size(), hints);
        QVERIFY(record("A").open);
    } else {
        QCOMPARE(m_tree->currentItem, at(selected));
        // Exactly one more set of hints means that the sync selected once.
        QCOMPARE(m_services.hints.size(), hints + 1);
    }
}

void TestBookTree::browserSync_followsALinkInsideAPage()
{
    FakeBrowser browser;
    m_services.browser = &browser;
    // With this connection a click goes all the way round: the tree asks for a page, the browser
    // shows it and reports back to the tree. The report for A's own page must leave the selection
    // alone.
    connect(&browser, &ContentBrowser::navigationComplete, m_tree.get(), &BookTree::browserSync);
    // Connected after the tree. Qt calls the receivers of a signal in the order of connection, so
    // by the time the spy has counted a page, browserSync() has already handled it.
    QSignalSpy completed(&browser, &ContentBrowser::navigationComplete);
    build();
    clickCaption(QStringLiteral("A"));
    QTRY_COMPARE(completed.size(), 1);
    QCOMPARE(m_tree->currentItem, at("A"));
    // Links in a.html lead to the page of an item inside a closed list, at
    // an anchor that no item names: the page's item is selected.
    browser.showPage(ProgramDir + "Разделы/C1.html#задача");
    QTRY_COMPARE(completed.size(), 2);
    QCOMPARE(m_tree->currentItem, at("C1"));
    QVERIFY(rowOf("C1")->isVisible());
    // The same page without the anchor is still the current item's.
    browser.showPage(ProgramDir + "Разделы/C1.html");
    QTRY_COMPARE(completed.size(), 3);
    QCOMPARE(m_tree->currentItem, at("C1"));
    // Back on A's page at an anchor: A again, not a stale C1.
    browser.showPage(ProgramDir + "a.html#раздел");
    QTRY_COMPARE(completed.size(), 4);
    QCOMPARE(m_tree->currentItem, at("A"));
    // One visit comes from the click on A and three from the direct calls above. A fifth would
    // mean that a sync had asked for a page again.
    QCOMPARE(browser.visited.size(), 4); // selecting from the browser navigates no further
}

void TestBookTree::testLink_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<QList<int>>("opened");

    // The test taking decides what a link opens (a link past the last test
    // opens nothing); the tree reports every link it meets.
    QTest::newRow("none") << NoTestLink << QList<int> {};
    QTest::newRow("all tests") << AllTestsLink << QList<int> { AllTestsLink };
    // Tests are counted from 0 and testLink() makes two, so 1 is the last of them and 2 is past
    // the end.
    QTest::newRow("a test") << 1 << QList<int> { 1 };
    QTest::newRow("past the last test") << 2 << QList<int> { 2 };
}

void TestBookTree::testLink()
{
    QFETCH(int, link);
    QFETCH(QList<int>, opened);
    m_state->tests = PackageBuilder().test(QStringLiteral("Первый")).test(QStringLiteral("Второй")).package();
    record("B").testLink = link;
    // Turned on so that the last check can show that selecting an item with a link leaves this
    // flag as it was.
    m_state->session.editingTests = true;
    build();
    clickCaption(QStringLiteral("B"));
    QCOMPARE(m_services.testsOpened, opened);
    QCOMPARE(m_state->tests.currentTest, -1); // left to the test taking
    QVERIFY(m_state->session.editingTests);
}

void TestBookTree::allTestsLink_opensTheOrganizerOnEverySelection()
{
    record("B").testLink = AllTestsLink;
    build();
    clickCaption(QStringLiteral("B"));
    clickCaption(QStringLiteral("B"));
    m_tree->back();
    m_tree->forward();
    m_tree->select(at("D"));
    m_tree->browserSync(ProgramDir + "b.html");
    // Four copies of the same value, one for each time B is selected: by the two clicks, by
    // forward after back had left it, and by the sync with b.html. Back and the move to D add
    // none.
    QCOMPARE(m_services.testsOpened, QList<int>(4, AllTestsLink));
}

void TestBookTree::rightButton_data()
{
    QTest::addColumn<bool>("authoring");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("menu");

    // Five places in two modes make ten rows. The menu is expected in authoring mode alone, and
    // even then not on the state picture or the empty area.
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
    m_state->session.authoringMode = authoring;
    build();
    if (part == QLatin1String("empty")) {
        // Not a row's: the press goes on to the scroll box behind the tree.
        QTest::mouseClick(m_tree->top(), Qt::RightButton, {}, QPoint(5, m_tree->top()->height() - 5));
        QCOMPARE(m_area->presses, 1);
        QVERIFY(m_services.menus.isEmpty());
        return;
    }
    const TreeRow *row = rowOf(record);
    const QRect area = part == QLatin1String("caption") ? row->caption.geometry
        : part == QLatin1String("textArea")             ? row->textArea.geometry.adjusted(0, 30, 0, 0)
        : part == QLatin1String("line")                 ? row->line.geometry
                                                        : row->picture.geometry;
    // For the text area, 30 pixels are cut from its top so that the click lands below the caption.
    // That works because D's 40-pixel picture makes the row tall; these two checks fail if nothing
    // is left or if the rest still touches the caption.
    QVERIFY(!area.isEmpty());
    QVERIFY(part != QLatin1String("textArea") || !row->caption.geometry.intersects(area));
    QTest::mouseClick(m_tree->top(), Qt::RightButton, {}, pointOf(record, area));
    if (menu) {
        QCOMPARE(m_services.menus.size(), 1);
        QCOMPARE(m_services.menus[0].second, at(record));
        QCOMPARE(m_services.menus[0].first, m_tree->top()->mapToGlobal(pointOf(record, area)));
    } else {
        QVERIFY(m_services.menus.isEmpty());
    }
    QCOMPARE(m_area->presses, 0); // a row keeps its presses
    QCOMPARE(m_tree->currentItem, 0); // the right button selects nothing
}

void TestBookTree::select_scrollsItsRowIntoView()
{
    // A's row takes at least 16 + 3 = 19 pixels and C's 40 + 3 = 43, so C1 starts below the 60
    // visible ones and can be seen only after scrolling.
    m_area->resize(240, 60);
    build();
    QScrollBar *bar = m_area->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    m_tree->select(at("C1"));
    QVERIFY(bar->value() > 0);
    const TreeRow *c1 = rowOf("C1");
    QVERIFY(m_area->viewport()->rect().contains(
        QRect(m_tree->top()->mapTo(m_area->viewport(), c1->geometry().topLeft()), c1->geometry().size())));
    m_tree->select(at("A"));
    // A is the first row, at y = 0, so bringing it into view from below means going back to the
    // very top.
    QCOMPARE(bar->value(), 0);
}

void TestBookTree::addItem_putsTheRowInItsPlace_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("below"); // in its holder; empty: the top of the holder
    QTest::addColumn<QString>("above"); // on screen

    QTest::newRow("after a leaf") << QStringLiteral("B") << QStringLiteral("B") << QStringLiteral("B");
    // A holder keeps an item and the container of its list side by side, so the new row belongs
    // after [A] and not between the two. On screen it follows A directly, because selecting it
    // closes A's list.
    QTest::newRow("after an item with a list comes below the list")
        << QStringLiteral("A") << QStringLiteral("[A]") << QStringLiteral("A");
    // A container's next is the first record of its chain, so adding after [A2] puts the new
    // record at the head of A2's list.
    QTest::newRow("first of a list") << QStringLiteral("[A2]") << QString() << QStringLiteral("A2");
}

void TestBookTree::addItem_putsTheRowInItsPlace()
{
    QFETCH(QString, previous);
    QFETCH(QString, below);
    QFETCH(QString, above);
    build();
    clickCaption(QStringLiteral("A"));
    // Both lists are opened first so that the rows the new one is compared with exist, and so that
    // it shows if the wrong lists stay open afterwards.
    clickCaption(QStringLiteral("A2"));

    // A new record linked in after the previous one, as the authoring commands add it.
    const TreeEdit edit
        = m_tree->addItem(fixtureRecord({ QStringLiteral("new"), QStringLiteral("new.html"), KindItem, {} }),
                          at(previous), AddMode::After);
    const int r = edit.select;
    // New records go to the end of the array; their place in the tree comes from the links alone.
    QCOMPARE(r, int(m_state->book.tree.size()) - 1);
    TreeRow *row = m_tree->row(r);
    QVERIFY(row);
    TreeRow *holder = row->holderPanel;
    QCOMPARE(row->caption.text, QStringLiteral("new"));
    QCOMPARE(holder->held.indexOf(row), below.isEmpty() ? 0 : holder->held.indexOf(rowOf(below)) + 1);
    // Every list is closed but those above the new item, which is selected.
    QCOMPARE(m_tree->currentItem, r);
    QVERIFY(row->isVisible());
    QCOMPARE(row->y(), rowOf(above)->y() + rowOf(above)->height());
    QVERIFY(isHighlighted("new"));
    QCOMPARE(m_services.pages.last(), ProgramDir + "new.html");
    checkRows();
}

void TestBookTree::authoring_data()
{
    QTest::addColumn<QStringList>("commands"); // "N1 name", "N2 name", "N3 name"; "-" for the empty area
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("shownAfter"); // the item rows on screen, top to bottom
    QTest::addColumn<QString>("refusal"); // the message, if any
    QTest::addColumn<int>("changes"); // bookChanged signals

    // A new item gets this caption, so a later command in the same row can name the item that an
    // earlier one made.
    const QString added = TreeCommands::newItemCaption();
    QTest::newRow("add an item after a leaf")
        << QStringList { "N1 B" } << added << QStringList { "A", "B", added, "C", "D" } << QString() << 1;
    QTest::newRow("add an item from the empty area: after the root")
        << QStringList { "N1 -" } << added << QStringList { added, "A", "B", "C", "D" } << QString() << 1;
    QTest::newRow("add a sub-item to a leaf opens it")
        << QStringList { "N2 B" } << added << QStringList { "A", "B", added, "C", "D" } << QString() << 1;
    QTest::newRow("add a sub-item to a parent: the top of its list")
        << QStringList { "N2 A" } << added << QStringList { "A", added, "A1", "A2", "B", "C", "D" } << QString() << 1;
    QTest::newRow("delete the only sub-item: its item is a leaf again and selected")
        << QStringList { "N2 B", QStringLiteral("N3 ") + added } << "B" << QStringList { "A", "B", "C", "D" }
        << QString() << 2;
    // The added item is last in the array, so deleting A1 moves it to A1's index, and checkRows()
    // then compares its row with the record there. The selection goes to A2, whose list is closed,
    // so the added item is not among the rows on screen.
    QTest::newRow("delete moves the last record into the hole, its row unchanged")
        << QStringList { "N1 A2a", "N3 A1" } << "A2" << QStringList { "A", "A2", "B", "C", "D" } << QString() << 2;
    QTest::newRow("delete an item with sub-items is refused")
        << QStringList { "N3 A" } << "root" << QStringList { "A", "B", "C", "D" } << subItemsFirstMessage() << 0;
    QTest::newRow("the empty area deletes nothing")
        << QStringList { "N3 -" } << "root" << QStringList { "A", "B", "C", "D" } << QString() << 0;
}

void TestBookTree::authoring()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, selected);
    QFETCH(QStringList, shownAfter);
    QFETCH(QString, refusal);
    QFETCH(int, changes);
    m_state->session.authoringMode = true;
    build();
    m_tree->contents();
    // No item dialog is set, so the add commands create the default item at once.
    TreeCommands commands_(*m_tree, m_area.get());
    QSignalSpy changed(m_tree.get(), &BookTree::bookChanged);
    SeenBox box;
    if (!refusal.isEmpty()) {
        // Set up before the commands run, so that the answer is ready when the message box opens.
        // Rows without a refusal set up none.
        answerNextBox(&box);
    }
    for (const QString &command : commands) {
        // Everything after the first space is the name, so captions that contain spaces work too.
        const QString name = command.section(QLatin1Char(' '), 1);
        QVERIFY(commands_.run(command.section(QLatin1Char(' '), 0, 0), name == QLatin1String("-") ? -1 : at(name)));
        // Checked after every command rather than once at the end, so a row out of step is caught
        // by the command that caused it.
        checkRows();
    }
    QCOMPARE(changed.size(), changes);
    if (!refusal.isEmpty()) {
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.text, refusal);
        QCOMPARE(box.caption, QStringLiteral("Error"));
        QCOMPARE(box.icon, QMessageBox::Critical);
    }
    QCOMPARE(m_tree->currentItem, at(selected));
    QStringList onScreen;
    // These are the items on screen, top to bottom. Picture rows and separators are left out,
    // which is why picA and sepEnd are missing from the expected lists.
    for (const TreeRow *row : m_tree->top()->itemRows()) {
        onScreen << row->caption.text;
    }
    QCOMPARE(onScreen, shownAfter);
    if (selected == QLatin1String("B")) {
        // A leaf again. B's leaf picture is one the store lacks, so the open
        // picture is whited out, keeping its size.
        QCOMPARE(record("B").state, StateLeaf);
        QImage white(16, 16, QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(rowOf("B")->picture.picture, white);
    }
    // False means that the command name is unknown. The refused delete and the delete on the empty
    // area returned true above, so true does not mean that the book changed.
    QVERIFY(!m_tree->top()->itemRows().isEmpty() && !commands_.run(QStringLiteral("N4"), 0));
}

void TestBookTree::authoring_firstItemOfAnEmptyBook()
{
    m_state->session.authoringMode = true;
    m_state->book.tree.clear();
    build();
    TreeCommands commands(*m_tree, m_area.get());
    commands.addSubItem(-1); // nothing to add a sub-item to
    QCOMPARE(m_state->book.tree.size(), 0);

    // The item dialog cancelled: the root made for it stays, and the book
    // counts as changed.
    QSignalSpy changed(m_tree.get(), &BookTree::bookChanged);
    commands.setItemDialog([](int, AddMode) {});
    commands.addItem(-1);
    QCOMPARE(m_state->book.tree.size(), 1);
    QCOMPARE(changed.size(), 1);
    // The root just made has no row on screen, so the tree still looks empty.
    QVERIFY(m_tree->top()->itemRows().isEmpty());
    commands.addItem(-1); // the root is there: nothing changes until "Ok"
    QCOMPARE(m_state->book.tree.size(), 1);
    QCOMPARE(changed.size(), 1);

    // An empty function takes the dialog away again, and the next command adds the default item
    // directly.
    commands.setItemDialog({});
    commands.addItem(-1);
    QCOMPARE(m_state->book.tree.size(), 2);
    QCOMPARE(m_tree->currentItem, 1);
    QVERIFY(!m_tree->row(0)->isVisible());
    QCOMPARE(m_tree->top()->itemRows().size(), 1);
    QCOMPARE(m_tree->top()->itemRows().first()->caption.text, TreeCommands::newItemCaption());
    // The new item starts as the item dialog starts one: the pointing hand,
    // white, default pictures, no page and no test.
    const TreeItem &item = m_state->book.tree[1];
    // The code that cursorCodes_data() pairs with the pointing hand.
    QCOMPARE(item.cursor, std::int16_t(-21));
    QCOMPARE(item.normalColor, StoredColour::White);
    QCOMPARE(item.selectedColor, 0xF7F7F7);
    QCOMPARE(item.leafPicture, DefaultPicture);
    QCOMPARE(item.testLink, NoTestLink);
    QVERIFY(item.page.isEmpty());
    QCOMPARE(item.hoverFont.color, 0x800080);
    checkRows();
}

void TestBookTree::checkRows()
{
    // Every row shows its own record, and every holder stacks its rows in
    // the order of their chain.
    const TreeItems &items = m_state->book.tree;
    // The count covers all records, including those whose row has not been created; for these
    // row() gives null and the loop moves on.
    QCOMPARE(m_tree->rowCount(), int(items.size()));
    for (int r = 0; r < items.size(); ++r) {
        const TreeRow *row = m_tree->row(r);
        if (!row) {
            continue;
        }
        // Deleting a record changes the index of the one moved into its place, so its row has to
        // be given the new number as well.
        QCOMPARE(row->record, r);
        QCOMPARE(row->kind, items[r].kind);
        if (items[r].kind == KindItem) {
            QCOMPARE(row->caption.text, items[r].caption.text());
        }
        if (row->kind == KindContainer) {
            QList<int> chain;
            // The container's own next starts its chain, and a negative link ends it.
            for (int x = items[r].next; x >= 0; x = items[x].next) {
                chain << x;
            }
            QList<int> held;
            for (const TreeRow *h : row->held) {
                // A holder also keeps the containers of the lists nested in it. These hang from an
                // item's first and are not links of this chain: once A2's list has been shown, [A]
                // holds [A2] too, and counting it would break the comparison.
                if (h->kind != KindContainer) {
                    held << h->record;
                }
            }
            QCOMPARE(held, chain);
        }
    }
}

// All rows start at the root with every list closed. The open column is compared in the order of
// openItems(), outer list first, so A comes before A2.
void TestBookTree::keyboard_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("open");

    using K = QList<int>;
    QTest::newRow("the first key starts at the top") << K { Qt::Key_Down } << "A" << QStringList {};
    QTest::newRow("down moves without opening") << K { Qt::Key_Down, Qt::Key_Down } << "B" << QStringList {};
    QTest::newRow("end and home") << K { Qt::Key_End } << "D" << QStringList {};
    QTest::newRow("home after end") << K { Qt::Key_End, Qt::Key_Home } << "A" << QStringList {};
    QTest::newRow("right opens") << K { Qt::Key_Down, Qt::Key_Right } << "A" << QStringList { "A" };
    QTest::newRow("right again enters the list")
        << K { Qt::Key_Down, Qt::Key_Right, Qt::Key_Right } << "A1" << QStringList { "A" };
    QTest::newRow("down through an open list")
        << K { Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down } << "A2" << QStringList { "A" };
    // The keys go to A, open it, then pass A1 and A2 to B. The rows that are not items are stepped
    // over, and A's list closes because B lies outside it.
    QTest::newRow("past a separator and a picture row out of the list closes it")
        << K { Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down } << "B" << QStringList {};
    QTest::newRow("left goes to the parent and keeps it open")
        << K { Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left } << "A" << QStringList { "A" };
    QTest::newRow("left on an open item closes it")
        << K { Qt::Key_Down, Qt::Key_Right, Qt::Key_Left } << "A" << QStringList {};
    QTest::newRow("enter opens and closes as a click")
        << K { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return } << "C" << QStringList { "C" };
    QTest::newRow("space closes it again")
        << K { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return, Qt::Key_Space } << "C" << QStringList {};
    QTest::newRow("two levels open") << K { Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right }
                                     << "A2" << QStringList { "A", "A2" };
    // The last Down before the second Right stands on A2, which then opens. Up moves to A1 in the
    // same list, and A2 closes.
    QTest::newRow("one open list per level: a sibling closes the open one")
        << K { Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up } << "A1"
        << QStringList { "A" };
    // After Right opens A, four Downs pass A1, A2, B and C. A's list is closed already at the step
    // to B, and the last Right opens C.
    QTest::newRow("opening another top item closes the open one")
        << K { Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right }
        << "C" << QStringList { "C" };
    QTest::newRow("up at the top stays") << K { Qt::Key_Down, Qt::Key_Up, Qt::Key_Up } << "A" << QStringList {};
    QTest::newRow("a page down reaches the end of a short tree")
        << K { Qt::Key_Down, Qt::Key_PageDown } << "D" << QStringList {};
    QTest::newRow("and a page up the top") << K { Qt::Key_End, Qt::Key_PageUp } << "A" << QStringList {};
}

void TestBookTree::keyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, selected);
    QFETCH(QStringList, open);
    build();
    m_tree->contents();
    // The keys go to the widget with the focus. Giving it as if by Tab also brings up the focus
    // mark that the last line looks for.
    m_tree->top()->setFocus(Qt::TabFocusReason);
    for (const int key : keys) {
        QTest::keyClick(m_tree->top(), Qt::Key(key));
    }
    QCOMPARE(m_tree->currentItem, at(selected));
    QCOMPARE(m_tree->focusItem(), at(selected));
    QVERIFY(isHighlighted(selected));
    QStringList isOpen;
    for (const int r : m_tree->openItems()) {
        isOpen << m_state->book.tree[r].caption.text();
    }
    QCOMPARE(isOpen, open);
    // Selecting by key shows the page as a click does.
    if (!record(selected).page.isEmpty()) {
        QCOMPARE(m_services.pages.last(), ProgramDir + record(selected).page.text());
    }
    QVERIFY(m_tree->top()->focusMarkShown());
}

// Needs another widget to tab from, so it makes its own window, scroll box and tree over the same
// records, and m_tree stays unbuilt. The local tree is declared after the window and so is
// destroyed before the scroll box that the window owns.
void TestBookTree::keyboard_tabReachesTheTreeWithAFocusMark()
{
    QWidget window;
    auto *before = new QPushButton(QStringLiteral("before"), &window);
    auto *area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(area);
    BookTree tree(m_state->book, m_state->session, area);
    m_services.listen(tree);
    tree.build();
    window.resize(240, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    before->setFocus();
    QCOMPARE(area->focusPolicy(), Qt::NoFocus); // the scroll box is no stop of its own
    QTest::keyClick(before, Qt::Key_Tab);
    QTRY_VERIFY(tree.top()->hasFocus());
    QVERIFY(tree.top()->focusMarkShown());
    // The mark: a dotted frame around the first row's text area.
    const TreeRow *a = tree.row(at("A"));
    const QImage shot = tree.top()->grab().toImage();
    const QRect text = a->textArea.geometry.translated(0, a->y());
    // The first pixel lies on the left edge of the text area, where the frame runs, the second 3
    // pixels further in. Without a frame both would show the same background.
    QVERIFY(shot.pixelColor(text.left(), text.center().y()) != shot.pixelColor(text.left() + 3, text.center().y()));
    // A mouse click takes the focus without the mark.
    QTest::mouseClick(tree.top(), Qt::LeftButton, {}, tree.row(at("B"))->geometry().center());
    QCOMPARE(tree.currentItem, at("B"));
    QVERIFY(!tree.top()->focusMarkShown());
    // After a mouse click has hidden the mark, the next key moves on from the clicked row and
    // shows it again.
    QTest::keyClick(tree.top(), Qt::Key_Down);
    QCOMPARE(tree.currentItem, at("C"));
    QVERIFY(tree.top()->focusMarkShown());
}

void TestBookTree::accessibility_exposesRowsAsListItems()
{
    build();
    m_tree->contents();
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(m_tree->top());
    QVERIFY(tree);
    QCOMPARE(tree->role(), QAccessible::List);
    QCOMPARE(tree->text(QAccessible::Name), QStringLiteral("Оглавление"));
    // Asks the tree afresh on each call, so the same lambda can be used again after lists open or
    // close.
    const auto names = [&] {
        QStringList list;
        for (int i = 0; i < tree->childCount(); ++i) {
            list << tree->child(i)->text(QAccessible::Name);
        }
        return list;
    };
    QCOMPARE(names(), (QStringList { "A", "B", "C", "D" }));
    QAccessibleInterface *a = tree->child(0);
    QCOMPARE(a->role(), QAccessible::ListItem);
    QCOMPARE(tree->indexOfChild(a), 0);
    QVERIFY(a->state().expandable && a->state().collapsed && !a->state().expanded);
    // B has no list and so cannot be expanded.
    QVERIFY(!tree->child(1)->state().expandable);

    // The focused row moves with the keys; an opened list brings its rows.
    m_tree->top()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_tree->top(), Qt::Key_Down);
    QTest::keyClick(m_tree->top(), Qt::Key_Right);
    QCOMPARE(names(), (QStringList { "A", "A1", "A2", "B", "C", "D" }));
    QVERIFY(tree->child(0)->state().expanded && tree->child(0)->state().focused && tree->child(0)->state().selected);
    QTest::keyClick(m_tree->top(), Qt::Key_Down);
    QCOMPARE(tree->focusChild()->text(QAccessible::Name), QStringLiteral("A1"));
    QVERIFY(!tree->child(0)->state().focused);
    // Pressing a row through its action selects it as a click does.
    QAccessibleActionInterface *action = tree->child(3)->actionInterface();
    QVERIFY(action);
    action->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m_tree->currentItem, at("B"));
    QCOMPARE(names(), (QStringList { "A", "B", "C", "D" }));
}

void TestBookTree::openState_forTheOtherWindows()
{
    build();
    m_tree->contents();
    // Created after contents(), whose own selection would otherwise be counted.
    QSignalSpy selections(m_tree.get(), &BookTree::selected);
    m_tree->showItem(at("A2a"));
    QVERIFY(shown("A2a"));
    QCOMPARE(m_tree->openItems(), (QList<int> { at("A"), at("A2") }));
    QCOMPARE(m_tree->currentItem, 0); // opening selects nothing
    QVERIFY(selections.isEmpty());
    m_tree->setOpen(at("C"), true); // one open list per level
    // C shares the top list with A, so opening it closes A and, with A, the nested A2.
    QCOMPARE(m_tree->openItems(), QList<int> { at("C") });
    QVERIFY(!shown("A2a") && shown("C1"));
    m_tree->setOpen(at("C"), false);
    QVERIFY(m_tree->openItems().isEmpty());
    m_tree->select(at("A1"));
    QCOMPARE(selections.size(), 1);
    QCOMPARE(selections[0][0].toInt(), at("A1"));

    // The records read again: the selection and the open lists stay.
    m_tree->recordsChanged();
    QCOMPARE(m_tree->currentItem, at("A1"));
    QVERIFY(shown("A1"));
    QVERIFY(isHighlighted("A1") && isHighlighted("A"));
    const int b = at("B");
    record("B").caption.setText(QStringLiteral("B renamed"));
    m_state->book.tree[b].normalColor = StoredColour::fromRgb(10, 20, 30);
    QSignalSpy changed(m_tree.get(), &BookTree::bookChanged);
    m_tree->refreshRows();
    // The spy starts after recordsChanged(), so this single signal belongs to refreshRows().
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_tree->row(b)->caption.text, QStringLiteral("B renamed"));
    // B is not selected, so its text area shows the normal colour just set, while A1 keeps its
    // highlight.
    QCOMPARE(m_tree->row(b)->textArea.color, QColor(10, 20, 30));
    QVERIFY(isHighlighted("A1"));
}

void TestBookTree::hover_switchesFontAndCursor()
{
    build();
    TreeRow *b = rowOf("B");
    const int normalHeight = b->height();
    const QFont normal = fontFromRec(record("B").normalFont).font;
    const QFont hover = fontFromRec(record("B").hoverFont).font;
    QVERIFY(normal != hover);

    QTest::mouseMove(m_tree->top(), pointOf("B", b->caption.geometry));
    QTRY_COMPARE(b->caption.font.font, hover);
    QCOMPARE(m_tree->top()->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(b->height() > normalHeight); // the larger font needs a taller row
    // The rows below move down with it: C has to start where the taller B ends.
    QCOMPARE(rowOf("C")->y(), b->y() + b->height());

    // The free space below the last row, so the pointer leaves B without entering another row.
    QTest::mouseMove(m_tree->top(), QPoint(5, m_tree->top()->height() - 5));
    QTRY_COMPARE(b->caption.font.font, normal);
    QCOMPARE(b->height(), normalHeight);
    QCOMPARE(m_tree->top()->cursor().shape(), Qt::ArrowCursor);
}

void TestBookTree::treeImageList_drawsTheThreeStatePictures()
{
    const QList<QImage> &images = treeImageList();
    QCOMPARE(images.size(), 3);
    // Alpha above 200 counts as filled, so a half-transparent pixel at the edge of a shape is not
    // taken for part of it.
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
    // The leaf picture is a small shape in the middle: filled at (6, 6), clear at (3, 3) and (12,
    // 12).
    QVERIFY(opaque(images[1], 6, 6) && !opaque(images[1], 3, 3) && !opaque(images[1], 12, 12));
}

// Different codes may give the same shape: -11 and -17 both wait, -13 and -18 both forbid. The
// codes -5 and 7 give the plain arrow, as 0 does. The code is also the name of its row, so list
// each one once.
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
    QCOMPARE(cursorFromCode(std::int16_t(code)), shape);
}

// Supplies main() with the application object that widgets need. The include after it brings in
// the meta-object code, required here because the Q_OBJECT class is declared in a .cpp file; Qt
// Test finds the test slots through it.
QTEST_MAIN(TestBookTree)
#include "tst_booktree.moc"
