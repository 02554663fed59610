/*
 * Implements the link label and paints the small button pictures in code, with no image files. The
 * label keeps its look in its own font and palette: the constructor sets the resting state,
 * entering and leaving switch colour and cursor, and a left release inside it emits clicked().
 */
#include "windowparts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace zorvo {

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setTextColor(LinkColor);
    // Comes after the text and font are set, because the size is worked out from both.
    adjustSize();
}

QColor LinkLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void LinkLabel::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A pressed widget keeps receiving the mouse, so a release may arrive from outside; dragging
    // off the link before letting go thus cancels the click.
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

QImage GlyphPicture(Glyph glyph)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before painting.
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
        // Turns about the centre (8, 8) instead of the corner. At 90 degrees, clockwise as y runs
        // down, the tip (8, 2) lands on (14, 8) and the arrow points right.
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
            // Starting at 22.5 degrees puts corners either side of each axis, so the octagon has
            // flat top, bottom and sides.
            const double a = (22.5 + 45.0 * k) * 3.14159265358979 / 180.0;
            octagon << QPointF(8 + 7.2 * std::cos(a), 8 + 7.2 * std::sin(a));
        }
        p.setPen(QPen(QColor(0x80, 0, 0), 1));
        p.setBrush(QColor(0xD0, 0x10, 0x10));
        p.drawPolygon(octagon);
        // Drawn after the octagon, which would otherwise cover it.
        p.fillRect(QRectF(4, 7, 8, 2.5), Qt::white);
        break;
    }
    }
    return picture;
}

} // namespace zorvo
