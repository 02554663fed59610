#pragma once

#include "book/bookrecords.h"
#include "book/treemodel.h"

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
class BookTree;
class TreeRow;

// The default state pictures, 16 x 16 on a transparent ground: 0 a
// down-pointing triangle (closed), 1 a small square (no sub-items), 2 an
// up-pointing triangle (open).
const QList<QImage> &treeImageList();

// The parts of a row: the state picture, the text area, the caption and the
// separator line are rectangles that the row draws and whose mouse events it
// hands on. Each part knows how it reacts; the parts that react alike share
// the code.
class RowPart {
public:
    virtual ~RowPart() = default;

    QRect geometry; // in the row's coordinates
    bool visible = false;

    virtual void mouseDown(TreeRow &row, Qt::MouseButton button, const QPoint &globalPos);
    virtual void click(TreeRow &row);
};

// The state picture. A picture row stretches it over the row.
class RowPicture : public RowPart {
public:
    QImage picture;
    bool stretch = false;

    // Whites the picture out, keeping its size.
    void blank();
};

// A part that opens the authoring menu on the right button.
class MenuPart : public RowPart {
public:
    QColor color = Qt::white;

    void mouseDown(TreeRow &row, Qt::MouseButton button, const QPoint &globalPos) override;
};

// A part that selects its item on a click and shows the row's cursor.
class ClickPart : public MenuPart {
public:
    Qt::CursorShape cursor = Qt::ArrowCursor;

    void click(TreeRow &row) override;
};

// The text area right of the picture.
class RowTextArea : public ClickPart { };

// The caption: word-wrapping, as high as its text at the text area's width.
class RowCaption : public ClickPart {
public:
    QString text;
    ControlFont font;
    // The caption's width on one line and that line's height, in its font;
    // measured once, since only a caption wider than its row must wrap.
    QSize line;
};

// The separator line, in the record's normal colour.
class RowSeparator : public MenuPart { };

// The row of a record. Rows are not widgets: the tree's view (TreeView)
// stacks, paints and hit-tests them. A row exists from the first time its
// list is shown, so a closed list costs nothing but its records. A
// container's row holds the rows of its sub-list, stacked in display order
// directly below its item's row, and shows them exactly while the list is open.
class TreeRow {
public:
    TreeRow(BookTree &tree, int tag, TreeRow *holder);
    ~TreeRow();
    Q_DISABLE_COPY_MOVE(TreeRow)

    BookTree &tree() const { return m_tree; }

    int record; // the record's index; -1 for the top of the tree
    int kind; // the record's kind; KindContainer for every holder
    TreeRow *holderPanel = nullptr; // the row that holds this one
    TreeRow *owner = nullptr; // a sub-list's item, whose picture sets the indent
    QList<TreeRow *> held; // the rows this one holds (and owns), in stacking order
    bool shown = true; // false for the root's row and a closed list

    RowPicture picture;
    RowTextArea textArea;
    RowCaption caption;
    RowSeparator line;

    // Where the view last stacked it, in the view's coordinates.
    int y() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_rowHeight; }
    QRect geometry() const { return QRect(0, m_top, m_width, m_rowHeight); }
    // Shown, and every list that holds it is open.
    bool isVisible() const;

    // Re-lays out the row at its width, when the tree's layout is enabled.
    void resize();
    // The row's height at this width, laid out again when it is out of date.
    int fitTo(int width);
    // Stacks the shown rows it holds from y down, at this width, listing the
    // rows of items, picture rows and separators in `stacked`; returns their height.
    int restack(int y, int width, QList<TreeRow *> &stacked);
    // The row must be laid out again before it is next shown.
    void invalidate() { m_stale = true; }
    void invalidateHeld();
    int indentation() const;
    // Asks the view to paint the row again.
    void update();

    RowPart *partAt(const QPoint &pos); // pos in the row's coordinates
    void paint(QPainter &painter) const; // at the row's origin

    int stackedIndex = -1; // place among the view's stacked rows
    int itemIndex = -1; // place among the view's item rows

private:
    BookTree &m_tree;
    int m_top = 0;
    int m_width;
    int m_rowHeight;
    bool m_stale = true;
};

// The themes tree's view inside ThemesList: one widget that stacks and
// paints the shown rows, hands them the mouse, and moves the selection by
// keyboard. It holds the top chain's rows and follows the scroll box's width.
class TreeView : public QWidget {
    Q_OBJECT

public:
    explicit TreeView(BookTree &tree, QWidget *parent = nullptr);
    ~TreeView() override;

    BookTree &tree() const { return m_tree; }
    // The holder of the top chain's rows.
    TreeRow &holder() { return m_holder; }

    // Stacks every shown row and tells the scroll box the new height.
    void restackAll();
    // The shown rows in display order, as last stacked, and those of them
    // that are items (the rows a reader can choose; the root's is never shown).
    const QList<TreeRow *> &stackedRows() const { return m_stacked; }
    const QList<TreeRow *> &itemRows() const { return m_items; }
    TreeRow *rowAt(const QPoint &pos) const;
    // Shows the keyboard's focus mark (after Tab or a key) or hides it.
    bool focusMarkShown() const { return m_focusMark && hasFocus(); }

    // The rows it knows of go, all of them or one; one moves to another record.
    void forgetRows();
    void forgetRow(TreeRow *row);
    void rowMoved(int from, int to);

    // The accessible interfaces of rows a screen reader has asked for, by record.
    QHash<int, unsigned> accessibleRows;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void hoverOver(TreeRow *row, const RowPart *part);

    BookTree &m_tree;
    TreeRow m_holder;
    QList<TreeRow *> m_stacked;
    QList<TreeRow *> m_items;
    int m_pressedRow = -2; // the record pressed on, -2 for none
    const RowPart *m_pressedPart = nullptr;
    int m_hoveredRow = -2;
    bool m_restacking = false;
    int m_stackedWidth = -1;
    bool m_focusMark = false;
};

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
