/*
 * Draws the answer marks of a finished run and the small navigator window that steps through it.
 * The picture functions make the ticks and the colour legend; the overlay keeps ready-made
 * transparent ticks and paints them over the question window. The navigator holds no question
 * data: its buttons and its 100 ms timer only emit signals, and whoever is connected builds the
 * questions and supplies the marks. The order is showing, then the first question on the first
 * timer tick, then marks on every tick until the navigator is hidden.
 */
#include "analysis.h"

#include "widgets/fonts.h"
#include "widgets/messageboxes.h"
#include "widgets/windowparts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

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

// Three rows of 13 pixels fill the height of 39; each 7-pixel bar starts 3 pixels down its row, so
// the bars lie at y = 3, 16 and 29.
QImage legendPicture()
{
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

// A component at (100, 50) gives (98, 60) on the whole window, less the frame's left and top
// widths to reach client coordinates.
QPoint tickOrigin(int left, int top)
{
    return QPoint(left - 2, top + 10) - QPoint(ToolWindowFrame.left(), ToolWindowFrame.top());
}

AnswerMarksOverlay::AnswerMarksOverlay(QWidget *questionWindow)
    : QWidget(questionWindow)
{
    setObjectName(QStringLiteral("AnswerMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    for (int m = 1; m < 4; ++m) {
        // The tick is drawn without an alpha channel, so it is converted before single pixels can
        // be made transparent.
        QImage tick = tickPicture(AnswerMark(m)).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < tick.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(tick.scanLine(y));
            for (int x = 0; x < tick.width(); ++x) {
                // The mask ignores alpha. An exact match with white is enough because the ticks
                // have no blended edge pixels.
                if ((line[x] & 0xFFFFFF) == 0xFFFFFF) {
                    line[x] = 0; // white shows what lies beneath
                }
            }
        }
        m_ticks[m] = tick;
    }
    setGeometry(questionWindow->rect());
    questionWindow->installEventFilter(this);
    // An explicit hide keeps the sheet from appearing together with its parent; setMarks shows it
    // once there are marks.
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
    // Marks may be handed in again on every timer tick, so an unchanged list causes no repaint.
    if (marks != m_marks) {
        m_marks = marks;
        update();
    }
}

void AnswerMarksOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (const Mark &m : m_marks) {
        // The mask keeps the index within the four slots. Slot 0 is never filled, and drawing its
        // null image paints nothing.
        p.drawImage(m.origin, m_ticks[int(m.mark) & 3]);
    }
}

// Keeps the sheet as large as the question window. The event is only observed and passed on, so
// the window still handles its own resize.
bool AnswerMarksOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

AnalysisNavigator::AnalysisNavigator(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("AnalisForm"));
    setWindowTitle(QStringLiteral("Навигатор"));
    setFont(windowFont());
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(142, 63);

    const auto button = [this](const char *name, int left, Glyph glyph, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 0, 23, 22);
        b->setAutoRaise(true);
        b->setIcon(QIcon(QPixmap::fromImage(glyphPicture(glyph))));
        b->setIconSize(QSize(16, 16));
        b->setToolTip(hint);
        return b;
    };
    m_previous = button("SpeedButton1", 0, Glyph::ArrowLeft, QStringLiteral("Перейти к предыдущему вопросу"));
    m_next = button("SpeedButton2", 24, Glyph::ArrowRight, QStringLiteral("Перейти к следующему вопросу"));
    m_finish = button("SpeedButton3", 48, Glyph::Stop, QStringLiteral("Закончить анализ"));
    connect(m_previous, &QToolButton::clicked, this, &AnalysisNavigator::previousRequested);
    connect(m_next, &QToolButton::clicked, this, &AnalysisNavigator::nextRequested);
    connect(m_finish, &QToolButton::clicked, this, &QWidget::close);

    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("Image2"));
    m_legend->setPixmap(QPixmap::fromImage(legendPicture()));
    m_legend->setGeometry(0, 24, 141, 39);

    m_marksTimer = new QTimer(this);
    m_marksTimer->setObjectName(QStringLiteral("Timer1"));
    m_marksTimer->setInterval(100);
    connect(m_marksTimer, &QTimer::timeout, this, &AnalysisNavigator::marksTick);
}

// Returns at once instead of waiting for the window to close; the end is reported by
// analysisClosed.
void AnalysisNavigator::showModal()
{
    show();
    activateWindow();
}

void AnalysisNavigator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reset before the signal and the timer start, so each showing asks for its first question
    // anew.
    m_analysisStarted = false;
    emit analysisShown();
    centreOnScreen(this);
    m_marksTimer->start();
}

void AnalysisNavigator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_marksTimer->stop();
}

void AnalysisNavigator::marksTick()
{
    if (!m_analysisStarted) {
        // Set before the signal, so a tick that arrives while the first question is being built
        // does not request it again.
        m_analysisStarted = true;
        emit firstQuestionDue();
    }
    // Follows firstQuestionDue on the first tick, so directly connected receivers have handled the
    // question before its marks are asked for.
    emit marksDue();
}

// Qt delivers the close event before it hides the window, so analysisClosed goes out before
// hideEvent stops the timer.
void AnalysisNavigator::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit analysisClosed();
}

} // namespace zorvo
