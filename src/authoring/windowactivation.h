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

// While it lives, a modal window or message box opened from `opener` may
// come and go; when it goes, the opener has the keyboard again (a desktop
// may hand it to the main window instead, passing over tool windows).
class KeyboardBack {
public:
    explicit KeyboardBack(QWidget *opener)
        : m_opener(opener)
    {
    }
    ~KeyboardBack()
    {
        if (m_opener && m_opener->isVisible()) {
            RaiseAndActivate(m_opener);
        }
    }
    KeyboardBack(const KeyboardBack &) = delete;
    KeyboardBack &operator=(const KeyboardBack &) = delete;

private:
    QPointer<QWidget> m_opener;
};

} // namespace zorvo
