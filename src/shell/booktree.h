#pragma once

#include "book/bookrecords.h"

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
class Tmainpanel;

// What the themes tree asks of the other windows. Every default does nothing,
// so a tree works on its own until the program wires it in.
class TreeServices {
public:
    virtual ~TreeServices() = default;
    // Shows a page in the browser pane: the program's directory and the page.
    virtual void ShowPage(const QString &path) { Q_UNUSED(path) }
    // The captions of the items that back, forward and contents lead to;
    // the navigation window words them with NavigationHint().
    virtual void SetNavigationHints(const QString &back, const QString &forward, const QString &contents)
    {
        Q_UNUSED(back)
        Q_UNUSED(forward)
        Q_UNUSED(contents)
    }
    // An item with a test link was selected: -1 the whole list, n >= 0 test
    // n; a link that names no test opens nothing.
    virtual void OpenTestFromItem(int testLink) { Q_UNUSED(testLink) }
    // The authoring menu of the tree, for the record with index tag.
    virtual void PopupTreeMenu(const QPoint &globalPos, int tag)
    {
        Q_UNUSED(globalPos)
        Q_UNUSED(tag)
    }
};

// The default state pictures, 16 x 16 on a transparent ground: 0 a
// down-pointing triangle (closed), 1 a small square (no sub-items), 2 an
// up-pointing triangle (open).
const QList<QImage> &TreeImageList();

// The parts of a row. A row is one widget, its row panel; the state picture,
// the text area, the caption and the separator line are rectangles that the
// panel draws and whose mouse events it hands on. Each part knows how it
// reacts; the parts that react alike share the code.
class RowPart {
public:
    virtual ~RowPart() = default;

    QRect geometry; // in the row panel's coordinates
    bool visible = false;

    virtual void Mousedown(Tmainpanel &row, Qt::MouseButton button, const QPoint &globalPos);
    virtual void Click(Tmainpanel &row);
};

// The state picture. A picture row stretches it over the row.
class Tarrowimage : public RowPart {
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

    void Mousedown(Tmainpanel &row, Qt::MouseButton button, const QPoint &globalPos) override;
};

// A part that selects its item on a click and shows the row's cursor.
class ClickPart : public MenuPart {
public:
    Qt::CursorShape cursor = Qt::ArrowCursor;

    void Click(Tmainpanel &row) override;
};

// The text area right of the picture.
class Trxpanel : public ClickPart { };

// The caption: word-wrapping, as high as its text at the text area's width.
class Trxlab : public ClickPart {
public:
    QString text;
    TFont font;
};

// The separator line, in the record's normal colour.
class Tjustbevel : public MenuPart { };

// The row panel of a record. A container's panel also holds the rows of its
// sub-list, stacked top to bottom in display order; it is shown exactly while
// the list is open.
class Tmainpanel : public QWidget {
    Q_OBJECT

public:
    Tmainpanel(BookTree &tree, int tag, QWidget *holder);

    BookTree &tree() const { return m_tree; }

    int Tag; // the record's index; -1 for the top of the tree
    int kind; // the record's kind; KindContainer for every holder
    Tmainpanel *holderPanel = nullptr; // the panel that holds this row
    Tmainpanel *owner = nullptr; // a sub-list's item, whose picture sets the indent
    QList<Tmainpanel *> held; // the rows this panel holds, in stacking order

    Tarrowimage picture;
    Trxpanel textArea;
    Trxlab caption;
    Tjustbevel line;

    // Re-lays out the row at its width, when the tree's layout is enabled.
    void Resize();
    // The row's height at this width, laid out again when it is out of date.
    int fitTo(int width);
    // Stacks the shown rows it holds at this width; returns their height.
    int restack(int width);
    // The row must be laid out again before it is next shown.
    void invalidate() { m_stale = true; }
    void invalidateHeld();
    int indentation() const;
    bool hovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    RowPart *partAt(const QPoint &pos);
    void hoverOver(RowPart *part);

    BookTree &m_tree;
    RowPart *m_pressed = nullptr;
    int m_width;
    int m_rowHeight;
    bool m_stale = true;
    bool m_hovered = false;
};

// The top of the tree inside ThemesList: it holds the top chain's rows and
// follows the scroll box's width.
class Tarmypanel : public Tmainpanel {
    Q_OBJECT

public:
    Tarmypanel(BookTree &tree, QWidget *parent = nullptr);

    // Stacks every shown row and tells the scroll box the new height.
    void restackAll();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_restacking = false;
    int m_stackedWidth = -1;
};

// The themes tree: the rows of the book's tree records in ThemesList, the
// selection, and the reader's navigation over them.
class BookTree : public QObject {
    Q_OBJECT

public:
    // It shows the book's tree records; the session gives the mode and the
    // folder the pages lie in.
    BookTree(Book &book, const Session &session, QScrollArea *themesList, TreeServices *services = nullptr,
             QObject *parent = nullptr);
    ~BookTree() override;

    void setServices(TreeServices *services) { m_services = services ? services : &m_noServices; }

    int CurrentItem = 0; // the selected record
    bool LayoutEnabled = true; // false while rows are being created
    int RowGap = 3; // pixels below each row

    // Builds every row from the tree records, all lists closed.
    void Build();
    // Creates the row of record r in holder and puts it in its place;
    // returns the holder for the records that follow r.
    Tmainpanel *BuildRow(Tmainpanel *holder, int r);
    // Lays out record r's row again and restacks the tree.
    void RelayoutRow(int r);

    void Mark(int a);
    void Select(int a);
    void Click(int r);
    void Forward();
    void Back();
    void Contents();
    // After the browser completed a navigation: selects the item whose page
    // it reached, if the page is not the current item's.
    void BrowserSync(const QString &url);

    // Closes the lists from r (the first open record of a chain) on.
    void CloseLists(int r);
    // Every record of the chain (TopChain or a container) in its normal colour.
    void ResetColours(int chain);
    // Every shown sub-list panel takes the height of what it shows.
    void RefitSubLists();
    // Gives r a new state and draws its picture for it.
    void SetState(int r, std::int32_t state);

    Tmainpanel *row(int r) const { return r >= 0 && r < m_rows.size() ? m_rows[r] : nullptr; }
    int rowCount() const { return int(m_rows.size()); }
    Tarmypanel *top() const { return m_top.data(); }
    QScrollArea *themesList() const { return m_themesList; }

    // Used by the rows.
    void rowMenuRequested(int r, const QPoint &globalPos);
    void rowHovered(Tmainpanel &row, bool hovered);
    void syncScrollArea();

private:
    Tmainpanel *createRow(Tmainpanel *holder, int r);
    void clearRows();
    void markPath(int a, int depth);
    void setRowColour(int r, std::int32_t colour);
    void scrollIntoView(int r);
    void followTestLink(int r);
    QString captionOf(int r) const;
    QImage pictureFor(const TTreeItem &item, std::int32_t state) const;
    TFont fontOf(const TFontRec &rec);
    int captionHeight(const Trxlab &caption, int width) const;
    bool valid(int r) const;

    friend class Tmainpanel;

    Book &m_book;
    const Session &m_session;
    QScrollArea *m_themesList;
    TreeServices m_noServices;
    TreeServices *m_services = &m_noServices;
    QPointer<Tarmypanel> m_top; // owned by the scroll box
    QList<Tmainpanel *> m_rows;
    QHash<QByteArray, TFont> m_fonts; // the few fonts a book uses, shared by its rows
};

} // namespace zorvo
