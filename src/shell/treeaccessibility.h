#pragma once

#include <QString>

// What a screen reader sees of the themes tree: the view as a list whose
// items are the shown item rows, each named by its caption, with its open
// or closed state, and the row that has the keyboard's focus.

namespace zorvo {

class Tarmypanel;

// The tree's accessible name.
QString TreeAccessibleName();
// Makes the view known to the accessibility framework (once per process).
void InstallTreeAccessibility();

// What the view tells a screen reader as it happens.
void TreeAccessibilityChanged(Tarmypanel *view); // the shown rows were stacked anew
void TreeFocusMoved(Tarmypanel *view, int record);
void TreeExpansionChanged(Tarmypanel *view, int record, bool open);
void TreeRowRemoved(Tarmypanel *view, int record);
void TreeRowMoved(Tarmypanel *view, int from, int to);
// Every row is gone (the tree is built again or goes).
void TreeAccessibilityReset(Tarmypanel *view);

} // namespace zorvo
