/*
 * Shows one picture in a scroll area, as a label on a canvas widget. Setting a picture, clearing
 * it and resizing the view all end in place(), which works out the label and canvas geometry anew
 * from the full picture kept in m_picture, so repeated resizes never scale an already scaled copy.
 * Clicks come in through an event filter on the label.
 */
#include "pictureview.h"

#include "records/rounding.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zorvo {

PictureView::PictureView(QWidget *parent)
    : QScrollArea(parent)
    , m_canvas(new QWidget)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // a picture is never wider than the box
    setBackgroundRole(QPalette::Base);
    m_image = new QLabel(m_canvas);
    m_image->setScaledContents(true);
    m_image->resize(0, 0);
    m_image->installEventFilter(this);
    // The canvas was made without a parent; setWidget gives it to the scroll area, which deletes
    // it together with the label.
    setWidget(m_canvas);
    m_canvas->resize(maximumViewportSize());
}

void PictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    place();
}

void PictureView::clear()
{
    setPicture(QImage());
}

void PictureView::place()
{
    const QSize box = maximumViewportSize(); // known before the box is first shown
    if (m_picture.isNull() || m_picture.width() <= 0 || m_picture.height() <= 0) {
        m_image->setPixmap(QPixmap());
        m_image->setGeometry(0, 0, 0, 0);
        m_canvas->resize(box);
        return;
    }
    const QRect placed = fitPlacement(m_picture.size(), box);
    // A scaled copy the size it is shown at, never the whole picture twice.
    const QImage shown = placed.size() == m_picture.size()
        ? m_picture
        : m_picture.scaled(placed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_image->setPixmap(QPixmap::fromImage(shown));
    m_image->setGeometry(placed);
    // QRect::bottom() is top + height - 1, hence the 1: a picture 500 high placed at 0 has bottom
    // 499 and needs a canvas of 500. A shorter picture keeps the canvas at box height.
    m_canvas->resize(box.width(), std::max(box.height(), placed.bottom() + 1));
}

bool PictureView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_image && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit clicked();
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

void PictureView::keyPressEvent(QKeyEvent *event)
{
    // Shift+F10 opens the pop-up menu, as the menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // A key press has no pointer position, so the menu is asked for at the middle of the
        // viewport.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, viewport()->rect().center(),
                               viewport()->mapToGlobal(viewport()->rect().center()));
        QApplication::sendEvent(this, &menu);
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    place();
}

} // namespace zorvo
