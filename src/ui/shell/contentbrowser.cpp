/*
 * Turns a page's text, a file path or a web address, into a URL, loads it in the web engine and
 * reports where the load ended, as text again. showPage passes on a URL that is not already under
 * way; WebContentBrowser::navigate notes it in m_asked and loads it, and the loadingChanged
 * handler sorts out which ended loads become navigationComplete. That signal also clears m_loading
 * in the base class, so the same page can be asked for again later. Find, mark and print answer
 * through callbacks: the engine's come later, those of PagelessBrowser before the call returns.
 */
#include "contentbrowser.h"

#include "book/treemodel.h"

#include <QDir>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWheelEvent>

#include <utility>

namespace zorvo {

void ContentBrowser::showPage(const QString &page)
{
    // The comparison is between URLs, not texts, so two spellings that give the same URL count as
    // one page. The fragment takes part: another anchor of the page under way is a new request.
    const QUrl url = urlFromPageText(page);
    if (url == m_loading) {
        return; // the same page twice in a row (start-up asks early and again)
    }
    // Connected once, at the first call, since the class takes over QWidget's constructors and has
    // no body of its own to do it in. Without the flag each call would add one more connection.
    if (!m_watching) {
        m_watching = true;
        connect(this, &ContentBrowser::navigationComplete, this, [this] { m_loading.clear(); });
    }
    // Set before navigate, so that a completion reported from inside navigate would still find it
    // and clear it.
    m_loading = url;
    navigate(url);
}

QUrl ContentBrowser::urlFromPageText(const QString &page)
{
    static const QStringList schemes = { QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("file"),
                                         QStringLiteral("about"), QStringLiteral("data"),  QStringLiteral("qrc") };
    const qsizetype colon = page.indexOf(QLatin1Char(':'));
    // "C:" style drive letters are paths, not schemes.
    if (colon > 1 && schemes.contains(page.left(colon).toLower())) {
        return QUrl(page);
    }
    // The fragment comes off first because fromLocalFile takes a "#" as part of the file name and
    // encodes it. "C:\book\p.htm#a2" becomes the path C:/book/p.htm with the fragment a2.
    auto [path, fragment, hasFragment] = splitFragment(page);
    // Outside Windows a backslash is an ordinary character in a file name, so the separators are
    // turned here rather than left to QUrl. The fragment is already split off and keeps its own.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QUrl url = QUrl::fromLocalFile(path);
    if (hasFragment) {
        url.setFragment(fragment);
    }
    return url;
}

QString ContentBrowser::pageTextFromUrl(const QUrl &url)
{
    if (!url.isLocalFile()) {
        return url.toString();
    }
    QString text = url.toLocalFile();
    // toLocalFile leaves the fragment out, so it is put back by hand, fully decoded: an anchor
    // encoded as "a%20b" reads "a b" again. The path comes back with forward slashes even if it
    // was asked for with backslashes.
    if (url.hasFragment()) {
        text += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    }
    return text;
}

namespace {

// One page whatever its encoding and place in it.
bool samePage(const QUrl &a, const QUrl &b)
{
    const auto key = [](const QUrl &u) {
        return u.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments).toEncoded(QUrl::FullyEncoded);
    };
    return key(a) == key(b);
}

} // namespace

WebContentBrowser::WebContentBrowser(QWidget *parent)
    : ContentBrowser(parent)
    , m_view(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Each finished load reports its own address: the view's current one
    // may already be the next page's, and the empty first page is no page
    // of the book. A load stopped by the next one never showed its page, and
    // one that ends while a newer page is asked for is passed over too: the
    // reader moving on quickly is not sent back to it.
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &load) {
        // Only loads that have ended, whether well, with an error or stopped, go further.
        if (load.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            return;
        }
        // The view's zoom may differ from the reader's after a navigation; m_zoom holds the wanted
        // value and is applied again.
        if (!qFuzzyCompare(m_view->zoomFactor(), m_zoom)) {
            m_view->setZoomFactor(m_zoom);
        }
        // The exchange comes first in the condition, so the flag falls at the first ended load
        // whatever its address. An about:blank asked for later is therefore reported like other
        // pages.
        if (std::exchange(m_blankFirst, false) && load.url() == QUrl(QStringLiteral("about:blank"))) {
            return;
        }
        // With p1 asked for and then p2, the end of p1 differs from m_asked and stays silent, and
        // m_asked waits on for p2. An empty m_asked, as when the reader follows a link in the
        // page, lets every address through.
        if (!m_asked.isEmpty() && !samePage(load.url(), m_asked)) {
            return;
        }
        m_asked.clear();
        // A load that failed is reported as well; only a stopped one is not.
        if (load.status() != QWebEngineLoadingInfo::LoadStoppedStatus) {
            emit navigationComplete(pageTextFromUrl(load.url()));
        }
    });
    // The page asked for is there once the view shows its address (a move
    // within the same page loads nothing).
    connect(m_view, &QWebEngineView::urlChanged, this, [this](const QUrl &url) {
        // If m_asked stayed set after a jump to an anchor, the next link the reader follows would
        // look like an outdated load and go unreported. While a load is running the decision is
        // left to the handler above.
        if (!m_asked.isEmpty() && samePage(url, m_asked) && !m_view->page()->isLoading()) {
            m_asked.clear();
        }
    });
    connect(m_view, &QWebEngineView::printFinished, this, [this](bool ok) {
        // The callback is taken out of m_printed before it runs, so it may start another print,
        // whose own callback is then not overwritten.
        if (auto done = std::exchange(m_printed, {})) {
            done(ok);
        }
    });
    // The page's own widget comes and goes with the renderer: Ctrl and the
    // wheel over it are the reader's zoom, not the engine's.
    m_view->installEventFilter(this);
    // These are the children present now; eventFilter adds the filter to those that come later.
    for (QWidget *child : m_view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->installEventFilter(this);
    }
    // An empty page at once: the view then has its drawing surface before
    // the window is first shown, and the window is made for it from the
    // start instead of being made anew (and losing its state) at the first
    // page.
    m_view->setUrl(QUrl(QStringLiteral("about:blank")));

    setFocusProxy(m_view); // the page takes the keyboard given to the pane
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &WebContentBrowser::popupPageMenu);
}

bool WebContentBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::ChildAdded) {
        // At ChildAdded the child may still be under construction, so only QObject's own functions
        // are called on it. The event is not consumed: the view must see its new child too.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType()) {
            child->installEventFilter(this);
        }
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Only the sign counts: an event with a delta of 240 asks for one step, just as one
            // with 120 does.
            const int dy = wheel->angleDelta().y();
            if (dy != 0) {
                emit zoomStepRequested(dy > 0 ? 1 : -1);
            }
            // Consumed even when the vertical delta is 0, so that no wheel event with Ctrl held
            // reaches the engine from here. Without Ctrl the event passes on and scrolls the page.
            return true;
        }
    }
    return ContentBrowser::eventFilter(watched, event);
}

void WebContentBrowser::setZoomFactor(double factor)
{
    m_zoom = factor;
    m_view->setZoomFactor(factor);
}

void WebContentBrowser::findText(const QString &text, bool backward, std::function<void(int, int)> found)
{
    const QWebEnginePage::FindFlags flags = backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
    // The engine answers after this function has returned, so the callback is captured by value.
    m_view->findText(text, flags, [found](const QWebEngineFindTextResult &result) {
        if (found) {
            found(result.activeMatch(), result.numberOfMatches());
        }
    });
}

namespace {

// Marks the words in the page's text, split and folded as the index splits
// and folds them; earlier marks go first.
const char HighlightScript[] = R"JS(
(function (words) {
    var wanted = new Set(words);
    document.querySelectorAll('mark.zorvo-search-hit').forEach(function (m) {
        var parent = m.parentNode;
        parent.replaceChild(document.createTextNode(m.textContent), m);
        parent.normalize();
    });
    if (!wanted.size || !document.body) { return 0; }
    function kind(c) {
        if (c >= 0x30 && c <= 0x39) { return 0; }
        if (c >= 0x400 && c <= 0x4FF) { return 1; }
        if (c >= 0x300 && c <= 0x36F) { return -1; }
        return 2;
    }
    function fold(w) { return w.normalize('NFC').toLowerCase().replace(/ё/g, 'е'); }
    var run = /[\p{L}\p{N}\p{M}]+/gu;
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, { acceptNode: function (n) {
        for (var p = n.parentNode; p; p = p.parentNode) {
            if (/^(SCRIPT|STYLE|TEXTAREA|NOSCRIPT)$/.test(p.nodeName)) { return NodeFilter.FILTER_REJECT; }
        }
        return NodeFilter.FILTER_ACCEPT;
    } });
    var nodes = [];
    while (walker.nextNode()) { nodes.push(walker.currentNode); }
    var count = 0, first = null;
    nodes.forEach(function (node) {
        var text = node.nodeValue, last = 0, pieces = null, m;
        run.lastIndex = 0;
        while ((m = run.exec(text)) !== null) {
            var word = m[0], start = 0, k = null;
            var chars = Array.from(word), offset = 0, parts = [];
            for (var i = 0; i < chars.length; ++i) {
                var c = kind(chars[i].codePointAt(0));
                if (k !== null && c !== -1 && c !== k) { parts.push([start, offset]); start = offset; }
                if (c !== -1) { k = c; }
                offset += chars[i].length;
            }
            parts.push([start, offset]);
            parts.forEach(function (part) {
                var piece = word.slice(part[0], part[1]);
                if (!wanted.has(fold(piece))) { return; }
                var at = m.index + part[0];
                if (!pieces) { pieces = document.createDocumentFragment(); }
                pieces.appendChild(document.createTextNode(text.slice(last, at)));
                var mark = document.createElement('mark');
                mark.className = 'zorvo-search-hit';
                mark.style.cssText = 'background:#ffe36e;color:inherit;border-radius:2px;box-shadow:0 0 0 1px #e0b800';
                mark.textContent = piece;
                pieces.appendChild(mark);
                first = first || mark;
                ++count;
                last = at + piece.length;
            });
        }
        if (pieces) {
            pieces.appendChild(document.createTextNode(text.slice(last)));
            node.parentNode.replaceChild(pieces, node);
        }
    });
    if (first) { first.scrollIntoView({ block: 'center' }); }
    return count;
})(%1)
)JS";

} // namespace

void WebContentBrowser::highlightWords(const QStringList &words, std::function<void(int)> marked)
{
    // A JSON array is also a JavaScript literal, so quotes and backslashes in a word arrive
    // escaped. The words must come folded, as the script looks up its folded pieces exactly. It
    // cuts "Qt6" into "Qt" and "6", so "qt" marks its first two letters and "qt6" finds nothing.
    // An empty list only removes the earlier marks and gives 0.
    const QString array
        = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(words)).toJson(QJsonDocument::Compact));
    // The application world keeps the script's variables apart from the page's own scripts while
    // both share the document. A result that is not a number reaches the callback as 0.
    m_view->page()->runJavaScript(QString::fromUtf8(HighlightScript).arg(array), QWebEngineScript::ApplicationWorld,
                                  [marked](const QVariant &result) {
                                      if (marked) {
                                          marked(result.toInt());
                                      }
                                  });
}

void WebContentBrowser::print(QPrinter *printer, std::function<void(bool)> done)
{
    // Stored before printing starts, for the printFinished handler to pick up. The engine works on
    // after this call, so the printer must stay alive until then.
    m_printed = std::move(done);
    m_view->print(printer);
}

void WebContentBrowser::printToPdf(const QString &file, std::function<void(bool)> done)
{
    // The handler needs the handle of its own connection, which exists only once connect has
    // returned; the shared pointer lets it read the handle later. Disconnecting at the first
    // answer keeps a later PDF from calling this callback again.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_view->page(), &QWebEnginePage::pdfPrintingFinished, this,
                          [connection, done](const QString &, bool ok) {
                              QObject::disconnect(*connection);
                              if (done) {
                                  done(ok);
                              }
                          });
    // No unit is given, so Qt reads the margins as points: 15 is 15/72 of an inch, about 5.3 mm.
    m_view->page()->printToPdf(file,
                               QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15)));
}

void WebContentBrowser::navigate(const QUrl &url)
{
    // Noted before the load starts, so that the handlers already compare against the new page.
    m_asked = url;
    m_view->load(url);
}

// Made anew for each request, because the enabled states are read from the history and the
// selection at this moment and do not follow later changes.
QMenu *WebContentBrowser::pageMenu()
{
    QWebEnginePage *page = m_view->page();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto item = [menu, page](const QString &caption, QWebEnginePage::WebAction action, bool enabled) {
        QAction *a = menu->addAction(caption);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, page, [page, action] { page->triggerAction(action); });
    };
    item(QStringLiteral("Назад"), QWebEnginePage::Back, page->history()->canGoBack());
    item(QStringLiteral("Вперёд"), QWebEnginePage::Forward, page->history()->canGoForward());
    item(QStringLiteral("Обновить"), QWebEnginePage::Reload, true);
    menu->addSeparator();
    item(QStringLiteral("Копировать"), QWebEnginePage::Copy, page->hasSelection());
    item(QStringLiteral("Выделить всё"), QWebEnginePage::SelectAll, true);
    return menu;
}

void WebContentBrowser::popupPageMenu(const QPoint &at)
{
    // The position arrives in the view's coordinates, while popup wants the screen's. popup
    // returns at once, and the menu deletes itself on closing.
    pageMenu()->popup(m_view->mapToGlobal(at));
}

void PagelessBrowser::setZoomFactor(double)
{
}

// The callback still comes, so a caller waiting for it goes on, but it runs before this call
// returns. Calling an empty std::function throws, hence the check here and in the functions below.
void PagelessBrowser::findText(const QString &, bool, std::function<void(int active, int count)> found)
{
    if (found) {
        found(0, 0);
    }
}

void PagelessBrowser::highlightWords(const QStringList &, std::function<void(int count)> marked)
{
    if (marked) {
        marked(0);
    }
}

void PagelessBrowser::print(QPrinter *, std::function<void(bool ok)> done)
{
    // False tells the caller that nothing was printed.
    if (done) {
        done(false);
    }
}

void PagelessBrowser::printToPdf(const QString &, std::function<void(bool ok)> done)
{
    if (done) {
        done(false);
    }
}

} // namespace zorvo
