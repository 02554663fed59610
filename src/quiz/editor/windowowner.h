#pragma once

class QWidget;

namespace zorvo {

// The test editor's windows stay above the window that opened them: the
// window manager stacks each over its owner, and an owner shown modally does
// not block the windows it opened. Called before a window is shown, modal or
// not. No owner lets the window go its own way again.
void SetWindowOwner(QWidget *window, QWidget *owner);

// Shows a window above its owner, raised and with the keyboard.
void ShowOwned(QWidget *window, QWidget *owner);

} // namespace zorvo
