/*
 * Stacks the tree's shown rows in one widget, paints them, and turns mouse and keyboard input into
 * calls on the rows and the BookTree. restackAll fills m_stacked from top to bottom and m_items
 * from it; rowAt and paintEvent run a binary search over m_stacked, so both need that order. Press
 * and hover are remembered as record numbers, which forgetRow, forgetRows and rowMoved keep true
 * when rows go or change number. The lists hold plain pointers, so a row must be forgotten here
 * before it is deleted.
 */
#include "treeview.h"

#include "booktree.h"
#include "treeaccessibility.h"
#include "widgets/cursors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace zorvo {

namespace {

// Differs from the -1 given to the holder. The header writes the same -2 as the initial value of
// the pressed and hovered records, so the two must change together.
constexpr int NoRow = -2;

} // namespace

TreeView::TreeView(BookTree &tree, QWidget *parent)
    : QWidget(parent)
    , m_tree(tree)
    , m_holder(tree, -1, nullptr)
{
    // Before anything asks for its accessible interface, which is kept.
    installTreeAccessibility();
    setObjectName(QStringLiteral("Tarmypanel"));
    // The view paints every pixel itself: white, then the rows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(treeAccessibleName());
}

TreeView::~TreeView()
{
    treeAccessibilityReset(this);
}

void TreeView::restackAll()
{
    // syncScrollArea can resize the view, which leads back here through resizeEvent; the nested
    // call returns, and the loop below sees the new width itself.
    if (m_restacking) {
        return;
    }
    m_restacking = true;
    // A scroll bar that comes or goes changes the width: stack once more.
    for (int pass = 0; pass < 3; ++pass) {
        m_stackedWidth = width();
        m_stacked.clear();
        setMinimumHeight(m_holder.restack(0, m_stackedWidth, m_stacked));
        m_items.clear();
        for (TreeRow *row : std::as_const(m_stacked)) {
            // itemIndex is the row's place in m_items, or -1 for a row that is not an item: item,
            // other, item get 0, -1, 1.
            row->itemIndex = -1;
            if (row->kind == KindItem && row->record != 0) {
                row->itemIndex = int(m_items.size());
                m_items.append(row);
            }
        }
        m_tree.syncScrollArea();
        // Settled when syncing left the width alone. If a scroll bar narrows 300 to 283, the
        // second pass stacks at 283; the limit of three passes stops a bar that keeps coming and
        // going.
        if (width() == m_stackedWidth) {
            break;
        }
    }
    m_restacking = false;
    update();
    treeAccessibilityChanged(this);
}

void TreeView::forgetRows()
{
    m_stacked.clear();
    m_items.clear();
    m_hoveredRow = NoRow;
    m_pressedRow = NoRow;
    m_pressedPart = nullptr;
    treeAccessibilityReset(this);
}

void TreeView::forgetRow(TreeRow *row)
{
    if (m_hoveredRow == row->record) {
        m_hoveredRow = NoRow;
        unsetCursor();
    }
    if (m_pressedRow == row->record) {
        m_pressedRow = NoRow;
        m_pressedPart = nullptr;
    }
    m_stacked.removeAll(row);
    m_items.removeAll(row);
    treeRowRemoved(this, row->record);
}

// A row keeps its hover or press under its new number; otherwise a release after the move would
// not match the press and the click would be lost.
void TreeView::rowMoved(int from, int to)
{
    if (m_hoveredRow == from) {
        m_hoveredRow = to;
    }
    if (m_pressedRow == from) {
        m_pressedRow = to;
    }
    treeRowMoved(this, from, to);
}

TreeRow *TreeView::rowAt(const QPoint &pos) const
{
    // Finds the first row that starts below the point; the one before it is the candidate. With
    // rows at 0, 20 and 50, y = 30 gives the row at 20, or null if that row is less than 11 pixels
    // high.
    const auto it = std::upper_bound(m_stacked.begin(), m_stacked.end(), pos.y(),
                                     [](int y, const TreeRow *row) { return y < row->y(); });
    if (it == m_stacked.begin()) {
        return nullptr;
    }
    TreeRow *row = *(it - 1);
    return pos.y() < row->y() + row->height() ? row : nullptr;
}

void TreeView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, Qt::white);
    auto it = std::upper_bound(m_stacked.begin(), m_stacked.end(), area.top(),
                               [](int y, const TreeRow *row) { return y < row->y(); });
    // One step back, so that a row that begins above the dirty area but reaches into it is painted
    // too.
    if (it != m_stacked.begin()) {
        --it;
    }
    for (; it != m_stacked.end() && (*it)->y() <= area.bottom(); ++it) {
        p.save();
        p.translate(0, (*it)->y());
        (*it)->paint(p);
        p.restore();
    }
    if (focusMarkShown()) {
        TreeRow *row = m_tree.row(m_tree.focusItem());
        if (!row && !m_stacked.isEmpty()) {
            row = m_stacked.first(); // nothing chosen yet: the keyboard starts at the top
        }
        if (row && row->isVisible()) {
            const QRect text
                = row->textArea.visible ? row->textArea.geometry : QRect(0, 0, row->width(), row->height());
            p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence
            // the trim.
            p.drawRect(text.translated(0, row->y()).adjusted(0, 0, -1, -1));
        }
    }
}

void TreeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (width() != m_stackedWidth) {
        restackAll();
    }
}

void TreeView::mousePressEvent(QMouseEvent *event)
{
    m_focusMark = false;
    TreeRow *row = rowAt(event->position().toPoint());
    if (!row) {
        // The empty area below the rows belongs to the scroll box (its own menu).
        event->ignore();
        return;
    }
    // A row takes its presses: they never reach the scroll box behind it.
    event->accept();
    RowPart *part = row->partAt(event->position().toPoint() - QPoint(0, row->y()));
    m_pressedRow = row->record;
    m_pressedPart = part;
    if (part) {
        part->mouseDown(*row, event->button(), event->globalPosition().toPoint());
    }
}

void TreeView::mouseReleaseEvent(QMouseEvent *event)
{
    // The press ends before click runs, whatever the button, so nothing of it is left over if the
    // click rebuilds the rows.
    const int pressedRow = std::exchange(m_pressedRow, NoRow);
    const RowPart *pressedPart = std::exchange(m_pressedPart, nullptr);
    TreeRow *row = rowAt(event->position().toPoint());
    if (!row && pressedRow == NoRow) {
        event->ignore();
        return;
    }
    event->accept();
    if (!row || row->record != pressedRow || !pressedPart) {
        return;
    }
    // A click is a press and a release of the left button on the same part.
    RowPart *part = row->partAt(event->position().toPoint() - QPoint(0, row->y()));
    if (event->button() == Qt::LeftButton && part == pressedPart) {
        part->click(*row);
    }
}

void TreeView::mouseMoveEvent(QMouseEvent *event)
{
    TreeRow *row = rowAt(event->position().toPoint());
    hoverOver(row, row ? row->partAt(event->position().toPoint() - QPoint(0, row->y())) : nullptr);
    event->accept();
}

void TreeView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hoverOver(nullptr, nullptr);
}

void TreeView::hoverOver(TreeRow *row, const RowPart *part)
{
    // The caption lies in the text area: moving between the two keeps the hover.
    const bool over = row && (part == &row->textArea || part == &row->caption);
    const int hovered = over ? row->record : NoRow;
    if (hovered == m_hoveredRow) {
        return;
    }
    // The row being left is told before the row being entered, and each time m_hoveredRow already
    // holds the new state.
    if (TreeRow *old = m_tree.row(m_hoveredRow)) {
        m_hoveredRow = NoRow;
        m_tree.rowHovered(*old, false);
    }
    m_hoveredRow = hovered;
    if (over) {
        m_tree.rowHovered(*row, true);
    }
}

void TreeView::keyPressEvent(QKeyEvent *event)
{
    // Shift and the keypad flag are not in this mask, so keys pressed with them still reach the
    // tree.
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) {
        event->ignore(); // the main window's shortcuts
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        m_focusMark = true;
        m_tree.keyPressed(event->key());
        update();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TreeView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // A click leaves the mark to mousePressEvent, which hides it; other ways of getting the focus,
    // Tab among them, show it.
    if (event->reason() != Qt::MouseFocusReason) {
        m_focusMark = true;
    }
    update();
    treeFocusMoved(this, m_tree.focusItem());
}

void TreeView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace zorvo
