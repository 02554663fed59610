/*
 * Carries out three slides as loops that alternate a move on the GUI thread with a sleep on their
 * own. Each loop reads its starting measure once through gui() and then counts the distance in a
 * local variable. A last gui() block puts the panel, its shown flag, its button and the browser's
 * alignment into their final state.
 */
#include "panelworkers.h"

#include "mainwindow.h"

#include <QAction>

#include <cstdlib>

namespace zorvo {

PanelWorker::PanelWorker(PanelAnimation &animation)
    : m_animation(animation)
{
    // Nothing else deletes a worker, so a pointer to one has to be a guarded one.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void PanelWorker::pause(int ms) const
{
    const int scaled = m_animation.scaledPause(ms);
    if (scaled > 0) {
        QThread::msleep(unsigned(scaled));
    }
}

bool PanelWorker::stopping() const
{
    return m_animation.stopping();
}

void TopPanelHideWorker::run()
{
    MainWindow &form = m_animation.form();
    MainLayout &layout = form.layoutModel();
    using C = MainControl;

    int r = gui([&] { return layout[C::TopPanel].width; });
    const int stripWidth = gui([&] { return layout[C::TopAddMiddle].width; });
    bool treeDone = false;
    // With a width of 1000 and a strip of 30, r falls to 40 after 48 moves and the last block
    // covers the rest. If the animation is already stopping, both measures come back as 0 and the
    // loop doesn't start.
    for (int step = 1; r > stripWidth + PanelAnimation::Step && !stopping(); ++step) {
        gui([&] { m_animation.movePanel(C::TopPanel, -PanelAnimation::Step); });
        pause(PanelAnimation::pauseAfterStep(PanelAnimation::TopPause, step));
        r -= PanelAnimation::Step;
        if (!treeDone) {
            // The tree goes too, once the panel's right end has passed it.
            treeDone = gui([&] {
                // The sum is the part of the panel still in view: width 1000 at left -800 leaves
                // 200, which is less than a tree of 250, so the tree goes now. Returning true ends
                // the asking, also when no tree was shown.
                const Box &top = layout[C::TopPanel];
                if (std::abs(top.width + top.left) >= layout[C::TreePanel].width) {
                    return false;
                }
                if (layout.treeShown) {
                    form.alignBrowserSizeExecute(BrowserAlign::TopPanelTop);
                    form.generalAction(QStringLiteral("HideTree"))->trigger();
                }
                return true;
            });
        }
    }
    gui([&] {
        // The panel is shifted by the strip's own offset: an offset of 970 gives a left of -970.
        // The move by 0 then applies the box to the widget.
        layout[C::TopPanel].left = -layout[C::TopAddMiddle].left;
        m_animation.movePanel(C::TopPanel, 0);
        layout.topPanelShown = false;
        form.updateSystemButton(C::TopHidePicture, false);
        form.alignBrowserSizeExecute(BrowserAlign::FollowPanels);
    });
}

void TreeHideWorker::run()
{
    MainWindow &form = m_animation.form();
    MainLayout &layout = form.layoutModel();
    using C = MainControl;

    int r = gui([&] { return layout[C::TreePanel].width; });
    const int stripWidth = gui([&] { return layout[C::TreeAddCont].width; });
    for (int step = 1; r > stripWidth + PanelAnimation::Step && !stopping(); ++step) {
        gui([&] { m_animation.movePanel(C::TreePanel, -PanelAnimation::Step); });
        pause(PanelAnimation::pauseAfterStep(PanelAnimation::TreePause, step));
        r -= PanelAnimation::Step;
    }
    gui([&] {
        layout[C::TreePanel].left = -layout[C::TreeAddCont].left;
        m_animation.movePanel(C::TreePanel, 0);
        layout.treeShown = false;
        form.updateSystemButton(C::TreeHidePicture, false);
        form.alignBrowserSizeExecute(BrowserAlign::FollowPanels);
    });
}

void TreeShowWorker::run()
{
    MainWindow &form = m_animation.form();
    MainLayout &layout = form.layoutModel();
    using C = MainControl;

    // The browser narrows to the full panel's width before the panel moves.
    int x = gui([&] {
        layout.treeShown = true;
        form.alignBrowserSizeExecute(BrowserAlign::FollowPanels);
        return layout[C::TreePanel].left;
    });
    // From -230 this makes 11 moves and leaves x at -10 for the block below.
    for (int step = 1; x < -PanelAnimation::Step && !stopping(); ++step) {
        gui([&] { m_animation.movePanel(C::TreePanel, PanelAnimation::Step); });
        pause(PanelAnimation::pauseAfterStep(PanelAnimation::TreePause, step));
        x += PanelAnimation::Step;
    }
    gui([&] {
        form.updateSystemButton(C::TreeHidePicture, false);
        form.positionTreePanelExecute();
        // A hide worker that ended during this slide has cleared the flag, so it is set once more.
        layout.treeShown = true;
    });
}

} // namespace zorvo
