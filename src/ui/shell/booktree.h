#pragma once

#include "book/bookrecords.h"
#include "book/treemodel.h"
#include "treeview.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QScrollArea;

namespace zorvo {

struct Book;
struct Session;

// The default state pictures, 16 x 16 on a transparent ground: 0 a
// down-pointing triangle (closed), 1 a small square (no sub-items), 2 an
// up-pointing triangle (open).
const QList<QImage> &treeImageList();

// The themes tree: the rows of the book's tree records in ThemesList, the
// selection, the reader's navigation over them, and the authoring operations
// that change the records with the rows following.
class BookTree : public QObject, private TreeObserver {
    Q_OBJECT

public:
    // It shows the book's tree records; the session gives the mode and the
    // folder the pages lie in.
    BookTree(Book &book, const Session &session, QScrollArea *themesList, QObject *parent = nullptr);
    ~BookTree() override;

    int currentItem = 0; // the selected record
    bool layoutEnabled = true; // false while rows are being created
    int rowGap = 3; // pixels below each row

    // The records with their lookups, computed when first asked for.
    TreeModel &model() const;

    // Builds the rows of the top chain from the tree records, all lists closed.
    void build();
    // Creates the row of record r in holder and puts it in its place;
    // returns the holder for the records that follow r.
    TreeRow *buildRow(TreeRow *holder, int r);
    // Lays out record r's row again and restacks the tree.
    void relayoutRow(int r);

    void mark(int a);
    void select(int a);
    void click(int r);
    void forward();
    void back();
    void contents();
    // After the browser completed a navigation: selects the item whose page
    // it reached, if the page is not the current item's.
    void browserSync(const QString &url);

    // Closes the lists from r (the first open record of a chain) on.
    void closeLists(int r);
    // Every record of the chain (TopChain or a container) in its normal colour.
    void resetColours(int chain);
    // Every shown sub-list panel takes the height of what it shows.
    void refitSubLists();
    // Gives r a new state and draws its picture for it.
    void setState(int r, std::int32_t state);

    // For the other windows: open state and selection without a click.
    bool isOpen(int r) const;
    // The open items, from the top chain down.
    QList<int> openItems() const;
    // Opens r's list (closing the open one beside it) or closes it, without
    // selecting anything; the lists above r open first.
    void setOpen(int r, bool open);
    // Opens the lists down to r, so that its row is shown, and scrolls it into view.
    void showItem(int r);
    // Selects r by the keyboard's rule: the lists above open, its own list
    // stays as it is, its page is shown.
    void selectByKey(int r);
    // The record whose row has the keyboard's focus mark; -1 for none.
    int focusItem() const;

    // The authoring operations: the records change, the rows follow, and
    // the selection is the one the operation leaves.
    TreeEdit addItem(const TreeItem &source, int index, AddMode mode);
    // Refused (false) while the item has sub-items; the caller says so.
    bool deleteItem(int index);
    // Creates the root record of an empty book, which changes the book.
    void createRoot();

    // For the windows that change records themselves (the item dialog, the
    // picture store, the tuning): both also tell bookChanged.
    // The records changed other than through the operations above (read
    // again, relinked): lookups and rows are made again, keeping the
    // selection and the open lists where they still exist.
    void recordsChanged();
    // Fields of records changed (captions, pages, fonts, colours, pictures,
    // cursors): every existing row is laid out again from its record.
    void refreshRows();

    TreeRow *row(int r) const { return r >= 0 && r < m_rows.size() ? m_rows[r] : nullptr; }
    int rowCount() const { return int(m_rows.size()); }
    TreeView *top() const { return m_top.data(); }
    QScrollArea *themesList() const { return m_themesList; }

    // Used by the rows and the view.
    void rowMenuRequested(int r, const QPoint &globalPos);
    void rowHovered(TreeRow &row, bool hovered);
    void syncScrollArea();
    int captionHeight(RowCaption &caption, int width) const;
    void keyPressed(int key);

signals:
    // A record was selected (by a click, the keyboard, navigation or the browser).
    void selected(int r);
    // A page is to be shown in the browser pane, at its location as pageLocation() makes it.
    void pageRequested(const QString &location);
    // The captions of the items that back, forward and contents now lead to;
    // the navigation window words them with navigationHint().
    void navigationHintsChanged(const QString &back, const QString &forward, const QString &contents);
    // An item with a test link was selected: -1 the whole list, n >= 0 test
    // n; a link that names no test opens nothing.
    void testLinkFollowed(int testLink);
    // The authoring menu of the tree is asked for, for record r (-1 for the tree's empty area).
    void menuRequested(const QPoint &globalPos, int r);
    // The book's tree records changed: an operation above, or a change
    // reported with recordsChanged() or refreshRows(). For the mark of
    // unsaved changes.
    void bookChanged();
    // A delete took record a out of the array, then moved the last record
    // from its slot into a's: for the windows that hold a record's index.
    void recordDeleted(int a);
    void recordRenumbered(int from, int to);

private:
    // What the operations tell the rows.
    void recordAdded(int n) override;
    void recordEdited(int r) override;
    void stateChanged(int r, bool blankFirst) override;
    void recordRemoved(int a) override;
    void recordMoved(int from, int to) override;

    TreeRow *createRow(TreeRow *holder, int r);
    void fillRow(TreeRow &row);
    TreeRow *listRows(int container);
    void clearRows();
    void buildTopRows();
    void markPath(int a, int depth, bool toggle);
    void setRowColour(int r, std::int32_t colour);
    void resetColoursBelow(int r);
    void highlightSelection();
    void drawState(int r, bool blankFirst);
    void scrollIntoView(int r);
    void followTestLink(int r);
    void finishSelection(int a, bool startsTests = true);
    void followEdit(const TreeEdit &edit);
    void openList(int r);
    QString captionOf(int r) const;
    QImage pictureFor(const TreeItem &item, std::int32_t state) const;
    ControlFont fontOf(const FontRecord &rec);
    bool valid(int r) const;
    int nextShownItem(int from, int step) const;
    int pageFrom(int from, int step) const;
    quint32 newVisit();

    friend class TreeRow;
    friend class TreeView;

    Book &m_book;
    const Session &m_session;
    mutable TreeModel m_model;
    QScrollArea *m_themesList;
    QPointer<TreeView> m_top; // owned by the scroll box
    QList<TreeRow *> m_rows; // by record; nullptr while its list was never shown
    QHash<QByteArray, ControlFont> m_fonts; // the few fonts a book uses, shared by its rows
    int m_focus = 0; // the record the keyboard moves from
    QList<quint32> m_visited; // walk marks, so that a damaged tree's loops end
    quint32 m_visit = 0;
};

} // namespace zorvo
