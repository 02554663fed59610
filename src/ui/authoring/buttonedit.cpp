/*
 * A read-only line edit that asks for a new value through one signal, buttonClicked, sent by the
 * trailing action and by the opening keys.
 */
#include "buttonedit.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>

namespace zorvo {

namespace {

QIcon ellipsisIcon()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Two-pixel squares with two clear pixels between them: 3-4, 7-8 and 11-12.
    for (int x : { 3, 7, 11 }) {
        painter.drawRect(x, 10, 2, 2);
    }
    return QIcon(p);
}

} // namespace

ButtonEdit::ButtonEdit(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    setReadOnly(true); // no caret, no typing
    m_button = addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
    m_button->setToolTip(text);
    connect(m_button, &QAction::triggered, this, &ButtonEdit::buttonClicked);
}

void ButtonEdit::setEditable(bool editable)
{
    setReadOnly(!editable);
}

// Sets the background and picks white text below a lightness of 0.45, so black gets white text and
// white gets black.
void ButtonEdit::setColor(const QColor &color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    // The text stays readable on a dark colour.
    p.setColor(QPalette::Text, color.lightnessF() < 0.45 ? Qt::white : Qt::black);
    setPalette(p);
}

void ButtonEdit::keyPressEvent(QKeyEvent *event)
{
    // Space opens just in the read-only state; in an editable field it has to be typed.
    const bool open = (event->key() == Qt::Key_Space && isReadOnly()) || event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier);
    if (open) {
        emit buttonClicked();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace zorvo
