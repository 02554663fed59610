/*
 * Paints a credits card in memory, shows it in a frameless window, and counts the clicks that open
 * that window. The image is larger than the window's width and is placed at a negative offset, so
 * the drawing code works from the part that stays in view. The counter adds up click values until
 * a 0 arrives, compares the sum with the opening value, and starts over. All callers of
 * hiddenPictureCounter share one running sum.
 */
#include "hiddenpicture.h"

#include "lookcontrols.h"
#include "widgets/messageboxes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zorvo {

namespace {

constexpr QSize PictureSize(279, 198);
constexpr QSize ClientSize(271, 183);
// The same offset places the picture in the window and positions the card inside the image, so the
// two shift together. Across, 8 hidden columns and 271 shown ones make up the 279 of the picture.
constexpr QPoint PictureOffset(-8, -16);

// A small open book, the program's emblem, centred on a point.
void drawBook(QPainter &painter, QPointF centre, qreal width, const QColor &colour)
{
    const qreal h = width * 0.42;
    const qreal half = width / 2;
    // The left page runs from the top of the spine out to the edge, down, and back to the foot of
    // the spine. For a width of 46 it reaches 23 to the left, and h is 19.32.
    QPainterPath left;
    left.moveTo(centre + QPointF(0, h * 0.12));
    left.cubicTo(centre + QPointF(-half * 0.45, -h * 0.25), centre + QPointF(-half * 0.8, -h * 0.2),
                 centre + QPointF(-half, -h * 0.05));
    left.lineTo(centre + QPointF(-half, h * 0.75));
    left.cubicTo(centre + QPointF(-half * 0.8, h * 0.6), centre + QPointF(-half * 0.45, h * 0.55),
                 centre + QPointF(0, h * 0.95));
    left.closeSubpath();
    QTransform mirror;
    // QTransform applies the last call to a point first: move the centre to 0, flip, move back.
    // With the centre at 143.5, the page edge at 120.5 lands on 166.5.
    mirror.translate(centre.x(), 0);
    mirror.scale(-1, 1);
    mirror.translate(-centre.x(), 0);
    const QPainterPath right = mirror.map(left);

    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawPath(left);
    painter.drawPath(right);
    painter.drawLine(centre + QPointF(0, h * 0.12), centre + QPointF(0, h * 0.95));
}

} // namespace

QImage hiddenPictureImage()
{
    QImage image(PictureSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, PictureSize.width(), PictureSize.height());
    sky.setColorAt(0, QColor(0xE9, 0xF0, 0xFA));
    sky.setColorAt(0.55, QColor(0xD6, 0xE3, 0xF4));
    sky.setColorAt(1, QColor(0xC4, 0xD5, 0xEE));
    // A new QImage holds undefined pixels, so this fill has to cover the whole image before
    // anything translucent is drawn over it.
    painter.fillRect(image.rect(), sky);

    // The part of the picture that the window shows.
    const QRectF shown(QPointF(-PictureOffset), QSizeF(ClientSize));
    // A thin edge so that the window stands out on a light page.
    painter.setPen(QPen(QColor(0x8A, 0xA2, 0xC6), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(shown.adjusted(0.5, 0.5, -0.5, -0.5));

    // The text and the emblem are placed from this card, which starts at (20, 28) and measures 247
    // x 159.
    const QRectF card = shown.adjusted(12, 12, -12, -12);
    painter.setPen(QPen(QColor(0x9C, 0xB2, 0xD3), 1));
    painter.setBrush(QColor(255, 255, 255, 120));
    painter.drawRoundedRect(card, 8, 8);

    const QColor ink(0x2B, 0x48, 0x78);
    drawBook(painter, QPointF(card.center().x(), card.top() + 22), 46, ink);

    QFont title;
    title.setPixelSize(34);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(title);
    painter.setPen(ink);
    const QRectF titleBox(card.left(), card.top() + 42, card.width(), 44);
    painter.drawText(titleBox, Qt::AlignCenter, QStringLiteral("Zorvo"));

    painter.setPen(QPen(QColor(0x9C, 0xB2, 0xD3), 1));
    // QRectF::bottom is top plus height, so a title box from 70 ends at 114 and the rule lies at
    // 118. The subtitle then fills 126 to 146 and the year 148 to 166, above the card's end at
    // 187.
    const qreal ruleY = titleBox.bottom() + 4;
    painter.drawLine(QPointF(card.center().x() - 60, ruleY), QPointF(card.center().x() + 60, ruleY));

    QFont line;
    line.setPixelSize(13);
    painter.setFont(line);
    painter.setPen(QColor(0x33, 0x3D, 0x4D));
    painter.drawText(QRectF(card.left(), ruleY + 8, card.width(), 20), Qt::AlignCenter,
                     QStringLiteral("электронный учебник с тестами"));

    QFont year;
    year.setPixelSize(12);
    painter.setFont(year);
    painter.setPen(QColor(0x6A, 0x7B, 0x95));
    painter.drawText(QRectF(card.left(), ruleY + 30, card.width(), 18), Qt::AlignCenter, QStringLiteral("2026"));
    return image;
}

HiddenPictureWindow::HiddenPictureWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("HiddenPictureForm"));
    setFixedSize(ClientSize);
    m_image = new PictureBox(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setPicture(hiddenPictureImage());
    m_image->move(PictureOffset);
    connect(m_image, &PictureBox::clicked, this, &QDialog::accept);
}

void HiddenPictureWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
}

void HiddenPictureCounter::countHiddenPictureClick(int n)
{
    // The sum is tested only on a 0: values 10, 13, 0 open the window, while 10, 14, 0 just reset
    // the count. Passing 23 on the way has no effect.
    if (n == 0) {
        if (m_count == OpeningSum) {
            // The guarded pointer turns null if the form was deleted elsewhere, and a local window
            // is used instead.
            if (m_form) {
                m_form->exec();
            } else {
                HiddenPictureWindow window;
                window.exec();
            }
        }
        m_count = 0;
    }
    m_count += n;
}

HiddenPictureCounter &hiddenPictureCounter()
{
    // Built on the first call and kept until the program ends, so the sum survives between clicks.
    static HiddenPictureCounter counter;
    return counter;
}

} // namespace zorvo
