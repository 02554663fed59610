#pragma once

#include "treerow.h"

#include <QHash>
#include <QList>
#include <QWidget>

namespace zorvo {

class BookTree;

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

} // namespace zorvo
