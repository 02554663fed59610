/*
 * Turns what is typed in the search field into a list laid over the tree. Plain text waits for a
 * pause in typing and goes to the book search, whose answer comes back by signal and is listed if
 * its request number is still the latest; text after a leading slash filters the tree's captions
 * at once. Choosing a row opens an item or a page, and the found words are marked once both the
 * page and the words have arrived, in whichever order. An event filter keeps the field and the
 * list in place as the panels around them move.
 */
#include "readersearch.h"

#include "book/session.h"
#include "book/treemodel.h"
#include "booktree.h"
#include "contentbrowser.h"
#include "lookcontrols.h"
#include "mainwindow.h"
#include "panelanimation.h"
#include "search/booksearch.h"
#include "search/itemlookup.h"
#include "searchfield.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>

namespace zorvo {

using C = MainControl;

namespace {

constexpr int FieldWidth = 240;
constexpr int FieldMinWidth = 120;
constexpr int FieldHeight = 22;
constexpr int TypingPause = 180; // ms after the last key before a search runs

// A result leads to an item of the tree, or to a page no item names.
QVariant targetOf(int item, const QString &path)
{
    // The order matters to chosen(), which reads the parts by position. A filter row for item 5
    // carries 5 and an empty path; a found page without an item carries -1 and its path.
    return QVariantList { item, path };
}

// The panels whose moves place the field and the results.
constexpr C WatchedControls[] = { C::TopPanel, C::BackgroundImage, C::TestPicture, C::TreePanel, C::ThemesList };

} // namespace

ReaderSearch::ReaderSearch(AppState &state, MainWindow &form, BookTree &tree, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_form(form)
    , m_tree(tree)
{
    // The index is brought up to date when the reader first turns to the
    // search field, not at start: a large book's pages are not read while
    // the reader opens.
    m_search = std::make_unique<search::BookSearch>(state.session.bookDir, state.session.bookFilePath());
    m_field = new SearchField(form.control(C::TopPanel));
    m_results = new SearchResults(form.control(C::TreePanel));
    m_results->hide();
    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(TypingPause);
    // Tab goes from the tree to the search field, then to its results while
    // they are shown; the tree they cover takes no focus meanwhile.
    orderKeyboard();
    // The window can set its Tab order again later, so the search's own part is put back each time
    // it reports that.
    connect(&form, &MainWindow::keyboardOrdered, this, &ReaderSearch::orderKeyboard);
    m_results->installEventFilter(this);
    for (C c : WatchedControls) {
        form.control(c)->installEventFilter(this);
    }
    setupField();
    setupIndex();
    placeField();
    placeResults();
}

ReaderSearch::~ReaderSearch()
{
    // The list and the watched controls belong to the window's widgets and not to this object, so
    // they can outlive it.
    m_results->removeEventFilter(this);
    for (C c : WatchedControls) {
        if (QWidget *w = m_form.control(c)) {
            w->removeEventFilter(this);
        }
    }
}

void ReaderSearch::setupField()
{
    connect(m_field, &QLineEdit::textEdited, this, &ReaderSearch::textEdited);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        m_typing->stop();
        // Return searches without the typing pause. textEdited goes first because it brings the
        // tree panel back and puts the list up; for slash text it does all the work, and runSearch
        // then returns at once.
        textEdited(m_field->text());
        runSearch();
    });
    connect(m_field, &SearchField::downPressed, this, [this] {
        // With no row to choose, the keyboard stays in the field.
        if (m_results->isVisible() && m_results->firstChoosableRow() >= 0) {
            m_results->setFocus(Qt::TabFocusReason);
            m_results->setCurrentRow(m_results->firstChoosableRow());
        }
    });
    connect(m_field, &SearchField::escapePressed, this, &ReaderSearch::closeResults);
    connect(m_field, &SearchField::focused, this, &ReaderSearch::refreshIndex);
    connect(m_results, &SearchResults::upFromTop, this, [this] { m_field->setFocus(Qt::TabFocusReason); });
    connect(m_results, &SearchResults::escapePressed, this, &ReaderSearch::closeResults);
    connect(m_results, &SearchResults::chosen, this, &ReaderSearch::chosen);
    connect(m_typing, &QTimer::timeout, this, &ReaderSearch::runSearch);
}

void ReaderSearch::setupIndex()
{
    connect(m_search.get(), &search::BookSearch::progress, this, [this](int done, int total) {
        // 30 pages of 120 give 0.25; a total of 0 gives 0 instead of a division by zero.
        m_field->setProgress(total > 0 ? double(done) / total : 0.0);
        m_field->setToolTip(QStringLiteral("Книга индексируется: %1 из %2 страниц").arg(done).arg(total));
    });
    connect(m_search.get(), &search::BookSearch::updateFinished, this, [this](bool changed, bool) {
        m_field->setProgress(-1);
        m_field->setToolTip(QStringLiteral("Поиск по тексту страниц (Ctrl+Shift+F). Слова в любой форме, "
                                           "\"фраза в кавычках\", начало слова со звёздочкой: маршрут*. "
                                           "С косой черты \"/\" — поиск по содержанию."));
        // The shown answer is asked for again if the index changed under it. A list marked as
        // waiting is asked for again even without a change, because its text still says that
        // indexing goes on. Filter results don't depend on the index and are left alone.
        if ((changed || m_results->property("waiting").toBool()) && m_results->isVisible()
            && !m_field->text().startsWith(QLatin1Char('/'))) {
            runSearch();
        }
    });
    connect(m_search.get(), &search::BookSearch::resultsReady, this,
            [this](int request, const QList<search::SearchHit> &hits) {
                // Answers can arrive after a newer search was sent: once request 8 is out, the
                // hits of request 7 are dropped.
                if (request == m_request) {
                    showHits(hits);
                }
            });
    connect(m_search.get(), &search::BookSearch::wordsReady, this, [this](int request, const QStringList &words) {
        // Likewise, words for a result chosen earlier must not be marked on the page of a later
        // one.
        if (request == m_wordsRequest) {
            m_highlightWords = words;
            m_wordsKnown = true;
            applyHighlight();
        }
    });
}

void ReaderSearch::orderKeyboard()
{
    // The main window's ring runs from the tree to the field; the results
    // follow the field. The tree's view takes the keyboard, not its scroll
    // box, once there is a view.
    if (m_results->isHidden()) {
        // This is read only while the results are hidden. While they are shown, coverTree has set
        // the stop to NoFocus, and reading it then would pick the wrong widget or keep NoFocus as
        // the policy to give back.
        QWidget *view = m_form.themesList()->widget();
        m_treeStop = view && view->focusPolicy() != Qt::NoFocus ? view : m_form.themesList();
        m_treeFocusPolicy = m_treeStop->focusPolicy();
    }
    QWidget::setTabOrder(m_treeStop, m_field);
    QWidget::setTabOrder(m_field, m_results);
}

void ReaderSearch::refreshIndex()
{
    // The field can gain focus many times during one long update; the running update is left to
    // finish.
    if (!m_search->isUpdating()) {
        m_search->refresh(search::treePages(m_state.book.tree));
    }
}

void ReaderSearch::focusSearch()
{
    MainLayout &layout = m_form.layoutModel();
    if (!m_form.panelAnimation().isRunning()) {
        if (!layout.topPanelShown) {
            // Cleared before the slide, as topPanelShowAnimation brings the tree along only when
            // the reader hasn't hidden it.
            layout.treeHiddenByUser = false;
            m_form.generalAction(QStringLiteral("ShowTopPanel"))->trigger();
        }
    }
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    // Text left in the field from before is treated as if just typed, so its results come back.
    if (!m_field->text().isEmpty()) {
        textEdited(m_field->text());
    }
}

void ReaderSearch::textEdited(const QString &text)
{
    // Four cases are told apart: nothing typed closes the list, a lone slash shows a hint, a slash
    // with text filters, and other text is searched for.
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
        // With the top panel hidden too, that panel is asked for instead of the tree, and its
        // slide brings the tree with it.
        m_form.generalAction(layout.topPanelShown ? QStringLiteral("ShowTree") : QStringLiteral("ShowTopPanel"))
            ->trigger();
    }
    if (text.startsWith(QLatin1Char('/'))) {
        m_typing->stop();
        showFilter(text.mid(1));
    } else {
        // Results already on show stay until the new ones replace them, so the list doesn't
        // flicker to a status line at each key.
        if (!m_results->isVisible()) {
            m_results->setStatus(QStringLiteral("Поиск…"));
            placeResults();
        }
        // Starting a running timer begins its interval anew: keys at 0, 100 and 200 ms lead to one
        // search at 380 ms.
        m_typing->start();
    }
}

void ReaderSearch::runSearch()
{
    // The text is read now and not when the timer was started. The check is needed here as well,
    // since the timer and the Return key both come this way with whatever the field holds.
    const QString text = m_field->text();
    if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('/'))) {
        return;
    }
    // The new number replaces the old one, which makes answers to earlier searches stale.
    m_request = m_search->search(text);
}

void ReaderSearch::showHits(const QList<search::SearchHit> &hits)
{
    m_results->setProperty("waiting", false);
    if (hits.isEmpty()) {
        const bool building = m_search->isUpdating();
        m_results->setStatus(building ? QStringLiteral("Книга ещё индексируется, найдено пока ничего")
                                      : QStringLiteral("Ничего не найдено"));
        // Remembers that this empty answer came from an unfinished index, so that updateFinished
        // runs the search again.
        m_results->setProperty("waiting", building);
        placeResults();
        return;
    }
    m_results->setStatus(QStringLiteral("Найдено страниц: %1").arg(hits.size()));
    const TreeItems &items = m_state.book.tree;
    for (const search::SearchHit &hit : hits) {
        // Stays -1 when no item has this page, and chosen() then opens the page directly. If
        // several items share a page, the first in the tree is taken.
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

void ReaderSearch::showFilter(const QString &text)
{
    // These rows get an empty path, which tells chosen() that there are no words to mark.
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

void ReaderSearch::chosen(const QVariant &target)
{
    const QVariantList parts = target.toList();
    const int item = parts.value(0).toInt();
    const QString path = parts.value(1).toString();
    const bool fullText = !path.isEmpty();
    // Dropped for each new choice, so a page still on its way from an earlier result isn't marked
    // when it arrives.
    m_highlightPage.clear();
    if (fullText) {
        // The path is cleaned because pageShown compares it with a cleaned one. All of this is set
        // before the page is asked for, so that pageShown finds it ready.
        m_highlightPage = QDir::cleanPath(pageLocation(m_state.session.bookDir, path));
        m_highlightQuery = m_field->text();
        m_wordsKnown = false;
        m_pageReady = false;
        m_wordsRequest = m_search->matchedWords(m_highlightQuery, path);
    }
    if (item >= 0 && item < m_state.book.tree.size()) {
        m_tree.click(item);
        // The row kept an index from the time of the search. If the item there now leads to
        // another page, the found page is shown all the same.
        if (fullText && search::bookRelativePath(m_state.book.tree[item].page.text()) != path) {
            m_form.showPage(pageLocation(m_state.session.bookDir, path));
        }
    } else if (fullText) {
        m_form.showPage(pageLocation(m_state.session.bookDir, path));
    }
    emit resultOpened();
}

void ReaderSearch::pageShown(const QString &page)
{
    if (!m_highlightPage.isEmpty()) {
        QString shown = page;
        const qsizetype hash = shown.indexOf(QLatin1Char('#'));
        // The comparison is between files: a page shown as ch1.htm#part2 counts as ch1.htm.
        if (hash >= 0) {
            shown.truncate(hash);
        }
        if (QDir::cleanPath(shown) == m_highlightPage) {
            m_pageReady = true;
            applyHighlight();
        }
    }
}

void ReaderSearch::applyHighlight()
{
    // Called from both arrivals, the page's and the words'; the first call finds the other half
    // missing and does nothing. Clearing the page afterwards makes the marking happen once per
    // choice.
    if (m_pageReady && m_wordsKnown && !m_highlightPage.isEmpty()) {
        m_form.contentBrowser()->highlightWords(m_highlightWords, {});
        m_highlightPage.clear();
    }
}

void ReaderSearch::closeResults()
{
    // A search still waiting for its pause is given up together with the list.
    m_typing->stop();
    // Hiding sends the list a Hide event, through which eventFilter gives the tree its focus
    // policy back.
    m_results->hide();
    m_results->clear();
    if (!m_field->text().isEmpty()) {
        // Clearing from code doesn't emit textEdited, so this doesn't lead back into closeResults.
        m_field->clear();
    }
    if (m_treeStop) {
        m_treeStop->setFocus(Qt::OtherFocusReason);
    }
}

void ReaderSearch::coverTree(bool covered)
{
    if (!m_treeStop) {
        return;
    }
    // The policy is saved only if it isn't NoFocus yet; a second Show event would otherwise save
    // NoFocus over the real one.
    if (covered && m_treeStop->focusPolicy() != Qt::NoFocus) {
        m_treeFocusPolicy = m_treeStop->focusPolicy();
        m_treeStop->setFocusPolicy(Qt::NoFocus);
    } else if (!covered) {
        m_treeStop->setFocusPolicy(m_treeFocusPolicy);
    }
}

void ReaderSearch::placeField()
{
    const MainLayout &layout = m_form.layoutModel();
    const Box &fon = layout[C::BackgroundImage];
    // The field ends 10 pixels before the leftmost button that has a width. With buttons at 980,
    // 950 and 900 that is 890, and the field starts at 650. If the background begins at 700, it
    // starts at 704 and is 186 wide.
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
    // Centred on the close button, or on the background when that button has no height.
    const int middle = close.height > 0 ? close.top + close.height / 2 : fon.top + fon.height / 2;
    m_field->setGeometry(left, middle - FieldHeight / 2, std::max(FieldMinWidth, width), FieldHeight);
    m_field->setFont(m_form.font());
    const QImage &line = static_cast<PictureBox *>(m_form.control(C::TopTopLine))->picture();
    if (!line.isNull()) {
        // The frame takes its colour from the middle pixel of the line picture, so it follows the
        // current look.
        m_field->setFrameColour(line.pixelColor(line.width() / 2, line.height() / 2));
    }
    m_field->show();
}

void ReaderSearch::placeResults()
{
    QWidget *list = m_form.control(C::ThemesList);
    m_results->setGeometry(list->geometry());
    m_results->setFont(m_form.font());
    // An empty list isn't shown by a mere move of the panels; it has to hold a row first.
    if (m_results->count() > 0 && !m_results->isVisible()) {
        m_results->show();
    }
    m_results->raise();
    m_results->doItemsLayout();
}

bool ReaderSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_results) {
        // Covering the tree hangs on these events and not on the calls to show and hide, so it
        // also holds when the list appears or vanishes with its parent.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            coverTree(event->type() == QEvent::Show);
        }
        return QObject::eventFilter(watched, event);
    }
    // The filter just watches: events are passed on to the base class, which doesn't stop them.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        if (watched == m_form.control(C::TreePanel) || watched == m_form.control(C::ThemesList)) {
            placeResults();
        } else if (watched != m_form.control(C::ContentBrowser)) {
            placeField();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zorvo
