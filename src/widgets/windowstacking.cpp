#include "windowstacking.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QTimer>
#include <QWindow>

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
    links()[window].owner = owner;
    QObject::connect(window, &QObject::destroyed, [window] { links().remove(window); });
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
    // A window that floats on top of the others (the navigation buttons,
    // the splash) takes the keyboard only while no test or dialog is open
    // for the reader to work in.
    bool activate = true;
    if (floating(window)) {
        for (const QWidget *w : QApplication::topLevelWidgets()) {
            if (w != window && w->isVisible() && isSecondary(w) && !floating(w)) {
                activate = false;
            }
        }
    }
    // Mapped once the show is done; the window manager then stacks it.
    QTimer::singleShot(0, window, [window, activate] {
        if (window->isVisible()) {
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
    // Only a window that had the keyboard hands it back.
    if (QApplication::activeWindow() != window) {
        return;
    }
    const auto found = links().constFind(window);
    QPointer<QWidget> back = found != links().cend() ? found->opener : nullptr;
    if (!back) {
        back = m_main;
    }
    const unsigned showings = m_showings;
    QTimer::singleShot(0, this, [this, back, showings] {
        // A window shown meanwhile takes the keyboard itself.
        const QWidget *active = QApplication::activeWindow();
        if (showings != m_showings || (active && active->isVisible()) || !usable(back) || back->isMinimized()) {
            return;
        }
        back->activateWindow();
    });
}

void WindowStacking::mainStateChanged()
{
    if (m_main->isMinimized()) {
        // The window manager may keep windows that stay on top; they go
        // with the main window all the same.
        m_minimised.clear();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (isSecondary(w) && w->isVisible() && !w->isMinimized()) {
                m_minimised.append(w);
                w->setWindowState(w->windowState() | Qt::WindowMinimized);
            }
        }
        return;
    }
    for (const QPointer<QWidget> &w : std::as_const(m_minimised)) {
        if (w) {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
        }
    }
    m_minimised.clear();
}

bool WindowStacking::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowStateChange && watched == m_main) {
        mainStateChanged();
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
