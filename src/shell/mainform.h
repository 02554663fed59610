#pragma once

#include <QWidget>

#include <functional>

class QUrl;

namespace zorvo {

struct AppState;

// The reader's main window: for now the book's title and the start page in a
// browser pane. The browser is made on first show, so a window that is never
// shown costs no web engine; tests can hand in a light stand-in.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    using BrowserFactory = std::function<QWidget *(QWidget *parent)>;

    explicit TMainForm(AppState &state, QWidget *parent = nullptr);

    void setBrowserFactory(BrowserFactory factory) { m_browserFactory = std::move(factory); }
    QWidget *browser() const { return m_browser; }

    // The file URL of a page named relative to the program's directory.
    static QUrl pageUrl(const QString &programDir, const QString &page);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void firstShow();

    AppState &m_state;
    BrowserFactory m_browserFactory;
    QWidget *m_browser = nullptr;
    bool m_shown = false;
};

} // namespace zorvo
