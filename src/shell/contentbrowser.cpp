#include "contentbrowser.h"

#include <QDir>
#include <QMenu>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace zorvo {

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
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool) {
        if (m_navigated) {
            emit navigationComplete(PageTextFromUrl(m_view->url()));
        }
    });
    // An empty page at once: the view then has its drawing surface before
    // the window is first shown, and the window is made for it from the
    // start instead of being made anew (and losing its state) at the first
    // page.
    m_view->setUrl(QUrl(QStringLiteral("about:blank")));

    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &WebContentBrowser::popupPageMenu);
}

void WebContentBrowser::navigate(const QUrl &url)
{
    m_navigated = true;
    m_view->load(url);
}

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
    pageMenu()->popup(m_view->mapToGlobal(at));
}

} // namespace zorvo
