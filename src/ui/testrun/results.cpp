/*
 * Shows the score of a finished run as a blinking percentage and offers the ways on from it: the
 * test list, the analysis, printing and PDF. The score and title are read from the run sequence at
 * each showing, so the run must hold its result before the window appears. Going to the list,
 * closing and starting the analysis each first pass the run's password check, while printing and
 * saving do not. The window acts on none of these itself but emits a signal for each.
 */
#include "results.h"

#include "quiz/runsequence.h"
#include "records/rounding.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"
#include "widgets/windowparts.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QTimer>

namespace zorvo {

namespace {

// The big texts of the window are 19 pixels high.
constexpr int TextPixels = 19;

// The size is in pixels, not points, so the percentage keeps its height in the fixed-size window
// whatever the screen's DPI.
QFont resultFont()
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(53);
    f.setBold(true);
    return f;
}

} // namespace

// Only a reference to the run is kept, so it must outlive the window.
ResultsWindow::ResultsWindow(RunSequence &run, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_run(run)
{
    setObjectName(QStringLiteral("Testresults"));
    setWindowTitle(QStringLiteral("Результаты теста"));
    setFixedSize(201, 293);
    setFont(windowFont());

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("TextGroupBox"));
    m_group->setGeometry(8, 8, 185, 225);

    // The runs of blanks are part of the text: they break it into three lines.
    m_introLabel = new QLabel(QStringLiteral("Вы прошли тест    и правильно       ответили на"), m_group);
    m_introLabel->setObjectName(QStringLiteral("Label1"));
    m_introLabel->setFont(windowFont(TextPixels));
    m_introLabel->setWordWrap(true);
    m_introLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_introLabel->setGeometry(16, 16, 144, 72);

    m_result = new QLabel(m_group);
    m_result->setObjectName(QStringLiteral("ResultLabel"));
    m_result->setFont(resultFont());
    // Only the height of 104 lasts: showEvent works out the horizontal place once the text is
    // known.
    m_result->move(0, 104);
    setResultColor(Qt::red);

    m_questionsLabel = new QLabel(QStringLiteral("вопросов"), m_group);
    m_questionsLabel->setObjectName(QStringLiteral("Label3"));
    m_questionsLabel->setFont(windowFont(TextPixels));
    m_questionsLabel->move(48, 184);
    m_questionsLabel->adjustSize();

    m_toList = new LinkLabel(QStringLiteral("К списку тестов"), this);
    m_toList->setObjectName(QStringLiteral("RxLabel1"));
    m_toList->move(58, 248);
    m_toList->setToolTip(QStringLiteral("Нажмите здесь чтобы перейти к другим тестам"));
    connect(m_toList, &LinkLabel::clicked, this, &ResultsWindow::toListClicked);

    m_analysis = new LinkLabel(QStringLiteral("Анализ теста"), this);
    m_analysis->setObjectName(QStringLiteral("RxLabel2"));
    m_analysis->move(64, 271);
    m_analysis->setToolTip(QStringLiteral("Нажмите здесь чтобы произвести анализ теста"));
    connect(m_analysis, &LinkLabel::clicked, this, &ResultsWindow::analysisClicked);

    // The taker's sheet: a row of small links under the score, Ctrl+P and Ctrl+S.
    m_print = new LinkLabel(QStringLiteral("Печать"), m_group);
    m_print->setObjectName(QStringLiteral("PrintLink"));
    m_print->move(16, 207);
    m_print->setToolTip(QStringLiteral("Напечатать лист с результатом (Ctrl+P)"));
    connect(m_print, &LinkLabel::clicked, this, &ResultsWindow::printRequested);
    m_pdf = new LinkLabel(QStringLiteral("Сохранить в PDF"), m_group);
    m_pdf->setObjectName(QStringLiteral("PdfLink"));
    // Right-aligned with the same 16-pixel margin that the print link has on the left: in the
    // 185-pixel group a link 90 pixels wide would start at 185 - 16 - 90 = 79.
    m_pdf->move(m_group->width() - 16 - m_pdf->width(), 207);
    m_pdf->setToolTip(QStringLiteral("Сохранить лист с результатом в файл PDF (Ctrl+S)"));
    connect(m_pdf, &LinkLabel::clicked, this, &ResultsWindow::savePdfRequested);
    // Both shortcuts emit the same signals as the links and work while this window is the active
    // one.
    connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this, &ResultsWindow::printRequested);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &ResultsWindow::savePdfRequested);

    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setObjectName(QStringLiteral("Timer1"));
    m_blinkTimer->setInterval(500);
    connect(m_blinkTimer, &QTimer::timeout, this, &ResultsWindow::blink);
}

void ResultsWindow::setTakerName(const QString &name)
{
    m_group->setTitle(name);
}

// The label's palette is the only record of the current colour; blink() reads it back from here to
// choose the next one.
QColor ResultsWindow::resultColor() const
{
    return m_result->palette().color(QPalette::WindowText);
}

void ResultsWindow::setResultColor(const QColor &color)
{
    QPalette p = m_result->palette();
    p.setColor(QPalette::WindowText, color);
    m_result->setPalette(p);
}

void ResultsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without a current test the title stays as it was, from the constructor or an earlier
    // showing.
    if (const Test *test = m_run.currentTest()) {
        setWindowTitle(test->name.text());
    }
    centreOnScreen(this);
    m_result->setText(QString::number(resultPercent(m_run.state().positionCorrect)) + QLatin1Char('%'));
    // The label must take the size of its new text before it is centred, since the next line uses
    // its width; "5%" and "100%" start at different places.
    m_result->adjustSize();
    m_result->move(centredStart(m_group->width(), m_result->width()), m_result->y());
    m_blinkTimer->start(); // the percentage blinks while it is shown
}

void ResultsWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The colour is left as the last tick set it, so the next showing may begin in black or red.
    m_blinkTimer->stop();
}

// Swaps red and black at every 500 ms tick, so a full cycle takes one second. A colour other than
// red turns red.
void ResultsWindow::blink()
{
    setResultColor(resultColor() == QColor(Qt::red) ? QColor(Qt::black) : QColor(Qt::red));
}

void ResultsWindow::toListClicked()
{
    if (!m_run.checkTestPassword()) {
        return;
    }
    emit testListRequested();
    close(); // asks for the password once more
}

// Every way of closing the window comes through here, the close box as well as close(). A failed
// password check ignores the event, which keeps the window open and sends no signal.
void ResultsWindow::closeEvent(QCloseEvent *event)
{
    if (!m_run.checkTestPassword()) {
        event->ignore();
        return;
    }
    emit testListRequested();
    event->accept();
}

// Does not close or hide the window; that is left to whoever receives the signal.
void ResultsWindow::analysisClicked()
{
    if (!m_run.checkTestPassword()) {
        return;
    }
    emit analysisRequested();
}

} // namespace zorvo
