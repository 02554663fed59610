/*
 * Shows the records of a book's tree as rows, opens and closes their lists, and turns clicks, keys
 * and browser moves into selections and signals. The records hold the state; m_rows maps a record
 * number to its row, and the rows of a list are made only when it is first opened. Questions of
 * structure go to a TreeModel, which reports changes back through calls such as recordAdded() and
 * recordMoved(). A click runs through select(), mark() and markPath(), then refitSubLists() stacks
 * the rows anew and finishSelection() tells the listeners.
 */
#include "booktree.h"

#include "book/session.h"
#include "book/treenavigation.h"
#include "records/colour.h"
#include "records/controlvalues.h"
#include "treeaccessibility.h"
#include "widgets/cursors.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace zorvo {

namespace {

// The picture field that belongs to a state; other states show none.
std::int32_t pictureField(const TreeItem &item, std::int32_t state)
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

// The images are drawn once, on the first call, and shared from then on. pictureFor() uses the
// state as the index, so their order matters: 0 is the triangle pointing down, 1 the square, 2 the
// triangle pointing up.
const QList<QImage> &treeImageList()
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
            // The painter must let go of the image before the list takes its copy.
            p.end();
            list.append(image);
        }
        return list;
    }();
    return images;
}

BookTree::BookTree(Book &book, const Session &session, QScrollArea *themesList, QObject *parent)
    : QObject(parent)
    , m_book(book)
    , m_session(session)
    , m_model(book.tree, TreeModel::Compute::Later)
    , m_themesList(themesList)
{
    m_model.setObserver(this);
    m_top = new TreeView(*this);
    if (m_themesList) {
        const bool visible = m_themesList->isVisible();
        // The view takes the focus; the scroll box around it is no stop of its own.
        m_themesList->setFocusPolicy(Qt::NoFocus);
        m_themesList->setWidget(m_top);
        // A widget put into a scroll area that is already visible stays hidden until it is shown
        // explicitly.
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

// The constructor asks for Compute::Later, so the first call here does the work. Ask through
// model() rather than m_model, which may not be computed yet. The book folder is set before the
// rebuild.
TreeModel &BookTree::model() const
{
    if (!m_model.computed()) {
        m_model.setBookDir(m_session.bookDir);
        m_model.rebuild();
    }
    return m_model;
}

bool BookTree::valid(int r) const
{
    return r >= 0 && r < m_book.tree.size();
}

// Starts a walk over the records. A record counts as visited when its entry in m_visited equals
// the number returned, so a new walk costs one increment instead of clearing the array. The array
// is zeroed only when the tree's size has changed or the counter wraps to 0; 0 is never handed
// out, as it marks records not visited yet.
quint32 BookTree::newVisit()
{
    const qsizetype n = m_book.tree.size();
    if (m_visited.size() != n || ++m_visit == 0) {
        m_visited.fill(0, n);
        m_visit = 1;
    }
    return m_visit;
}

// Fonts are built once per distinct record and then taken from m_fonts. The key joins the raw
// bytes of the fields, with the name, the one part of varying length, at the end, so that records
// differing in any of these fields get different keys.
ControlFont BookTree::fontOf(const FontRecord &rec)
{
    QByteArray key;
    key.reserve(10 + rec.name.length);
    key.append(char(rec.charset))
        .append(reinterpret_cast<const char *>(&rec.color), sizeof rec.color)
        .append(reinterpret_cast<const char *>(&rec.size), sizeof rec.size)
        .append(char(rec.style))
        .append(rec.name.rawText());
    auto it = m_fonts.constFind(key);
    if (it == m_fonts.constEnd()) {
        it = m_fonts.insert(key, fontFromRec(rec));
    }
    return *it;
}

// Gives the height the caption needs at this width. The unwrapped size is kept in caption.line, so
// whoever changes the text or the font must reset it to an invalid QSize(), as fillRow() and
// rowHovered() do; otherwise the old measure is used.
int BookTree::captionHeight(RowCaption &caption, int width) const
{
    const QFontMetrics metrics(caption.font.font);
    if (caption.text.isEmpty()) {
        return metrics.height(); // an empty caption keeps the height of a line
    }
    if (!caption.line.isValid()) {
        caption.line = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), CaptionFlags, caption.text).size();
    }
    const bool oneLine = !caption.text.contains(QLatin1Char('\n')) && !caption.text.contains(QLatin1Char('\r'));
    // Spares the costly wrapped measurement in the common case: a caption 180 wide in a width of
    // 200 returns its single line's height, one 260 wide is measured again with wrapping.
    if (oneLine && caption.line.width() <= width) {
        return caption.line.height();
    }
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), CaptionFlags, caption.text).height();
}

QImage BookTree::pictureFor(const TreeItem &item, std::int32_t state) const
{
    const std::int32_t index = pictureField(item, state);
    if (index == DefaultPicture) {
        const QList<QImage> &images = treeImageList();
        return state >= 0 && state < images.size() ? images[state] : QImage();
    }
    return m_book.pictures.picture(index); // null for none, or a picture the store cannot show
}

QString BookTree::captionOf(int r) const
{
    return valid(r) ? m_book.tree[r].caption.text() : QString();
}

// Copies into the row what it draws from its record, and drops the caption's old measure. The
// colour returns to the normal one, so a caller that refreshes existing rows has to highlight the
// selection again afterwards. A container's row draws nothing itself and falls to the default
// case.
void BookTree::fillRow(TreeRow &row)
{
    const TreeItem &item = m_book.tree[row.record];
    row.kind = item.kind;
    switch (item.kind) {
    case KindItem: {
        const QColor colour = StoredColour::toQColor(item.normalColor);
        const Qt::CursorShape cursor = cursorFromCode(item.cursor);
        row.picture.visible = true;
        row.picture.picture = pictureFor(item, item.state);
        row.textArea.visible = true;
        row.textArea.color = colour;
        row.textArea.cursor = cursor;
        row.caption.visible = true;
        row.caption.color = colour;
        row.caption.cursor = cursor;
        row.caption.text = item.caption.text();
        row.caption.font = fontOf(item.normalFont);
        row.caption.line = QSize();
        break;
    }
    case KindPictureRow:
        row.picture.visible = true;
        row.picture.stretch = true;
        row.picture.picture = pictureFor(item, item.state);
        break;
    case KindSeparator:
        row.line.visible = true;
        row.line.color = StoredColour::toQColor(item.normalColor);
        break;
    default:
        break;
    }
    row.invalidate();
}

// Makes the row and enters it in m_rows, but does not put it into holder's held list: the caller
// does, because only the caller knows the position.
TreeRow *BookTree::createRow(TreeRow *holder, int r)
{
    auto *row = new TreeRow(*this, r, holder);
    fillRow(*row);
    if (row->kind == KindContainer) {
        row->shown = false; // a list starts closed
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
        // The view drops its pointers to the rows before they are deleted.
        m_top->forgetRows();
        qDeleteAll(m_top->holder().held); // each row takes the rows it holds with it
        m_top->holder().held.clear();
    }
    m_rows.clear();
}

// Makes rows for the top chain only, starting at record 0. The lists below it wait for listRows().
void BookTree::buildTopRows()
{
    const TreeItems &items = m_book.tree;
    m_rows.fill(nullptr, items.size());
    if (items.isEmpty() || !m_top) {
        return;
    }
    TreeRow &top = m_top->holder();
    // Two guards end the walk on links that loop: the step count, and the test for a row already
    // made. With links 0, 3, 5 and back to 3, rows are made for 0, 3 and 5 and the walk stops at
    // the second 3.
    for (int x = 0, steps = int(items.size()); steps > 0 && valid(x) && !m_rows[x]; --steps, x = items[x].next) {
        top.held.append(createRow(&top, x));
    }
    if (TreeRow *root = row(0)) {
        root->shown = false; // the root's page is the start page; its row is never shown
    }
}

// Returns the row of a list, making it and its items' rows on the first call. The list's row lies
// in the same holder as the item that owns it, directly below that item. Null means that the owner
// has no row, or its row no holder.
TreeRow *BookTree::listRows(int container)
{
    if (TreeRow *list = row(container)) {
        return list;
    }
    const TreeItems &items = m_book.tree;
    const int parent = model().parentOfContainer(container);
    TreeRow *owner = row(parent);
    // The owner has no row as long as the list it stands in was never shown. That list is made
    // first, by recursion, and the owner is then looked up again.
    if (!owner && parent >= 0 && model().chainOf(parent) != TopChain) {
        listRows(model().chainOf(parent)); // the lists above come first
        owner = row(parent);
    }
    if (!owner || !owner->holderPanel) {
        return nullptr;
    }
    TreeRow *holder = owner->holderPanel;
    TreeRow *list = createRow(holder, container);
    list->owner = owner;
    holder->held.insert(holder->held.indexOf(owner) + 1, list);
    // The container's record heads its own chain, so the items start at its next link.
    for (int x = items[container].next, steps = int(items.size()); steps > 0 && valid(x) && !m_rows[x];
         --steps, x = items[x].next) {
        list->held.append(createRow(list, x));
    }
    return list;
}

// Starts afresh with all lists closed and record 0 current. The model is rebuilt and the old rows
// are deleted before new ones are made, since the records may have nothing in common with them.
void BookTree::build()
{
    const TreeItems &items = m_book.tree;
    m_model.setBookDir(m_session.bookDir);
    m_model.rebuild(TreeModel::States::Recompute); // every list closed
    clearRows();
    m_focus = 0;
    currentItem = 0;
    if (items.isEmpty() || !m_top) {
        return;
    }
    rowGap = 3;
    // Off while the rows are being added, and on again before refitSubLists(), which stacks them
    // all in one go.
    layoutEnabled = false;
    buildTopRows();
    layoutEnabled = true;
    refitSubLists();
}

// Makes the row of a single record and puts it in its place among the rows of holder. It returns
// holder in every case, also when nothing was made.
TreeRow *BookTree::buildRow(TreeRow *holder, int r)
{
    if (!holder || !valid(r)) {
        return holder;
    }
    const TreeItems &items = m_book.tree;
    if (items[r].kind == KindContainer) {
        return holder; // a list's row comes when the list is first shown
    }
    TreeRow *row = createRow(holder, r);
    // Below the previous sibling, or below its sub-list when it has one;
    // the first of a chain goes to the top of its holder.
    const int p = model().previousSibling(r);
    qsizetype at = 0;
    // A holder with the rows A, A's list, B takes a new row that follows A at index 2, below the
    // list rather than between A and its list. The list counts only if it lies in this holder. A
    // previous record that is the container itself means the first place, index 0. The local
    // variable row hides the method, hence this->row().
    if (p >= 0 && items[p].kind != KindContainer) {
        TreeRow *below = this->row(items[p].first);
        if (!below || below->holderPanel != holder) {
            below = this->row(p);
        }
        at = holder->held.indexOf(below) + 1;
    }
    holder->held.insert(at, row);
    return holder;
}

void BookTree::relayoutRow(int r)
{
    if (TreeRow *panel = row(r)) {
        panel->invalidate();
        panel->resize();
        refitSubLists();
    }
}

void BookTree::refitSubLists()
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

// Writes the record and redraws only on a real change, so repeated calls leave the record
// untouched.
void BookTree::setState(int r, std::int32_t state)
{
    if (!valid(r)) {
        return;
    }
    TreeItem &item = m_book.tree[r];
    if (item.state == state) {
        return;
    }
    item.state = state;
    drawState(r, true);
}

// Brings the row's picture in line with the record's state. When there is no new picture and
// blankFirst is false, the old picture stays.
void BookTree::drawState(int r, bool blankFirst)
{
    TreeRow *panel = row(r);
    if (!panel) {
        return;
    }
    const TreeItem &item = m_book.tree[r];
    const QImage next = pictureFor(item, item.state);
    const int oldWidth = panel->picture.picture.width();
    // The old picture is blanked first, so "no picture" leaves a white area.
    if (!next.isNull()) {
        panel->picture.picture = next;
    } else if (blankFirst) {
        panel->picture.blank();
    }
    panel->invalidate();
    panel->update();
    if (panel->picture.picture.width() != oldWidth) {
        if (TreeRow *list = row(item.first)) {
            list->invalidateHeld(); // the sub-list's indent follows the picture
        }
    }
}

// Colours the row on screen only; the record keeps its own colours. A record whose row was never
// made is passed over.
void BookTree::setRowColour(int r, std::int32_t colour)
{
    TreeRow *panel = row(r);
    if (!panel) {
        return;
    }
    const QColor c = StoredColour::toQColor(colour);
    if (panel->textArea.color != c || panel->caption.color != c) {
        panel->textArea.color = c;
        panel->caption.color = c;
        panel->update();
    }
}

// Closes lists and restores normal colours, starting at r. The walk follows the next links as
// well, so it also covers the records after r in its chain, and it goes down into lists that are
// open or have rows. It uses a stack instead of recursion, and the visit number makes each record
// count once even if links meet or loop. Callers refit the rows afterwards.
void BookTree::closeLists(int r)
{
    TreeItems &items = m_book.tree;
    const quint32 visit = newVisit();
    QList<int> pending { r };
    while (!pending.isEmpty()) {
        const int x = pending.takeLast();
        if (!valid(x) || m_visited[x] == visit) {
            continue;
        }
        m_visited[x] = visit;
        const TreeItem &item = items[x];
        pending.append(item.next);
        if (item.kind == KindItem) {
            setRowColour(x, item.normalColor);
            if (opensAndCloses(item.state)) {
                setState(x, StateClosed);
            }
        }
        if (valid(item.first)) {
            // A list that was never shown holds nothing open or coloured.
            TreeRow *list = row(item.first);
            if (list || item.open) {
                pending.append(item.first);
            }
            if (item.open) {
                items[x].open = 0; // written only when set: a large book's records stay untouched
            }
            if (list) {
                list->shown = false;
            }
        }
    }
}

// Gives a chain its normal colours. The walk begins after the chain's first record, which is the
// root for the top chain and the container for a list; neither is an item to colour.
void BookTree::resetColours(int chain)
{
    const TreeItems &items = m_book.tree;
    const int start = chain == TopChain ? 0 : chain;
    if (!valid(start)) {
        return;
    }
    int x = items[start].next;
    for (qsizetype steps = items.size(); steps > 0 && valid(x); --steps, x = items[x].next) {
        setRowColour(x, items[x].normalColor);
    }
}

void BookTree::resetColoursBelow(int r)
{
    // The chains of the open lists below r, down the open path.
    const TreeItems &items = m_book.tree;
    // Each round colours one open list and then looks for the open item in it to go one level
    // deeper. When it finds none, r stays -1 and the loop ends; depth bounds it should the links
    // loop.
    for (int depth = 0; valid(r) && items[r].open && valid(items[r].first) && depth < items.size(); ++depth) {
        const int list = items[r].first;
        resetColours(list);
        r = -1;
        int x = items[list].next;
        for (qsizetype steps = items.size(); steps > 0 && valid(x); --steps, x = items[x].next) {
            if (items[x].open) {
                r = x;
                break;
            }
        }
    }
}

void BookTree::mark(int a)
{
    if (!valid(a)) {
        return;
    }
    markPath(a, 0, true);
    refitSubLists();
}

// Copies the record's open flag to the list's row, so the flag has to be set before the call. The
// record must have a list.
void BookTree::openList(int r)
{
    const int list = m_book.tree[r].first;
    if (TreeRow *panel = listRows(list)) {
        panel->shown = m_book.tree[r].open;
    }
}

// Highlights a and settles which lists are open around it. With toggle, as for a click, a's own
// list opens or closes; without it, as for the keyboard, that list stays as it is. In both cases
// another open item of the same chain is closed, and closed lists above a are opened. If item 5 is
// open and 8 beside it is clicked, 5 closes first and then 8 opens.
void BookTree::markPath(int a, int depth, bool toggle)
{
    TreeItems &items = m_book.tree;
    const int chain = model().chainOf(a);

    int open = -1;
    int x = chain == TopChain ? 0 : chain;
    for (qsizetype steps = items.size(); steps > 0 && valid(x); --steps, x = items[x].next) {
        if (items[x].open) {
            open = x;
            break;
        }
    }
    if (open >= 0 && !(open == a && !toggle)) {
        closeLists(open);
        if (open == a) {
            // A click on an open item closes it and leaves it highlighted.
            setRowColour(a, items[a].selectedColor);
            return;
        }
    } else if (open < 0 && chain != TopChain) {
        // A record inside a closed list opens the lists above it first.
        const int parent = model().parentOfContainer(chain);
        // The parent is marked with toggle on, which would close it if it were open; so only a
        // closed parent gets here. depth keeps the recursion within the number of records.
        if (parent >= 0 && !items[parent].open && depth < items.size()) {
            markPath(parent, depth + 1, true);
        }
    }

    if (toggle && valid(items[a].first)) {
        items[a].open = items[a].open ? 0 : 1;
        openList(a);
        treeExpansionChanged(m_top, a, items[a].open);
    }
    if (items.size() < 2) {
        return;
    }
    // The highlight comes after the resets, which would wipe it otherwise.
    resetColours(chain);
    // Without toggle a's list may still be open and hold the highlight of an earlier selection
    // further down.
    if (!toggle) {
        resetColoursBelow(a);
    }
    setRowColour(a, items[a].selectedColor);
    if (toggle && opensAndCloses(items[a].state)) {
        setState(a, StateOpen);
        if (TreeRow *panel = row(a)) {
            panel->resize();
        }
    }
}

void BookTree::scrollIntoView(int r)
{
    TreeRow *panel = row(r);
    if (m_themesList && panel && panel->isVisible()) {
        const QRect box = panel->geometry();
        // The middle of the row with half its height around it: the whole row.
        m_themesList->ensureVisible(0, box.top() + box.height() / 2, 0, (box.height() + 1) / 2);
    }
}

void BookTree::followTestLink(int r)
{
    // The test taking decides what the link opens.
    const std::int32_t link = m_book.tree[r].testLink;
    if (link != NoTestLink) {
        emit testLinkFollowed(link);
    }
}

// The common end of select() and selectByKey(). currentItem and m_focus are set before any signal
// goes out, so receivers already find the new selection. The test link comes last, once the tree
// and the listeners are up to date.
void BookTree::finishSelection(int a, bool startsTests)
{
    currentItem = a;
    m_focus = a;
    scrollIntoView(a);
    emit navigationHintsChanged(captionOf(model().backTarget(a)), captionOf(model().forwardTarget(a)),
                                captionOf(model().contentsTarget(a)));
    if (m_top) {
        m_top->update();
        treeFocusMoved(m_top, a);
    }
    emit selected(a);
    if (startsTests) {
        followTestLink(a);
    }
}

void BookTree::select(int a)
{
    if (!valid(a)) {
        return;
    }
    mark(a); // leaves every shown sub-list fitted to what it shows
    finishSelection(a);
}

// Unlike click(), this leaves r's own list open or closed as it was, so arrow keys can pass over
// items without unfolding them.
void BookTree::selectByKey(int r)
{
    if (!valid(r)) {
        return;
    }
    markPath(r, 0, false);
    refitSubLists();
    const ShortString &page = m_book.tree[r].page;
    if (!page.isEmpty()) {
        emit pageRequested(pageLocation(m_session.bookDir, page.text()));
    }
    // Passing over a test's item on the way down the tree starts nothing:
    // Enter or Space on it does, as a click does.
    finishSelection(r, false);
}

// Asks for the item's page, if it has one, and then selects it. An item without a page is still
// selected and its list still opens or closes.
void BookTree::click(int r)
{
    if (!valid(r)) {
        return;
    }
    const ShortString &page = m_book.tree[r].page;
    if (!page.isEmpty()) {
        emit pageRequested(pageLocation(m_session.bookDir, page.text()));
    }
    select(r);
}

// Starts from record 0 when currentItem is not a record of the tree. The step ends in click(), so
// it loads the page and toggles the list like a click; back() and contents() work alike.
void BookTree::forward()
{
    if (m_book.tree.isEmpty()) {
        return;
    }
    currentItem = model().forwardTarget(valid(currentItem) ? currentItem : 0);
    click(currentItem);
}

void BookTree::back()
{
    if (m_book.tree.isEmpty()) {
        return;
    }
    currentItem = model().backTarget(valid(currentItem) ? currentItem : 0);
    click(currentItem);
}

void BookTree::contents()
{
    if (m_book.tree.isEmpty()) {
        return;
    }
    currentItem = model().contentsTarget(valid(currentItem) ? currentItem : 0);
    click(currentItem);
}

// Follows a page the browser has already gone to. It calls select() and not click(), as click()
// would request the page again. A negative target leaves the selection alone.
void BookTree::browserSync(const QString &url)
{
    if (m_book.tree.isEmpty()) {
        return;
    }
    model().setBookDir(m_session.bookDir);
    const int target = model().syncTarget(url, currentItem);
    if (target >= 0) {
        select(target);
    }
}

// --- Open state ---

bool BookTree::isOpen(int r) const
{
    return valid(r) && m_book.tree[r].open && valid(m_book.tree[r].first);
}

// Follows the open path down, one open item per level, and returns it outermost first. If item 2
// is open and 9 is open in its list, the result is 2, 9. recordsChanged() opens the lists again in
// that order.
QList<int> BookTree::openItems() const
{
    const TreeItems &items = m_book.tree;
    QList<int> open;
    int chain = TopChain;
    for (int depth = 0; depth < items.size(); ++depth) {
        int x = chain == TopChain ? 0 : chain;
        int found = -1;
        for (qsizetype steps = items.size(); steps > 0 && valid(x); --steps, x = items[x].next) {
            if (isOpen(x)) {
                found = x;
                break;
            }
        }
        if (found < 0) {
            break;
        }
        open.append(found);
        chain = items[found].first;
    }
    return open;
}

// Opens or closes a list without selecting anything or asking for a page. Opening works from the
// outside in: the parents are opened by recursion first, and a parent already open returns at
// once.
void BookTree::setOpen(int r, bool open)
{
    if (!valid(r) || !valid(m_book.tree[r].first) || isOpen(r) == open) {
        return;
    }
    TreeItems &items = m_book.tree;
    if (!open) {
        closeLists(r);
        // Closing r alone: what follows it in its chain stays as it was.
        refitSubLists();
        return;
    }
    const int parent = model().parentItem(r);
    if (parent >= 0) {
        setOpen(parent, true);
    }
    // One open list per level: the open item beside r closes.
    const int chain = model().chainOf(r);
    int x = chain == TopChain ? 0 : chain;
    for (qsizetype steps = items.size(); steps > 0 && valid(x); --steps, x = items[x].next) {
        if (items[x].open) {
            closeLists(x);
            break;
        }
    }
    // Set only after the search above, which would otherwise find r itself and close it.
    items[r].open = 1;
    if (opensAndCloses(items[r].state)) {
        setState(r, StateOpen);
    }
    openList(r);
    treeExpansionChanged(m_top, r, true);
    refitSubLists();
}

// The parents open first, because scrollIntoView() passes over a row that is missing or not
// visible.
void BookTree::showItem(int r)
{
    const int parent = model().parentItem(r);
    if (parent >= 0) {
        setOpen(parent, true);
    }
    scrollIntoView(r);
}

// Gives -1 when the focused record has no row, is the root or no item, or lies in a closed list;
// keyPressed() then starts from an end of the tree.
int BookTree::focusItem() const
{
    const TreeRow *focus = row(m_focus);
    return focus && focus->record != 0 && focus->kind == KindItem && focus->isVisible() ? m_focus : -1;
}

// Looks along the stacked rows for the next item, with step 1 for down and -1 for up. The search
// starts beside from, so from itself is not returned. If from has no visible row, as with -1, it
// starts at the first row going down or the last going up. Separators, picture rows and the root
// are skipped.
int BookTree::nextShownItem(int from, int step) const
{
    if (!m_top) {
        return -1;
    }
    const QList<TreeRow *> &rows = m_top->stackedRows();
    const TreeRow *start = row(from);
    qsizetype k = start && start->isVisible() ? start->stackedIndex + step : (step > 0 ? 0 : rows.size() - 1);
    for (; k >= 0 && k < rows.size(); k += step) {
        if (rows[k]->kind == KindItem && rows[k]->record != 0) {
            return rows[k]->record;
        }
    }
    return -1;
}

// The record from must have a row. With items 20 apart and a viewport 100 high, the search from 0
// accepts the item at 100 and stops at the one at 120, which is more than a page away.
int BookTree::pageFrom(int from, int step) const
{
    // The item row a screenful away, or the last one there is that way.
    const TreeRow *start = row(from);
    const int page = m_themesList ? std::max(1, m_themesList->viewport()->height()) : 400;
    int target = -1;
    for (int x = nextShownItem(from, step); x >= 0; x = nextShownItem(x, step)) {
        if (std::abs(row(x)->y() - start->y()) > page) {
            break;
        }
        target = x;
    }
    return target;
}

void BookTree::keyPressed(int key)
{
    const TreeItems &items = m_book.tree;
    const int current = focusItem();
    if (current < 0) {
        // Nothing chosen yet: every key starts at the top (End at the bottom).
        const int start = nextShownItem(-1, key == Qt::Key_End ? -1 : 1);
        if (start >= 0) {
            selectByKey(start);
        }
        return;
    }
    int target = -1;
    switch (key) {
    case Qt::Key_Down:
        target = nextShownItem(current, 1);
        break;
    case Qt::Key_Up:
        target = nextShownItem(current, -1);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        target = pageFrom(current, key == Qt::Key_PageDown ? 1 : -1);
        break;
    case Qt::Key_Home:
        target = nextShownItem(-1, 1);
        break;
    case Qt::Key_End:
        target = nextShownItem(-1, -1);
        break;
    case Qt::Key_Right:
        if (!valid(items[current].first)) {
            return;
        }
        if (!isOpen(current)) {
            click(current); // opens it, as a click does
            return;
        }
        target = nextShownItem(current, 1); // into the open list
        // The next shown item may lie outside current's list, for instance when that list has no
        // items; Right then does nothing.
        if (target >= 0 && model().parentItem(target) != current) {
            target = -1;
        }
        break;
    case Qt::Key_Left:
        if (isOpen(current)) {
            click(current); // closes it, as a click does
            return;
        }
        target = model().parentItem(current);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        click(current);
        return;
    default:
        return;
    }
    // Leaves out -1, which means no target, and record 0, whose row is never shown.
    if (target > 0) {
        selectByKey(target);
    }
}

// --- Authoring operations ---

void BookTree::createRoot()
{
    model().createRoot();
    // m_rows is indexed by record number, so it has to keep the length of the tree.
    if (m_rows.size() != m_book.tree.size()) {
        m_rows.resize(m_book.tree.size());
    }
    // The root stays whatever the item dialog that follows does: the book
    // has its start page's record now.
    emit bookChanged();
}

// Brings rows and selection in line with an edit the model has made. An edit that was not done
// changes only the length of m_rows and sends no signal. Otherwise the new selection goes through
// click(), which also opens the lists above it and requests its page.
void BookTree::followEdit(const TreeEdit &edit)
{
    m_rows.resize(m_book.tree.size());
    if (!edit.done) {
        return;
    }
    layoutEnabled = true;
    if (edit.closeAll) {
        // Every list closed and every colour reset, then the new item's path opens.
        if (valid(0)) {
            closeLists(0);
        }
        currentItem = 0;
        TreeItems &items = m_book.tree;
        // Catches flags the walk from record 0 did not reach. Reading through at() and writing
        // only where a flag is set leaves the other records alone.
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).open) {
                items[i].open = 0;
            }
        }
        for (TreeRow *row : std::as_const(m_rows)) {
            if (row && row->kind == KindContainer) {
                row->shown = false;
            }
        }
    }
    if (edit.select >= 0) {
        click(edit.select);
    } else {
        refitSubLists();
    }
    emit bookChanged();
}

TreeEdit BookTree::addItem(const TreeItem &source, int index, AddMode mode)
{
    model().setBookDir(m_session.bookDir);
    layoutEnabled = mode == AddMode::Edit;
    const TreeEdit edit = model().add(source, index, mode);
    followEdit(edit);
    // followEdit() returns early for an edit that was not done, so the flag is set again here for
    // that case too.
    layoutEnabled = true;
    return edit;
}

bool BookTree::deleteItem(int index)
{
    model().setBookDir(m_session.bookDir);
    layoutEnabled = false;
    const TreeEdit edit = model().remove(index);
    followEdit(edit);
    layoutEnabled = true;
    return !edit.refused;
}

// The model's report of a new record. m_rows is lengthened first, as the code below works with
// rows of the new tree.
void BookTree::recordAdded(int n)
{
    const TreeItems &items = m_book.tree;
    m_rows.resize(items.size());
    if (!m_top || items[n].kind == KindContainer) {
        return; // a new list's row comes when the list is first shown
    }
    if (!row(0) && n != 0) {
        // The first item of an empty book: the root's hidden row comes first.
        TreeRow &top = m_top->holder();
        top.held.prepend(createRow(&top, 0));
        row(0)->shown = false;
    }
    const int chain = model().chainOf(n);
    TreeRow *holder = chain == TopChain ? &m_top->holder() : row(chain);
    // Without a holder the list was never shown; listRows() will make this row together with the
    // others when it opens.
    if (holder) {
        buildRow(holder, n);
    }
}

void BookTree::recordEdited(int r)
{
    if (TreeRow *panel = row(r)) {
        fillRow(*panel);
        // An edited record with no picture for its state shows none at all.
        panel->invalidateHeld();
    }
}

void BookTree::stateChanged(int r, bool blankFirst)
{
    drawState(r, blankFirst);
}

void BookTree::recordRemoved(int a)
{
    emit recordDeleted(a);
    TreeRow *panel = row(a);
    if (!panel) {
        return;
    }
    // The view and the holder drop the row before it is deleted, and the emptied slot then tells
    // that the record has no row.
    if (m_top) {
        m_top->forgetRow(panel);
    }
    if (panel->holderPanel) {
        panel->holderPanel->held.removeAll(panel);
    }
    delete panel;
    m_rows[a] = nullptr;
}

// A record gets a new number, and all that refers to it by number follows: the slot in m_rows, the
// row itself, the view, currentItem and m_focus. The two numbers must differ, since the second
// write clears the old slot, and the slot at to is overwritten without deleting a row there.
void BookTree::recordMoved(int from, int to)
{
    emit recordRenumbered(from, to);
    TreeRow *panel = row(from);
    m_rows[to] = panel;
    m_rows[from] = nullptr;
    if (panel) {
        panel->record = to;
    }
    if (m_top) {
        m_top->rowMoved(from, to);
    }
    if (currentItem == from) {
        currentItem = to;
    }
    if (m_focus == from) {
        m_focus = to;
    }
}

// Makes all rows anew after the records changed as a whole, keeping the open path. What is open is
// read from the records, so it outlasts clearRows(); openList() then makes and shows those lists
// again.
void BookTree::recordsChanged()
{
    model().setBookDir(m_session.bookDir);
    model().rebuild();
    const QList<int> open = openItems();
    clearRows();
    if (!valid(currentItem)) {
        currentItem = 0;
    }
    layoutEnabled = false;
    buildTopRows();
    for (const int r : open) {
        openList(r);
    }
    layoutEnabled = true;
    // The new rows come from fillRow() in their normal colours.
    highlightSelection();
    refitSubLists();
    emit bookChanged();
}

// Refills the existing rows in place, without rebuilding the model or the rows. It suits changes
// of content, such as colours or captions, that leave the links between the records as they are.
void BookTree::refreshRows()
{
    for (TreeRow *panel : std::as_const(m_rows)) {
        if (panel) {
            fillRow(*panel);
        }
    }
    highlightSelection();
    model().pagesChanged();
    refitSubLists();
    emit bookChanged();
}

void BookTree::highlightSelection()
{
    // The selected item and the open items above it, as a selection leaves them.
    const TreeItems &items = m_book.tree;
    if (!valid(currentItem) || items.size() < 2) {
        return;
    }
    setRowColour(currentItem, items[currentItem].selectedColor);
    // Climbs from item to parent and colours only the open ones; depth ends the climb if the
    // parents form a loop.
    for (int p = model().parentItem(currentItem), depth = 0; p >= 0 && depth < items.size();
         p = model().parentItem(p), ++depth) {
        if (items[p].open) {
            setRowColour(p, items[p].selectedColor);
        }
    }
}

void BookTree::rowMenuRequested(int r, const QPoint &globalPos)
{
    if (m_session.authoringMode) {
        emit menuRequested(globalPos, r);
    }
}

// Switches a row between its normal and hover font. Each change of font drops the caption's
// measure, which belonged to the other font. On leaving, the row is always laid out again, so that
// a row that grew for the hover font shrinks back.
void BookTree::rowHovered(TreeRow &panel, bool hovered)
{
    if (!valid(panel.record)) {
        return;
    }
    const TreeItem &item = m_book.tree[panel.record];
    if (hovered) {
        const Qt::CursorShape cursor = cursorFromCode(item.cursor);
        panel.textArea.cursor = cursor;
        panel.caption.cursor = cursor;
        if (m_top) {
            m_top->setCursor(cursor);
        }
        panel.caption.font = fontOf(item.hoverFont);
        panel.caption.line = QSize();
        // The caption sizes itself to the new font; the row grows only when
        // the caption no longer fits in it.
        panel.caption.geometry.setHeight(captionHeight(panel.caption, panel.caption.geometry.width()));
        // With a text area 20 high, a hover caption of 26 has the rows laid out again, while one
        // of 18 only repaints this row.
        if (panel.caption.geometry.height() > panel.textArea.geometry.height()) {
            relayoutRow(panel.record);
        } else {
            panel.update();
        }
    } else {
        if (m_top) {
            m_top->unsetCursor();
        }
        panel.caption.font = fontOf(item.normalFont);
        panel.caption.line = QSize();
        relayoutRow(panel.record);
    }
}

} // namespace zorvo
