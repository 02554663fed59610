#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace zorvo {

class ContentBrowser;

// Ctrl+F: a small bar over the top right of the page that finds text in it,
// with the next and previous match and the count of matches; Escape closes
// it and takes the marks away.
class FindBar : public QWidget {
    Q_OBJECT

public:
    FindBar(ContentBrowser &browser, QWidget *parent);

    void open();
    void close();
    void findNext(bool backward = false);
    QLineEdit *field() const { return m_field; }
    QString countText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showCount(int active, int count);

    ContentBrowser &m_browser;
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
};

} // namespace zorvo
