#include "readertools.h"

#include "book/session.h"
#include "book/treemodel.h"
#include "booktree.h"
#include "contentbrowser.h"
#include "findbar.h"
#include "lookcontrols.h"
#include "mainwindow.h"
#include "panelanimation.h"
#include "search/booksearch.h"
#include "search/itemlookup.h"
#include "searchfield.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QTimer>

namespace zorvo {

using C = MainControl;

namespace {

constexpr int FieldWidth = 240;
constexpr int FieldMinWidth = 120;
constexpr int FieldHeight = 22;
constexpr int MinTreeWidth = 120;
constexpr int MinPageWidth = 300;
constexpr int TypingPause = 180; // ms after the last key before a search runs

// A result leads to an item of the tree, or to a page no item names.
QVariant targetOf(int item, const QString &path)
{
    return QVariantList { item, path };
}

} // namespace

// The edge between the tree and the page: dragging it sets the tree's width.
class TreeWidthHandle : public QWidget {
public:
    TreeWidthHandle(ReaderTools &tools, QWidget *parent)
        : QWidget(parent)
        , m_tools(tools)
    {
        setObjectName(QStringLiteral("TreeWidthHandle"));
        setCursor(Qt::SplitHCursor);
        setToolTip(QStringLiteral("Потяните, чтобы изменить ширину содержания"));
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_startX = event->globalPosition().toPoint().x();
            m_startWidth = m_tools.treeWidth();
            m_dragging = true;
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging) {
            m_tools.setTreeWidth(m_startWidth + event->globalPosition().toPoint().x() - m_startX);
        }
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (m_dragging) {
            m_dragging = false;
            m_tools.remember();
        }
    }
    void paintEvent(QPaintEvent *) override { }

private:
    ReaderTools &m_tools;
    int m_startX = 0;
    int m_startWidth = 0;
    bool m_dragging = false;
};

ReaderTools::ReaderTools(AppState &state, MainWindow &form, BookTree &tree, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_form(form)
    , m_tree(tree)
    , m_bookFile(state.session.bookFilePath())
{
    m_search = std::make_unique<search::BookSearch>(state.session.bookDir, m_bookFile);
    m_field = new SearchField(form.control(C::TopPanel));
    m_results = new SearchResults(form.control(C::TreePanel));
    m_results->hide();
    m_findBar = new FindBar(*form.contentBrowser(), &form);
    m_handle = new TreeWidthHandle(*this, &form);
    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(TypingPause);
    // Tab goes from the tree to the search field, then to its results while
    // they are shown; the tree they cover takes no focus meanwhile.
    orderKeyboard();
    connect(&form, &MainWindow::keyboardOrdered, this, &ReaderTools::orderKeyboard);
    m_results->installEventFilter(this);

    for (C c : { C::TopPanel, C::BackgroundImage, C::TestPicture, C::TreePanel, C::ThemesList, C::ContentBrowser }) {
        form.control(c)->installEventFilter(this);
    }
    connect(m_field, &QLineEdit::textEdited, this, &ReaderTools::textEdited);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        m_typing->stop();
        textEdited(m_field->text());
        runSearch();
    });
    connect(m_field, &SearchField::downPressed, this, [this] {
        if (m_results->isVisible() && m_results->firstChoosableRow() >= 0) {
            m_results->setFocus(Qt::TabFocusReason);
            m_results->setCurrentRow(m_results->firstChoosableRow());
        }
    });
    connect(m_field, &SearchField::escapePressed, this, &ReaderTools::closeResults);
    connect(m_field, &SearchField::focused, this, &ReaderTools::refreshIndex);
    connect(m_results, &SearchResults::upFromTop, this, [this] { m_field->setFocus(Qt::TabFocusReason); });
    connect(m_results, &SearchResults::escapePressed, this, &ReaderTools::closeResults);
    connect(m_results, &SearchResults::chosen, this, &ReaderTools::chosen);
    connect(m_typing, &QTimer::timeout, this, &ReaderTools::runSearch);

    connect(m_search.get(), &search::BookSearch::progress, this, [this](int done, int total) {
        m_field->setProgress(total > 0 ? double(done) / total : 0.0);
        m_field->setToolTip(QStringLiteral("Книга индексируется: %1 из %2 страниц").arg(done).arg(total));
    });
    connect(m_search.get(), &search::BookSearch::updateFinished, this, [this](bool changed, bool) {
        m_field->setProgress(-1);
        m_field->setToolTip(QStringLiteral("Поиск по тексту страниц (Ctrl+Shift+F). Слова в любой форме, "
                                           "\"фраза в кавычках\", начало слова со звёздочкой: маршрут*. "
                                           "С косой черты \"/\" — поиск по содержанию."));
        if ((changed || m_results->property("waiting").toBool()) && m_results->isVisible()
            && !m_field->text().startsWith(QLatin1Char('/'))) {
            runSearch();
        }
    });
    connect(m_search.get(), &search::BookSearch::resultsReady, this,
            [this](int request, const QList<search::SearchHit> &hits) {
                if (request == m_request) {
                    showHits(hits);
                }
            });
    connect(m_search.get(), &search::BookSearch::wordsReady, this, [this](int request, const QStringList &words) {
        if (request == m_wordsRequest) {
            m_highlightWords = words;
            m_wordsKnown = true;
            applyHighlight();
        }
    });

    ContentBrowser *browser = form.contentBrowser();
    connect(browser, &ContentBrowser::navigationComplete, this, &ReaderTools::pageShown);
    connect(browser, &ContentBrowser::zoomStepRequested, this, [this](int step) { setZoom(nextZoom(m_zoom, step)); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ReaderTools::remember);

    // The index is brought up to date when the reader first turns to the
    // search field, not at start: a large book's pages are not read while
    // the reader opens.
    setupShortcuts();
    placeField();
    placeResults();
    placeFindBar();
}

ReaderTools::~ReaderTools()
{
    m_results->removeEventFilter(this);
    for (C c : { C::TopPanel, C::BackgroundImage, C::TestPicture, C::TreePanel, C::ThemesList, C::ContentBrowser }) {
        if (QWidget *w = m_form.control(c)) {
            w->removeEventFilter(this);
        }
    }
}

void ReaderTools::orderKeyboard()
{
    // The main window's ring runs from the tree to the field; the results
    // follow the field. The tree's view takes the keyboard, not its scroll
    // box, once there is a view.
    if (m_results->isHidden()) {
        QWidget *view = m_form.themesList()->widget();
        m_treeStop = view && view->focusPolicy() != Qt::NoFocus ? view : m_form.themesList();
        m_treeFocusPolicy = m_treeStop->focusPolicy();
    }
    QWidget::setTabOrder(m_treeStop, m_field);
    QWidget::setTabOrder(m_field, m_results);
}

void ReaderTools::setupShortcuts()
{
    const auto shortcut = [this](const QList<QKeySequence> &keys, auto &&slot) {
        for (const QKeySequence &key : keys) {
            auto *s = new QShortcut(key, &m_form);
            s->setContext(Qt::WindowShortcut);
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

void ReaderTools::refreshIndex()
{
    if (!m_search->isUpdating()) {
        m_search->refresh(search::treePages(m_state.book.tree));
    }
}

void ReaderTools::focusSearch()
{
    MainLayout &layout = m_form.layoutModel();
    if (!m_form.panelAnimation().isRunning()) {
        if (!layout.topPanelShown) {
            layout.treeHiddenByUser = false;
            m_form.generalAction(QStringLiteral("ShowTopPanel"))->trigger();
        }
    }
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    if (!m_field->text().isEmpty()) {
        textEdited(m_field->text());
    }
}

void ReaderTools::textEdited(const QString &text)
{
    if (text.trimmed().isEmpty() || text.trimmed() == u"/") {
        m_typing->stop();
        if (text.trimmed().isEmpty()) {
            closeResults();
        } else {
            m_results->setStatus(QStringLiteral("Наберите начало заголовка раздела"));
            placeResults();
        }
        return;
    }
    MainLayout &layout = m_form.layoutModel();
    if (!layout.treeShown && !m_form.panelAnimation().isRunning()) {
        // The results take the tree's place: the tree comes back for them.
        layout.treeHiddenByUser = false;
        m_form.generalAction(layout.topPanelShown ? QStringLiteral("ShowTree") : QStringLiteral("ShowTopPanel"))
            ->trigger();
    }
    if (text.startsWith(QLatin1Char('/'))) {
        m_typing->stop();
        showFilter(text.mid(1));
    } else {
        if (!m_results->isVisible()) {
            m_results->setStatus(QStringLiteral("Поиск…"));
            placeResults();
        }
        m_typing->start();
    }
}

void ReaderTools::runSearch()
{
    const QString text = m_field->text();
    if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('/'))) {
        return;
    }
    m_request = m_search->search(text);
}

void ReaderTools::showHits(const QList<search::SearchHit> &hits)
{
    m_results->setProperty("waiting", false);
    if (hits.isEmpty()) {
        const bool building = m_search->isUpdating();
        m_results->setStatus(building ? QStringLiteral("Книга ещё индексируется, найдено пока ничего")
                                      : QStringLiteral("Ничего не найдено"));
        m_results->setProperty("waiting", building);
        placeResults();
        return;
    }
    m_results->setStatus(QStringLiteral("Найдено страниц: %1").arg(hits.size()));
    const TreeItems &items = m_state.book.tree;
    for (const search::SearchHit &hit : hits) {
        int item = -1;
        for (int i = 0; i < items.size() && item < 0; ++i) {
            if (items[i].kind == KindItem && search::bookRelativePath(items[i].page.text()) == hit.path) {
                item = i;
            }
        }
        m_results->addRow(hit.caption, hit.snippet, true, targetOf(item, hit.path));
        m_results->item(m_results->count() - 1)->setData(SearchResults::StrongHeadRole, true);
    }
    placeResults();
}

void ReaderTools::showFilter(const QString &text)
{
    const QList<search::ItemMatch> matches = search::filterItems(m_state.book.tree, text);
    m_results->setStatus(matches.isEmpty() ? QStringLiteral("В содержании такого нет")
                                           : QStringLiteral("Разделов: %1").arg(matches.size()));
    for (const search::ItemMatch &m : matches) {
        m_results->addRow(m.parents.join(QStringLiteral(" › ")),
                          search::markFilterMatches(m_state.book.tree[m.item].caption.text(), text), true,
                          targetOf(m.item, QString()));
    }
    placeResults();
}

void ReaderTools::chosen(const QVariant &target)
{
    const QVariantList parts = target.toList();
    const int item = parts.value(0).toInt();
    const QString path = parts.value(1).toString();
    const bool fullText = !path.isEmpty();
    m_highlightPage.clear();
    if (fullText) {
        m_highlightPage = QDir::cleanPath(pageLocation(m_state.session.bookDir, path));
        m_highlightQuery = m_field->text();
        m_wordsKnown = false;
        m_pageReady = false;
        m_wordsRequest = m_search->matchedWords(m_highlightQuery, path);
    }
    if (item >= 0 && item < m_state.book.tree.size()) {
        m_tree.click(item);
        if (fullText && search::bookRelativePath(m_state.book.tree[item].page.text()) != path) {
            m_form.showPage(pageLocation(m_state.session.bookDir, path));
        }
    } else if (fullText) {
        m_form.showPage(pageLocation(m_state.session.bookDir, path));
    }
    remember();
}

void ReaderTools::pageShown(const QString &page)
{
    if (m_resumeItem >= 0) {
        const TreeItem &item = m_state.book.tree[m_resumeItem];
        if (std::exchange(m_resumeAtNextPage, false)
            || page.compare(pageLocation(m_state.session.bookDir, item.page.text()), Qt::CaseInsensitive) == 0) {
            returnToItem();
        }
        return;
    }
    if (!m_highlightPage.isEmpty()) {
        QString shown = page;
        const qsizetype hash = shown.indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            shown.truncate(hash);
        }
        if (QDir::cleanPath(shown) == m_highlightPage) {
            m_pageReady = true;
            applyHighlight();
        }
    }
    remember();
}

void ReaderTools::applyHighlight()
{
    if (m_pageReady && m_wordsKnown && !m_highlightPage.isEmpty()) {
        m_form.contentBrowser()->highlightWords(m_highlightWords, {});
        m_highlightPage.clear();
    }
}

void ReaderTools::closeResults()
{
    m_typing->stop();
    m_results->hide();
    m_results->clear();
    if (!m_field->text().isEmpty()) {
        m_field->clear();
    }
    if (m_treeStop) {
        m_treeStop->setFocus(Qt::OtherFocusReason);
    }
}

void ReaderTools::coverTree(bool covered)
{
    if (!m_treeStop) {
        return;
    }
    if (covered && m_treeStop->focusPolicy() != Qt::NoFocus) {
        m_treeFocusPolicy = m_treeStop->focusPolicy();
        m_treeStop->setFocusPolicy(Qt::NoFocus);
    } else if (!covered) {
        m_treeStop->setFocusPolicy(m_treeFocusPolicy);
    }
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
    if (!layout.treeShown || m_form.panelAnimation().isRunning()) {
        return;
    }
    // The frame around the tree, and room for the page beside it.
    const int frame = layout[C::TreePanel].width - layout[C::ThemesList].width;
    const int widest = std::max(MinTreeWidth, m_form.width() - frame - MinPageWidth);
    const int clamped = std::clamp(width, MinTreeWidth, widest);
    if (clamped != layout[C::ThemesList].width) {
        layout[C::ThemesList].width = clamped;
        m_form.positionControlsExecute();
    }
}

void ReaderTools::print()
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), &m_form);
    dialog.setWindowTitle(QStringLiteral("Печать страницы"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    ContentBrowser *browser = m_form.contentBrowser();
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        browser->printToPdf(printer->outputFileName(), {});
    } else {
        browser->print(printer.get(), [printer](bool) {});
    }
}

void ReaderTools::resume()
{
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
    m_form.contentBrowser()->setZoomFactor(m_zoom);
    const TreeItems &items = m_state.book.tree;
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
        m_resumeAtNextPage = true;
    } else {
        m_form.showPage(pageLocation(m_state.session.bookDir, items[item].page.text()));
    }
}

void ReaderTools::returnToItem()
{
    const int item = std::exchange(m_resumeItem, -1);
    const TreeItems &items = m_state.book.tree;
    if (item <= 0 || item >= items.size()) {
        return;
    }
    if (m_tree.currentItem != item) {
        m_tree.select(item);
    }
    if (bool(items[item].open) != m_resumeOpen && items[item].first >= 0) {
        m_tree.mark(item); // the list under it as it was
    }
}

void ReaderTools::remember()
{
    if (!m_resumed || m_resumeItem >= 0 || m_state.session.authoringMode || m_state.book.tree.isEmpty()) {
        return;
    }
    const TreeItems &items = m_state.book.tree;
    ReaderState state;
    const int current = m_tree.currentItem;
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

void ReaderTools::placeField()
{
    const MainLayout &layout = m_form.layoutModel();
    const Box &fon = layout[C::BackgroundImage];
    int right = layout[C::ClosePicture].left;
    for (C button : { C::MinimizePicture, C::HelpPicture, C::TestPicture }) {
        if (layout[button].width > 0) {
            right = std::min(right, layout[button].left);
        }
    }
    right -= 10;
    const int left = std::max(fon.left + 4, right - FieldWidth);
    const int width = right - left;
    const Box &close = layout[C::ClosePicture];
    const int middle = close.height > 0 ? close.top + close.height / 2 : fon.top + fon.height / 2;
    m_field->setGeometry(left, middle - FieldHeight / 2, std::max(FieldMinWidth, width), FieldHeight);
    m_field->setFont(m_form.font());
    const QImage &line = static_cast<PictureBox *>(m_form.control(C::TopTopLine))->picture();
    if (!line.isNull()) {
        m_field->setFrameColour(line.pixelColor(line.width() / 2, line.height() / 2));
    }
    m_field->show();
}

void ReaderTools::placeResults()
{
    QWidget *list = m_form.control(C::ThemesList);
    m_results->setGeometry(list->geometry());
    m_results->setFont(m_form.font());
    if (m_results->count() > 0 && !m_results->isVisible()) {
        m_results->show();
    }
    m_results->raise();
    m_results->doItemsLayout();
    // The edge that sets the tree's width, while the tree is in place.
    QWidget *panel = m_form.control(C::TreePanel);
    const MainLayout &layout = m_form.layoutModel();
    m_handle->setGeometry(panel->x() + panel->width() - 3, panel->y(), 6, panel->height());
    m_handle->setVisible(layout.treeShown && panel->x() == 0);
    m_handle->raise();
}

void ReaderTools::placeFindBar()
{
    const QRect page = m_form.control(C::ContentBrowser)->geometry();
    const QSize size = m_findBar->sizeHint();
    m_findBar->setGeometry(page.right() - size.width() - 24, page.top() + 4, size.width(), size.height());
    if (m_findBar->isVisible()) {
        m_findBar->raise();
    }
}

bool ReaderTools::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_results) {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            coverTree(event->type() == QEvent::Show);
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        if (watched == m_form.control(C::ContentBrowser)) {
            placeFindBar();
        } else if (watched == m_form.control(C::TreePanel) || watched == m_form.control(C::ThemesList)) {
            placeResults();
        } else {
            placeField();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zorvo
