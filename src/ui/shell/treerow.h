#pragma once

#include "records/fontrecord.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace zorvo {

class BookTree;
class TreeRow;

// How a caption's text is laid out in its row: wrapped at the row's width.
constexpr int CaptionFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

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

} // namespace zorvo
