#include "treenavigation.h"

namespace zorvo {

namespace {

bool valid(const TreeItems &items, int r)
{
    return r >= 0 && r < items.size();
}

// Every walk below is bounded by the number of records, which a walk over a
// sound tree never exceeds; on a damaged one it ends the walk.
int stepLimit(const TreeItems &items)
{
    return int(items.size()) + 1;
}

// The last record of the chain that starts at c.
int lastOfChain(const TreeItems &items, int c)
{
    int last = c;
    for (int steps = stepLimit(items); steps > 0 && valid(items, items[last].next); --steps) {
        last = items[last].next;
    }
    return last;
}

} // namespace

int previousSibling(const TreeItems &items, int r)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].next == r) {
            return i;
        }
    }
    return -1;
}

int parentOfContainer(const TreeItems &items, int c)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].first == c) {
            return i;
        }
    }
    return -1;
}

int chainOf(const TreeItems &items, int r)
{
    if (!valid(items, r)) {
        return TopChain;
    }
    if (items[r].kind == KindContainer) {
        // A sub-list panel lies in the same holder as its parent item's row.
        r = parentOfContainer(items, r);
        if (r < 0) {
            return TopChain;
        }
    }
    for (int steps = stepLimit(items); steps > 0; --steps) {
        const int p = previousSibling(items, r);
        if (p < 0) {
            return TopChain;
        }
        if (items[p].kind == KindContainer) {
            return p;
        }
        r = p;
    }
    return TopChain;
}

int parentItem(const TreeItems &items, int r)
{
    const int chain = chainOf(items, r);
    return chain == TopChain ? -1 : parentOfContainer(items, chain);
}

int nextInDisplayOrder(const TreeItems &items, int r)
{
    if (!valid(items, r)) {
        return r;
    }
    const int container = items[r].first;
    if (valid(items, container) && valid(items, items[container].next)) {
        return items[container].next;
    }
    int climb = r;
    for (int steps = stepLimit(items); steps > 0; --steps) {
        if (valid(items, items[climb].next)) {
            return items[climb].next;
        }
        const int parent = parentItem(items, climb);
        if (parent < 0) {
            return r; // past the end of the top chain
        }
        climb = parent;
    }
    return r;
}

int previousInDisplayOrder(const TreeItems &items, int r)
{
    if (r == 0 || !valid(items, r)) {
        return r;
    }
    const int p = previousSibling(items, r);
    if (p < 0 || items[p].kind == KindContainer) {
        // The first of a sub-list (or the container itself) steps back to
        // the item that owns the list.
        const int parent = parentOfContainer(items, p < 0 ? r : p);
        return parent >= 0 ? parent : r;
    }
    int at = p;
    for (int steps = stepLimit(items); steps > 0; --steps) {
        const int container = items[at].first;
        if (!valid(items, container)) {
            break;
        }
        const int last = lastOfChain(items, container);
        if (last == container) {
            break; // an empty sub-list has nothing to descend into
        }
        at = last;
    }
    return at;
}

int forwardTarget(const TreeItems &items, int r)
{
    if (!valid(items, r)) {
        return r;
    }
    int at = r;
    for (int steps = stepLimit(items); steps > 0; --steps) {
        const int next = nextInDisplayOrder(items, at);
        if (next == at) {
            break;
        }
        if (items[next].kind == KindItem) {
            return next;
        }
        at = next;
    }
    // Only separators or picture rows follow: go back to the last item.
    for (int steps = stepLimit(items); steps > 0 && items[at].kind != KindItem; --steps) {
        const int previous = previousInDisplayOrder(items, at);
        if (previous == at) {
            break;
        }
        at = previous;
    }
    return at;
}

int backTarget(const TreeItems &items, int r)
{
    if (!valid(items, r)) {
        return r;
    }
    int at = r;
    for (int steps = stepLimit(items); steps > 0; --steps) {
        const int previous = previousInDisplayOrder(items, at);
        if (previous == at || items[previous].kind == KindItem) {
            return previous;
        }
        at = previous;
    }
    return at;
}

int contentsTarget(const TreeItems &items, int r)
{
    const int parent = parentItem(items, r);
    return parent >= 0 ? parent : 0;
}

void recomputeStates(TreeItems &items)
{
    // Only the states that differ are written: a large book's records are
    // then only read, and memory that is only read stays shared and cheap.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::int32_t state = items.at(i).first == -1 ? StateLeaf : StateClosed;
        if (items.at(i).state != state) {
            items[i].state = state;
        }
    }
}

QString navigationHint(const QString &caption)
{
    return QStringLiteral("Перейти к ") + caption;
}

} // namespace zorvo
