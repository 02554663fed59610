#pragma once

#include "book/bookrecords.h"

#include <QList>
#include <QStringList>

#include <functional>

// Finding items of the tree by their captions: the reader's filter over the
// tree, and the way back to an item remembered by its captions' path.

namespace zorvo::search {

// Calls visit(r, parents) for every item row (kind 0) below the root, in
// display order, with the captions of the items above r from the top.
// Links that run in circles are walked once.
void forEachItem(const TreeItems &items, const std::function<void(int r, const QStringList &parents)> &visit);

struct ItemMatch {
    int item;
    QStringList parents; // the captions above it, from the top
    friend bool operator==(const ItemMatch &, const ItemMatch &) = default;
};

// The items whose captions hold every word of the text, ignoring case and
// telling "ё" from "е" no more than the search does; in display order.
QList<ItemMatch> filterItems(const TreeItems &items, const QString &text);
// The caption with the filter's words in it marked as the search marks its
// matches (MatchStart, MatchEnd).
QString markFilterMatches(const QString &caption, const QString &text);

// The captions from the top of the tree down to r, r's own last.
QStringList captionPath(const TreeItems &items, int r);
// The item with this captions' path and page; failing that, the only item
// with the path, then the first with the page. -1 when none is left.
int findItem(const TreeItems &items, const QStringList &captionPath, const QString &page);

} // namespace zorvo::search
