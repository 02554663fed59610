#pragma once

#include <QSize>

#include <array>
#include <cstddef>

namespace zorvo {

// Every control the main window places. The layout routines work on their
// boxes alone, so the geometry can be checked without a window.
enum class MainControl : int {
    TopPanel,
    TreePanel,
    ContentBrowser,
    TopTopLine,
    TopLeftLine,
    TopDownLine,
    TopRightLine,
    TopTopLeftRound,
    TopTopRightRound,
    TopDownLeftRound,
    TopDownRightRound,
    TopAddTop,
    TopAddMiddle,
    TopAddDown,
    ThemeImage,
    BackgroundImage,
    TestPicture,
    HelpPicture,
    MinimizePicture,
    ClosePicture,
    TopHidePicture,
    TestArea,
    HelpArea,
    MinimizeArea,
    CloseArea,
    TopHideArea,
    TreeTopLine,
    TreeLeftLine,
    TreeDownLine,
    TreeRightLine,
    TreeTopLeftRound,
    TreeTopRightRound,
    TreeDownLeftRound,
    TreeDownRightRound,
    TreeAddTop,
    TreeAddCont,
    TreeAddMiddle,
    TreeAddDown,
    BookImage,
    BookNameLabel,
    TreeHidePicture,
    TreeHideArea,
    ThemesList,
    BrowserTopLine,
    BrowserLeftLine,
    BrowserRightLine,
    BrowserDownLine,
    BrowserTopLeftRound,
    BrowserTopRightRound,
    BrowserDownLeftRound,
    BrowserDownRightRound,
    BrowserTopPanel,
    BrowserLeftPanel,
    BrowserRightPanel,
    BrowserDownPanel,
    Count
};

constexpr std::size_t MainControlCount = std::size_t(MainControl::Count);

// The control's object name in the window.
const char *mainControlName(MainControl control);

// A control's place in its parent: the window, or the panel it lies on.
struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    void setRight(int r) { left = r - width; }
    void setBottom(int b) { top = b - height; }
    friend bool operator==(const Box &, const Box &) = default;
};

// Where alignBrowserSizeExecute puts the top of the browser's frame: where
// the panels' state puts it (its left edge as well), at the top panel's top
// while that panel slides away, or at the tree panel's top as it comes back.
// The last two keep the left edge.
enum class BrowserAlign { FollowPanels, TopPanelTop, TreePanelTop };

// The main window's geometry and the state the layout reads.
struct MainLayout {
    static constexpr int ThemesListWidth = 200;
    static constexpr int ThemesListTop = 8;

    std::array<Box, MainControlCount> boxes {};
    // The size of each control's picture, as its look element gave it.
    std::array<QSize, MainControlCount> pictureSizes {};
    QSize window { 795, 572 };

    bool topPanelShown = true;
    bool treeShown = true;
    bool treeHiddenByUser = false;
    bool testButtonShown = true;
    bool helpButtonShown = true;
    bool minimizeButtonShown = true;
    bool browserVisible = true;

    MainLayout();

    Box &operator[](MainControl c) { return boxes[std::size_t(c)]; }
    const Box &operator[](MainControl c) const { return boxes[std::size_t(c)]; }

    // A new picture on a control: the control takes the picture's size.
    void setPicture(MainControl c, QSize size);

    void positionTopPanelExecute();
    void positionTreePanelExecute();
    void alignBrowserSizeExecute(BrowserAlign align);
    void positionControlsExecute();
};

} // namespace zorvo
