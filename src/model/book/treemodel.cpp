/*
 * Keeps lookups over the book's flat array of linked tree records, so that stepping back, going up
 * and finding a place in the display order need no search. A rebuild reads the records once and
 * derives previous, parent, chain and order; adding and removing then patch these in step with the
 * array and tell the observer, if there is one. The page lists are made at the first lookup that
 * needs them and dropped by a rebuild or a change of folder. Navigation works on the display
 * order, with free functions as fallback for records that have no place in it.
 */
#include "treemodel.h"

#include "records/hexdigit.h"
#include "treenavigation.h"

#include <QDir>

namespace zorvo {

namespace {

// "%XX" sequences as the bytes of UTF-8 text; a "%" without two hex digits
// after it stands for itself.
QString percentDecoded(const QString &text)
{
    if (!text.contains(QLatin1Char('%'))) {
        return text;
    }
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const int high = i + 2 < utf8.size() ? hexDigitValue(utf8[i + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(utf8[i + 2]) : -1;
        if (utf8[i] == '%' && low >= 0) {
            bytes.append(char(high * 16 + low));
            i += 2;
        } else {
            bytes.append(utf8[i]);
        }
    }
    // Decoded only once the bytes are together, since one letter may span several sequences:
    // "%D0%9F" is a single Cyrillic letter.
    return QString::fromUtf8(bytes);
}

} // namespace

// The flag tells "a.htm#" from "a.htm": both give an empty fragment, but only the first has a "#".
PageFragment splitFragment(const QString &page)
{
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        return { page, QString(), false };
    }
    return { page.left(hash), page.mid(hash + 1), true };
}

// Fragment and query are cut off before decoding, so an escaped %23 or %3F stays part of the file
// name. "Ch%201\A.htm?x#Top" becomes path "ch 1/a.htm" and fragment "top".
PageKey normalisedPage(const QString &page)
{
    auto [path, fragment, hasFragment] = splitFragment(page);
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    if (query >= 0) {
        path.truncate(query);
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = percentDecoded(path);
    if (!path.isEmpty()) {
        path = QDir::cleanPath(path);
    }
    return { path.toCaseFolded(), percentDecoded(fragment).toCaseFolded() };
}

// A relative page is joined by plain concatenation, so bookDir has to end with a separator.
QString pageLocation(const QString &bookDir, const QString &page)
{
    return QDir::isAbsolutePath(page) ? page : bookDir + page;
}

// Colours and cursor carry over from the given item unless they are 0, as in a zero-filled record.
// The copied links, kind and state do not matter to addNew, which sets its own.
TreeItem newItemRecord(const TreeItem &from)
{
    TreeItem staging = from;
    staging.caption.setText(QString());
    staging.page.setText(QString());
    staging.openPicture = DefaultPicture;
    staging.closedPicture = DefaultPicture;
    staging.leafPicture = DefaultPicture;
    staging.testLink = NoTestLink;
    if (staging.normalColor == 0) {
        staging.normalColor = StoredColour::White;
    }
    if (staging.selectedColor == 0) {
        staging.selectedColor = 0xF7F7F7;
    }
    FontRecord font {};
    font.charset = 1; // the default charset
    font.color = StoredColour::WindowText;
    font.name.setText(QStringLiteral("MS Sans Serif"));
    font.size = -11; // pixels
    staging.normalFont = font;
    font.color = 0x800080; // purple
    staging.hoverFont = font;
    if (staging.cursor == 0) {
        staging.cursor = -21; // the pointing hand
    }
    return staging;
}

QString subItemsFirstMessage()
{
    return QStringLiteral("Данный пункт содержит подпункты удалите сначала их!");
}

// Unless told to compute now, the model has no usable lookups until rebuild or createRoot has run.
TreeModel::TreeModel(TreeItems &items, Compute when)
    : m_items(items)
{
    if (when == Compute::Now) {
        rebuild();
    }
}

void TreeModel::rebuild(States states)
{
    // The records are read once, into compact arrays that the rest works on:
    // a large book's records are spread over much memory. A state is written
    // only where it differs, so the records are usually only read.
    const int n = count();
    Links links;
    links.next.resize(n);
    links.first.resize(n);
    links.kind.resize(n);
    const TreeItem *records = std::as_const(m_items).constData();
    for (int i = 0; i < n; ++i) {
        const TreeItem &item = records[i];
        links.next[i] = item.next;
        links.first[i] = item.first;
        links.kind[i] = item.kind;
        if (states == States::Recompute) {
            const std::int32_t state = item.first == -1 ? StateLeaf : StateClosed;
            if (item.state != state) {
                m_items[i].state = state;
                records = std::as_const(m_items).constData(); // the write may have copied a shared array
            }
        }
    }
    // computeChains reads the previous and parent lookups that computeLinks fills, so this order
    // matters.
    computeLinks(links);
    computeChains(links);
    computeOrder(links);
    pagesChanged();
    m_computed = true;
}

void TreeModel::computeLinks(const Links &links)
{
    const int n = count();
    m_previous.fill(-1, n);
    m_parent.fill(-1, n);
    // Searching from index 0 upward: the first record that links to r is the one.
    for (int i = 0; i < n; ++i) {
        const int next = links.next[i];
        if (valid(next) && m_previous[next] < 0) {
            m_previous[next] = i;
        }
        const int first = links.first[i];
        if (valid(first) && m_parent[first] < 0) {
            m_parent[first] = i;
        }
    }
}

void TreeModel::computeChains(const Links &links)
{
    // The chain of an item is found by walking its previous siblings back to
    // the container that starts the chain (or to the root's chain's start).
    // Every record of one walk has the same answer, so each record is walked
    // once; a walk that comes round to itself (a damaged book) is the top chain.
    const int n = count();
    constexpr int Unknown = -2;
    QList<int> walked(n, Unknown);
    QList<bool> onWalk(n, false);
    QList<int> path;
    for (int start = 0; start < n; ++start) {
        if (walked[start] != Unknown) {
            continue;
        }
        path.clear();
        int result = TopChain;
        for (int x = start;;) {
            if (walked[x] != Unknown) {
                result = walked[x];
                break;
            }
            if (onWalk[x]) {
                break;
            }
            onWalk[x] = true;
            path.append(x);
            const int p = m_previous[x];
            if (p < 0) {
                break;
            }
            // Example: container 2 starts a list of 5, then 4. The walk from 4 collects 4 and 5,
            // meets 2 and gives both chain 2; the later start at 5 is then skipped.
            if (links.kind[p] == KindContainer) {
                result = p;
                break;
            }
            x = p;
        }
        for (const int x : std::as_const(path)) {
            walked[x] = result;
            onWalk[x] = false;
        }
    }
    // A second pass, because a container's parent item can have a higher index and so get its
    // answer after the container was walked.
    m_chain.resize(n);
    for (int r = 0; r < n; ++r) {
        if (links.kind[r] == KindContainer) {
            // A sub-list lies on its parent item's chain.
            const int parent = m_parent[r];
            m_chain[r] = parent < 0 ? TopChain : walked[parent];
        } else {
            m_chain[r] = walked[r];
        }
    }
}

// Depth-first walk from the root with its own stack. Containers are walked through but get no
// position, and records the root does not reach keep -1. Example: 0 links to 1, 1 links to 4, and
// 1 has container 2 whose list is 3; the order becomes 0, 1, 3, 4.
void TreeModel::computeOrder(const Links &links)
{
    const int n = count();
    m_position.fill(-1, n);
    m_order.clear();
    if (n == 0) {
        return;
    }
    m_order.reserve(n);
    QList<bool> seen(n, false);
    QList<int> pending { 0 };
    while (!pending.isEmpty()) {
        const int r = pending.takeLast();
        // Links of -1 are pushed unchecked and dropped here; seen keeps the circular links of a
        // damaged book from looping forever.
        if (!valid(r) || seen[r]) {
            continue;
        }
        seen[r] = true;
        if (links.kind[r] != KindContainer) {
            m_position[r] = int(m_order.size());
            m_order.append(r);
        }
        // A record, then its sub-list, then its next.
        pending.append(links.next[r]);
        pending.append(links.first[r]);
    }
}

int TreeModel::previousSibling(int r) const
{
    return valid(r) ? m_previous[r] : -1;
}

int TreeModel::parentOfContainer(int c) const
{
    return valid(c) ? m_parent[c] : -1;
}

int TreeModel::chainOf(int r) const
{
    return valid(r) ? m_chain[r] : TopChain;
}

// An item's chain names its list's container, whose parent is the item above. A container lies on
// its own item's chain, so asking for a container gives the item one level higher still.
int TreeModel::parentItem(int r) const
{
    const int chain = chainOf(r);
    return chain == TopChain ? -1 : parentOfContainer(chain);
}

int TreeModel::displayPosition(int r) const
{
    return valid(r) ? m_position[r] : -1;
}

int TreeModel::nextInDisplayOrder(int r) const
{
    if (!valid(r)) {
        return r;
    }
    const int position = m_position[r];
    if (position >= 0) {
        return position + 1 < m_order.size() ? m_order[position + 1] : r;
    }
    const int first = m_items[r].next;
    if (m_items[r].kind == KindContainer && valid(first) && m_position[first] >= 0) {
        return first; // a sub-list steps on to its first item
    }
    return zorvo::nextInDisplayOrder(m_items, r);
}

int TreeModel::previousInDisplayOrder(int r) const
{
    if (r == 0 || !valid(r)) {
        return r;
    }
    const int position = m_position[r];
    if (position >= 0) {
        return m_order[position - 1]; // only the root, at 0, has no predecessor
    }
    if (m_items[r].kind == KindContainer && m_previous[r] < 0) {
        const int parent = m_parent[r];
        return parent >= 0 ? parent : r; // a sub-list steps back to its item
    }
    return zorvo::previousInDisplayOrder(m_items, r);
}

// Looks for a record of KindItem, passing over separators and picture rows. At the end it falls
// back to the last such item: in item, item, item, separator, position 2 leads to itself.
int TreeModel::forwardTarget(int r) const
{
    if (!valid(r)) {
        return r;
    }
    int position = m_position[r];
    // A container has no position, so the search starts at the first record of its list, which is
    // taken at once if it is an item.
    if (position < 0) {
        const int next = nextInDisplayOrder(r);
        if (next == r || m_position[next] < 0) {
            return zorvo::forwardTarget(m_items, r);
        }
        if (m_items[next].kind == KindItem) {
            return next;
        }
        position = m_position[next];
    }
    for (int k = position + 1; k < m_order.size(); ++k) {
        if (m_items[m_order[k]].kind == KindItem) {
            return m_order[k];
        }
    }
    // Only separators or picture rows follow: back from the last to an item.
    for (qsizetype k = m_order.size() - 1; k > 0; --k) {
        if (m_items[m_order[k]].kind == KindItem) {
            return m_order[k];
        }
    }
    return m_order.first();
}

int TreeModel::backTarget(int r) const
{
    if (!valid(r)) {
        return r;
    }
    int position = m_position[r];
    if (position < 0) {
        const int previous = previousInDisplayOrder(r);
        if (previous == r || m_position[previous] < 0) {
            return zorvo::backTarget(m_items, r);
        }
        if (m_items[previous].kind == KindItem) {
            return previous;
        }
        position = m_position[previous];
    }
    for (int k = position - 1; k > 0; --k) {
        if (m_items[m_order[k]].kind == KindItem) {
            return m_order[k];
        }
    }
    return m_order.first(); // the root
}

// A record on the top chain has no parent item, so the root stands in.
int TreeModel::contentsTarget(int r) const
{
    const int parent = parentItem(r);
    return parent >= 0 ? parent : 0;
}

// --- Pages ---

void TreeModel::setBookDir(const QString &dir)
{
    // Relative pages are keyed with the folder in front, so another folder makes the built lists
    // wrong.
    if (dir != m_bookDir) {
        m_bookDir = dir;
        pagesChanged();
    }
}

void TreeModel::pagesChanged()
{
    m_pagesBuilt = false;
    m_pageHead.clear();
    m_pageNext.clear();
}

// The fragment is left out, so items for different places of one page share a list; syncTarget
// tells them apart.
QString TreeModel::pageKeyOf(int r) const
{
    return normalisedPage(pageLocation(m_bookDir, m_items[r].page.text())).path;
}

// m_pageHead gives the lowest record index for a page, and m_pageNext leads on to the next higher
// one, ending in -1. Records 1, 4 and 7 on one page are entered as 7, 4, 1, which leaves head 1,
// then 4, then 7.
void TreeModel::ensurePages() const
{
    if (m_pagesBuilt) {
        return;
    }
    const int n = count();
    m_pageHead.clear();
    m_pageHead.reserve(n);
    m_pageNext.fill(-1, n);
    // From the last record down, so that each page's list runs in index order.
    for (int r = n - 1; r >= 0; --r) {
        const TreeItem &item = m_items[r];
        // addNew gives a new container its item's page too, so listing containers would name that
        // page twice.
        if (item.kind == KindContainer || item.page.isEmpty()) {
            continue;
        }
        const QString key = pageKeyOf(r);
        const auto head = m_pageHead.find(key);
        if (head == m_pageHead.end()) {
            m_pageHead.insert(key, r);
        } else {
            m_pageNext[r] = *head;
            *head = r;
        }
    }
    m_pagesBuilt = true;
}

// Expects the record to hold its new page already, as the key is made from it. The list stays in
// index order: 5 joining 1, 4, 7 goes in behind 4. Until the lists are built there is nothing to
// do, as ensurePages reads the records itself.
void TreeModel::addToPages(int r)
{
    const TreeItem &item = m_items[r];
    if (!m_pagesBuilt || item.kind == KindContainer || item.page.isEmpty()) {
        return;
    }
    const QString key = pageKeyOf(r);
    auto head = m_pageHead.find(key);
    if (head == m_pageHead.end()) {
        m_pageHead.insert(key, r);
        m_pageNext[r] = -1;
    } else if (r < *head) {
        m_pageNext[r] = *head;
        *head = r;
    } else {
        int x = *head;
        while (m_pageNext[x] >= 0 && m_pageNext[x] < r) {
            x = m_pageNext[x];
        }
        m_pageNext[r] = m_pageNext[x];
        m_pageNext[x] = r;
    }
}

// Has to run while the record still holds its old page: the key comes from that text, and after a
// change the entry would not be found.
void TreeModel::removeFromPages(int r)
{
    const TreeItem &item = m_items[r];
    if (!m_pagesBuilt || item.kind == KindContainer || item.page.isEmpty()) {
        return;
    }
    const auto head = m_pageHead.find(pageKeyOf(r));
    if (head == m_pageHead.end()) {
        return;
    }
    if (*head == r) {
        if (m_pageNext[r] >= 0) {
            *head = m_pageNext[r];
        } else {
            m_pageHead.erase(head);
        }
    } else {
        int x = *head;
        while (m_pageNext[x] >= 0 && m_pageNext[x] != r) {
            x = m_pageNext[x];
        }
        if (m_pageNext[x] == r) {
            m_pageNext[x] = m_pageNext[r];
        }
    }
    m_pageNext[r] = -1;
}

QList<int> TreeModel::itemsShowingPage(const QString &page) const
{
    ensurePages();
    QList<int> records;
    const QString key = normalisedPage(pageLocation(m_bookDir, page)).path;
    for (int x = m_pageHead.value(key, -1); x >= 0; x = m_pageNext[x]) {
        records.append(x);
    }
    return records;
}

// Returns -1 when the selection should stay. A match of page and fragment wins, then the current
// item if it shows the page at all, then the lowest record on it. With 3 on a.htm and 6 on
// a.htm#two, a link to a.htm#two leads from 3 to 6; a.htm#three leaves 3 selected, but leads to 3
// from an item on another page.
int TreeModel::syncTarget(const QString &url, int current) const
{
    const PageKey link = normalisedPage(pageLocation(m_bookDir, url));
    if (valid(current) && m_items[current].kind != KindContainer) {
        // The current item's own page, fragment and all: no need of the map
        // (the start page, a page shown by a click).
        const PageKey shown = normalisedPage(pageLocation(m_bookDir, m_items[current].page.text()));
        if (shown.path == link.path && shown.fragment == link.fragment) {
            return -1;
        }
    }
    ensurePages();
    const int first = m_pageHead.value(link.path, -1);
    if (first < 0) {
        return -1; // a page of no item: the tree stays as it is
    }
    for (int x = first; x >= 0; x = m_pageNext[x]) {
        if (normalisedPage(m_items[x].page.text()).fragment == link.fragment) {
            return x == current ? -1 : x;
        }
    }
    if (valid(current) && m_items[current].kind != KindContainer && pageKeyOf(current) == link.path) {
        return -1; // another place on the current item's page
    }
    return first == current ? -1 : first;
}

// --- Operations ---

void TreeModel::createRoot()
{
    if (m_items.isEmpty()) {
        m_items.append(TreeItem::newRoot());
        rebuild();
    } else if (!m_computed) {
        rebuild();
    }
}

TreeEdit TreeModel::add(const TreeItem &source, int index, AddMode mode)
{
    if (!valid(index)) {
        return {};
    }
    return mode == AddMode::Edit ? edit(source, index) : addNew(source, index, mode);
}

// Links, kind and state stay, so apart from the page lists no lookup changes. The record leaves
// its page list before the copy and joins one after it, because both calls make the key from the
// page it holds.
TreeEdit TreeModel::edit(const TreeItem &source, int i)
{
    removeFromPages(i);
    TreeItem &item = m_items[i];
    item.caption = source.caption;
    item.page = source.page;
    item.normalFont = source.normalFont;
    item.hoverFont = source.hoverFont;
    item.normalColor = source.normalColor;
    item.selectedColor = source.selectedColor;
    item.cursor = source.cursor;
    item.openPicture = source.openPicture;
    item.closedPicture = source.closedPicture;
    item.leafPicture = source.leafPicture;
    item.testLink = source.testLink;
    addToPages(i);
    if (m_observer) {
        m_observer->recordEdited(i);
    }
    TreeEdit result;
    result.done = true;
    result.select = i;
    return result;
}

// In the order 0, 1, 3, 4 with 3 the only sub-item of 1, the walk from 3 climbs to 1 and returns
// the position of 4, which is 3; from 4 it returns the end. The step limit turns circular links
// into -1, meaning no place.
int TreeModel::afterSubtree(int p) const
{
    // The record that follows p and everything below it: the next sibling
    // of p or of the nearest item above it that has one.
    for (int x = p, steps = count(); steps > 0; --steps) {
        const int next = m_items[x].next;
        if (valid(next)) {
            return m_position[next];
        }
        x = parentItem(x);
        if (x < 0) {
            return int(m_order.size());
        }
    }
    return -1;
}

void TreeModel::insertIntoOrder(int r, int position)
{
    m_order.insert(position, r);
    for (qsizetype k = position; k < m_order.size(); ++k) {
        m_position[m_order[k]] = int(k);
    }
}

void TreeModel::removeFromOrder(int r)
{
    const int position = m_position[r];
    if (position < 0) {
        return;
    }
    m_order.remove(position);
    m_position[r] = -1;
    for (qsizetype k = position; k < m_order.size(); ++k) {
        m_position[m_order[k]] = int(k);
    }
}

// With AddMode::SubItem on an item without a list, two records are appended: container n here,
// then item n + 1 through a second call that adds behind the container. The result names the item,
// not the container.
TreeEdit TreeModel::addNew(const TreeItem &source, int p, AddMode mode)
{
    if (mode == AddMode::SubItem && valid(m_items[p].first)) {
        // p has a list already: the new item becomes its first.
        return addNew(source, m_items[p].first, AddMode::After);
    }
    const bool after = mode == AddMode::After;
    const int n = count();
    TreeItem record {};
    record.next = after ? m_items[p].next : -1;
    record.first = -1;
    record.normalFont = source.normalFont;
    record.hoverFont = source.hoverFont;
    record.normalColor = source.normalColor;
    record.selectedColor = source.selectedColor;
    record.cursor = source.cursor;
    record.page = source.page;
    record.caption = source.caption;
    record.kind = after ? KindItem : KindContainer;
    record.open = 0;
    record.state = after ? StateLeaf : StateNone;
    record.openPicture = source.openPicture;
    record.closedPicture = source.closedPicture;
    record.leafPicture = source.leafPicture;
    record.testLink = source.testLink;

    // Where the new item comes in the display order, found before it is linked.
    int position = -1;
    if (after) {
        if (m_items[p].kind == KindContainer) {
            // Right behind a container means first in its list, and that place directly follows
            // the parent item.
            const int parent = m_parent[p];
            position = parent >= 0 && m_position[parent] >= 0 ? m_position[parent] + 1 : -1;
        } else if (m_position[p] >= 0) {
            // Has to run before p's next link changes: the walk would then meet the new record,
            // which has no position yet, and return -1.
            position = afterSubtree(p);
        }
    }

    // The lookups are indexed like the records, so they grow with them; m_pageNext has a size to
    // keep only while the page lists are built.
    m_items.append(record);
    m_previous.append(-1);
    m_parent.append(-1);
    m_chain.append(TopChain);
    m_position.append(-1);
    if (m_pagesBuilt) {
        m_pageNext.append(-1);
    }

    if (!after) {
        m_items[p].state = StateOpen;
        if (m_observer) {
            m_observer->stateChanged(p, false);
        }
        m_items[p].first = n;
        m_parent[n] = p;
        m_chain[n] = m_chain[p];
    } else {
        m_items[p].next = n;
        m_previous[n] = p;
        if (valid(record.next) && m_previous[record.next] == p) {
            m_previous[record.next] = n;
        }
        m_chain[n] = m_items[p].kind == KindContainer ? p : m_chain[p];
        if (position >= 0) {
            insertIntoOrder(n, position);
        }
        addToPages(n);
    }
    if (m_observer) {
        m_observer->recordAdded(n);
    }

    if (!after) {
        // The real sub-item follows the new list's container.
        return addNew(source, n, AddMode::After);
    }
    TreeEdit result;
    result.done = true;
    result.closeAll = true;
    result.select = n;
    return result;
}

// Fills the gap at `to` with the record at `from`, so that indexes stay without holes. The old
// record at `to` must already be unlinked and out of the order and the page lists. What names
// `from` is rewritten: its place in the order, the link to it, the lookups of the records it links
// to and, for a container, the chain of its list.
void TreeModel::moveRecord(int from, int to)
{
    m_items[to] = m_items[from];
    m_previous[to] = m_previous[from];
    m_parent[to] = m_parent[from];
    m_chain[to] = m_chain[from];
    m_position[to] = m_position[from];
    if (m_position[to] >= 0) {
        m_order[m_position[to]] = to;
    }
    TreeItem &moved = m_items[to];
    const bool container = moved.kind == KindContainer;

    // The one link that led to it.
    if (container && m_parent[to] >= 0) {
        m_items[m_parent[to]].first = to;
    } else if (!container && m_previous[to] >= 0) {
        m_items[m_previous[to]].next = to;
    }
    // The records it links to know it by its new index.
    if (valid(moved.next) && m_previous[moved.next] == from) {
        m_previous[moved.next] = to;
    }
    if (valid(moved.first) && m_parent[moved.first] == from) {
        m_parent[moved.first] = to;
    }
    // A container names the chain of every record of its list, and of their sub-lists.
    if (container) {
        int x = moved.next;
        // Deeper records name their own containers, so going one level down is enough; the step
        // count bounds a circular list.
        for (int steps = count(); steps > 0 && valid(x); --steps, x = m_items[x].next) {
            if (m_chain[x] == from) {
                m_chain[x] = to;
            }
            const int list = m_items[x].first;
            if (valid(list) && m_chain[list] == from) {
                m_chain[list] = to;
            }
        }
    }
    if (m_pagesBuilt) {
        // The lists run by index, so the entry is taken out and put in at its new place rather
        // than renamed. The slot at `from` still holds the record, so its key can be made.
        removeFromPages(from);
        addToPages(to);
    }
}

// An item with a sub-list is refused. Otherwise the record is unlinked and the last one moves into
// its slot. Example: of records 0 to 3, item 1 owns container 2, whose list is 3 alone. Removing 3
// empties 2, so a second call removes 2, makes 1 a leaf and selects it.
TreeEdit TreeModel::remove(int a)
{
    if (!valid(a) || a == 0) {
        return {}; // the root holds the start page and begins the top chain
    }
    TreeItem &item = m_items[a];
    if (item.first != -1) {
        TreeEdit refused;
        refused.refused = true;
        return refused;
    }
    const bool container = item.kind == KindContainer;
    if (container && valid(item.next)) {
        return {}; // only an emptied list goes, with its last item
    }

    int p = -1;
    if (!container) {
        p = m_previous[a];
        if (p >= 0) {
            m_items[p].next = item.next;
            if (valid(item.next) && m_previous[item.next] == a) {
                m_previous[item.next] = p;
            }
        }
    } else {
        p = m_parent[a];
        if (p >= 0) {
            TreeItem &parent = m_items[p];
            parent.first = -1;
            parent.state = StateLeaf;
            parent.open = 0;
            if (m_observer) {
                m_observer->stateChanged(p, true);
            }
        }
    }
    // Both need the old record and its position, so they come before moveRecord overwrites slot a.
    removeFromPages(a);
    removeFromOrder(a);
    if (m_observer) {
        m_observer->recordRemoved(a);
    }

    const int last = count() - 1;
    if (a != last) {
        moveRecord(last, a);
        if (m_observer) {
            m_observer->recordMoved(last, a);
        }
        // p may be the record that just moved: with a = 3 and p = last = 7, it is now at 3.
        if (p == last) {
            p = a;
        }
    }
    m_items.removeLast();
    m_previous.removeLast();
    m_parent.removeLast();
    m_chain.removeLast();
    m_position.removeLast();
    if (m_pagesBuilt) {
        m_pageNext.removeLast();
    }

    TreeEdit result;
    result.done = true;
    if (p < 0) {
        return result;
    }
    if (m_items[p].kind != KindContainer) {
        result.select = m_items[p].kind == KindItem ? p : backTarget(p);
        return result;
    }
    // a was the first of a list: an emptied list goes too, and its item becomes a leaf.
    if (m_items[p].next == -1) {
        TreeEdit rest = remove(p);
        // The record a is gone whatever the inner call reports, so the edit counts as done.
        rest.done = true;
        return rest;
    }
    // Asked of the container, which has no position, this gives the list's new first record if
    // that is an item, else it searches on from there.
    result.select = forwardTarget(p);
    return result;
}

} // namespace zorvo
