/*
 * Supplies keyboard, mouse and screen reader behaviour for link labels and buttons, and draws the
 * small button pictures. A link reports a mouse click, Enter, Space and the screen reader's action
 * through the one clicked() signal, so its receivers need not know the source. Buttons get Enter
 * from an event filter shared by the windows passed to pressButtonsOnEnter(); both routes use
 * isEnterKey() to decide what counts as Enter.
 */
#include "windowparts.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace zorvo {

namespace {

// Hands Enter on to the focused button of the windows it watches.
class EnterPress : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Keys that the focused widget left alone arrive at its window.
        if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent *>(event))) {
            // The cast holds because pressButtonsOnEnter() installs this filter on widgets only.
            auto *button = qobject_cast<QAbstractButton *>(static_cast<QWidget *>(watched)->focusWidget());
            // Other abstract buttons, such as check boxes and radio buttons, are left out, so
            // Enter does not toggle them. With a disabled button the key continues on its normal
            // way.
            if (button && (qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button))
                && button->isEnabled()) {
                button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// What a screen reader sees of a link label: a link named by its text,
// followed by its one action.
class LinkLabelAccessible : public QAccessibleWidget {
public:
    explicit LinkLabelAccessible(LinkLabel *label)
        : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return static_cast<const QLabel *>(widget())->text();
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &action) override
    {
        // Action names other than the press are ignored.
        if (action == pressAction()) {
            emit static_cast<LinkLabel *>(widget())->clicked();
        }
    }
};

QAccessibleInterface *linkLabelAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("zorvo::LinkLabel") && object && object->isWidgetType()) {
        return new LinkLabelAccessible(static_cast<LinkLabel *>(object));
    }
    // A null result lets the toolkit go on to its other factories and to the base classes.
    return nullptr;
}

} // namespace

bool isEnterKey(const QKeyEvent *event)
{
    // The keypad's Enter carries KeypadModifier, so that bit is masked out before the comparison:
    // keypad Enter passes, Shift+Return does not.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void pressButtonsOnEnter(QWidget *window)
{
    // One filter serves all windows. It is created at the first call as a child of the application
    // object, which must exist by then.
    static EnterPress *press = new EnterPress(QCoreApplication::instance());
    window->installEventFilter(press);
}

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // The static runs its initialiser once, so the first label made registers the factory for all
    // later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(linkLabelAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setTextColor(LinkColor);
    // Tab alone gives the focus; a mouse click does not, so clicking leaves no dotted frame
    // behind.
    setFocusPolicy(Qt::TabFocus);
    adjustSize();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (isEnterKey(event) || (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier)) {
        // Accepting keeps the key from travelling on to the parent widgets.
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        QPen pen(textColor());
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        // A one-pixel outline extends one pixel past the rectangle's width and height, so without
        // the -1 its right and bottom sides would fall outside the label.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

QColor LinkLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void LinkLabel::setTextColor(const QColor &color)
{
    // The palette is copied and only one role changed, which keeps the label's other colours.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // The release reaches the label even when the pointer has been dragged off it, so letting go
    // outside cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    setTextColor(LinkHoverColor);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    setTextColor(LinkColor);
    setCursor(Qt::ArrowCursor);
}

QImage glyphPicture(Glyph glyph)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    // A new image holds undefined pixels until it is filled.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
    case Glyph::ArrowUp:
    case Glyph::ArrowDown:
    case Glyph::ArrowLeft:
    case Glyph::ArrowRight: {
        // A solid triangle on a short shaft, drawn pointing up and turned.
        const QPolygon arrow({ { 8, 2 }, { 14, 9 }, { 10, 9 }, { 10, 14 }, { 6, 14 }, { 6, 9 }, { 2, 9 } });
        const int turn = glyph == Glyph::ArrowUp ? 0
            : glyph == Glyph::ArrowRight         ? 90
            : glyph == Glyph::ArrowDown          ? 180
                                                 : 270;
        // Turns about the picture's centre instead of its corner. Positive angles run clockwise,
        // so at 90 the tip at (8, 2) lands on (14, 8) and points right.
        p.translate(8, 8);
        p.rotate(turn);
        p.translate(-8, -8);
        p.setPen(QPen(QColor(0, 0, 0x80), 1));
        p.setBrush(QColor(0x20, 0x40, 0xC0));
        p.drawPolygon(arrow);
        break;
    }
    case Glyph::Stop: {
        // A red octagon with a white bar: the round stop sign.
        QPolygonF octagon;
        for (int k = 0; k < 8; ++k) {
            // Starting at 22.5 degrees puts flat sides at the top, bottom, left and right. The
            // first corner is near (14.7, 10.8), and the radius of 7.2 leaves room for the outline
            // within 16 pixels.
            const double a = (22.5 + 45.0 * k) * 3.14159265358979 / 180.0;
            octagon << QPointF(8 + 7.2 * std::cos(a), 8 + 7.2 * std::sin(a));
        }
        p.setPen(QPen(QColor(0x80, 0, 0), 1));
        p.setBrush(QColor(0xD0, 0x10, 0x10));
        p.drawPolygon(octagon);
        p.fillRect(QRectF(4, 7, 8, 2.5), Qt::white);
        break;
    }
    }
    return picture;
}

} // namespace zorvo
