#pragma once

#include "book/bookrecords.h"

#include <QList>
#include <QStringList>

namespace zorvo::booktool {

// The shape of the tree records as linked by first and next, and what is
// wrong with it.
struct TreeShape {
    // Faults that leave no single tree to walk: links out of range, records
    // reached twice or never, sub-lists of a container.
    QStringList linkProblems;
    // Faults of a tree that can still be walked: containers (kind 1) that
    // are not where a first points, records that a first points at which are
    // not containers, a sub-list of the root (which the program never shows).
    QStringList shapeProblems;
    QList<int> depth; // nesting level of each reached record; -1 when not reached
    int maxDepth = 0;

    bool walkable() const { return linkProblems.isEmpty(); }
};

TreeShape analyzeTree(const TreeItems &tree);

// "record 5 "Глава 1"" for messages.
QString recordName(const TreeItems &tree, int index);

} // namespace zorvo::booktool
