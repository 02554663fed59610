/*
 * Lays out, stacks and paints the rows of the tree and passes mouse events from their parts to the
 * BookTree. Layout runs in two stages: restack() walks the open lists and gives each shown row its
 * top, and fitTo() lays out a row again only if its width changed or it was marked stale. Painting
 * and hit-testing then use the stored rectangles, so a change of content must invalidate the row
 * first.
 */
#include "treerow.h"

#include "booktree.h"
#include "records/controlvalues.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace zorvo {

namespace {

constexpr int RowWidthAtCreation = 185;
constexpr int RowHeightAtCreation = 20;
constexpr int LineHeight = 2;
constexpr int LineInset = 2;

} // namespace

void RowPart::mouseDown(TreeRow &, Qt::MouseButton, const QPoint &)
{
}

void RowPart::click(TreeRow &)
{
}

void RowPicture::blank()
{
    if (!picture.isNull()) {
        QImage white(picture.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        picture = white;
    }
}

void MenuPart::mouseDown(TreeRow &row, Qt::MouseButton button, const QPoint &globalPos)
{
    if (button == Qt::RightButton) {
        row.tree().rowMenuRequested(row.record, globalPos);
    }
}

void ClickPart::click(TreeRow &row)
{
    row.tree().click(row.record);
}

TreeRow::TreeRow(BookTree &tree, int tag, TreeRow *holder)
    : record(tag)
    , kind(KindContainer)
    , holderPanel(holder)
    , m_tree(tree)
    , m_width(RowWidthAtCreation)
    , m_rowHeight(RowHeightAtCreation)
{
}

TreeRow::~TreeRow()
{
    // Deletes the whole sub-tree. A row deleted on its own must first be taken out of its holder's
    // list, or it would be deleted twice.
    qDeleteAll(held);
}

bool TreeRow::isVisible() const
{
    for (const TreeRow *row = this; row; row = row->holderPanel) {
        if (!row->shown) {
            return false;
        }
    }
    return m_tree.top() != nullptr;
}

int TreeRow::indentation() const
{
    const TreeRow *item = holderPanel ? holderPanel->owner : nullptr;
    // A sub-list starts where its item's picture ends: under an item at 0 with a picture 16 wide,
    // rows are indented by 16. Rows without an owning item above them start at 0.
    return item ? std::min(item->indentation() + item->picture.picture.width(), ControlLimits::MaxCoordinate) : 0;
}

void TreeRow::update()
{
    if (TreeView *view = m_tree.top(); view && isVisible()) {
        view->update(geometry());
    }
}

void TreeRow::resize()
{
    // Returns before m_stale is cleared, so the row is still laid out once layout is enabled
    // again.
    if (!m_tree.layoutEnabled) {
        return;
    }
    m_stale = false;
    const int indent = indentation();
    const QSize pictureSize = controlSize(picture.picture.size());
    switch (kind) {
    case KindItem: {
        picture.geometry = QRect(QPoint(indent, 0), pictureSize);
        // With indent 16, a 16 by 16 picture and a row 185 wide, left is 32 and the caption gets
        // 153. A caption 34 high and a gap of 2 make the row 36 high.
        const int left = indent + pictureSize.width();
        const int width = std::max(0, m_width - left);
        const int captionHeight = std::min(m_tree.captionHeight(caption, width), ControlLimits::MaxExtent);
        caption.geometry = QRect(left, 0, width, captionHeight);
        textArea.geometry = QRect(left, 0, width, std::max(captionHeight, pictureSize.height()));
        m_rowHeight = textArea.geometry.top() + textArea.geometry.height() + m_tree.rowGap;
        break;
    }
    case KindPictureRow:
        picture.geometry = QRect(indent, 0, std::max(0, m_width - indent), pictureSize.height());
        m_rowHeight = picture.geometry.top() + picture.geometry.height() + m_tree.rowGap;
        break;
    case KindSeparator: {
        const int left = indent + LineInset;
        line.geometry = QRect(left, 0, std::max(0, m_width - left - LineInset), LineHeight);
        m_rowHeight = line.geometry.top() + LineHeight + m_tree.rowGap;
        break;
    }
    case KindContainer:
        break; // its height is that of the rows it holds
    default:
        m_rowHeight = 0; // a kind this program does not know shows nothing
        break;
    }
    update();
}

int TreeRow::fitTo(int width)
{
    if (width != m_width) {
        m_width = width;
        m_stale = true;
    }
    if (m_stale) {
        resize();
    }
    return m_rowHeight;
}

// From y = 0, an item, its open list of two rows and another item, all 20 high, get the item tops
// 0, 20, 40 and 60, and 80 is returned. Containers take part in the walk but are not put in
// `stacked`, which must start empty for stackedIndex to be right.
int TreeRow::restack(int y, int width, QList<TreeRow *> &stacked)
{
    const int start = y;
    for (TreeRow *row : std::as_const(held)) {
        if (!row->shown) {
            // Skipped rows keep their old top and stackedIndex, so check isVisible() before using
            // either.
            continue; // a closed list (or the root) takes no room
        }
        // Set before fitTo(), because resize() ends by repainting the row at this position.
        row->m_top = y;
        if (row->kind == KindContainer) {
            row->m_width = width;
            row->m_rowHeight = row->restack(y, width, stacked);
        } else {
            row->fitTo(width);
            row->stackedIndex = int(stacked.size());
            stacked.append(row);
        }
        y = std::min(y + row->m_rowHeight, QWIDGETSIZE_MAX); // no taller than a widget can be
    }
    return y - start;
}

// Needed when something the rows below inherit changes, such as the width of the item's picture:
// indentation is read only during layout, and an unchanged width alone would not trigger one.
void TreeRow::invalidateHeld()
{
    for (TreeRow *row : std::as_const(held)) {
        row->invalidate();
        row->invalidateHeld();
    }
}

RowPart *TreeRow::partAt(const QPoint &pos)
{
    // The caption lies on the text area and is tested first, cut to the same box that paint()
    // clips it to.
    if (caption.visible && caption.geometry.intersected(textArea.geometry).contains(pos)) {
        return &caption;
    }
    if (textArea.visible && textArea.geometry.contains(pos)) {
        return &textArea;
    }
    if (line.visible && line.geometry.contains(pos)) {
        return &line;
    }
    if (picture.visible && picture.geometry.contains(pos)) {
        return &picture;
    }
    return nullptr;
}

void TreeRow::paint(QPainter &p) const
{
    p.fillRect(QRect(0, 0, m_width, m_rowHeight), Qt::white);
    if (picture.visible && !picture.picture.isNull()) {
        p.drawImage(picture.geometry, picture.picture);
    }
    if (textArea.visible) {
        p.fillRect(textArea.geometry, textArea.color);
    }
    if (caption.visible) {
        // The caption lies inside the text area, which clips it.
        const QRect box = caption.geometry.intersected(textArea.geometry);
        p.fillRect(box, caption.color);
        p.save();
        p.setClipRect(box);
        p.setFont(caption.font.font);
        p.setPen(caption.font.color);
        // Laid out in the full caption rectangle, so clipping hides the overflow without changing
        // the line breaks.
        p.drawText(caption.geometry, CaptionFlags, caption.text);
        p.restore();
    }
    if (line.visible) {
        p.fillRect(line.geometry, line.color);
    }
}

} // namespace zorvo
