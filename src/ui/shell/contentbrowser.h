#pragma once

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QMenu;
class QPrinter;
class QWebEngineView;

namespace zorvo {

// The browser pane: shows a page named by a file path or a web address and
// reports each completed navigation with the page as text, in the same form
// as it was asked for, so the tree can find the item it belongs to.
class ContentBrowser : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Navigates to the page, unless it is the one still on its way.
    void showPage(const QString &page);

    // The reader's tools over the page.
    virtual void setZoomFactor(double factor) = 0;
    // Finds text in the page, backwards or forwards from the last match;
    // found(active, count) follows. An empty text clears the marks.
    virtual void findText(const QString &text, bool backward, std::function<void(int active, int count)> found) = 0;
    // Marks every occurrence of these folded words in the page and scrolls to
    // the first; marked(count) follows.
    virtual void highlightWords(const QStringList &words, std::function<void(int count)> marked) = 0;
    virtual void print(QPrinter *printer, std::function<void(bool ok)> done) = 0;
    virtual void printToPdf(const QString &file, std::function<void(bool ok)> done) = 0;

    // A file path, optionally with "#anchor", or an address with a scheme.
    static QUrl urlFromPageText(const QString &page);
    // The reverse: a local file as its path (and "#anchor"), others as they stand.
    static QString pageTextFromUrl(const QUrl &url);

signals:
    void navigationComplete(const QString &page);
    // Ctrl and the wheel over the page: +1 a step nearer, -1 a step back.
    void zoomStepRequested(int step);

protected:
    virtual void navigate(const QUrl &url) = 0;

private:
    QUrl m_loading; // asked for and not yet complete
    bool m_watching = false;
};

// A pane that draws no page, for the tests and measurements that do not look
// at pages: it remembers nothing of them, finds and marks nothing, and its
// prints fail.
class PagelessBrowser : public ContentBrowser {
public:
    using ContentBrowser::ContentBrowser;

    void setZoomFactor(double factor) override;
    void findText(const QString &text, bool backward, std::function<void(int active, int count)> found) override;
    void highlightWords(const QStringList &words, std::function<void(int count)> marked) override;
    void print(QPrinter *printer, std::function<void(bool ok)> done) override;
    void printToPdf(const QString &file, std::function<void(bool ok)> done) override;
};

// The browser pane on the web engine.
class WebContentBrowser : public ContentBrowser {
    Q_OBJECT

public:
    explicit WebContentBrowser(QWidget *parent = nullptr);

    QWebEngineView *view() const { return m_view; }
    // The page's own menu: its history, reload, copy and select all, each
    // enabled only where it can act. It goes when it closes.
    QMenu *pageMenu();
    void setZoomFactor(double factor) override;
    void findText(const QString &text, bool backward, std::function<void(int active, int count)> found) override;
    void highlightWords(const QStringList &words, std::function<void(int count)> marked) override;
    void print(QPrinter *printer, std::function<void(bool ok)> done) override;
    void printToPdf(const QString &file, std::function<void(bool ok)> done) override;

protected:
    void navigate(const QUrl &url) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void popupPageMenu(const QPoint &at);

    QWebEngineView *m_view = nullptr;
    bool m_blankFirst = true; // the empty first page is not reported
    QUrl m_asked; // the page last asked for, until it has come
    double m_zoom = 1.0;
    std::function<void(bool)> m_printed;
};

} // namespace zorvo
