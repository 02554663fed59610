#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zorvo {

// Keeps the program's windows together on the desktop. Every window other
// than the main window is a secondary window: whenever it shows it becomes
// transient for the window that opened it (the active window then, or the
// main window), so the window manager keeps it above that window and
// minimises and restores it with the main window; it is raised and
// activated (a palette shown without activating is only raised); and when
// it goes away the window that opened it gets the keyboard back. A window
// shown while the main window is minimised waits, minimised, with it.
// Menus and tooltips are left to the toolkit.
class WindowStacking : public QObject {
    Q_OBJECT

public:
    // The one instance, filtering the application's events from then on.
    static WindowStacking &install();
    static WindowStacking *instance();

    void setMainWindow(QWidget *window) { m_main = window; }
    QWidget *mainWindow() const { return m_main; }

    // Shows a secondary window owned by a given window rather than by the
    // active one; the owner is remembered for every later showing. No
    // owner gives the window back to whichever window is active.
    static void setOwner(QWidget *window, QWidget *owner);

    // Shows a window, or brings it to the front with the keyboard when it
    // is open already (a menu entry for a window left behind another).
    static void present(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowStacking(QObject *parent);

    bool isSecondary(const QWidget *w) const;
    QWidget *ownerFor(QWidget *window) const;
    void shown(QWidget *window);
    void hidden(QWidget *window);
    bool minimised() const; // the main window is
    void takeDown(QWidget *window); // minimised along with the main window
    void mainStateChanged();

    QPointer<QWidget> m_main;
    QList<QPointer<QWidget>> m_minimised; // went down with the main window
    QList<QPointer<QWidget>> m_shownOrder; // secondary windows, the one shown last at the end
    QPointer<QWidget> m_keyboardWindow; // the window activated last
    unsigned m_showings = 0; // counts showings, so a late focus return yields to a newer window
};

} // namespace zorvo
