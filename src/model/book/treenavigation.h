#pragma once

#include "bookrecords.h"

#include <QString>

// Lookups over the tree records and the targets of the reader's navigation
// (back, forward, contents). Everything is computed from the links of the
// records alone, so it works on any tree, shown or not. Indexes that are out
// of range, and links that run in circles (a damaged book file), never make
// these functions fail: they answer "none" or stay where they are.

namespace zorvo {

// The chain a record lies on when it is the top one (the root's).
constexpr int TopChain = -1;

// The record whose next is r, searching from index 0 upward; -1 if none.
int previousSibling(const TreeItems &items, int r);
// The record whose first is the container c, searching from 0 upward; -1 if none.
int parentOfContainer(const TreeItems &items, int c);
// TopChain for the chain that starts at the root, else the index of the
// container that starts r's chain. A container lies on its parent item's chain.
int chainOf(const TreeItems &items, int r);
// The item whose sub-list holds r; -1 on the top chain.
int parentItem(const TreeItems &items, int r);

// One step of the display order (pre-order over the whole tree, open or not).
// Next stays on r after the last record; Previous stays on the root.
int nextInDisplayOrder(const TreeItems &items, int r);
int previousInDisplayOrder(const TreeItems &items, int r);

// The item rows (kind 0) that forward, back and contents lead to. Forward
// from the last item stays on it, back from the first top-level item reaches
// the root and back from the root stays there; contents is the parent item,
// or the root on the top chain. Separators and picture rows are passed over.
int forwardTarget(const TreeItems &items, int r);
int backTarget(const TreeItems &items, int r);
int contentsTarget(const TreeItems &items, int r);

// A freshly built tree shows every list closed: state 1 for a record without
// sub-items, 0 for one with them.
void recomputeStates(TreeItems &items);

// The hint of a navigation button that leads to an item with this caption.
QString navigationHint(const QString &caption);

} // namespace zorvo
