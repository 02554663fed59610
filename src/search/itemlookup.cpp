/*
 * Walks the records of the tree and answers look-ups by caption on top of that one walk. Records
 * point at each other by their place in the list: "next" leads along a chain, "first" down to the
 * container that starts the chain of children. The filter, the caption path and the search for a
 * remembered item go through forEachItem(), so they share its order and its guard against circles.
 * Filtering and marking fold and split the text alike, so what is marked is what matched.
 */
#include "itemlookup.h"

#include "searchindex.h"
#include "wordfold.h"

#include <algorithm>

namespace zorvo::search {

namespace {

QString foldText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Goes by whole code points, so a character stored as two QChars is folded as one.
    for (char32_t c : text.toUcs4()) {
        const char32_t f = foldChar(c);
        out.append(QString::fromUcs4(&f, 1));
    }
    return out;
}

} // namespace

void forEachItem(const TreeItems &items, const std::function<void(int r, const QStringList &parents)> &visit)
{
    const auto valid = [&](int r) { return r >= 0 && r < items.size(); };
    if (items.isEmpty()) {
        return;
    }
    QList<bool> seen(items.size(), false);
    struct Level {
        int at; // the next record of this chain
        QStringList parents;
    };
    // A stack of its own instead of recursion, so a deep tree can't use up the call stack. The top
    // chain starts after record 0, the root.
    QList<Level> stack { { items[0].next, {} } };
    seen[0] = true;
    while (!stack.isEmpty()) {
        Level &level = stack.last();
        const int r = level.at;
        if (!valid(r) || seen[r]) {
            stack.removeLast();
            continue;
        }
        seen[r] = true;
        // Moved on before going down, so that the chain resumes at the next sibling once the
        // children's level is taken off.
        level.at = items[r].next;
        const TreeItem &item = items[r];
        if (item.kind != KindItem) {
            continue; // containers start chains; separators and pictures have no caption
        }
        const QStringList parents = level.parents; // the level may move as the stack grows
        visit(r, parents);
        const int list = item.first;
        // The container is marked as seen too, so a list that two items point at is shown under
        // the first of them only.
        if (valid(list) && !seen[list] && items[list].kind == KindContainer) {
            seen[list] = true;
            stack.append({ items[list].next, parents + QStringList { item.caption.text() } });
        }
    }
}

QList<ItemMatch> filterItems(const TreeItems &items, const QString &text)
{
    const QStringList words = foldText(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<ItemMatch> matches;
    if (words.isEmpty()) {
        return matches;
    }
    forEachItem(items, [&](int r, const QStringList &parents) {
        const QString caption = foldText(items[r].caption.text());
        // Words may stand in any order and match inside other words: "ter win" finds "Winter".
        for (const QString &word : words) {
            if (!caption.contains(word)) {
                return;
            }
        }
        matches.append({ r, parents });
    });
    return matches;
}

QString markFilterMatches(const QString &caption, const QString &text)
{
    const QStringList words = foldText(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString folded = foldText(caption);
    // Places found in the folded text are used in the caption itself, so both need the same
    // length.
    if (words.isEmpty() || folded.size() != caption.size()) {
        return caption; // a letter that folds to another length: left unmarked
    }
    QList<bool> marked(caption.size(), false);
    for (const QString &word : words) {
        // Going on from at + 1 finds overlapping matches: "ana" is in "banana" at 1 and 3, and the
        // two are marked as one run, "anana".
        for (qsizetype at = folded.indexOf(word); at >= 0; at = folded.indexOf(word, at + 1)) {
            std::fill(marked.begin() + at, marked.begin() + at + word.size(), true);
        }
    }
    QString out;
    out.reserve(caption.size() + 8);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (marked[i] && (i == 0 || !marked[i - 1])) {
            out += QChar(MatchStart);
        }
        out += caption[i];
        if (marked[i] && (i + 1 == caption.size() || !marked[i + 1])) {
            out += QChar(MatchEnd);
        }
    }
    return out;
}

QStringList captionPath(const TreeItems &items, int r)
{
    QStringList path;
    // The walk can't be stopped early, so it goes on after r is found. An r that the walk doesn't
    // reach gives an empty path.
    forEachItem(items, [&](int x, const QStringList &parents) {
        if (x == r) {
            path = parents + QStringList { items[x].caption.text() };
        }
    });
    return path;
}

int findItem(const TreeItems &items, const QStringList &captionPath, const QString &page)
{
    int exact = -1;
    int byPath = -1;
    int pathCount = 0;
    int byPage = -1;
    forEachItem(items, [&](int r, const QStringList &parents) {
        // The sizes are compared first, so first() is not asked for more captions than there are.
        const bool samePath = !captionPath.isEmpty() && parents.size() + 1 == captionPath.size()
            && captionPath.last() == items[r].caption.text() && parents == captionPath.first(parents.size());
        const bool samePage = !page.isEmpty() && items[r].page.text() == page;
        if (samePath && samePage && exact < 0) {
            exact = r;
        }
        if (samePath) {
            byPath = r;
            ++pathCount;
        }
        if (samePage && byPage < 0) {
            byPage = r;
        }
    });
    if (exact >= 0) {
        return exact;
    }
    // Two items with the same path can't be told apart by it, so the page decides then.
    if (pathCount == 1) {
        return byPath;
    }
    return byPage;
}

} // namespace zorvo::search
