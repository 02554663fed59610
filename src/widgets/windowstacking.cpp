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
    const auto found = links().constFind(window);
    if (found != links().cend() && usable(found->owner) && !ownedBy(found->owner, window)) {
        return found->owner;
    }
    QWidget *active = QApplication::activeWindow();
    if (usable(active) && active != window && !ownedBy(active, window)) {
        return active;
    }
    return usable(m_main) && m_main != window ? m_main.data() : nullptr;
}

void WindowStacking::shown(QWidget *window)
{
    ++m_showings;
    if (QWidget *owner = ownerFor(window)) {
        window->windowHandle()->setTransientParent(owner->windowHandle());
    }
    QWidget *active = QApplication::activeWindow();
    links()[window].opener = active != window ? active : nullptr;
    // A window that floats on top of the others (the navigation buttons,
    // the splash) takes the keyboard only from the main window or another
    // such window: never from a test or a dialog that the reader works in.
    const auto floating = [](const QWidget *w) { return bool(w->windowFlags() & Qt::WindowStaysOnTopHint); };
    const bool activate = !floating(window) || !active || active == m_main || floating(active);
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
    const auto found = links().constFind(window);
    QPointer<QWidget> back = found != links().cend() ? found->opener : nullptr;
    if (!usable(back) && window->windowHandle() && window->windowHandle()->transientParent()) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == window->windowHandle()->transientParent()) {
                back = w;
            }
        }
    }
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
    const bool minimised = m_main->isMinimized();
    if (minimised) {
        // The window manager may keep windows that stay on top; they go
        // with the main window all the same.
        m_minimised.clear();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (isSecondary(w) && w->isVisible() && !w->isMinimized() && w->windowHandle()) {
                m_minimised.append(w);
                w->windowHandle()->setWindowStates(w->windowHandle()->windowStates() | Qt::WindowMinimized);
            }
        }
    } else {
        for (const QPointer<QWidget> &w : std::as_const(m_minimised)) {
            if (w && w->windowHandle()) {
                w->windowHandle()->setWindowStates(w->windowHandle()->windowStates() & ~Qt::WindowMinimized);
                w->windowHandle()->showNormal();
            }
        }
        m_minimised.clear();
    }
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
