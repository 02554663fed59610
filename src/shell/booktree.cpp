/*
 * Shows the records of a book's tree as a stack of row widgets in a scroll area. Build makes a
 * panel for each record it reaches through the next and first links; a sub-list is a container
 * panel that holds its own rows and is hidden while closed. Clicks run from a row's parts through
 * Click and Select to markPath, which opens, closes and colours, and restackAll then fits widths
 * and heights from the top down. m_rows maps record indexes to panels, so it has to keep in step
 * with Treearray.
 */
#include "booktree.h"

#include "book/session.h"
#include "widgets/cursors.h"

#include "book/treenavigation.h"
#include "records/colour.h"
#include "records/controlvalues.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

namespace zorvo {

namespace {

constexpr int RowWidthAtCreation = 185;
constexpr int RowHeightAtCreation = 20;
constexpr int LineHeight = 2;
constexpr int LineInset = 2;
constexpr int CaptionFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// The picture field that belongs to a state; other states show none.
std::int32_t pictureField(const TTreeItem &item, std::int32_t state)
{
    switch (state) {
    case StateClosed:
        return item.closedPicture;
    case StateLeaf:
        return item.leafPicture;
    case StateOpen:
        return item.openPicture;
    default:
        return NoPicture;
    }
}

bool opensAndCloses(std::int32_t state)
{
    return state == StateClosed || state == StateOpen;
}

} // namespace

// The position in the list is the state value: pictureFor reads images[state], so the shapes must
// stay in the order of the states. The list is made once, and copies of its images share their
// cacheKey, by which SetState sees that a row already shows the same picture.
const QList<QImage> &TreeImageList()
{
    static const QList<QImage> images = [] {
        const QColor blue(40, 100, 200);
        const QPolygonF down { QPointF(2, 4), QPointF(14, 4), QPointF(8, 12) };
        const QPolygonF up { QPointF(2, 12), QPointF(14, 12), QPointF(8, 4) };
        QList<QImage> list;
        for (int n = 0; n < 3; ++n) {
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(blue);
            if (n == 0) {
                p.drawPolygon(down);
            } else if (n == 1) {
                p.drawRect(QRectF(5, 5, 6, 6));
            } else {
                p.drawPolygon(up);
            }
            p.end();
            list.append(image);
        }
        return list;
    }();
    return images;
}

// --- Row parts ---

void RowPart::Mousedown(Tmainpanel &, Qt::MouseButton, const QPoint &)
{
}

void RowPart::Click(Tmainpanel &)
{
}

// Keeps the size and loses only the drawing, so the caption and the sub-list's indent, which
// follow the picture's width, stay where they were.
void Tarrowimage::blank()
{
    if (!picture.isNull()) {
        QImage white(picture.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        picture = white;
    }
}

void MenuPart::Mousedown(Tmainpanel &row, Qt::MouseButton button, const QPoint &globalPos)
{
    if (button == Qt::RightButton) {
        row.tree().rowMenuRequested(row.Tag, globalPos);
    }
}

void ClickPart::Click(Tmainpanel &row)
{
    row.tree().Click(row.Tag);
}

// --- Row panel ---

Tmainpanel::Tmainpanel(BookTree &tree, int tag, QWidget *holder)
    : QWidget(holder)
    , Tag(tag)
    , kind(KindContainer)
    , m_tree(tree)
    , m_width(RowWidthAtCreation)
    , m_rowHeight(RowHeightAtCreation)
{
    // The panel paints every pixel itself: white, then its parts.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
    setMouseTracking(true);
    resize(RowWidthAtCreation, RowHeightAtCreation);
}

// Adds up the pictures of the items above, found through the owner of each holder. With pictures
// 16 wide, a top row gets 0, a row in its sub-list 0 + 16 = 16 and one a level deeper 16 + 16 =
// 32.
int Tmainpanel::indentation() const
{
    const Tmainpanel *item = holderPanel ? holderPanel->owner : nullptr;
    return item ? std::min(item->indentation() + item->picture.picture.width(), ControlLimits::MaxCoordinate) : 0;
}

// Places the parts for the current m_width and works out m_rowHeight; moving the rows below is
// left to restack. While LayoutEnabled is off it returns before clearing m_stale, so a pending
// layout is not lost.
void Tmainpanel::Resize()
{
    if (!m_tree.LayoutEnabled) {
        return;
    }
    m_stale = false;
    const int indent = indentation();
    const QSize shown = ControlSize(picture.picture.size());
    switch (kind) {
    case KindItem: {
        picture.geometry = QRect(QPoint(indent, 0), shown);
        // For m_width 185, indent 16 and a picture 16 by 16, left is 32 and the caption gets 153.
        // A caption 15 high still gives a text area of 16, and with RowGap 3 the row takes 19.
        const int left = indent + shown.width();
        const int width = std::max(0, m_width - left);
        const int captionHeight = std::min(m_tree.captionHeight(caption, width), ControlLimits::MaxExtent);
        caption.geometry = QRect(left, 0, width, captionHeight);
        textArea.geometry = QRect(left, 0, width, std::max(captionHeight, shown.height()));
        m_rowHeight = textArea.geometry.top() + textArea.geometry.height() + m_tree.RowGap;
        break;
    }
    case KindPictureRow:
        picture.geometry = QRect(indent, 0, std::max(0, m_width - indent), shown.height());
        m_rowHeight = picture.geometry.top() + picture.geometry.height() + m_tree.RowGap;
        break;
    case KindSeparator: {
        const int left = indent + LineInset;
        line.geometry = QRect(left, 0, std::max(0, m_width - left - LineInset), LineHeight);
        m_rowHeight = line.geometry.top() + LineHeight + m_tree.RowGap;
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

// A container is stacked anew on each call, since rows deep inside may have changed without it
// being marked. Any other row is laid out again only when its width changed or it is stale.
int Tmainpanel::fitTo(int width)
{
    if (kind == KindContainer) {
        m_width = width;
        m_rowHeight = restack(width);
        return m_rowHeight;
    }
    if (width != m_width) {
        m_width = width;
        m_stale = true;
    }
    if (m_stale) {
        Resize();
    }
    return m_rowHeight;
}

// Places the shown rows under each other and returns their total height; together with fitTo it
// walks down through the open sub-lists. Rows of 19, 19 and 5 land at 0, 19 and 38 and give 43.
// Hidden rows are not fitted, so a list that is shown again needs a new restack.
int Tmainpanel::restack(int width)
{
    int y = 0;
    for (Tmainpanel *row : std::as_const(held)) {
        if (row->isHidden()) {
            continue; // a closed list (or the root) takes no room
        }
        const int height = row->fitTo(width);
        row->setGeometry(0, y, width, height);
        y = std::min(y + height, QWIDGETSIZE_MAX); // no taller than a widget can be
    }
    return y;
}

// Only marks the rows; their layout waits for the next fitTo that reaches them.
void Tmainpanel::invalidateHeld()
{
    for (Tmainpanel *row : std::as_const(held)) {
        row->invalidate();
        row->invalidateHeld();
    }
}

void Tmainpanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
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
        p.setClipRect(box);
        p.setFont(caption.font.font);
        p.setPen(caption.font.color);
        p.drawText(caption.geometry, CaptionFlags, caption.text);
        p.setClipping(false);
    }
    if (line.visible) {
        p.fillRect(line.geometry, line.color);
    }
}

// The caption is tested before the text area because it lies inside it and would otherwise never
// be found. It counts only where paintEvent draws it. The result points to a member of this panel
// and must not outlive it.
RowPart *Tmainpanel::partAt(const QPoint &pos)
{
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

void Tmainpanel::mousePressEvent(QMouseEvent *event)
{
    // A row takes its presses: they never reach the scroll box behind it.
    event->accept();
    m_pressed = partAt(event->position().toPoint());
    if (m_pressed) {
        m_pressed->Mousedown(*this, event->button(), event->globalPosition().toPoint());
    }
}

void Tmainpanel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Cleared before the click is handled, so one press counts for one release at most.
    RowPart *pressed = std::exchange(m_pressed, nullptr);
    // A click is a press and a release of the left button on the same part.
    if (event->button() == Qt::LeftButton && pressed && partAt(event->position().toPoint()) == pressed) {
        pressed->Click(*this);
    }
}

void Tmainpanel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    hoverOver(partAt(event->position().toPoint()));
}

void Tmainpanel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hoverOver(nullptr);
}

// Tells the tree only when the hover begins or ends, not on every move, as each report may lay the
// row out again.
void Tmainpanel::hoverOver(RowPart *part)
{
    // The caption lies in the text area: moving between the two keeps the hover.
    const bool over = part == &textArea || part == &caption;
    if (over != m_hovered) {
        m_hovered = over;
        m_tree.rowHovered(*this, over);
    }
}

// --- The top of the tree ---

Tarmypanel::Tarmypanel(BookTree &tree, QWidget *parent)
    : Tmainpanel(tree, -1, parent)
{
    setObjectName(QStringLiteral("Tarmypanel"));
}

// setMinimumHeight and syncScrollArea can resize this panel and so come back here through
// resizeEvent; m_restacking stops that inner call, and the loop checks the width instead. If a
// scroll bar takes 15 from a width of 185, the second pass stacks at 170. The limit of three
// passes ends the case of a bar that keeps coming and going.
void Tarmypanel::restackAll()
{
    if (m_restacking) {
        return;
    }
    m_restacking = true;
    // A scroll bar that comes or goes changes the width: stack once more.
    for (int pass = 0; pass < 3; ++pass) {
        m_stackedWidth = width();
        setMinimumHeight(restack(m_stackedWidth));
        tree().syncScrollArea();
        if (width() == m_stackedWidth) {
            break;
        }
    }
    m_restacking = false;
}

void Tarmypanel::resizeEvent(QResizeEvent *event)
{
    Tmainpanel::resizeEvent(event);
    // A change of height alone moves no row, and restackAll itself causes such changes.
    if (width() != m_stackedWidth) {
        restackAll();
    }
}

void Tarmypanel::mousePressEvent(QMouseEvent *event)
{
    // The empty area below the rows belongs to the scroll box (its own menu).
    event->ignore();
}

void Tarmypanel::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}

// --- The tree ---

BookTree::BookTree(Book &book, const Session &session, QScrollArea *themesList, TreeServices *services, QObject *parent)
    : QObject(parent)
    , m_book(book)
    , m_session(session)
    , m_themesList(themesList)
{
    setServices(services);
    m_top = new Tarmypanel(*this);
    if (m_themesList) {
        // A widget given to a scroll area that is already visible has to be shown explicitly.
        const bool visible = m_themesList->isVisible();
        m_themesList->setWidget(m_top);
        if (visible) {
            m_top->show();
        }
    }
}

BookTree::~BookTree()
{
    // The rows call back into the tree, so they go with it.
    delete m_top.data();
}

bool BookTree::valid(int r) const
{
    return r >= 0 && r < m_book.Treearray.size();
}

TFont BookTree::fontOf(const TFontRec &rec)
{
    // The key is the record's fields as bytes, with the name last because it alone varies in
    // length. FontFromRec runs once for each distinct key, which matters on hover, where the font
    // is asked for each time.
    QByteArray key;
    key.reserve(10 + rec.Name.length);
    key.append(char(rec.Charset))
        .append(reinterpret_cast<const char *>(&rec.Color), sizeof rec.Color)
        .append(reinterpret_cast<const char *>(&rec.Size), sizeof rec.Size)
        .append(char(rec.Style))
        .append(rec.Name.rawText());
    auto it = m_fonts.constFind(key);
    if (it == m_fonts.constEnd()) {
        it = m_fonts.insert(key, FontFromRec(rec));
    }
    return *it;
}

int BookTree::captionHeight(const Trxlab &caption, int width) const
{
    const QFontMetrics metrics(caption.font.font);
    if (caption.text.isEmpty()) {
        return metrics.height(); // an empty caption keeps the height of a line
    }
    // The box is 1 << 20 high so that in practice only the width limits the wrapping, and at least
    // 1 wide because a deep indent can leave the caption no room.
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), CaptionFlags, caption.text).height();
}

QImage BookTree::pictureFor(const TTreeItem &item, std::int32_t state) const
{
    const std::int32_t index = pictureField(item, state);
    if (index == DefaultPicture) {
        const QList<QImage> &images = TreeImageList();
        return state >= 0 && state < images.size() ? images[state] : QImage();
    }
    return m_book.Pictures.picture(index); // null for none, or a picture the store cannot show
}

QString BookTree::captionOf(int r) const
{
    return valid(r) ? m_book.Treearray[r].caption.text() : QString();
}

// Makes the panel for record r and enters it in m_rows, but leaves the holder's held list and the
// row's owner to Build and BuildRow. The holder is also the Qt parent, so deleting a container
// deletes the rows in it.
Tmainpanel *BookTree::createRow(Tmainpanel *holder, int r)
{
    const TTreeItem &item = m_book.Treearray[r];
    auto *row = new Tmainpanel(*this, r, holder);
    row->holderPanel = holder;
    row->kind = item.kind;
    switch (item.kind) {
    case KindContainer:
        row->hide(); // a list starts closed; hidden before its rows come, they cost nothing to show yet
        break;
    case KindItem: {
        const QColor colour = TColor::toQColor(item.normalColor);
        const Qt::CursorShape cursor = CursorFromCode(item.cursor);
        row->picture.visible = true;
        row->picture.picture = pictureFor(item, item.state);
        row->textArea.visible = true;
        row->textArea.color = colour;
        row->textArea.cursor = cursor;
        row->caption.visible = true;
        row->caption.color = colour;
        row->caption.cursor = cursor;
        row->caption.text = item.caption.text();
        row->caption.font = fontOf(item.normalFont);
        break;
    }
    case KindPictureRow:
        row->picture.visible = true;
        row->picture.stretch = true;
        row->picture.picture = pictureFor(item, item.state);
        break;
    case KindSeparator:
        row->line.visible = true;
        row->line.color = TColor::toQColor(item.normalColor);
        break;
    default:
        break;
    }
    if (r >= m_rows.size()) {
        m_rows.resize(r + 1);
    }
    m_rows[r] = row;
    return row;
}

void BookTree::clearRows()
{
    if (m_top) {
        qDeleteAll(m_top->held); // each panel takes the rows it holds with it
        m_top->held.clear();
    }
    m_rows.clear();
}

// Deletes the old panels, so row pointers from before the call are dead. Layout, the scroll bar
// and the top panel are switched off meanwhile, and one restack at the end serves all rows.
void BookTree::Build()
{
    Treearray &items = m_book.Treearray;
    RecomputeStates(items);
    clearRows();
    if (items.isEmpty() || !m_top) {
        return;
    }
    m_rows.fill(nullptr, items.size());
    RowGap = 3;
    const Qt::ScrollBarPolicy policy = m_themesList ? m_themesList->verticalScrollBarPolicy() : Qt::ScrollBarAsNeeded;
    if (m_themesList) {
        m_themesList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    LayoutEnabled = false;
    // Rows made under a hidden holder are neither shown nor polished now:
    // only the rows of the top chain are, when the holder shows again.
    const bool shown = !m_top->isHidden();
    m_top->hide();

    // Display order, without recursion: a record, its sub-list, its next.
    struct Step {
        int r;
        Tmainpanel *holder;
        Tmainpanel *owner; // the item of a sub-list's container
    };
    QList<Step> pending { { 0, m_top, nullptr } };
    while (!pending.isEmpty()) {
        const Step step = pending.takeLast();
        if (!valid(step.r) || m_rows[step.r]) {
            continue; // a link out of the array, or back into the tree
        }
        Tmainpanel *row = createRow(step.holder, step.r);
        row->owner = step.owner;
        step.holder->held.append(row);
        const TTreeItem &item = items[step.r];
        Tmainpanel *holder = item.kind == KindContainer ? row : step.holder;
        // The last entry comes off first, so first is pushed after next. With next leading from 0
        // to 1 to 4, first of 1 at 2 and next of 2 at 3, the panels are made as 0, 1, 2, 3, 4;
        // container 2 holds 3, while 4 goes to the holder of 1.
        pending.append({ item.next, holder, nullptr });
        pending.append({ item.first, holder, row });
    }

    LayoutEnabled = true;
    if (Tmainpanel *root = row(0)) {
        root->hide(); // the root's page is the start page; its row is never shown
    }
    CurrentItem = 0;
    if (m_themesList) {
        m_themesList->setVerticalScrollBarPolicy(policy);
    }
    if (shown) {
        m_top->show();
    }
    RefitSubLists();
}

// Adds the panel of one record to a built tree. The record must already be linked in Treearray,
// since its place comes from its parent or previous sibling there. Returns the new panel for a
// container, otherwise the holder passed in.
Tmainpanel *BookTree::BuildRow(Tmainpanel *holder, int r)
{
    if (!holder || !valid(r)) {
        return holder;
    }
    const Treearray &items = m_book.Treearray;
    Tmainpanel *row = createRow(holder, r);
    const auto below = [&](int index) -> qsizetype {
        const qsizetype at = holder->held.indexOf(this->row(index));
        return at >= 0 ? at + 1 : 0;
    };
    qsizetype at = 0;
    if (items[r].kind == KindContainer) {
        const int parent = ParentOfContainer(items, r);
        row->owner = this->row(parent);
        at = below(parent);
    } else {
        // Below the previous sibling, or below its sub-list when it has one;
        // the first of a chain goes to the top of its holder.
        const int p = PreviousSibling(items, r);
        if (p > 0 && items[p].kind != KindContainer) {
            // A sub-list's container stands right after its item in the same holder; a new sibling
            // placed directly below the item would come between the two.
            at = below(valid(items[p].first) ? items[p].first : p);
        }
        // A child made under a parent that is already shown stays hidden until it is shown itself.
        // A container is left hidden, as a closed list.
        row->show();
    }
    holder->held.insert(at, row);
    RefitSubLists();
    return items[r].kind == KindContainer ? row : holder;
}

// The row is marked first: if layout is switched off just now, the mark outlasts Resize and a
// later fitTo catches up.
void BookTree::RelayoutRow(int r)
{
    if (Tmainpanel *panel = row(r)) {
        panel->invalidate();
        panel->Resize();
        RefitSubLists();
    }
}

void BookTree::RefitSubLists()
{
    if (m_top) {
        m_top->restackAll();
    }
}

void BookTree::syncScrollArea()
{
    if (m_themesList) {
        // The scroll box fits its content and its bar to the new height now,
        // so that a row can be scrolled into view straight away.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_themesList, &request);
    }
}

// Writes the state to the record even when it has no panel, then brings the picture into line.
// Rows are only marked for layout here; the caller has to restack, as Mark does after markPath.
void BookTree::SetState(int r, std::int32_t state)
{
    if (!valid(r)) {
        return;
    }
    TTreeItem &item = m_book.Treearray[r];
    const bool changed = item.state != state;
    item.state = state;
    Tmainpanel *panel = row(r);
    if (!panel) {
        return;
    }
    const QImage next = pictureFor(item, state);
    if (!changed && (next.isNull() || next.cacheKey() == panel->picture.picture.cacheKey())) {
        return; // the same picture again
    }
    const int oldWidth = panel->picture.picture.width();
    // The old picture is blanked first, so "no picture" leaves a white area.
    if (next.isNull()) {
        panel->picture.blank();
    } else {
        panel->picture.picture = next;
    }
    panel->invalidate();
    panel->update();
    // Should the picture grow from 16 to 24, the rows of the sub-list move 8 to the right and
    // their captions get 8 less.
    if (panel->picture.picture.width() != oldWidth) {
        if (Tmainpanel *list = row(item.first)) {
            list->invalidateHeld(); // the sub-list's indent follows the picture
        }
    }
}

// Changes the panel alone, not the record, and repaints only on a real change, as whole chains are
// recoloured at a time.
void BookTree::setRowColour(int r, std::int32_t colour)
{
    Tmainpanel *panel = row(r);
    if (!panel) {
        return;
    }
    const QColor c = TColor::toQColor(colour);
    if (panel->textArea.color != c || panel->caption.color != c) {
        panel->textArea.color = c;
        panel->caption.color = c;
        panel->update();
    }
}

// Closes r, the records after it in its chain and their sub-lists at any depth; those before r are
// left alone. A list of pending indexes replaces recursion, and seen stops links that form a loop.
// Hidden lists give up their room only when the caller restacks.
void BookTree::CloseLists(int r)
{
    Treearray &items = m_book.Treearray;
    QList<bool> seen(items.size(), false);
    QList<int> pending { r };
    while (!pending.isEmpty()) {
        const int x = pending.takeLast();
        if (!valid(x) || seen[x]) {
            continue;
        }
        seen[x] = true;
        const TTreeItem &item = items[x];
        pending.append(item.next);
        if (item.kind == KindItem) {
            setRowColour(x, item.normalColor);
            if (opensAndCloses(item.state)) {
                SetState(x, StateClosed);
            }
        }
        if (valid(item.first)) {
            items[x].open = 0;
            if (Tmainpanel *list = row(item.first)) {
                list->hide();
            }
            pending.append(item.first);
        }
    }
}

// Recolours one chain, not the sub-lists under it. The head, the root or a container, is skipped
// by starting at its next, and steps ends a chain that loops.
void BookTree::ResetColours(int chain)
{
    const Treearray &items = m_book.Treearray;
    const int start = chain == TopChain ? 0 : chain;
    if (!valid(start)) {
        return;
    }
    int x = items[start].next;
    for (qsizetype steps = items.size(); steps > 0 && valid(x); --steps, x = items[x].next) {
        setRowColour(x, items[x].normalColor);
    }
}

void BookTree::Mark(int a)
{
    if (!valid(a)) {
        return;
    }
    markPath(a, 0);
    RefitSubLists();
}

// Closes what is open beside a, opens the way down to it and highlights it. Items opened on the
// way stay highlighted too, because ResetColours touches only the chain it is given. depth stops
// parents that link in a circle.
void BookTree::markPath(int a, int depth)
{
    Treearray &items = m_book.Treearray;
    const int chain = ChainOf(items, a);

    int open = -1;
    int x = chain == TopChain ? 0 : chain;
    for (qsizetype steps = items.size(); steps > 0 && valid(x); --steps, x = items[x].next) {
        if (items[x].open) {
            open = x;
            break;
        }
    }
    if (open >= 0) {
        // In a chain of 1, 5 and 9 with 1 open, a click on 5 starts here at 1: all three get their
        // normal colours, the list of 1 closes, and the code below then opens that of 5.
        CloseLists(open);
        if (open == a) {
            // A click on an open item closes it and leaves it highlighted.
            setRowColour(a, items[a].selectedColor);
            return;
        }
    } else if (chain != TopChain) {
        // A record inside a closed list opens the lists above it first.
        const int parent = ParentOfContainer(items, chain);
        if (parent >= 0 && !items[parent].open && depth < items.size()) {
            markPath(parent, depth + 1);
        }
    }

    const int list = items[a].first;
    if (valid(list)) {
        // An open record in this chain was dealt with above, so a is closed by now and the flip
        // opens its list.
        items[a].open = items[a].open ? 0 : 1;
        if (Tmainpanel *panel = row(list)) {
            panel->setVisible(items[a].open);
        }
    }
    if (items.size() < 2) {
        return;
    }
    ResetColours(chain);
    setRowColour(a, items[a].selectedColor);
    if (opensAndCloses(items[a].state)) {
        SetState(a, StateOpen);
        if (Tmainpanel *panel = row(a)) {
            panel->Resize();
        }
    }
}

void BookTree::scrollIntoView(int r)
{
    Tmainpanel *panel = row(r);
    if (m_themesList && panel && !panel->isHidden()) {
        m_themesList->ensureWidgetVisible(panel, 0, 0);
    }
}

void BookTree::followTestLink(int r)
{
    // The test taking decides what the link opens.
    const std::int32_t link = m_book.Treearray[r].testLink;
    if (link != NoTestLink) {
        m_services->OpenTestFromItem(link);
    }
}

// The order counts: Mark restacks before scrollIntoView needs the row's final position, and the
// test link is followed last, when the tree and the hints already agree on the new record.
void BookTree::Select(int a)
{
    if (!valid(a)) {
        return;
    }
    Mark(a); // leaves every shown sub-list fitted to what it shows
    CurrentItem = a;
    scrollIntoView(a);
    const Treearray &items = m_book.Treearray;
    m_services->SetNavigationHints(captionOf(BackTarget(items, a)), captionOf(ForwardTarget(items, a)),
                                   captionOf(ContentsTarget(items, a)));
    followTestLink(a);
}

void BookTree::Click(int r)
{
    if (!valid(r)) {
        return;
    }
    const ShortString &page = m_book.Treearray[r].page;
    if (!page.isEmpty()) {
        m_services->ShowPage(m_session.ProgramDir + page.text());
    }
    Select(r);
}

// CurrentItem moves before Click shows the page, so a BrowserSync that comes back for that page
// finds it current and does not select it again, which would close a list just opened. Back and
// Contents work alike. Click ignores a target outside the array, and the next call then starts
// from record 0.
void BookTree::Forward()
{
    const Treearray &items = m_book.Treearray;
    if (items.isEmpty()) {
        return;
    }
    CurrentItem = ForwardTarget(items, valid(CurrentItem) ? CurrentItem : 0);
    Click(CurrentItem);
}

void BookTree::Back()
{
    const Treearray &items = m_book.Treearray;
    if (items.isEmpty()) {
        return;
    }
    CurrentItem = BackTarget(items, valid(CurrentItem) ? CurrentItem : 0);
    Click(CurrentItem);
}

void BookTree::Contents()
{
    const Treearray &items = m_book.Treearray;
    if (items.isEmpty()) {
        return;
    }
    CurrentItem = ContentsTarget(items, valid(CurrentItem) ? CurrentItem : 0);
    Click(CurrentItem);
}

// Follows a page change reported by the browser. The current record is tried first, so the
// selection stays put when several records share the page; otherwise the first match in array
// order is taken.
void BookTree::BrowserSync(const QString &url)
{
    const Treearray &items = m_book.Treearray;
    if (items.isEmpty()) {
        return;
    }
    // Pages compare as text, ignoring case: the browser reports them in the
    // form they were shown in.
    const QString reached = url.toLower();
    const QString &dir = m_session.ProgramDir;
    if (valid(CurrentItem) && reached == (dir + items[CurrentItem].page.text()).toLower()) {
        return;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].kind != KindContainer && (dir + items[i].page.text()).toLower() == reached) {
            Select(i);
            return;
        }
    }
}

void BookTree::rowMenuRequested(int r, const QPoint &globalPos)
{
    if (m_session.EditMode) {
        m_services->PopupTreeMenu(globalPos, r);
    }
}

void BookTree::rowHovered(Tmainpanel &panel, bool hovered)
{
    if (!valid(panel.Tag)) {
        return;
    }
    const TTreeItem &item = m_book.Treearray[panel.Tag];
    if (hovered) {
        const Qt::CursorShape cursor = CursorFromCode(item.cursor);
        panel.textArea.cursor = cursor;
        panel.caption.cursor = cursor;
        panel.setCursor(cursor);
        panel.caption.font = fontOf(item.hoverFont);
        // The caption sizes itself to the new font; the row grows only when
        // the caption no longer fits in it.
        panel.caption.geometry.setHeight(captionHeight(panel.caption, panel.caption.geometry.width()));
        if (panel.caption.geometry.height() > panel.textArea.geometry.height()) {
            RelayoutRow(panel.Tag);
        } else {
            panel.update();
        }
    } else {
        panel.unsetCursor();
        panel.caption.font = fontOf(item.normalFont);
        // Laid out again in any case, because the hover font may have changed the caption's height
        // or made the row taller.
        RelayoutRow(panel.Tag);
    }
}

} // namespace zorvo
