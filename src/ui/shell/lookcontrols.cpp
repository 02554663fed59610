/*
 * Draws the pictures of the shell's frame and supplies the transparent buttons that lie over some
 * of them. The picture control paints its image and reports a left press; the button control
 * paints nothing but a focus frame and turns mouse, keyboard and screen reader presses into one
 * clicked signal. Its hover signals let the owner swap the picture beneath.
 */
#include "lookcontrols.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zorvo {

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
{
    resize(0, 0);
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    // A null picture has the size 0 x 0 and so collapses the control. The resize alone would not
    // repaint when the old and the new picture are equally large, hence the update below.
    resize(picture.size());
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(rect(), m_picture);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
    QWidget::mousePressEvent(event);
}

namespace {

// What a screen reader sees of an ButtonArea: a button named by its hint,
// pressed by its one action.
class ButtonAreaAccessible : public QAccessibleWidget {
public:
    explicit ButtonAreaAccessible(ButtonArea *label)
        : QAccessibleWidget(label, QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return widget()->toolTip();
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return { pressAction() }; }

    void doAction(const QString &action) override
    {
        if (action == pressAction()) {
            static_cast<ButtonArea *>(widget())->click();
        }
    }
};

QAccessibleInterface *buttonAreaAccessible(const QString &className, QObject *object)
{
    // Qt tries the factory with the class names up an object's inheritance chain, so any name but
    // this qualified one must give nullptr to let the search go on.
    if (className == QLatin1String("zorvo::ButtonArea") && object && object->isWidgetType()) {
        return new ButtonAreaAccessible(static_cast<ButtonArea *>(object));
    }
    return nullptr;
}

} // namespace

ButtonArea::ButtonArea(QWidget *parent)
    : QWidget(parent)
{
    // The static local makes the first ButtonArea install the factory, once for the whole process.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(buttonAreaAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    resize(0, 0);
}

bool ButtonArea::event(QEvent *event)
{
    // A changed hint is a changed name to a screen reader.
    if (event->type() == QEvent::ToolTipChange && QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    return QWidget::event(event);
}

void ButtonArea::paintEvent(QPaintEvent *)
{
    if (!hasFocus() || !m_keyboardFocus) {
        return;
    }
    QPainter painter(this);
    QPen pen(QColor(0x20, 0x40, 0xA0));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // drawRect paints one pixel beyond the given width and height: in an area 20 wide, the width
    // 19 puts the right edge on the last column.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ButtonArea::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void ButtonArea::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

void ButtonArea::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter on the number pad carries KeypadModifier, so it counts as unmodified. Other
        // combinations go to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            emit clicked();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ButtonArea::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the area emits nothing, so dragging off cancels the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

void ButtonArea::enterEvent(QEnterEvent *event)
{
    emit mouseEntered();
    QWidget::enterEvent(event);
}

void ButtonArea::leaveEvent(QEvent *event)
{
    emit mouseLeft();
    QWidget::leaveEvent(event);
}

} // namespace zorvo
