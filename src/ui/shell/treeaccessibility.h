#pragma once

#include <QString>

// What a screen reader sees of the themes tree: the view as a list whose
// items are the shown item rows, each named by its caption, with its open
// or closed state, and the row that has the keyboard's focus.

namespace zorvo {

class TreeView;

// The tree's accessible name.
QString treeAccessibleName();
// Makes the view known to the accessibility framework (once per process).
void installTreeAccessibility();

// What the view tells a screen reader as it happens.
void treeAccessibilityChanged(TreeView *view); // the shown rows were stacked anew
void treeFocusMoved(TreeView *view, int record);
void treeExpansionChanged(TreeView *view, int record, bool open);
void treeRowRemoved(TreeView *view, int record);
void treeRowMoved(TreeView *view, int from, int to);
// Every row is gone (the tree is built again or goes).
void treeAccessibilityReset(TreeView *view);

} // namespace zorvo
