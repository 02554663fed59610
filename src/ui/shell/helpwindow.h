#pragma once

#include <QDialog>
#include <QStringList>

class QTimer;

namespace zorvo {

struct Book;

// A white panel, raised outside and lowered inside, whose lines of text rise
// through it continuously, one pixel per timer step, drawn engraved. After
// the last line has left the top the text comes in from the bottom again.
// The timer runs only while the panel is shown with text to move.
class SecretPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int DefaultInterval = 60; // ms per step

    explicit SecretPanel(QWidget *parent = nullptr);

    const QStringList &lines() const { return m_lines; }
    void setLines(const QStringList &lines);

    QTimer *timer() const { return m_timer; }
    int scrollInterval() const;
    void setScrollInterval(int ms);

    // Pixels the text has risen since it last started from the bottom.
    int scrollOffset() const { return m_offset; }
    // Steps from one start to the next: the text's height plus the panel's.
    int cycleLength() const;
    // The lines as drawn: the given lines wrapped to the panel's width.
    const QStringList &shownLines() const { return m_shown; }
    int lineHeight() const;
    // One step of the scroll; the timer calls it.
    void step();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QRect textArea() const;
    void wrapLines();
    void updateTimer();

    QStringList m_lines;
    QStringList m_shown;
    int m_offset = 0;
    QTimer *m_timer = nullptr;
};

// The help window: the book's help text scrolling by itself. Any click
// closes it.
class HelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    SecretPanel *panel() const { return m_panel; }

    // The lines of a help text, whatever its line ends.
    static QStringList helpLines(const QString &text);
    // The main window's help button: a fresh window with the book's help
    // text (none while the book has no items), shown modally, then gone.
    static void showHelp(const Book &book, QWidget *owner);

protected:
    void showEvent(QShowEvent *event) override;

private:
    SecretPanel *m_panel = nullptr; // SecretPanel1
};

} // namespace zorvo
