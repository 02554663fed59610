#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMargins>

class QEnterEvent;
class QKeyEvent;
class QMouseEvent;

namespace zorvo {

// The parts the test windows share: the frame they lay out with, their
// link labels and the pictures of their small buttons.

// The frame of a fixed tool window as the stored sizes and positions count
// it: a 3-pixel border and a 16-pixel caption. The windows here lay out
// their client area with it, whatever frame the desktop draws around them.
inline constexpr QMargins ToolWindowFrame { 3, 19, 3, 3 };

// The link colours: blue at rest, red while the pointer is over it.
inline const QColor LinkColor { 0, 0, 255 };
inline const QColor LinkHoverColor { 255, 0, 0 };

// A blue, underlined text that acts on a click; the pointer over it turns
// it red and shows the pointing hand. Tab reaches it, a dotted frame marks
// the focus, and Enter or Space act as the click; screen readers see a link
// named by its text.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    LinkLabel(const QString &text, QWidget *parent);

    QColor textColor() const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setTextColor(const QColor &color);
};

// Enter presses the focused push or tool button of a window, as Space does;
// outside a dialog a button takes only Space.
void pressButtonsOnEnter(QWidget *window);

// A tool window's frame: a caption and a close box only. Nothing minimises
// one test window apart from the others, nor maximises a window whose size
// the test fixes.
inline constexpr Qt::WindowFlags ToolWindowFlags
    = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Enter or Return without modifiers (the keypad's Enter too).
bool isEnterKey(const QKeyEvent *event);

// The small pictures of the organizer's and the navigator's buttons.
enum class Glyph { ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Stop };
QImage glyphPicture(Glyph glyph);

} // namespace zorvo
