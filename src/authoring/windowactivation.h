#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zorvo {

// Raises a window that is being shown and gives it the keyboard. A pop-up
// menu that has just closed hands the keyboard back to the window it came
// from, so the activation is asked for once more when that has happened.
inline void RaiseAndActivate(QWidget *window)
{
    window->raise();
    window->activateWindow();
    QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
        if (w && w->isVisible()) {
            w->raise();
            w->activateWindow();
        }
    });
}

} // namespace zorvo
