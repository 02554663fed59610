#pragma once

#include <QUrl>
#include <QWidget>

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
    void ShowPage(const QString &page);

    // A file path, optionally with "#anchor", or an address with a scheme.
    static QUrl UrlFromPageText(const QString &page);
    // The reverse: a local file as its path (and "#anchor"), others as they stand.
    static QString PageTextFromUrl(const QUrl &url);

signals:
    void navigationComplete(const QString &page);

protected:
    virtual void navigate(const QUrl &url) = 0;

private:
    QUrl m_loading; // asked for and not yet complete
    bool m_watching = false;
};

// The browser pane on the web engine.
class WebContentBrowser : public ContentBrowser {
    Q_OBJECT

public:
    explicit WebContentBrowser(QWidget *parent = nullptr);

protected:
    void navigate(const QUrl &url) override;

private:
    QWebEngineView *m_view = nullptr;
};

} // namespace zorvo
