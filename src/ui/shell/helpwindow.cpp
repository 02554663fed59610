/*
 * Scrolls a book's help text through a bevelled panel in a modal, frameless window. showHelp
 * splits the text into lines and hands them to the panel, which wraps them to its width; a timer
 * then moves one offset forward, and painting derives the place of each line from that offset. The
 * wrapped lines depend on width and font, so a resize or font change wraps them again. A left
 * click on the panel travels as a signal to the dialog's accept, which ends exec.
 */
#include "helpwindow.h"

#include "book/book.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

namespace zorvo {

namespace {

const QColor Highlight(0xFF, 0xFF, 0xFF);
const QColor Shadow(0x80, 0x80, 0x80);
// The engraved text: a light copy one pixel down and right under dark text.
const QColor TextLight(0xD0, 0xD0, 0xD0);
const QColor TextDark(0x50, 0x50, 0x50);

constexpr int BevelWidth = 1;
constexpr int TextMargin = 8; // between the inner bevel and the longest line
constexpr int LineGap = 3;

void drawBevel(QPainter &painter, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    // The second colour is drawn last, so it also takes the top right and bottom left corner
    // pixels that both pairs of lines share.
    painter.setPen(bottomRight);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// A line broken at word boundaries so that each piece fits the width.
QStringList wrapped(const QString &line, const QFont &font, int width)
{
    // An empty line comes back as one empty piece, so blank lines in the help text keep their
    // height in the scroll.
    if (line.isEmpty() || width <= 0) {
        return { line };
    }
    QTextLayout layout(line, font);
    QTextOption option;
    // A word wider than the panel is broken inside, since it has no boundary to break at.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList pieces;
    layout.beginLayout();
    for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
        piece.setLineWidth(width);
        // Trimming drops the space left at a break, which would push the centred text off centre;
        // it removes indentation too.
        pieces.append(line.mid(piece.textStart(), piece.textLength()).trimmed());
    }
    layout.endLayout();
    return pieces.isEmpty() ? QStringList { line } : pieces;
}

} // namespace

SecretPanel::SecretPanel(QWidget *parent)
    : QWidget(parent)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(DefaultInterval);
    connect(m_timer, &QTimer::timeout, this, &SecretPanel::step);
}

void SecretPanel::setLines(const QStringList &lines)
{
    m_lines = lines;
    m_offset = 0;
    // Wrapping comes before updateTimer, which looks at the wrapped lines to decide whether there
    // is anything to move.
    wrapLines();
    updateTimer();
    update();
}

void SecretPanel::updateTimer()
{
    const bool moving = isVisible() && !m_shown.isEmpty();
    // Starting a running timer would restart its interval, so an active one is left alone.
    if (moving && !m_timer->isActive()) {
        m_timer->start();
    } else if (!moving) {
        m_timer->stop();
    }
}

void SecretPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void SecretPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

int SecretPanel::scrollInterval() const
{
    return m_timer->interval();
}

void SecretPanel::setScrollInterval(int ms)
{
    m_timer->setInterval(ms);
}

QRect SecretPanel::textArea() const
{
    return rect().adjusted(2 * BevelWidth, 2 * BevelWidth, -2 * BevelWidth, -2 * BevelWidth);
}

int SecretPanel::lineHeight() const
{
    return fontMetrics().height() + LineGap;
}

int SecretPanel::cycleLength() const
{
    // In a panel 222 high the text area is 218, so ten lines of 18 pixels give 218 + 180 = 398
    // steps. The minimum of 1 keeps the modulo in step valid when the panel has no height.
    return std::max(1, textArea().height() + int(m_shown.size()) * lineHeight());
}

void SecretPanel::step()
{
    m_offset = (m_offset + 1) % cycleLength();
    update();
}

void SecretPanel::wrapLines()
{
    m_shown.clear();
    const int width = textArea().width() - 2 * TextMargin;
    for (const QString &line : m_lines) {
        m_shown += wrapped(line, font(), width);
    }
    // A wider panel or smaller font can shorten the cycle; the clamp keeps the offset inside it
    // without restarting the text. The timer needs no update, as each given line yields at least
    // one piece and the list cannot become empty here.
    m_offset = std::min(m_offset, cycleLength() - 1);
}

void SecretPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    drawBevel(painter, rect(), Highlight, Shadow);
    drawBevel(painter, rect().adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth), Shadow, Highlight);

    const QRect area = textArea();
    painter.setClipRect(area);
    painter.setFont(font());
    const int height = lineHeight();
    // At offset 0 the first line lies just below the area. With an area 218 high starting at 2,
    // its top moves from 220 to 2 after 218 steps.
    int top = area.top() + area.height() - m_offset;
    for (const QString &line : std::as_const(m_shown)) {
        if (top + height > area.top() && top < area.bottom()) {
            const QRect box(area.left(), top, area.width(), height);
            painter.setPen(TextLight);
            painter.drawText(box.translated(1, 1), Qt::AlignHCenter | Qt::AlignVCenter, line);
            painter.setPen(TextDark);
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, line);
        }
        top += height;
    }
}

void SecretPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // HelpWindow's accept only ends the modal loop, and its window lives until exec returns,
        // so the panel still exists for the base call below.
        emit clicked();
    }
    QWidget::mousePressEvent(event);
}

void SecretPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    wrapLines();
}

void SecretPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        wrapLines();
    }
}

HelpWindow::HelpWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О проекте"));
    setFixedSize(547, 222);
    // Set on the dialog so that the panel inherits the font it measures and draws with.
    setFont(windowFont());

    m_panel = new SecretPanel(this);
    m_panel->setObjectName(QStringLiteral("SecretPanel1"));
    m_panel->setGeometry(rect());
    connect(m_panel, &SecretPanel::clicked, this, &QDialog::accept);
}

QStringList HelpWindow::helpLines(const QString &text)
{
    if (text.isEmpty()) {
        return {};
    }
    QString normal = text;
    // The pairs go first; otherwise each "\r\n" would turn into two line ends. One final line end
    // is dropped, so "a\r\nb\r" gives "a" and "b", while "a\n\n" keeps a blank second line.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normal.endsWith(QLatin1Char('\n'))) {
        normal.chop(1);
    }
    return normal.split(QLatin1Char('\n'));
}

void HelpWindow::showHelp(const Book &book, QWidget *owner)
{
    HelpWindow window(owner);
    if (!book.tree.isEmpty()) {
        window.panel()->setLines(helpLines(book.helpText));
    }
    window.exec();
}

void HelpWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
}

} // namespace zorvo
