#pragma once

namespace zorvo {

// What a screen reader sees of the program's own windows: every window made
// from a plain widget (the main window, the navigation buttons, the question
// window, the organizer, the results and the navigator) is a window named by
// its title, not an anonymous pane. Installed once, before windows show.
void installWindowAccessibility();

} // namespace zorvo
