/*
 * Slides the tree panel in from the left, after first giving the browser its narrower width.
 */
#include "tre_thrd.h"

#include "main.h"

namespace zorvo {

void TTreeShow::run()
{
    TMainForm &form = m_animation.form();
    MainLayout &layout = form.layoutModel();
    using C = MainControl;

    // The browser narrows to the full panel's width before the panel moves.
    int x = gui([&] {
        layout.TreeShown = true;
        form.AlignBrowserSizeExecute(0);
        return layout[C::TreePanel].left;
    });
    // From a left of -95 with a step of 10, say, nine moves reach -5; PositionTreePanelExecute()
    // then makes the final placement, also after an early stop.
    for (int step = 1; x < -PanelAnimation::Step && !stopping(); ++step) {
        gui([&] { m_animation.movePanel(C::TreePanel, PanelAnimation::Step); });
        pause(PanelAnimation::pauseAfterStep(PanelAnimation::TreePause, step));
        x += PanelAnimation::Step;
    }
    gui([&] {
        form.UpdateSystemButton(C::TreeHidePic, false);
        form.PositionTreePanelExecute();
        layout.TreeShown = true;
    });
}

} // namespace zorvo
