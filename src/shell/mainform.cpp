/*
 * Builds the main window's frame at once and its browser pane at the first show. The factory, if
 * any, must therefore be set before the window is shown.
 */
#include "mainform.h"

#include "session.h"

#include <QDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace zorvo {

TMainForm::TMainForm(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(795, 572);
    setWindowTitle(m_state.book.Settings.bookName.text());
    setLayout(new QVBoxLayout);
    layout()->setContentsMargins(0, 0, 0, 0);
}

QUrl TMainForm::pageUrl(const QString &programDir, const QString &page)
{
    QString path = page;
    QString fragment;
    const qsizetype hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        fragment = path.mid(hash + 1);
        path.truncate(hash);
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QUrl url = QUrl::fromLocalFile(QDir::isAbsolutePath(path) ? path : programDir + path);
    if (!fragment.isEmpty()) {
        url.setFragment(fragment);
    }
    return url;
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events recur, so the flag keeps a second browser from being made.
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
}

void TMainForm::firstShow()
{
    // A browser from the factory gets no page loaded here.
    if (m_browserFactory) {
        m_browser = m_browserFactory(this);
    } else {
        auto *view = new QWebEngineView(this);
        view->setObjectName(QStringLiteral("ContentBrowser"));
        m_browser = view;
        if (m_state.book.BookLoaded && !m_state.book.Treearray.isEmpty()) {
            view->load(pageUrl(m_state.session.ProgramDir, m_state.book.Treearray.first().page.text()));
        }
    }
    layout()->addWidget(m_browser);
}

} // namespace zorvo
