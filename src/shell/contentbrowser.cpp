/*
 * Turns page texts into URLs for the browser and finished URLs back into page texts. ShowPage()
 * converts the text, remembers the URL as pending and calls the subclass's navigate(). When a load
 * ends, navigationComplete() carries the page text out and clears the pending URL, so the same
 * page can be requested again.
 */
#include "contentbrowser.h"

#include <QDir>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace zorvo {

void ContentBrowser::ShowPage(const QString &page)
{
    const QUrl url = UrlFromPageText(page);
    if (url == m_loading) {
        return; // the same page twice in a row (start-up asks early and again)
    }
    if (!m_watching) {
        m_watching = true;
        connect(this, &ContentBrowser::navigationComplete, this, [this] { m_loading.clear(); });
    }
    // Set before navigate(), so a navigation that completes inside that call still clears it.
    m_loading = url;
    navigate(url);
}

QUrl ContentBrowser::UrlFromPageText(const QString &page)
{
    static const QStringList schemes = { QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("file"),
                                         QStringLiteral("about"), QStringLiteral("data"),  QStringLiteral("qrc") };
    const qsizetype colon = page.indexOf(QLatin1Char(':'));
    // "C:" style drive letters are paths, not schemes.
    if (colon > 1 && schemes.contains(page.left(colon).toLower())) {
        return QUrl(page);
    }
    QString path = page;
    QString fragment;
    // Split off before fromLocalFile(), which would take "#" as part of the file name:
    // "C:\book\p.htm#a" becomes the path "C:/book/p.htm" and the fragment "a".
    const qsizetype hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        fragment = path.mid(hash + 1);
        path.truncate(hash);
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QUrl url = QUrl::fromLocalFile(path);
    if (hash >= 0) {
        url.setFragment(fragment);
    }
    return url;
}

QString ContentBrowser::PageTextFromUrl(const QUrl &url)
{
    if (!url.isLocalFile()) {
        return url.toString();
    }
    QString text = url.toLocalFile();
    if (url.hasFragment()) {
        text += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    }
    return text;
}

WebContentBrowser::WebContentBrowser(QWidget *parent)
    : ContentBrowser(parent)
    , m_view(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The success flag is ignored: a failed load also completes and so ends the pending state.
    connect(m_view, &QWebEngineView::loadFinished, this,
            [this](bool) { emit navigationComplete(PageTextFromUrl(m_view->url())); });
}

void WebContentBrowser::navigate(const QUrl &url)
{
    m_view->load(url);
}

} // namespace zorvo
