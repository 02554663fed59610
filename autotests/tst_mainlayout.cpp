/*
 * Checks where the pieces of the main window are placed, without making any window. defaultLook
 * fills a MainLayout with the sizes of the default pictures, one element at a time, and lays it
 * out after each. The tests then change a flag, a picture or the tree's position and call a
 * positioning method again, since a flag is a plain field and moves nothing by itself. Pieces of
 * the two panels are measured from their panel, those of the browser from the window. A last test
 * covers fitPlacement, which places a picture in the preview.
 */
#include "lookfixture.h"

#include "records/rounding.h"
#include "shell/defaultlook.h"
#include "shell/lookconfig.h"
#include "shell/mainlayout.h"

#include <QHash>
#include <QTest>

using namespace zorvo;
using C = MainControl;

namespace {

// Start-up's order: every element 1 to 51 applied, with the layout after each.
MainLayout defaultLook(QSize window, const std::function<void(MainLayout &)> &adjust = {})
{
    MainLayout layout;
    layout.window = window;
    // An empty std::function throws when called, hence the test. The adjustment comes before the
    // loop so that all the layouts see it.
    if (adjust) {
        adjust(layout);
    }
    for (int i = 1; i < int(LookElements.size()); ++i) {
        const LookElement &e = LookElements[std::size_t(i)];
        layout.setPicture(e.control, defaultPictureSizes().value(QString::fromLatin1(e.defaultPicture)));
        layout.positionControlsExecute();
    }
    return layout;
}

} // namespace

namespace zorvo {
// QCOMPARE finds this through the namespace of Box and frees the string. The top panel would print
// as (0, 2, 1024 x 68).
char *toString(const Box &b)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3 x %4)").arg(b.left).arg(b.top).arg(b.width).arg(b.height));
}
} // namespace zorvo

Q_DECLARE_METATYPE(zorvo::Box)

class TestMainLayout : public QObject {
    Q_OBJECT

private slots:
    void defaultLook_placesEveryPiece_data();
    void defaultLook_placesEveryPiece();
    void hiddenButtons_closeUp();
    void emptyPictures_stillLayOut();
    void largerThemePicture_growsTheTopPanel();
    void hiddenPanels_moveTheBrowser();
    void previewPlacement_data();
    void previewPlacement();
};

void TestMainLayout::defaultLook_placesEveryPiece_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<Box>("box");
    // Worked out by hand for a 1024 x 768 window.
    const auto row = [](C c, Box b) { QTest::newRow(mainControlName(c)) << int(c) << b; };
    row(C::TopPanel, { 0, 2, 1024, 68 });
    row(C::TopTopLine, { 2, 0, 994, 3 });
    row(C::TopLeftLine, { 2, 0, 3, 66 });
    row(C::TopDownLine, { 2, 63, 994, 3 });
    row(C::TopRightLine, { 996, 0, 0, 66 });
    row(C::TopAddTop, { 996, 0, 26, 18 });
    row(C::TopAddMiddle, { 996, 18, 26, 48 });
    row(C::TopAddDown, { 996, 48, 26, 18 });
    row(C::ThemeImage, { 7, 5, 157, 56 });
    row(C::BackgroundImage, { 164, 5, 832, 56 });
    row(C::TopHidePicture, { 999, 20, 22, 22 });
    // Buttons are packed from the right, each one its own width further left: 971, then 971 - 23 =
    // 948, 925 and 902.
    row(C::ClosePicture, { 971, 20, 23, 22 });
    row(C::MinimizePicture, { 948, 20, 23, 22 });
    row(C::HelpPicture, { 925, 20, 23, 22 });
    row(C::TestPicture, { 902, 20, 23, 22 });
    row(C::TestArea, { 902, 20, 23, 22 });
    row(C::TreePanel, { 0, 70, 237, 698 });
    row(C::TreeTopLine, { 2, 0, 207, 3 });
    row(C::TreeLeftLine, { 2, 0, 3, 696 });
    row(C::TreeDownLine, { 2, 693, 207, 3 });
    row(C::TreeAddTop, { 209, 0, 26, 18 });
    row(C::TreeAddCont, { 209, 18, 26, 158 });
    row(C::TreeAddMiddle, { 209, 176, 26, 502 });
    row(C::TreeAddDown, { 209, 678, 26, 18 });
    row(C::BookNameLabel, { 53, 676, 151, 12 });
    row(C::BookImage, { 72, 590, 132, 81 });
    row(C::ThemesList, { 7, 8, 200, 577 });
    row(C::TreeHidePicture, { 212, 656, 22, 22 });
    row(C::TreeHideArea, { 212, 656, 22, 22 });
    row(C::BrowserTopLine, { 237, 70, 785, 3 });
    row(C::BrowserLeftLine, { 237, 70, 3, 696 });
    row(C::BrowserDownLine, { 237, 763, 785, 3 });
    row(C::BrowserRightLine, { 1019, 70, 3, 696 });
    row(C::BrowserTopRightRound, { 1004, 70, 18, 22 });
    row(C::BrowserDownLeftRound, { 237, 744, 19, 22 });
    row(C::BrowserDownRightRound, { 1004, 745, 18, 21 });
    // It lies between the corners: left is 237 + 19 = 256 and right is 256 + 748 = 1004, where the
    // right-hand corners begin. Below 70, the line's 3 and 3 more give the top of 76.
    row(C::ContentBrowser, { 256, 76, 748, 684 });
    row(C::BrowserLeftPanel, { 256, 76, 2, 684 });
    row(C::BrowserTopPanel, { 256, 76, 748, 2 });
    row(C::BrowserRightPanel, { 1002, 76, 2, 684 });
    row(C::BrowserDownPanel, { 256, 758, 748, 2 });
}

void TestMainLayout::defaultLook_placesEveryPiece()
{
    QFETCH(int, control);
    QFETCH(Box, box);
    const MainLayout layout = defaultLook({ 1024, 768 });
    QCOMPARE(layout[C(control)], box);
    QVERIFY(layout.browserVisible);
}

void TestMainLayout::hiddenButtons_closeUp()
{
    MainLayout layout = defaultLook({ 1024, 768 });
    layout.minimizeButtonShown = false;
    layout.positionTopPanelExecute();
    // A hidden button becomes an empty box at the left edge of its right-hand neighbour, so the
    // next one measures from 971 as if it were not there.
    QCOMPARE(layout[C::MinimizePicture], (Box { 971, 20, 0, 0 }));
    QCOMPARE(layout[C::MinimizeArea], (Box { 971, 20, 0, 0 }));
    QCOMPARE(layout[C::HelpPicture].right(), layout[C::ClosePicture].left);
    QCOMPARE(layout[C::TestPicture].right(), layout[C::HelpPicture].left);

    layout.helpButtonShown = false;
    layout.testButtonShown = false;
    layout.positionTopPanelExecute();
    QCOMPARE(layout[C::TestPicture], (Box { 971, 20, 0, 0 }));
    layout.minimizeButtonShown = true;
    layout.positionTopPanelExecute();
    QCOMPARE(layout[C::MinimizePicture], (Box { 948, 20, 23, 22 }));
}

void TestMainLayout::emptyPictures_stillLayOut()
{
    // With no pictures the lines have no thickness, yet margins remain: the browser's left is 208
    // + 2 and its top 8 + 3.
    MainLayout layout;
    layout.window = { 795, 572 };
    layout.positionControlsExecute();
    QCOMPARE(layout[C::TopPanel], (Box { 0, 2, 795, 6 }));
    QCOMPARE(layout[C::TreePanel], (Box { 0, 8, 208, 564 }));
    // Every corner allowance is at least the line's width + 2.
    QCOMPARE(layout[C::ContentBrowser], (Box { 210, 11, 581, 556 }));
}

void TestMainLayout::largerThemePicture_growsTheTopPanel()
{
    MainLayout layout = defaultLook({ 1024, 768 });
    layout.setPicture(C::ThemeImage, { 300, 100 });
    layout.positionControlsExecute();
    // Line, picture, line and the fixed 4 + 2 make 112; with the default picture's 56 the same sum
    // gives 68.
    QCOMPARE(layout[C::TopPanel].height, 3 + 100 + 3 + 4 + 2);
    QCOMPARE(layout[C::BackgroundImage], (Box { 307, 5, 996 - 307, 100 }));
    QCOMPARE(layout[C::TreePanel].top, 2 + 112);
    QCOMPARE(layout[C::BrowserTopLine].top, 2 + 112);
}

void TestMainLayout::hiddenPanels_moveTheBrowser()
{
    MainLayout layout = defaultLook({ 1024, 768 });
    layout.topPanelShown = false;
    // Moves the browser alone; the tree panel stays at 70, which the TreePanelTop call below
    // relies on.
    layout.alignBrowserSizeExecute(BrowserAlign::FollowPanels);
    QCOMPARE(layout[C::BrowserTopLine].top, 2);
    QCOMPARE(layout[C::BrowserLeftLine].height, 768 - 2 - 2);

    layout.treeShown = false;
    // The panel is 237 wide, so at -211 it ends at 26, where the browser then begins.
    layout[C::TreePanel].left = -211; // slid out, only the strip showing
    layout.alignBrowserSizeExecute(BrowserAlign::FollowPanels);
    QCOMPARE(layout[C::BrowserTopLine].left, 26);
    QVERIFY(layout.browserVisible);

    layout.alignBrowserSizeExecute(BrowserAlign::TreePanelTop);
    QCOMPARE(layout[C::BrowserTopLine].top, 70);
    QCOMPARE(layout[C::BrowserTopLine].left, 26);
}

void TestMainLayout::previewPlacement_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("placed");
    // Halves go to the even number: 200 × 361 / 400 = 180.5 gives 180, while centring 100 × 50
    // turns 130.5 into 130 and 59.5 into 60. Cutting off the fraction would give 59.
    QTest::newRow("wider: scaled to 361") << QSize(400, 200) << QRect(0, 0, 361, 180);
    QTest::newRow("wider, odd height") << QSize(722, 101) << QRect(0, 0, 361, 50);
    QTest::newRow("centred at natural size") << QSize(100, 50) << QRect(130, 60, 100, 50);
    QTest::newRow("taller: at the top") << QSize(20, 300) << QRect(170, 0, 20, 300);
    QTest::newRow("exactly as wide") << QSize(361, 169) << QRect(0, 0, 361, 169);
}

void TestMainLayout::previewPlacement()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, placed);
    QCOMPARE(fitPlacement(picture, { 361, 169 }), placed);
}

// The layout is plain arithmetic, so no display is needed.
QTEST_GUILESS_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
