/*
 * Slides the tree panel out until only its strip is left, counting the remaining width in a local
 * and changing the layout inside gui() calls.
 */
#include "tre_sh_th.h"

#include "main.h"

namespace zorvo {

void TTreeHideShow::run()
{
    TMainForm &form = m_animation.form();
    MainLayout &layout = form.layoutModel();
    using C = MainControl;

    int r = gui([&] { return layout[C::TreePanel].width; });
    const int stripWidth = gui([&] { return layout[C::TreeAddCont].width; });
    for (int step = 1; r > stripWidth + PanelAnimation::Step && !stopping(); ++step) {
        gui([&] { m_animation.movePanel(C::TreePanel, -PanelAnimation::Step); });
        pause(PanelAnimation::pauseAfterStep(PanelAnimation::TreePause, step));
        r -= PanelAnimation::Step;
    }
    // Runs after an early stop too. The negative offset brings the strip to the left edge,
    // whatever the steps left over.
    gui([&] {
        layout[C::TreePanel].left = -layout[C::TreeAddCont].left;
        m_animation.movePanel(C::TreePanel, 0);
        layout.TreeShown = false;
        form.UpdateSystemButton(C::TreeHidePic, false);
        form.AlignBrowserSizeExecute(0);
    });
}

} // namespace zorvo
