/*
 * Drives the floating navigation buttons, the hidden picture, the splash and the help window with
 * synthetic clicks and drags, and checks places, masks, pixels, signals and texts. Qt Test runs
 * init and cleanup around each case and each data row, so a row starts with a fresh AppState.
 * Navigation cases call makeNavi first, which builds the window on that state's settings; changes
 * made to the settings afterwards are seen by the same window. Windows that close inside the call
 * that opens them are answered by a handler armed beforehand with answerNext. Functions ending in
 * _data supply the rows of the case they are named after.
 */
#include "modalhelper.h"

#include "book/session.h"
#include "records/colour.h"
#include "shell/defaultlook.h"
#include "shell/helpwindow.h"
#include "shell/hiddenpicture.h"
#include "shell/lookconfig.h"
#include "shell/lookcontrols.h"
#include "shell/navigationwindow.h"
#include "shell/splash.h"
#include "widgets/messageboxes.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// A face like the built-in one: 36 x 54, white around shaded shapes, one of
// them a near-white grey that still counts as face, and a transparent corner.
QImage fixtureFace()
{
    // ARGB32 is needed for the transparent corner set at the end; the rest of the face is opaque.
    QImage face(36, 54, QImage::Format_ARGB32);
    face.fill(Qt::white);
    for (int y = 2; y < 14; ++y) {
        for (int x = 3; x < 33; ++x) {
            // Red runs from 0x43 to 0x60 and blue from 0x62 to 0x6D, so a recolouring that kept
            // any of the original shading would show up as unequal pixels.
            face.setPixel(x, y, qRgb(0x40 + x, 0x50, 0x60 + y));
        }
    }
    // Columns 12 to 19 stay white between the two blocks, so each of these rows gives the region
    // two separate runs.
    for (int y = 20; y < 30; ++y) {
        for (int x = 5; x < 12; ++x) {
            // One step below white in each channel: a test for "nearly white" would lose this
            // block, while an exact comparison keeps it as part of the face.
            face.setPixel(x, y, qRgb(0xFE, 0xFE, 0xFE));
        }
        for (int x = 20; x < 31; ++x) {
            face.setPixel(x, y, qRgb(0x10, 0x10, 0x10));
        }
    }
    for (int y = 36; y < 52; ++y) { // the move cross's place
        for (int x = 19; x < 35; ++x) {
            face.setPixel(x, y, qRgb(0x70, 0x70, 0x70));
        }
    }
    // The colour bits here are zero, so going by colour alone this pixel would count as face. Only
    // its alpha tells that it belongs to the white outside.
    face.setPixel(0, 53, qRgba(0, 0, 0, 0));
    return face;
}

// Masks the alpha byte off, so opaque white, 0xFFFFFFFF, matches. A transparent black pixel does
// not, which is why face_recolour tests the alpha separately.
bool whitePixel(QRgb p)
{
    return (p & 0xFFFFFF) == 0xFFFFFF;
}

// Window positions are desktop coordinates. Taking this corner off makes them relative to the
// screen, so the expected places also hold on a screen that does not begin at 0,0.
QPoint screenOrigin(const QWidget *w)
{
    return w->screen()->geometry().topLeft();
}

// Lies in the block of columns 19 to 34 and rows 36 to 51, so it is also inside the window's mask.
// The contents button ends at column 16 and the forward button at row 34, so neither covers it.
const QPoint FreeFacePoint(27, 44); // on the face, outside the three buttons

} // namespace

// The private slots are the cases, run in the order declared here. A new data-driven case needs
// both slots, the plain name and the one with _data, or its QFETCH finds no column.
class TestNavigationWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void face_recolour_data();
    void face_recolour();
    void faceRegion_runsPerRow_data();
    void faceRegion_runsPerRow();

    void navi_controlsAndFace();
    void navi_firstPlaceThenDraggedPlaceKept();
    void navi_whiteFaceGivesNoRegion();
    void navi_buttons_data();
    void navi_buttons();
    void navi_menu_data();
    void navi_menu();
    void navi_hints();
    void navi_closeRefused();
    void navi_recolourKeepsTheShape();

    void hiddenPicture_counter_data();
    void hiddenPicture_counter();

    void splash_placement_data();
    void splash_placement();
    void splash_takesElementZeroAndHidesOnClick();

    void help_lines_data();
    void help_lines();
    void help_scrollAdvancesAndCycles();
    void help_showHelpWindow_data();
    void help_showHelpWindow();

private:
    void makeNavi();

    // Owns the settings the navigation window works on, so it has to outlive m_navigation. The
    // order of these two members gives that on destruction, as cleanup does by hand.
    std::unique_ptr<AppState> m_state;
    // Null until a case calls makeNavi; the hidden picture, splash and help cases leave it so.
    std::unique_ptr<NavigationWindow> m_navigation;
};

void TestNavigationWindows::init()
{
    m_state = std::make_unique<AppState>();
}

// The rows of hiddenPicture_counter that open nothing leave their answer armed, and its handler
// refers to a local variable of the finished case. It is dropped first, then the window goes
// before the state whose settings it uses.
void TestNavigationWindows::cleanup()
{
    cancelPendingAnswers();
    m_navigation.reset();
    m_state.reset();
}

// The settings are shared with the window, not just read once: navi_hints and
// navi_recolourKeepsTheShape change them in m_state after this call and expect the window to
// follow.
void TestNavigationWindows::makeNavi()
{
    m_navigation = std::make_unique<NavigationWindow>(m_state->book.settings, fixtureFace());
}

void TestNavigationWindows::face_recolour_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::newRow("default grey") << StoredColour::toQColor(StoredColour::Gray);
    QTest::newRow("dark red") << QColor(0x90, 0x10, 0x20);
    // With white as the colour the whole result is white, the shapes included;
    // navi_whiteFaceGivesNoRegion builds on this.
    QTest::newRow("pure white") << QColor(Qt::white);
}

// Checks the recolouring pixel by pixel: white and transparent pixels come out white, the others
// take the one flat colour. With dark red, the 0xFEFEFE pixel at 5,20 becomes 0x901020, while the
// corner at 0,53 becomes 0xFFFFFF.
void TestNavigationWindows::face_recolour()
{
    QFETCH(QColor, colour);
    const QImage face = fixtureFace();
    const QImage coloured = recolouredFace(face, colour);
    QCOMPARE(coloured.size(), face.size());
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QRgb before = face.pixel(x, y);
            const bool white = whitePixel(before) || qAlpha(before) == 0;
            // Both sides are cut to their colour bits, so this comparison says nothing about the
            // alpha of the result.
            QCOMPARE(coloured.pixel(x, y) & 0xFFFFFF, white ? 0xFFFFFFu : colour.rgb() & 0xFFFFFF);
        }
    }
    // A null picture has to come back null and not as an empty image of some size.
    QVERIFY(recolouredFace(QImage(), colour).isNull());
}

void TestNavigationWindows::faceRegion_runsPerRow_data()
{
    QTest::addColumn<QStringList>("rows"); // '#' not white, '.' white
    QTest::addColumn<QList<QRect>>("runs");
    // Row 0, "..##.#", gives a run of two at x 2 and a run of one at x 5. The full row 1 is one
    // run of six, and row 2 has a single pixel at either end.
    QTest::newRow("runs") << QStringList {
        QStringLiteral("..##.#"), QStringLiteral("######"), QStringLiteral("#....#")
    } << QList<QRect> { { 2, 0, 2, 1 }, { 5, 0, 1, 1 }, { 0, 1, 6, 1 }, { 0, 2, 1, 1 }, { 5, 2, 1, 1 } };
    // The middle row has no runs, yet the run below it must keep y 2 and not move up to 1.
    QTest::newRow("gap row") << QStringList { QStringLiteral(".#."), QStringLiteral("..."), QStringLiteral("##.") }
                             << QList<QRect> { { 1, 0, 1, 1 }, { 0, 2, 2, 1 } };
    // Nothing to cover gives an empty region, the case in which the window ends up without a mask.
    QTest::newRow("all white") << QStringList { QStringLiteral("...."), QStringLiteral("....") } << QList<QRect> {};
}

// Paints the pattern into an image and compares the region made from it with the union of the
// listed runs. QRegion equality is about the area covered, so the way the rectangles are split up
// does not matter.
void TestNavigationWindows::faceRegion_runsPerRow()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<QRect>, runs);
    // The width comes from the first row, so the strings of a pattern must be equally long. RGB32
    // has no transparency, which leaves white as the sole way to be outside the face.
    QImage face(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            face.setPixel(x, y, rows[y][x] == QLatin1Char('#') ? qRgb(0x80, 0x80, 0x80) : qRgb(255, 255, 255));
        }
    }
    QRegion expected;
    for (const QRect &r : runs) {
        expected += r;
    }
    const QRegion region = faceRegion(face);
    QCOMPARE(region, expected);
    QCOMPARE(region.isEmpty(), runs.isEmpty());
}

void TestNavigationWindows::navi_controlsAndFace()
{
    makeNavi();
    QCOMPARE(m_navigation->objectName(), QStringLiteral("NaviForm"));
    const Qt::WindowFlags flags = m_navigation->windowFlags();
    // Window types share bits, Qt::Tool containing the bit of Qt::Window. The type is therefore
    // cut out with the mask and compared whole; a plain bit test would also accept an ordinary
    // window.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(!m_navigation->isVisible());
    // This is the size before the first showing. showNavButtons narrows the window to the face's
    // 36 pixels, as navi_firstPlaceThenDraggedPlaceKept checks.
    QCOMPARE(m_navigation->size(), QSize(104, 65));

    // The areas overlap a little: back and forward share row 16, and forward and contents share
    // rows 32 to 34 in the first 17 columns.
    const struct {
        ButtonArea *label;
        const char *name;
        QRect geometry;
        QString hint;
    } buttons[] = {
        { m_navigation->backButton(), "RxLabel1", QRect(0, 0, 41, 17), QStringLiteral("Назад") },
        { m_navigation->forwardButton(), "RxLabel2", QRect(0, 16, 41, 19), QStringLiteral("Вперед") },
        { m_navigation->contentsButton(), "RxLabel3", QRect(0, 32, 17, 17), QStringLiteral("К оглавлению") },
    };
    for (const auto &b : buttons) {
        QCOMPARE(b.label->objectName(), QString::fromLatin1(b.name));
        QCOMPARE(b.label->geometry(), b.geometry);
        QCOMPARE(b.label->toolTip(), b.hint);
        QCOMPARE(b.label->cursor().shape(), Qt::PointingHandCursor);
    }

    // The face is the picture in the settings' colour, painted at the top-left.
    const QImage expected = recolouredFace(fixtureFace(), StoredColour::toQColor(StoredColour::Gray));
    QCOMPARE(m_navigation->faceBitmap(), expected);
    m_navigation->showNavButtons(QRect(0, 0, 800, 600));
    QVERIFY(QTest::qWaitForWindowExposed(m_navigation.get()));
    const QImage painted = m_navigation->grab(QRect(QPoint(0, 0), expected.size())).toImage();
    // QImage equality also compares the pixel format, and that of a grabbed pixmap depends on the
    // platform, hence the conversion. The grab includes child widgets, so a match also shows that
    // the three buttons paint nothing over the face.
    QCOMPARE(painted.convertToFormat(QImage::Format_RGB32), expected);
}

// Follows one window through its first placing, a press that must not drag, a drag in two moves
// and a second showing. The steps build on each other: each compares against start, the place the
// first showing chose.
void TestNavigationWindows::navi_firstPlaceThenDraggedPlaceKept()
{
    makeNavi();
    const QRect main(100, 50, 800, 600);
    m_navigation->showNavButtons(main);
    QVERIFY(QTest::qWaitForWindowExposed(m_navigation.get()));
    QCOMPARE(m_navigation->width(), 36);
    QCOMPARE(m_navigation->height(), 65);
    // The window goes to the lower right of the given rectangle, 40 pixels in from the right edge
    // and 10 up from the bottom. Here that is 824,575.
    QCOMPARE(m_navigation->pos(), QPoint(100 + 800 - 36 - 40, 50 + 600 - 65 - 10));
    QCOMPARE(m_navigation->mask(),
             faceRegion(recolouredFace(fixtureFace(), StoredColour::toQColor(StoredColour::Gray))));

    // A press on a button clicks it and does not drag.
    const QPoint start = m_navigation->pos();
    // The pointer leaves the button on the way, as y 25 is below its height of 19. The window must
    // still stay, because what counts is where the press began.
    QTest::mousePress(m_navigation->forwardButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(m_navigation->forwardButton(), QPoint(30, 25));
    QTest::mouseRelease(m_navigation->forwardButton(), Qt::LeftButton, {}, QPoint(30, 25));
    QCOMPARE(m_navigation->pos(), start);

    // The face drags the window; the points are the window's own, so each
    // move is taken from where the window went before.
    QTest::mousePress(m_navigation.get(), Qt::LeftButton, {}, FreeFacePoint);
    // From 824,575 this move takes the window to 624,455. The next point is again measured from
    // the moved window, so -50,-10 adds to the first step and ends at 574,445.
    QTest::mouseMove(m_navigation.get(), FreeFacePoint + QPoint(-200, -120));
    QCOMPARE(m_navigation->pos(), start + QPoint(-200, -120));
    QTest::mouseMove(m_navigation.get(), FreeFacePoint + QPoint(-50, -10));
    // Released at the point of the press in window coordinates, which is a distance of zero and so
    // adds no further movement.
    QTest::mouseRelease(m_navigation.get(), Qt::LeftButton, {}, FreeFacePoint);
    QCOMPARE(m_navigation->pos(), start + QPoint(-250, -130));

    // Once shown, the window stays where the reader put it.
    m_navigation->showNavButtons(QRect(0, 0, 1024, 768));
    QCOMPARE(m_navigation->pos(), start + QPoint(-250, -130));
    QVERIFY(m_navigation->isVisible());
}

// A face painted white has no pixel that differs from white, so its region is empty. The window
// must then keep its full rectangle and still be sized and placed as usual, at 724,525.
void TestNavigationWindows::navi_whiteFaceGivesNoRegion()
{
    // Set before makeNavi, so that the very first face is already white.
    m_state->book.settings.navButtonsColor = StoredColour::White;
    makeNavi();
    m_navigation->showNavButtons(QRect(0, 0, 800, 600));
    // QWidget::mask gives an empty region for a widget that has no mask.
    QVERIFY(m_navigation->mask().isEmpty());
    QCOMPARE(m_navigation->size(), QSize(36, 65));
    QCOMPARE(m_navigation->pos(), QPoint(800 - 36 - 40, 600 - 65 - 10));
}

void TestNavigationWindows::navi_buttons_data()
{
    // The numbers are how often each signal is expected, so a row also demands that the other two
    // signals stay silent.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("forward");
    QTest::addColumn<int>("contents");
    QTest::newRow("back") << QStringLiteral("RxLabel1") << 1 << 0 << 0;
    QTest::newRow("forward") << QStringLiteral("RxLabel2") << 0 << 1 << 0;
    QTest::newRow("contents") << QStringLiteral("RxLabel3") << 0 << 0 << 1;
}

// Finds the button by its object name, clicks it and counts the three request signals. The window
// itself turns no page; it just reports what was asked for.
void TestNavigationWindows::navi_buttons()
{
    QFETCH(QString, button);
    QFETCH(int, back);
    QFETCH(int, forward);
    QFETCH(int, contents);
    makeNavi();
    m_navigation->showNavButtons(QRect(0, 0, 800, 600));
    // The spies are attached after the showing, so they count just what the click causes.
    QSignalSpy backs(m_navigation.get(), &NavigationWindow::backRequested);
    QSignalSpy forwards(m_navigation.get(), &NavigationWindow::forwardRequested);
    QSignalSpy contentses(m_navigation.get(), &NavigationWindow::contentsRequested);
    auto *label = m_navigation->findChild<ButtonArea *>(button);
    QVERIFY(label);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(backs.count(), back);
    QCOMPARE(forwards.count(), forward);
    QCOMPARE(contentses.count(), contents);
}

void TestNavigationWindows::navi_menu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("forward");
    QTest::addColumn<int>("contents");
    // The menu starts with forward and then back, the reverse of the buttons, where RxLabel1 is
    // back and RxLabel2 forward. Numbers must not be carried over from one to the other.
    QTest::newRow("N1 forward") << QStringLiteral("N1") << 0 << 1 << 0;
    QTest::newRow("N2 back") << QStringLiteral("N2") << 1 << 0 << 0;
    QTest::newRow("N3 contents") << QStringLiteral("N3") << 0 << 0 << 1;
}

// Checks names and captions of the menu in order, opens it with a right click on the face and
// picks the item with a real click, so that both the opening and the link from action to signal
// are covered.
void TestNavigationWindows::navi_menu()
{
    QFETCH(QString, item);
    QFETCH(int, back);
    QFETCH(int, forward);
    QFETCH(int, contents);
    makeNavi();
    m_navigation->showNavButtons(QRect(0, 0, 800, 600));
    QVERIFY(QTest::qWaitForWindowExposed(m_navigation.get()));

    QMenu *menu = m_navigation->popupMenu();
    QCOMPARE(menu->objectName(), QStringLiteral("RxPopupMenu1"));
    QStringList names, captions;
    for (const QAction *a : menu->actions()) {
        names << a->objectName();
        captions << a->text();
    }
    QCOMPARE(names, (QStringList { QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3") }));
    QCOMPARE(captions,
             (QStringList { QStringLiteral("Вперед"), QStringLiteral("Назад"), QStringLiteral("Оглавление") }));

    QTest::mouseClick(m_navigation.get(), Qt::RightButton, {}, FreeFacePoint);
    // The menu may appear after the click has returned, so its visibility is polled; the same goes
    // for its closing below.
    QTRY_VERIFY(menu->isVisible());
    QSignalSpy backs(m_navigation.get(), &NavigationWindow::backRequested);
    QSignalSpy forwards(m_navigation.get(), &NavigationWindow::forwardRequested);
    QSignalSpy contentses(m_navigation.get(), &NavigationWindow::contentsRequested);
    // The lookup works because the actions are children of the menu; an action merely added to it
    // with another parent would not be found.
    QAction *action = menu->findChild<QAction *>(item);
    QVERIFY(action);
    // The item is hit at the centre of its own rectangle, which keeps the click right whatever
    // font or style sets the row height.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(backs.count(), back);
    QCOMPARE(forwards.count(), forward);
    QCOMPARE(contentses.count(), contents);
}

void TestNavigationWindows::navi_hints()
{
    makeNavi();
    // The arguments come in the order back, forward, contents. Each title is put after a fixed
    // beginning and replaces the plain hint the button had at first.
    m_navigation->setNavigationHints(QStringLiteral("Введение"), QStringLiteral("Глава 2"),
                                     QStringLiteral("Оглавление"));
    QCOMPARE(m_navigation->backButton()->toolTip(), QStringLiteral("Перейти к Введение"));
    QCOMPARE(m_navigation->forwardButton()->toolTip(), QStringLiteral("Перейти к Глава 2"));
    QCOMPARE(m_navigation->contentsButton()->toolTip(), QStringLiteral("Перейти к Оглавление"));

    // Moving over the face shows the settings' hint, its \r a line break.
    m_navigation->showNavButtons(QRect(0, 0, 800, 600));
    QVERIFY(QTest::qWaitForWindowExposed(m_navigation.get()));
    // The face has no hint of its own until the pointer moves over it.
    QVERIFY(m_navigation->toolTip().isEmpty());
    QTest::mouseMove(m_navigation.get(), FreeFacePoint);
    QTRY_COMPARE(m_navigation->toolTip(),
                 QStringLiteral("Нажмите и держите левую кнопку мыши,\nчтобы передвинуть "
                                "кнопки навигации по учебнику"));
    // Changed while the window is open: the text is read from the settings again on the next move,
    // so no call to the window is needed.
    m_state->book.settings.navButtonsHint.setText(QStringLiteral("Тяните\rменя"));
    // One pixel further on, so that the pointer really moves.
    QTest::mouseMove(m_navigation.get(), FreeFacePoint + QPoint(1, 1));
    QTRY_COMPARE(m_navigation->toolTip(), QStringLiteral("Тяните\nменя"));
}

// Two ways of closing must behave differently: a request that comes through the window handle is
// refused and leaves the buttons on screen, while close() called by the program hides them.
void TestNavigationWindows::navi_closeRefused()
{
    makeNavi();
    m_navigation->showNavButtons(QRect(0, 0, 800, 600));
    QVERIFY(QTest::qWaitForWindowExposed(m_navigation.get()));
    // A close request of the window system, as Alt+F4 sends.
    QCloseEvent request;
    // The native window exists once the widget has been shown, so windowHandle() must not be used
    // before the wait above.
    QCoreApplication::sendEvent(m_navigation->windowHandle(), &request);
    // A new event starts out as accepted, so a false value here means that the window turned the
    // request down.
    QVERIFY(!request.isAccepted());
    QVERIFY(m_navigation->isVisible());
    // The buttons never keep the application from quitting.
    QVERIFY(!m_navigation->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(m_navigation->close());
    QVERIFY(!m_navigation->isVisible());
}

// The shape depends on which pixels differ from white, not on their colour. Going from the default
// grey to another colour that is not white therefore changes the bitmap and leaves the mask as it
// was.
void TestNavigationWindows::navi_recolourKeepsTheShape()
{
    makeNavi();
    m_navigation->showNavButtons(QRect(0, 0, 800, 600));
    const QRegion shape = m_navigation->mask();
    m_state->book.settings.navButtonsColor = StoredColour::fromRgb(0x20, 0x60, 0xA0);
    // Takes no colour: it fetches the one just written to the settings.
    m_navigation->recolourNavigationFace();
    QCOMPARE(m_navigation->faceBitmap(), recolouredFace(fixtureFace(), QColor(0x20, 0x60, 0xA0)));
    QCOMPARE(m_navigation->mask(), shape);
}

// The numbers 2 and 3 are added up and 0 ends the count. The picture opens when the 0 arrives at a
// sum of exactly 23, as in 2 + 7 x 3 or 5 x 3 + 4 x 2.
void TestNavigationWindows::hiddenPicture_counter_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("countAfter");
    const QList<int> copyOnceSpeedSeven { 2, 3, 3, 3, 3, 3, 3, 3 };
    QTest::newRow("copy once, speed seven times, cut") << copyOnceSpeedSeven + QList<int> { 0 } << true << 0;
    QTest::newRow("five speeds and four copies mixed") << QList<int> { 3, 2, 3, 2, 3, 2, 3, 2, 3, 0 } << true << 0;
    // 2 x 2 + 6 x 3 is one short and the 8 x 3 of the next row one over. In both, the 0 opens
    // nothing but still sets the count back.
    QTest::newRow("cut at 22") << QList<int> { 2, 2, 3, 3, 3, 3, 3, 3, 0 } << false << 0;
    QTest::newRow("cut at 24") << QList<int> { 3, 3, 3, 3, 3, 3, 3, 3, 0 } << false << 0;
    QTest::newRow("23 without a cut") << copyOnceSpeedSeven << false << 23;
    // The first five threes make 15, and the 0 after them clears that. The rest then reaches 23 on
    // its own, not 38.
    QTest::newRow("an earlier cut starts over")
        << QList<int> { 3, 3, 3, 3, 3, 0, 2, 3, 3, 3, 3, 3, 3, 3, 0 } << true << 0;
    QTest::newRow("counting goes on after the picture") << copyOnceSpeedSeven + QList<int> { 0, 3 } << true << 3;
}

// Feeds the clicks to a counter tied to one window and checks whether that window opened and
// closed, and what the count is afterwards.
void TestNavigationWindows::hiddenPicture_counter()
{
    QFETCH(QList<int>, clicks);
    QFETCH(bool, opens);
    QFETCH(int, countAfter);

    HiddenPictureWindow form;
    HiddenPictureCounter counter(&form);
    QSignalSpy closed(&form, &QDialog::finished);
    QPoint shownAt;
    // Armed before the clicks, because the window opens and finishes within the counting call. The
    // position is noted first, while the window is still up, and the click on the picture then
    // closes it.
    answerNext<HiddenPictureWindow>([&shownAt](HiddenPictureWindow *window) {
        shownAt = window->pos() - screenOrigin(window);
        QTest::mouseClick(window->image(), Qt::LeftButton, {}, QPoint(150, 100));
    });
    for (int n : clicks) {
        counter.countHiddenPictureClick(n);
    }
    QCOMPARE(closed.count(), opens ? 1 : 0);
    QCOMPARE(counter.count(), countAfter);
    QVERIFY(!form.isVisible());
    // Without an opening, shownAt keeps its initial value and has nothing to be compared with.
    if (opens) {
        QCOMPARE(shownAt, centredTopLeft(form.screen()->geometry().size(), QSize(271, 183)));
    }
}

void TestNavigationWindows::splash_placement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");
    // Half the difference on each axis: 224 / 2 is 112, and 197 / 2 is cut down to 98.
    QTest::newRow("default picture on 800x600") << QSize(800, 600) << QSize(576, 403) << QPoint(112, 98);
    QTest::newRow("odd differences cut down") << QSize(801, 601) << QSize(576, 403) << QPoint(112, 99);
    QTest::newRow("exact fit") << QSize(576, 403) << QSize(576, 403) << QPoint(0, 0);
    // A negative difference is held at 0, each axis for itself: x would be -100 and becomes 0,
    // while y stays centred at 98.
    QTest::newRow("wider than the screen") << QSize(800, 600) << QSize(1000, 403) << QPoint(0, 98);
    QTest::newRow("larger than the screen") << QSize(800, 600) << QSize(1001, 777) << QPoint(0, 0);
}

// The placing is plain arithmetic on two sizes, so it is checked without a window and for screens
// the test machine need not have.
void TestNavigationWindows::splash_placement()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(splashPlacement(screen, window), expected);
}

// Goes the whole way from the book's picture list through the look window to the splash, then
// shows it and clicks it away.
void TestNavigationWindows::splash_takesElementZeroAndHidesOnClick()
{
    SplashWindow splash;
    QCOMPARE(splash.objectName(), QStringLiteral("SplashForm"));
    QCOMPARE(splash.windowTitle(), QStringLiteral("Об учебнике"));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);

    // The look configuration puts element 0 on the splash window.
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x33, 0x66, 0x99));
    // The list is emptied first, so that index 0 is sure to be the picture made here.
    m_state->book.pictures.clear();
    m_state->book.pictures.append(picture);
    m_state->book.look.pictures[int(LookId::Splash)] = 0;
    DefaultPictures defaults;
    LookWindow look(m_state->book, defaults);
    // The target has to be known before the element is applied, since the look window passes the
    // picture on to it.
    look.setSplashTarget(&splash);
    look.applyLookElement(LookId::Splash, LookApply::WithPreview);
    QCOMPARE(splash.image()->picture(), picture);
    QCOMPARE(splash.image()->geometry(), QRect(0, 0, 300, 200));
    QCOMPARE(splash.size(), QSize(300, 200));
    // Had this 10 x 10 picture been taken, the window would have shrunk to it.
    splash.setLookPicture(LookId::TopDownRightRound, QImage(10, 10, QImage::Format_RGB32)); // not the splash's
    QCOMPARE(splash.size(), QSize(300, 200));

    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QCOMPARE(splash.pos() - screenOrigin(&splash),
             splashPlacement(splash.screen()->geometry().size(), QSize(300, 200)));
    QTest::mouseClick(splash.image(), Qt::LeftButton, {}, QPoint(150, 100));
    QVERIFY(!splash.isVisible());
    splash.hide(); // the splash timer hiding it again changes nothing
    QVERIFY(!splash.isVisible());
}

void TestNavigationWindows::help_lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList {};
    QTest::newRow("crlf") << QStringLiteral("Раз\r\nДва")
                          << QStringList { QStringLiteral("Раз"), QStringLiteral("Два") };
    // A lone \r, a lone \n and the pair \r\n each end one line. The \r\n straight after "b\n"
    // therefore makes an empty line, and the last \r\n closes "c" without adding another.
    QTest::newRow("mixed, trailing end") << QStringLiteral(
        "a\rb\n\r\nc\r\n") << QStringList { QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c") };
}

void TestNavigationWindows::help_lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(HelpWindow::helpLines(text), lines);
}

// First steps the panel by hand through a full cycle while the window is hidden, then shows it and
// lets the timer take over. The hand steps rely on the timer being idle, or the offsets would not
// be exact.
void TestNavigationWindows::help_scrollAdvancesAndCycles()
{
    HelpWindow window;
    SecretPanel *panel = window.panel();
    QCOMPARE(window.windowTitle(), QStringLiteral("О проекте"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.size(), QSize(547, 222));
    // QFont::family returns the family asked for, not the one found, so this holds on a machine
    // without that font.
    QCOMPARE(window.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(window.font().pixelSize(), 11);
    QCOMPARE(panel->objectName(), QStringLiteral("SecretPanel1"));
    QCOMPARE(panel->geometry(), window.rect());
    QCOMPARE(panel->scrollInterval(), 60);
    QVERIFY(!panel->timer()->isActive()); // nothing moves before it is shown

    panel->setLines({ QStringLiteral("Первая строка помощи"), QString(), QStringLiteral("Последняя строка") });
    QCOMPARE(panel->shownLines().size(), 3);
    // The cycle is the inner height, 222 - 4 = 218, plus the height of the text, where an empty
    // line counts like the others. If a line were 13 high, it would be 218 + 39 = 257 steps.
    QCOMPARE(panel->cycleLength(), (222 - 4) + 3 * panel->lineHeight());

    // Counts pixel rows holding at least one dark pixel, leaving out two pixels along each edge.
    // The break makes a row count once, however much text it holds.
    const auto darkRows = [panel] {
        const QImage image = panel->grab().toImage();
        int rows = 0;
        for (int y = 2; y < image.height() - 2; ++y) {
            for (int x = 2; x < image.width() - 2; ++x) {
                if (qGray(image.pixel(x, y)) < 0x70) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    // The text starts below the panel, rises through it and leaves at the top.
    QCOMPARE(panel->scrollOffset(), 0);
    QCOMPARE(darkRows(), 0);
    // A step moves by one pixel, so 110 steps bring the first line about half way up the 218
    // pixels.
    for (int i = 0; i < 110; ++i) {
        panel->step();
    }
    QCOMPARE(panel->scrollOffset(), 110);
    QVERIFY(darkRows() > 0);
    const int cycle = panel->cycleLength();
    // Compares with != and so depends on steps of exactly one. A larger step could jump over the
    // last offset, and the loop would not end there.
    while (panel->scrollOffset() != cycle - 1) {
        panel->step();
    }
    QCOMPARE(darkRows(), 0);
    panel->step();
    QCOMPARE(panel->scrollOffset(), 0); // and starts over

    // While shown, the timer does the stepping.
    QVERIFY(!panel->timer()->isActive());
    // The shortest interval, so that the offset passes 3 well within the time QTRY_VERIFY waits.
    panel->setScrollInterval(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(panel->timer()->isActive());
    QTRY_VERIFY(panel->scrollOffset() > 3);
    // The timer needs both a visible panel and some text: taking the text away stops it, and
    // giving it back starts it without another showing.
    panel->setLines({}); // no text: nothing to move
    QVERIFY(!panel->timer()->isActive());
    panel->setLines({ QStringLiteral("Строка") });
    QVERIFY(panel->timer()->isActive());

    // A click closes the window.
    QCOMPARE(window.pos() - screenOrigin(&window), centredTopLeft(window.screen()->geometry().size(), QSize(547, 222)));
    QSignalSpy accepted(&window, &QDialog::accepted);
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(200, 100));
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!window.isVisible());
    // Hiding the window stops the timer as well, so a closed help window does not go on scrolling.
    QVERIFY(!panel->timer()->isActive());
}

void TestNavigationWindows::help_showHelpWindow_data()
{
    QTest::addColumn<bool>("withItems");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("book with items") << true << QStringList { QStringLiteral("Как читать"), QStringLiteral("учебник") };
    // The help text is set for this row too; the panel stays empty because the book's tree has no
    // items.
    QTest::newRow("no items, no text") << false << QStringList {};
}

// Opens the help through showHelp, which returns once the window is closed, so what is to be
// checked is gathered in the handler.
void TestNavigationWindows::help_showHelpWindow()
{
    QFETCH(bool, withItems);
    QFETCH(QStringList, lines);
    if (withItems) {
        m_state->book.tree = { TreeItem::newRoot() };
    }
    m_state->book.helpText = QStringLiteral("Как читать\r\nучебник");
    QWidget owner;
    bool seen = false;
    QStringList shownLines;
    answerNext<HelpWindow>([&](HelpWindow *window) {
        // Shows that the handler ran. Without it the row that expects no lines would pass even if
        // no window had opened.
        seen = true;
        // Copied before the click, since the window no longer exists when showHelp returns.
        shownLines = window->panel()->lines();
        QCOMPARE(window->parentWidget(), &owner);
        QVERIFY(window->isModal());
        QTest::mouseClick(window->panel(), Qt::LeftButton);
    });
    HelpWindow::showHelp(m_state->book, &owner);
    QVERIFY(seen);
    QCOMPARE(shownLines, lines);
    QVERIFY(!owner.findChild<HelpWindow *>()); // destroyed once closed
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestNavigationWindows)
#include "tst_navigationwindows.moc"
