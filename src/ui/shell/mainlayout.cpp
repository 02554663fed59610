/*
 * Computes where the main window's controls stand, as plain integer boxes, without touching a
 * widget. Picture sizes come in through setPicture, the caller sets the window size and the shown
 * flags, and the routines turn these into positions. The tree panel hangs from the top panel's
 * bottom edge and the browser frame takes its place from both panels, so the full layout runs top
 * panel, tree panel, browser. Boxes on a panel are measured from that panel's corner, the panels
 * and the browser's parts from the window's.
 */
#include "mainlayout.h"

#include "records/controlvalues.h"

#include <algorithm>

namespace zorvo {

namespace {

// Indexed by MainControl, so the order must match the enumeration; the strings need not equal the
// enumerators (BackgroundImage is "FonImage"). A missing entry would shift the later names and
// leave a null pointer at the end.
constexpr std::array<const char *, MainControlCount> Names = {
    "TopPanel",
    "TreePanel",
    "ContentBrowser",
    "TopTopLine",
    "TopLeftLine",
    "TopDownLine",
    "TopRightLine",
    "TopTopLeftRound",
    "TopTopRightRound",
    "TopDownLeftRound",
    "TopDownRightRound",
    "TopAddTop",
    "TopAddmidle",
    "TopAddDown",
    "ThemeImage",
    "FonImage",
    "TestPic",
    "HelpPic",
    "MinPic",
    "ClosePic",
    "TopHidePic",
    "TestRX",
    "HelpRx",
    "MinRX",
    "CloseRx",
    "TopHideRX",
    "TreeTopLine",
    "TreeLeftLine",
    "TreeDownLine",
    "TreeRightLine",
    "TreeTopLeftRound",
    "TreeTopRightRound",
    "TreeDownLeftRound",
    "TreeDownRightRound",
    "TreeAddTop",
    "TreeAddCont",
    "TreeAddMidle",
    "TreeAddDown",
    "BookImage",
    "KelName",
    "TreeHidePic",
    "TreeHideRx",
    "ThemesList",
    "BrowserTopLine",
    "BrowserLeftLine",
    "BrowserRightLine",
    "BrowserDownLine",
    "BrowserTopLeftRound",
    "BrowserTopRightRound",
    "BrowserDownLeftRound",
    "BrowserDownRightRound",
    "BrowserTopPanel",
    "BrowserLeftPanel",
    "BrowserRightPanel",
    "BrowserDownPanel",
};

} // namespace

const char *mainControlName(MainControl control)
{
    return Names[std::size_t(control)];
}

MainLayout::MainLayout()
{
    // A default QSize is -1 x -1, which would reach the button widths as -1; zero stands for no
    // picture.
    pictureSizes.fill(QSize(0, 0));
    (*this)[MainControl::ThemesList] = { 0, ThemesListTop, ThemesListWidth, 0 };
}

void MainLayout::setPicture(MainControl c, QSize picture)
{
    const QSize size = controlSize(picture); // the sums of the layout stay small
    // Kept apart from the box because the layout stretches lines and zeroes hidden buttons. From
    // this copy a hidden button comes back at its picture's size.
    pictureSizes[std::size_t(c)] = size;
    Box &b = (*this)[c];
    b.width = size.width();
    b.height = size.height();
}

void MainLayout::positionTopPanelExecute()
{
    using C = MainControl;
    auto &L = *this;
    Box &topLine = L[C::TopTopLine];
    Box &leftLine = L[C::TopLeftLine];
    Box &downLine = L[C::TopDownLine];
    Box &rightLine = L[C::TopRightLine];
    Box &addTop = L[C::TopAddTop];
    Box &addDown = L[C::TopAddDown];
    Box &theme = L[C::ThemeImage];

    const int h = std::max({ L[C::TopTopLeftRound].height + L[C::TopDownLeftRound].height,
                             topLine.height + theme.height + downLine.height + 4,
                             std::max(L[C::TopTopRightRound].height + L[C::TopDownRightRound].height,
                                      addTop.height + addDown.height + L[C::MinimizePicture].height) });

    L[C::TopPanel] = { 0, 2, window.width(), h + 2 };

    topLine.top = 0;
    topLine.left = 2;
    // Leaves a margin of 2 at each side and room for the strip to the right of the line. In a
    // window 795 wide with a strip of 20 the line is 771 wide and ends at 773, and the strip ends
    // at 793.
    topLine.width = L[C::TopPanel].width - 2 - 2 - std::max(addTop.width, L[C::MinimizePicture].width);

    L[C::TopTopLeftRound].left = topLine.left;
    L[C::TopTopLeftRound].top = topLine.top;

    theme.top = topLine.bottom() + 2;
    const int cornerLeft = std::max(L[C::TopTopLeftRound].width, L[C::TopDownLeftRound].width);
    if (cornerLeft > leftLine.width + 2) {
        theme.left = L[C::TopTopLeftRound].left + cornerLeft + 2;
    } else {
        theme.left = leftLine.right() + 2; // where the left line stood before it is placed below
    }

    leftLine.left = topLine.left;
    leftLine.top = topLine.top;
    leftLine.height = h;

    L[C::TopDownLeftRound].left = topLine.left;
    // setBottom and setRight move a box by the size it has at that moment, so the size must be
    // final before either is called.
    L[C::TopDownLeftRound].setBottom(leftLine.bottom());

    downLine.left = topLine.left;
    downLine.setBottom(leftLine.bottom());
    downLine.width = topLine.width;

    rightLine.top = topLine.top;
    rightLine.setRight(topLine.right());
    rightLine.height = leftLine.height;

    L[C::TopTopRightRound].top = topLine.top;
    L[C::TopTopRightRound].setRight(topLine.right());

    L[C::TopDownRightRound].setRight(downLine.right());
    L[C::TopDownRightRound].setBottom(downLine.bottom());

    addTop.top = topLine.top;
    addTop.left = topLine.right();

    addDown.setBottom(leftLine.bottom());
    addDown.left = addTop.left;

    Box &addMiddle = L[C::TopAddMiddle];
    addMiddle.top = addTop.bottom();
    addMiddle.left = addTop.left;
    addMiddle.height = addDown.top - addTop.top;

    const int cornerRight = std::max(L[C::TopTopRightRound].width, L[C::TopDownRightRound].width);
    const int rightEdge = cornerRight > rightLine.width + 2 ? topLine.right() - cornerRight : rightLine.left;

    Box &fon = L[C::BackgroundImage];
    fon.top = theme.top;
    fon.left = theme.right();
    fon.height = theme.height;
    // Negative when the theme picture reaches past the right edge; the window clamps such sizes to
    // 0 when it applies the boxes.
    fon.width = rightEdge - fon.left;

    Box &hide = L[C::TopHidePicture];
    hide.top = addTop.bottom() + 2;
    hide.left = addTop.left + 3;

    Box &close = L[C::ClosePicture];
    close.top = hide.top;
    close.left = rightLine.left - close.width - 2;

    // A hidden button takes no room: the ones to its left close up.
    const auto placeButton = [&](C button, bool shown, const Box &rightNeighbour, int top) {
        // The row grows leftwards from the close button, so each call needs its right neighbour
        // already placed. With close at 700, a minimize button 20 wide lands at 680, a hidden help
        // button stays at 680 with width 0, and a test button 20 wide lands at 660.
        Box &b = L[button];
        const QSize picture = pictureSizes[std::size_t(button)];
        b.width = shown ? picture.width() : 0;
        b.height = shown ? picture.height() : 0;
        b.top = top;
        b.left = rightNeighbour.left - b.width;
    };
    placeButton(C::MinimizePicture, minimizeButtonShown, close, close.top);
    placeButton(C::HelpPicture, helpButtonShown, L[C::MinimizePicture], L[C::MinimizePicture].top);
    placeButton(C::TestPicture, testButtonShown, L[C::HelpPicture], close.top);

    // Copied last, when the pictures are final, so that each click area covers exactly its
    // picture. The area of a hidden button is empty too and takes no clicks.
    L[C::TopHideArea] = hide;
    L[C::CloseArea] = close;
    L[C::MinimizeArea] = L[C::MinimizePicture];
    L[C::HelpArea] = L[C::HelpPicture];
    L[C::TestArea] = L[C::TestPicture];
}

void MainLayout::positionTreePanelExecute()
{
    using C = MainControl;
    auto &L = *this;
    Box &topLine = L[C::TreeTopLine];
    Box &leftLine = L[C::TreeLeftLine];
    Box &downLine = L[C::TreeDownLine];
    Box &rightLine = L[C::TreeRightLine];
    Box &addTop = L[C::TreeAddTop];
    Box &addCont = L[C::TreeAddCont];
    Box &addDown = L[C::TreeAddDown];
    Box &addMiddle = L[C::TreeAddMiddle];
    Box &list = L[C::ThemesList];

    const int lw = std::max({ L[C::TreeTopLeftRound].width, L[C::TreeDownLeftRound].width, leftLine.width + 2 });
    const int rw = std::max({ L[C::TreeTopRightRound].width, L[C::TreeDownRightRound].width, rightLine.width + 2 });

    Box &panel = L[C::TreePanel];
    panel.top = L[C::TopPanel].bottom();
    panel.left = 0;
    panel.height = window.height() - panel.top;
    // The 4 is a margin of 2 at each side. With 12 for each side's corners, the list of 200 and a
    // strip of 20, the top line is 224 wide from 2 to 226, the strip ends at 246 and the panel is
    // 248 wide.
    panel.width = lw + rw + list.width + addTop.width + 4;

    topLine.top = 0;
    topLine.left = 2;
    topLine.width = lw + rw + list.width;

    L[C::TreeTopLeftRound].left = topLine.left;
    L[C::TreeTopLeftRound].top = topLine.top;

    leftLine.left = topLine.left;
    leftLine.top = topLine.top;
    leftLine.height = panel.height - leftLine.top - 2;

    L[C::TreeDownLeftRound].left = topLine.left;
    L[C::TreeDownLeftRound].setBottom(leftLine.bottom());

    downLine.left = topLine.left;
    downLine.setBottom(leftLine.bottom());
    downLine.width = topLine.width;

    L[C::TreeTopRightRound].top = topLine.top;
    L[C::TreeTopRightRound].setRight(topLine.right());

    L[C::TreeDownRightRound].setBottom(downLine.bottom());
    L[C::TreeDownRightRound].setRight(topLine.right());

    rightLine.top = topLine.top;
    rightLine.setRight(topLine.right());
    rightLine.height = leftLine.height;

    addTop.top = topLine.top;
    addTop.left = topLine.right();

    addCont.top = addTop.bottom();
    addCont.left = addTop.left;

    addDown.left = addTop.left;
    addDown.setBottom(downLine.bottom());

    addMiddle.top = addCont.bottom();
    addMiddle.left = addTop.left;
    addMiddle.height = addDown.top - addCont.bottom();

    const int inset = std::max(rightLine.width + 5, L[C::TreeDownRightRound].width);
    Box &logo = L[C::BookNameLabel];
    // The lower part is stacked from the bottom up and the list gets what remains. With the lower
    // line at 500, a label 20 high starts at 475, a book picture 100 high at 370, and the list,
    // starting at 8, is 357 high.
    logo.top = downLine.top - logo.height - 5;
    logo.left = rightLine.right() - inset - logo.width;
    Box &book = L[C::BookImage];
    book.top = logo.top - book.height - 5;
    book.left = rightLine.right() - inset - book.width;

    list.height = book.top - list.top - 5;
    list.left = lw + leftLine.left;

    Box &hide = L[C::TreeHidePicture];
    hide.top = addDown.top - hide.height;
    hide.left = addMiddle.left + 3;
    L[C::TreeHideArea] = hide;
}

void MainLayout::alignBrowserSizeExecute(BrowserAlign align)
{
    using C = MainControl;
    auto &L = *this;
    Box &topLine = L[C::BrowserTopLine];
    Box &leftLine = L[C::BrowserLeftLine];
    Box &downLine = L[C::BrowserDownLine];
    Box &rightLine = L[C::BrowserRightLine];

    switch (align) {
    case BrowserAlign::FollowPanels:
        topLine.top = topPanelShown ? L[C::TreePanel].top : L[C::TopPanel].top;
        if (treeShown) {
            topLine.left = L[C::TreePanel].width;
            if (topPanelShown) {
                browserVisible = false;
            }
        } else {
            // With the tree hidden the frame starts at the panel's right edge, which counts the
            // panel's left as well and so follows a panel moved aside.
            topLine.left = L[C::TreePanel].right();
            browserVisible = false;
        }
        break;
    case BrowserAlign::TopPanelTop:
        topLine.top = L[C::TopPanel].top;
        break;
    case BrowserAlign::TreePanelTop:
        topLine.top = L[C::TreePanel].top;
        break;
    }

    topLine.width = window.width() - topLine.left - 2;

    leftLine.left = topLine.left;
    leftLine.top = topLine.top;
    leftLine.height = window.height() - leftLine.top - 2;

    L[C::BrowserTopLeftRound].left = topLine.left;
    L[C::BrowserTopLeftRound].top = topLine.top;

    downLine.setBottom(leftLine.bottom());
    downLine.left = leftLine.left;
    downLine.width = topLine.width;

    L[C::BrowserDownLeftRound].setBottom(leftLine.bottom());
    L[C::BrowserDownLeftRound].left = leftLine.left;

    rightLine.top = topLine.top;
    rightLine.setRight(topLine.right());
    rightLine.height = leftLine.height;

    L[C::BrowserTopRightRound].top = topLine.top;
    L[C::BrowserTopRightRound].setRight(topLine.right());

    L[C::BrowserDownRightRound].setBottom(downLine.bottom());
    L[C::BrowserDownRightRound].setRight(downLine.right());

    const int l = leftLine.left
        + std::max({ L[C::BrowserTopLeftRound].width, L[C::BrowserDownLeftRound].width, leftLine.width + 2 });
    const int t = topLine.bottom() + 3;
    const int r = rightLine.right()
        - std::max({ L[C::BrowserTopRightRound].width, L[C::BrowserDownRightRound].width, rightLine.width + 2 });
    const int hgt = downLine.top - t - 3;

    // The strips lie on the outermost 2 pixels of the page's box, not around it. The page ends 3
    // above the lower line and the bottom strip starts 5 above it, so the strip covers exactly the
    // page's last two rows.
    L[C::BrowserLeftPanel] = { l, t, 2, hgt };
    L[C::BrowserTopPanel] = { l, t, r - l, 2 };
    L[C::BrowserRightPanel] = { r - 2, t, 2, hgt };
    L[C::BrowserDownPanel] = { l, downLine.top - 5, r - l, 2 };
    L[C::ContentBrowser] = { l, t, r - l, hgt };
    browserVisible = true;
}

void MainLayout::positionControlsExecute()
{
    positionTopPanelExecute();
    positionTreePanelExecute();
    alignBrowserSizeExecute(BrowserAlign::FollowPanels);
}

} // namespace zorvo
