#pragma once

#include <QUrl>
#include <QWidget>

class QMenu;
class QWebEngineView;

namespace zorvo {

// The browser pane: shows a page named by a file path or a web address and
// reports each completed navigation with the page as text, in the same form
// as it was asked for, so the tree can find the item it belongs to.
class ContentBrowser : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    void ShowPage(const QString &page) { navigate(UrlFromPageText(page)); }

    // A file path, optionally with "#anchor", or an address with a scheme.
    static QUrl UrlFromPageText(const QString &page);
    // The reverse: a local file as its path (and "#anchor"), others as they stand.
    static QString PageTextFromUrl(const QUrl &url);

signals:
    void navigationComplete(const QString &page);

protected:
    virtual void navigate(const QUrl &url) = 0;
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

protected:
    void navigate(const QUrl &url) override;

private:
    void popupPageMenu(const QPoint &at);

    QWebEngineView *m_view = nullptr;
    bool m_navigated = false; // the empty first page is not reported
};

} // namespace zorvo
