/*
 * Joins the reading aids to the main window: search, find bar, zoom, tree width, printing and the
 * remembered place. Shortcuts and signals change the state, and remember() writes it to the
 * settings. resume() has to run before anything is saved, and while the item it chose still waits
 * for its page, saving is held back so that the start page doesn't replace the stored place. Each
 * page that arrives either serves that return or goes on to the search.
 */
#include "readertools.h"

#include "book/session.h"
#include "book/treemodel.h"
#include "booktree.h"
#include "contentbrowser.h"
#include "findbar.h"
#include "mainwindow.h"
#include "panelanimation.h"
#include "readersearch.h"
#include "search/itemlookup.h"
#include "treewidthhandle.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QShortcut>

namespace zorvo {

using C = MainControl;

namespace {

constexpr int MinTreeWidth = 120;
constexpr int MinPageWidth = 300;

} // namespace

ReaderTools::ReaderTools(AppState &state, MainWindow &form, BookTree &tree, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_form(form)
    , m_tree(tree)
    , m_bookFile(state.session.bookFilePath())
{
    // Created without a parent, since the unique_ptr owns it.
    m_search = std::make_unique<ReaderSearch>(state, form, tree);
    connect(m_search.get(), &ReaderSearch::resultOpened, this, &ReaderTools::remember);
    m_findBar = new FindBar(*form.contentBrowser(), &form);
    m_handle = new TreeWidthHandle(&form);
    m_handle->setWidthAtStart([this] { return treeWidth(); });
    connect(m_handle, &TreeWidthHandle::widthDragged, this, &ReaderTools::setTreeWidth);
    // The width is saved when the drag ends and not at each of its moves.
    connect(m_handle, &TreeWidthHandle::dragFinished, this, &ReaderTools::remember);
    for (C c : { C::TreePanel, C::ThemesList, C::ContentBrowser }) {
        form.control(c)->installEventFilter(this);
    }

    ContentBrowser *browser = form.contentBrowser();
    connect(browser, &ContentBrowser::navigationComplete, this, &ReaderTools::pageShown);
    connect(browser, &ContentBrowser::zoomStepRequested, this, [this](int step) { setZoom(nextZoom(m_zoom, step)); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ReaderTools::remember);

    setupShortcuts();
    placeHandle();
    placeFindBar();
}

ReaderTools::~ReaderTools()
{
    for (C c : { C::TreePanel, C::ThemesList, C::ContentBrowser }) {
        if (QWidget *w = m_form.control(c)) {
            w->removeEventFilter(this);
        }
    }
}

SearchField *ReaderTools::searchField() const
{
    return m_search->searchField();
}

SearchResults *ReaderTools::results() const
{
    return m_search->results();
}

search::BookSearch *ReaderTools::bookSearch() const
{
    return m_search->bookSearch();
}

void ReaderTools::focusSearch()
{
    m_search->focusSearch();
}

void ReaderTools::setupShortcuts()
{
    const auto shortcut = [this](const QList<QKeySequence> &keys, auto &&slot) {
        for (const QKeySequence &key : keys) {
            auto *s = new QShortcut(key, &m_form);
            s->setContext(Qt::WindowShortcut);
            // The shortcut belongs to the window, but the connection ends with this object, so a
            // key pressed later can't reach a destroyed one.
            connect(s, &QShortcut::activated, this, slot);
        }
    };
    shortcut({ QKeySequence(QStringLiteral("Ctrl+Shift+F")) }, [this] { focusSearch(); });
    shortcut({ QKeySequence::Find }, [this] { m_findBar->open(); });
    shortcut({ QKeySequence(QStringLiteral("Ctrl+=")), QKeySequence(QStringLiteral("Ctrl++")), QKeySequence::ZoomIn },
             [this] { setZoom(nextZoom(m_zoom, 1)); });
    shortcut({ QKeySequence(QStringLiteral("Ctrl+-")), QKeySequence::ZoomOut },
             [this] { setZoom(nextZoom(m_zoom, -1)); });
    shortcut({ QKeySequence(QStringLiteral("Ctrl+0")) }, [this] { setZoom(1.0); });
    shortcut({ QKeySequence::Print }, [this] { print(); });
}

void ReaderTools::pageShown(const QString &page)
{
    // While a resumed item waits, other pages are neither remembered nor passed to the search. An
    // item without a page of its own accepts whichever page comes next.
    if (m_resumeItem >= 0) {
        const TreeItem &item = m_state.book.tree[m_resumeItem];
        if (std::exchange(m_resumeAtNextPage, false)
            || page.compare(pageLocation(m_state.session.bookDir, item.page.text()), Qt::CaseInsensitive) == 0) {
            returnToItem();
        }
        return;
    }
    m_search->pageShown(page);
    remember();
}

void ReaderTools::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    m_form.contentBrowser()->setZoomFactor(m_zoom);
    remember();
}

int ReaderTools::treeWidth() const
{
    return m_form.layoutModel()[C::ThemesList].width;
}

void ReaderTools::setTreeWidth(int width)
{
    MainLayout &layout = m_form.layoutModel();
    // During a slide the panel's position is being changed step by step, and a new layout would
    // interfere with it.
    if (!layout.treeShown || m_form.panelAnimation().isRunning()) {
        return;
    }
    // The frame around the tree, and room for the page beside it.
    const int frame = layout[C::TreePanel].width - layout[C::ThemesList].width;
    // In a window 1000 wide with a frame of 20, the tree may be 680 at most. In one of 400 the sum
    // gives 80, and the outer max raises it to 120, since clamp needs an upper bound not below the
    // lower one.
    const int widest = std::max(MinTreeWidth, m_form.width() - frame - MinPageWidth);
    const int clamped = std::clamp(width, MinTreeWidth, widest);
    if (clamped != layout[C::ThemesList].width) {
        layout[C::ThemesList].width = clamped;
        m_form.positionControlsExecute();
    }
}

void ReaderTools::print()
{
    // Shared because the browser prints after this function has returned; the callback's copy
    // keeps the printer alive until then.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), &m_form);
    dialog.setWindowTitle(QStringLiteral("Печать страницы"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    ContentBrowser *browser = m_form.contentBrowser();
    // For a PDF file the browser writes the file itself, and the printer supplies just the name.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        browser->printToPdf(printer->outputFileName(), {});
    } else {
        browser->print(printer.get(), [printer](bool) {});
    }
}

void ReaderTools::resume()
{
    // Opens the way for remember(), also when nothing was stored for this book.
    m_resumed = true;
    if (m_state.session.authoringMode) {
        return; // authoring mode starts where the author starts
    }
    auto settings = ReaderState::openSettings();
    const ReaderState saved = ReaderState::load(*settings, m_bookFile);
    if (saved.treeWidth > 0) {
        setTreeWidth(saved.treeWidth);
    }
    m_zoom = saved.zoom;
    // Set directly and not through setZoom, which would call remember() and overwrite the stored
    // item before it has been looked up.
    m_form.contentBrowser()->setZoomFactor(m_zoom);
    const TreeItems &items = m_state.book.tree;
    // Record 0 is treated like a failed search: there is nothing to return to.
    const int item = search::findItem(items, saved.itemPath, saved.page);
    // Tests are not resumed: an item that starts one stays where the book starts.
    if (item <= 0 || items[item].testLink != NoTestLink) {
        return;
    }
    // The item is selected when its page has arrived: pages asked for
    // before it (the start page) arrive first and would move the tree back.
    m_resumeItem = item;
    m_resumeOpen = saved.open;
    if (items[item].page.isEmpty()) {
        // No page will announce this item, so the next arrival, whatever it is, serves as the
        // signal.
        m_resumeAtNextPage = true;
    } else {
        m_form.showPage(pageLocation(m_state.session.bookDir, items[item].page.text()));
    }
}

void ReaderTools::returnToItem()
{
    // Cleared before the tree is touched, so that pages and saves caused by the selection are
    // handled as usual.
    const int item = std::exchange(m_resumeItem, -1);
    const TreeItems &items = m_state.book.tree;
    // The tree may have become shorter between resume() and the page's arrival.
    if (item <= 0 || item >= items.size()) {
        return;
    }
    if (m_tree.currentItem != item) {
        m_tree.select(item);
    }
    // mark() is called only if the list's state differs from the stored one and the item has a
    // list under it.
    if (bool(items[item].open) != m_resumeOpen && items[item].first >= 0) {
        m_tree.mark(item); // the list under it as it was
    }
}

void ReaderTools::remember()
{
    // Nothing is written before resume(), while an item is awaited, in authoring mode or with no
    // tree loaded; each would put a wrong place over the stored one.
    if (!m_resumed || m_resumeItem >= 0 || m_state.session.authoringMode || m_state.book.tree.isEmpty()) {
        return;
    }
    const TreeItems &items = m_state.book.tree;
    ReaderState state;
    const int current = m_tree.currentItem;
    // Without a current item past record 0 the path and page stay empty, but zoom and width are
    // still saved.
    if (current > 0 && current < items.size()) {
        state.itemPath = search::captionPath(items, current);
        state.page = items[current].page.text();
        state.open = items[current].open;
    }
    state.zoom = m_zoom;
    state.treeWidth = treeWidth();
    auto settings = ReaderState::openSettings();
    state.save(*settings, m_bookFile);
}

void ReaderTools::placeHandle()
{
    // The edge that sets the tree's width, while the tree is in place.
    QWidget *panel = m_form.control(C::TreePanel);
    const MainLayout &layout = m_form.layoutModel();
    // The handle lies across the panel's edge: for a panel at 0 with a width of 260 it covers 257
    // to 262.
    m_handle->setGeometry(panel->x() + panel->width() - 3, panel->y(), 6, panel->height());
    // A panel in mid-slide has a negative x, so the handle disappears until it is back at 0.
    m_handle->setVisible(layout.treeShown && panel->x() == 0);
    m_handle->raise();
}

void ReaderTools::placeFindBar()
{
    const QRect page = m_form.control(C::ContentBrowser)->geometry();
    const QSize size = m_findBar->sizeHint();
    // Kept 24 pixels clear of the right edge: a page from 0 to 999 and a bar of 300 put it at 675.
    m_findBar->setGeometry(page.right() - size.width() - 24, page.top() + 4, size.width(), size.height());
    if (m_findBar->isVisible()) {
        m_findBar->raise();
    }
}

bool ReaderTools::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        // The browser's moves concern the find bar; those of the tree panel and its list concern
        // the handle.
        if (watched == m_form.control(C::ContentBrowser)) {
            placeFindBar();
        } else {
            placeHandle();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zorvo
