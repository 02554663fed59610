/*
 * Turns a left-button drag on the handle into width requests, taking the starting width from the
 * m_widthAtStart callback, or 0 when none is set.
 */
#include "treewidthhandle.h"

#include <QMouseEvent>

namespace zorvo {

TreeWidthHandle::TreeWidthHandle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TreeWidthHandle"));
    setCursor(Qt::SplitHCursor);
    setToolTip(QStringLiteral("Потяните, чтобы изменить ширину содержания"));
    setAttribute(Qt::WA_NoSystemBackground);
}

void TreeWidthHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Global, so the distance stays right even if the handle moves during the drag. Pressed at
        // x 500 with width 200, a move to x 530 asks for 230.
        m_startX = event->globalPosition().toPoint().x();
        m_startWidth = m_widthAtStart ? m_widthAtStart() : 0;
        m_dragging = true;
    }
}

void TreeWidthHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        emit widthDragged(m_startWidth + event->globalPosition().toPoint().x() - m_startX);
    }
}

void TreeWidthHandle::mouseReleaseEvent(QMouseEvent *)
{
    if (m_dragging) {
        m_dragging = false;
        emit dragFinished();
    }
}

void TreeWidthHandle::paintEvent(QPaintEvent *)
{
}

} // namespace zorvo
