/*
 * Draws the coloured ticks and their legend, and lays the ticks over a question window. The
 * overlay prepares one transparent picture per kind of mark when built; setMarks then stores
 * positions and kinds, and painting only copies pictures. The overlay shares its parent's client
 * coordinates, so origins have to be given in them, as tickOrigin computes them. An event filter
 * on the parent keeps both the same size.
 */
#include "answermarks.h"

#include "widgets/fonts.h"
#include "widgets/windowparts.h"

#include <QEvent>
#include <QPainter>

namespace zorvo {

QColor tickColor(AnswerMark mark)
{
    switch (mark) {
    case AnswerMark::Wrong:
        return QColor(255, 0, 0);
    case AnswerMark::Missed:
        return QColor(0, 0, 255);
    case AnswerMark::Right:
        return QColor(0, 128, 0);
    case AnswerMark::None:
        break;
    }
    return QColor(255, 255, 255);
}

QImage tickPicture(AnswerMark mark)
{
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (mark == AnswerMark::None) {
        return picture;
    }
    // Drawn without smoothing: every pixel is either white or the tick's colour.
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(tickColor(mark), 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(QPolygon({ { 5, 15 }, { 12, 23 }, { 25, 5 } }));
    return picture;
}

QImage legendPicture()
{
    // Three rows of 13 pixels make the height of 39, and text starting at 27 with a width of 114
    // ends at 141.
    QImage picture(141, 39, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setFont(windowFont());
    const struct {
        AnswerMark mark;
        const char *text;
    } rows[] = {
        { AnswerMark::Wrong, "неправильно" },
        { AnswerMark::Missed, "правильно/невыбран/" },
        { AnswerMark::Right, "правильно" },
    };
    int top = 0;
    for (const auto &row : rows) {
        p.fillRect(QRect(2, top + 3, 20, 7), tickColor(row.mark));
        p.setPen(Qt::black);
        p.drawText(QRect(27, top, 114, 13), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(row.text));
        top += 13;
    }
    return picture;
}

QPoint tickOrigin(int left, int top)
{
    // Subtracting the frame's left and top turns whole-window coordinates into client ones: a
    // component at (100, 50) gives (98, 60) before the frame is taken off.
    return QPoint(left - 2, top + 10) - QPoint(ToolWindowFrame.left(), ToolWindowFrame.top());
}

AnswerMarksOverlay::AnswerMarksOverlay(QWidget *questionWindow)
    : QWidget(questionWindow)
{
    setObjectName(QStringLiteral("AnswerMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Slot 0 keeps a null image, which draws nothing.
    for (int m = 1; m < 4; ++m) {
        // The conversion gives each pixel an alpha byte and the 32-bit layout that the QRgb cast
        // below relies on.
        QImage tick = tickPicture(AnswerMark(m)).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < tick.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(tick.scanLine(y));
            for (int x = 0; x < tick.width(); ++x) {
                // The mask ignores alpha, which is 255 on each pixel here. This exact comparison
                // needs a tick drawn without smoothing, since blended edge pixels would stay as a
                // pale fringe.
                if ((line[x] & 0xFFFFFF) == 0xFFFFFF) {
                    line[x] = 0; // white shows what lies beneath
                }
            }
        }
        m_ticks[m] = tick;
    }
    setGeometry(questionWindow->rect());
    questionWindow->installEventFilter(this);
    // An explicit hide keeps the sheet from appearing together with its parent before there are
    // marks.
    hide();
}

void AnswerMarksOverlay::setMarks(const QList<Mark> &marks)
{
    if (marks.isEmpty()) {
        m_marks.clear();
        hide();
        return;
    }
    // Components built after the sheet lie above it until it is raised again.
    raise();
    show();
    // Raising and showing happen even for an unchanged list; only the repaint request is skipped.
    if (marks != m_marks) {
        m_marks = marks;
        update();
    }
}

void AnswerMarksOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (const Mark &m : m_marks) {
        // The mask keeps the index within the four slots.
        p.drawImage(m.origin, m_ticks[int(m.mark) & 3]);
    }
}

bool AnswerMarksOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // The resize is only observed, and the window still handles it itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace zorvo
