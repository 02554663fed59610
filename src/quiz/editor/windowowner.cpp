/*
 * Links one top-level window to another through their native handles, as transient child and
 * parent. Showing an owned window sets that link first, then raises and activates it.
 */
#include "windowowner.h"

#include <QWidget>
#include <QWindow>

namespace zorvo {

void SetWindowOwner(QWidget *window, QWidget *owner)
{
    if (!window) {
        return;
    }
    if (!owner) {
        if (QWindow *handle = window->windowHandle()) {
            handle->setTransientParent(nullptr);
        }
        return;
    }
    // The owner may be any widget inside a window, so the comparison uses its top-level window: a
    // window cannot own itself.
    if (window == owner->window()) {
        return;
    }
    // Both need their native windows for the link; creating them shows nothing.
    window->winId();
    owner->window()->winId();
    QWindow *handle = window->windowHandle();
    QWindow *ownerHandle = owner->window()->windowHandle();
    if (handle && ownerHandle && handle->transientParent() != ownerHandle) {
        handle->setTransientParent(ownerHandle);
    }
}

void ShowOwned(QWidget *window, QWidget *owner)
{
    SetWindowOwner(window, owner);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace zorvo
