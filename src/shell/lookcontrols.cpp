/*
 * Two small widgets that start at zero size and turn mouse events into signals: PictureBox reports
 * a click on the press, RxLabel on the release. Both pass the event on to QWidget afterwards.
 */
#include "lookcontrols.h"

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
    // A null picture has size 0 x 0, so it collapses the box.
    resize(picture.size());
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0) {
        return;
    }
    QPainter painter(this);
    // Stretches the picture if the box was resized after setPicture().
    painter.drawImage(rect(), m_picture);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
    QWidget::mousePressEvent(event);
}

RxLabel::RxLabel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    resize(0, 0);
}

void RxLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the label before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

void RxLabel::enterEvent(QEnterEvent *event)
{
    emit mouseEntered();
    QWidget::enterEvent(event);
}

void RxLabel::leaveEvent(QEvent *event)
{
    emit mouseLeft();
    QWidget::leaveEvent(event);
}

} // namespace zorvo
