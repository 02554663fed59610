#include "windowstacking.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace zorvo {

namespace {

WindowStacking *theInstance = nullptr;

// Per window: who owns it for good (set by setOwner) and who was active
// when it last showed, to get the keyboard back when it goes.
struct WindowLinks {
    QPointer<QWidget> owner;
    QPointer<QWidget> opener;
};

QHash<const QWidget *, WindowLinks> &links()
{
    static QHash<const QWidget *, WindowLinks> table;
    return table;
}

bool floating(const QWidget *w)
{
    return w->windowFlags() & Qt::WindowStaysOnTopHint;
}

bool usable(const QWidget *w)
{
    return w && w->isVisible() && w->windowHandle();
}

// True when `w` is `window` or lies above it in a chain of transients, so
// making `window` transient for it would close a loop.
bool ownedBy(const QWidget *w, const QWidget *window)
{
    for (const QWindow *h = w ? w->windowHandle() : nullptr; h; h = h->transientParent()) {
        if (h == window->windowHandle()) {
            return true;
        }
    }
    return false;
}

} // namespace

WindowStacking::WindowStacking(QObject *parent)
    : QObject(parent)
{
}

WindowStacking &WindowStacking::install()
{
    if (!theInstance) {
        theInstance = new WindowStacking(qApp);
        qApp->installEventFilter(theInstance);
        QObject::connect(theInstance, &QObject::destroyed, [] { theInstance = nullptr; });
    }
    return *theInstance;
}

WindowStacking *WindowStacking::instance()
{
    return theInstance;
}

void WindowStacking::setOwner(QWidget *window, QWidget *owner)
{
    if (!links().contains(window)) {
        QObject::connect(window, &QObject::destroyed, [window] { links().remove(window); });
    }
    links()[window].owner = owner;
}

void WindowStacking::present(QWidget *window)
{
    if (!window->isVisible()) {
        window->show();
        return;
    }
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->raise();
    window->activateWindow();
}

bool WindowStacking::isSecondary(const QWidget *w) const
{
    if (!w->isWindow() || w == m_main || w->testAttribute(Qt::WA_DontShowOnScreen)) {
        return false;
    }
    switch (w->windowType()) {
    case Qt::Popup: // menus, drop-down lists: placed by the toolkit
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

QWidget *WindowStacking::ownerFor(QWidget *window) const
{
    const auto fits = [window](const QWidget *w) { return usable(w) && w != window && !ownedBy(w, window); };
    const auto found = links().constFind(window);
    if (found != links().cend() && fits(found->owner)) {
        return found->owner;
    }
    // The window the reader works in: the active one, or, while the window
    // system has not yet said which that is, the one shown last.
    QWidget *active = QApplication::activeWindow();
    if (fits(active) && !floating(active)) {
        return active;
    }
    for (qsizetype i = m_shownOrder.size() - 1; i >= 0; --i) {
        if (fits(m_shownOrder[i]) && !floating(m_shownOrder[i])) {
            return m_shownOrder[i];
        }
    }
    return fits(m_main) ? m_main.data() : nullptr;
}

void WindowStacking::shown(QWidget *window)
{
    ++m_showings;
    QWidget *owner = ownerFor(window);
    if (owner) {
        window->windowHandle()->setTransientParent(owner->windowHandle());
    }
    links()[window].opener = owner;
    m_shownOrder.removeAll(window);
    m_shownOrder.append(window);
    if (minimised()) {
        // Shown while the reader is minimised (the navigation buttons come
        // on a timer): it waits with the others, and raising or activating
        // it now would bring the whole reader back.
        takeDown(window);
        return;
    }
    // A palette that shows without taking the keyboard (the navigation
    // buttons) never takes it; another window that floats on top of the
    // others (the splash) takes it only while no test or dialog is open for
    // the reader to work in.
    bool activate = !window->testAttribute(Qt::WA_ShowWithoutActivating);
    if (activate && floating(window)) {
        for (const QWidget *w : QApplication::topLevelWidgets()) {
            if (w != window && w->isVisible() && isSecondary(w) && !floating(w)) {
                activate = false;
            }
        }
    }
    // Mapped once the show is done; the window manager then stacks it.
    QTimer::singleShot(0, window, [this, window, activate] {
        if (window->isVisible() && !minimised()) {
            window->raise();
            if (activate) {
                window->activateWindow();
            }
        }
    });
}

void WindowStacking::hidden(QWidget *window)
{
    m_shownOrder.removeAll(window);
    // Only a window that had the keyboard hands it back. By the time it is
    // hidden the toolkit has already let go of it as the active window, so
    // the last window activated is what counts.
    if (m_keyboardWindow != window) {
        return;
    }
    const auto found = links().constFind(window);
    QPointer<QWidget> back = found != links().cend() ? found->opener : nullptr;
    if (!back) {
        back = m_main;
    }
    const unsigned showings = m_showings;
    // Whatever the window manager chose meanwhile (it prefers a normal
    // window to a tool window such as the question window), the keyboard
    // goes back to the opener; only a window shown since keeps it.
    QTimer::singleShot(0, this, [this, back, showings] {
        if (showings != m_showings || !usable(back) || back->isMinimized() || minimised()) {
            return;
        }
        back->activateWindow();
    });
}

bool WindowStacking::minimised() const
{
    return m_main && m_main->isMinimized();
}

void WindowStacking::takeDown(QWidget *window)
{
    if (!m_minimised.contains(window)) {
        m_minimised.append(window);
    }
    if (!window->isMinimized()) {
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
    }
}

void WindowStacking::mainStateChanged()
{
    if (minimised()) {
        // The window manager may keep windows that stay on top; they go
        // with the main window all the same. The window system reports the
        // state again once it is done: the windows taken down stay listed.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (isSecondary(w) && w->isVisible()) {
                takeDown(w);
            }
        }
        return;
    }
    const QList<QPointer<QWidget>> down = std::exchange(m_minimised, {});
    for (const QPointer<QWidget> &w : down) {
        if (w && w->isVisible()) {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
        }
    }
}

bool WindowStacking::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowStateChange && watched == m_main) {
        mainStateChanged();
    }
    if (type == QEvent::WindowActivate && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
        m_keyboardWindow = static_cast<QWidget *>(watched);
    }
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() && !event->spontaneous()) {
        auto *w = static_cast<QWidget *>(watched);
        if (isSecondary(w) && w->windowHandle()) {
            if (type == QEvent::Show) {
                shown(w);
            } else {
                hidden(w);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zorvo
