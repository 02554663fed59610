/*
 * Slides the top panel out step by step and hides a shown tree on the way. Layout values are read
 * and changed only inside gui() calls, while a local counts the width still to go.
 */
#include "top_thrd.h"

#include "main.h"

#include <QAction>

#include <cstdlib>

namespace zorvo {

void TTopPanelHide::run()
{
    TMainForm &form = m_animation.form();
    MainLayout &layout = form.layoutModel();
    using C = MainControl;

    int r = gui([&] { return layout[C::TopPanel].width; });
    const int stripWidth = gui([&] { return layout[C::TopAddmidle].width; });
    bool treeDone = false;
    // With a width of 100, a strip of 20 and a step of 10, say, seven moves leave r at 30; the
    // closing block covers the rest.
    for (int step = 1; r > stripWidth + PanelAnimation::Step && !stopping(); ++step) {
        gui([&] { m_animation.movePanel(C::TopPanel, -PanelAnimation::Step); });
        pause(PanelAnimation::pauseAfterStep(PanelAnimation::TopPause, step));
        r -= PanelAnimation::Step;
        if (!treeDone) {
            // The tree goes too, once the panel's right end has passed it.
            treeDone = gui([&] {
                // left turns negative as the panel moves, so the sum is its right end.
                const Box &top = layout[C::TopPanel];
                if (std::abs(top.width + top.left) >= layout[C::TreePanel].width) {
                    return false;
                }
                if (layout.TreeShown) {
                    form.AlignBrowserSizeExecute(1);
                    form.generalAction(QStringLiteral("HideTree"))->trigger();
                }
                return true;
            });
        }
    }
    // Also runs after an early stop, so the panel still ends in its hidden place.
    gui([&] {
        layout[C::TopPanel].left = -layout[C::TopAddmidle].left;
        m_animation.movePanel(C::TopPanel, 0);
        layout.TopPanelShown = false;
        form.UpdateSystemButton(C::TopHidePic, false);
        form.AlignBrowserSizeExecute(0);
    });
}

} // namespace zorvo
