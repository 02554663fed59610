#pragma once

#include "bookrecords.h"

#include <QHash>
#include <QList>
#include <QString>

// The book's tree records with the lookups the reader needs kept beside
// them, so that each is answered in constant time however large the book:
// a record's previous sibling, the parent of a sub-list, the chain a record
// lies on, its place in the display order and the items that show a page.
// The authoring operations (add an item, add a sub-item, edit, delete) go
// through the model, which keeps every lookup in step with the records.

namespace zorvo {

// A page as the tree compares pages: the way a browser reads a link.
// Backslashes are slashes, percent-encoding is decoded, "." and ".."
// segments are resolved, letter case is ignored and a "?query" is dropped;
// the "#fragment" is kept apart.
struct PageKey {
    QString path;
    QString fragment;
};
PageKey normalisedPage(const QString &page);

// A page's text cut at its first "#": the path before it and the fragment
// after it (empty, and hasFragment false, when there is no "#").
struct PageFragment {
    QString path;
    QString fragment;
    bool hasFragment = false;
};
PageFragment splitFragment(const QString &page);

// The full path of an item's page: the book's folder followed by the
// page, or the page as it stands when it is an absolute path already.
QString pageLocation(const QString &bookDir, const QString &page);

// What an operation did to the records, in the order it did it, told to the
// rows that show them.
class TreeObserver {
public:
    virtual ~TreeObserver() = default;
    // Record n was appended and linked in: a new item, or the container of a
    // new sub-list.
    virtual void recordAdded(int n) = 0;
    // Record r took the edited caption, page, fonts, colours, cursor,
    // pictures and test link.
    virtual void recordEdited(int r) = 0;
    // Record r has a new state: its picture is drawn again, over a white
    // blank of the old one when blankFirst.
    virtual void stateChanged(int r, bool blankFirst) = 0;
    // Record a was unlinked and leaves the array; the last record moves into
    // its slot next (recordMoved), unless a was the last.
    virtual void recordRemoved(int a) = 0;
    // The last record moved from slot `from` into slot `to`.
    virtual void recordMoved(int from, int to) = 0;
};

// How an operation wants the tree to look afterwards.
struct TreeEdit {
    bool done = false; // something changed
    bool refused = false; // a delete of an item that has sub-items
    bool closeAll = false; // close every list first (after an add)
    int select = -1; // then click this record; -1 = no selection
};

// The staging record of a new item, as the item dialog starts it for an add
// on record `from`: from's colours and cursor (white, light grey and the
// pointing hand where those are 0), the dialog's font (purple while hovered),
// the default pictures, no caption, no page and no test.
TreeItem newItemRecord(const TreeItem &from);

// The message that refuses to delete an item with sub-items.
QString subItemsFirstMessage();

// Modes of Add.
enum class AddMode { After = 1, SubItem = 2, Edit = 3 };

class TreeModel {
public:
    // Later: the lookups are computed by the first rebuild(), for an owner
    // whose records are not final yet.
    enum class Compute { Now, Later };
    // What rebuild() does with the records' states.
    enum class States { Keep, Recompute };

    explicit TreeModel(TreeItems &items, Compute when = Compute::Now);

    TreeItems &items() { return m_items; }
    const TreeItems &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    bool valid(int r) const { return r >= 0 && r < m_items.size(); }

    // Computes every lookup again from the records. Call it whenever the
    // records were replaced or relinked other than through the operations.
    // Recompute also gives every record the state of a freshly built tree
    // (recomputeStates), in the same pass over the records.
    void rebuild(States states = States::Keep);
    bool computed() const { return m_computed; }

    // The lookups. On a tree as the book file and the operations keep it
    // (every record reached once from the root through first and next)
    // they answer as the walks of treenavigation.h do; records the root does
    // not reach (a damaged book) fall back to those walks.
    int previousSibling(int r) const;
    int parentOfContainer(int c) const;
    int chainOf(int r) const; // TopChain or the container that starts r's chain
    int parentItem(int r) const;
    int nextInDisplayOrder(int r) const;
    int previousInDisplayOrder(int r) const;
    int forwardTarget(int r) const;
    int backTarget(int r) const;
    int contentsTarget(int r) const;
    // r's place in the display order; -1 for a container or an unreached record.
    int displayPosition(int r) const;
    int displayCount() const { return int(m_order.size()); }
    int displayedAt(int position) const { return m_order[position]; }

    // The page map. Relative pages are taken from this directory.
    void setBookDir(const QString &dir);
    // Pages were written into records directly: the map is made again when next asked.
    void pagesChanged();
    QString bookDir() const { return m_bookDir; }
    // The records, not containers, whose page is this one (a page text or a
    // completed navigation's), in index order.
    QList<int> itemsShowingPage(const QString &page) const;
    // The record a completed navigation to url selects when `current` is
    // selected: the item whose page and fragment both match; else none when
    // the current item shows the page; else the first item, in index order,
    // that shows it. -1 when the selection stays as it is.
    int syncTarget(const QString &url, int current) const;

    // The operations of the authoring menu. The observer hears of every
    // change to the records as it happens.
    void setObserver(TreeObserver *observer) { m_observer = observer; }
    // The root record an empty book starts with; nothing when it has one.
    void createRoot();
    // Add(source, index, mode): a new item after record index, a new
    // sub-item of it (at the top of its list), or record index edited.
    TreeEdit add(const TreeItem &source, int index, AddMode mode);
    // Delete(a): refused while a has sub-items; the root is never deleted.
    TreeEdit remove(int a);

private:
    TreeEdit addNew(const TreeItem &source, int p, AddMode mode);
    TreeEdit edit(const TreeItem &source, int i);
    // The links of every record, read from the records in one pass.
    struct Links {
        QList<std::int32_t> next, first, kind;
    };
    void computeLinks(const Links &links);
    void computeChains(const Links &links);
    void computeOrder(const Links &links);
    int afterSubtree(int p) const;
    void insertIntoOrder(int r, int position);
    void removeFromOrder(int r);
    void moveRecord(int from, int to);

    void ensurePages() const;
    QString pageKeyOf(int r) const;
    void addToPages(int r);
    void removeFromPages(int r);

    TreeItems &m_items;
    TreeObserver *m_observer = nullptr; // none: the operations tell no one
    bool m_computed = false;

    QList<int> m_previous; // the record whose next is r (the first such, by index)
    QList<int> m_parent; // the record whose first is r
    QList<int> m_chain;
    QList<int> m_position; // in m_order, or -1
    QList<int> m_order; // the records of the display order (no containers)

    QString m_bookDir;
    // Built on the first question about pages; the operations keep it.
    mutable bool m_pagesBuilt = false;
    mutable QHash<QString, int> m_pageHead; // normalised page -> first record showing it
    mutable QList<int> m_pageNext; // the next record, by index, that shows the same page
};

} // namespace zorvo
