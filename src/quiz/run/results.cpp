/*
 * Builds the small tool window that shows a run's score and offers links out of it. The score is
 * not read at construction: showEvent takes it from the run on each show, so one window serves run
 * after run. The blink timer works between showEvent and hideEvent. The list link, the analysis
 * link and closing first have the run check the password and emit their signal only if it agrees;
 * printing and saving skip that check.
 */
#include "results.h"

#include "quiz/model/runsequence.h"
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

QFont resultFont()
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(53);
    f.setBold(true);
    return f;
}

} // namespace

TTestresults::TTestresults(RunSequence &run, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_run(run)
{
    setObjectName(QStringLiteral("Testresults"));
    setWindowTitle(QStringLiteral("Результаты теста"));
    setFixedSize(201, 293);
    setFont(WindowFont());

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("TextGroupBox"));
    m_group->setGeometry(8, 8, 185, 225);

    // The runs of blanks are part of the text: they break it into three lines.
    m_label1 = new QLabel(QStringLiteral("Вы прошли тест    и правильно       ответили на"), m_group);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(WindowFont(TextPixels));
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setGeometry(16, 16, 144, 72);

    m_result = new QLabel(m_group);
    m_result->setObjectName(QStringLiteral("ResultLabel"));
    m_result->setFont(resultFont());
    // Only the height is settled here; showEvent works out x once the text, and so the width, is
    // known.
    m_result->move(0, 104);
    setResultColor(Qt::red);

    m_label3 = new QLabel(QStringLiteral("вопросов"), m_group);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label3->setFont(WindowFont(TextPixels));
    m_label3->move(48, 184);
    m_label3->adjustSize();

    m_toList = new LinkLabel(QStringLiteral("К списку тестов"), this);
    m_toList->setObjectName(QStringLiteral("RxLabel1"));
    m_toList->move(58, 248);
    m_toList->setToolTip(QStringLiteral("Нажмите здесь чтобы перейти к другим тестам"));
    connect(m_toList, &LinkLabel::clicked, this, &TTestresults::ToListClick);

    m_analysis = new LinkLabel(QStringLiteral("Анализ теста"), this);
    m_analysis->setObjectName(QStringLiteral("RxLabel2"));
    m_analysis->move(64, 271);
    m_analysis->setToolTip(QStringLiteral("Нажмите здесь чтобы произвести анализ теста"));
    connect(m_analysis, &LinkLabel::clicked, this, &TTestresults::AnalysisClick);

    // The taker's sheet: a row of small links under the score, Ctrl+P and Ctrl+S.
    m_print = new LinkLabel(QStringLiteral("Печать"), m_group);
    m_print->setObjectName(QStringLiteral("PrintLink"));
    m_print->move(16, 207);
    m_print->setToolTip(QStringLiteral("Напечатать лист с результатом (Ctrl+P)"));
    connect(m_print, &LinkLabel::clicked, this, &TTestresults::printRequested);
    m_pdf = new LinkLabel(QStringLiteral("Сохранить в PDF"), m_group);
    m_pdf->setObjectName(QStringLiteral("PdfLink"));
    // Ends 16 pixels short of the frame's right edge, mirroring the left link: in the 185 pixel
    // frame a link 90 wide starts at 79. The link must already have its final width here.
    m_pdf->move(m_group->width() - 16 - m_pdf->width(), 207);
    m_pdf->setToolTip(QStringLiteral("Сохранить лист с результатом в файл PDF (Ctrl+S)"));
    connect(m_pdf, &LinkLabel::clicked, this, &TTestresults::savePdfRequested);
    // Signal to signal, so a key and its link end in the same request. The keys act only while
    // this window is active.
    connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this, &TTestresults::printRequested);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &TTestresults::savePdfRequested);

    // Created stopped. At 500 ms a colour, red and black together take one second.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(500);
    connect(m_timer1, &QTimer::timeout, this, &TTestresults::Timer1Timer);
}

void TTestresults::setTakerName(const QString &name)
{
    m_group->setTitle(name);
}

QColor TTestresults::resultColor() const
{
    return m_result->palette().color(QPalette::WindowText);
}

void TTestresults::setResultColor(const QColor &color)
{
    // The palette itself holds the blink state: Timer1Timer reads the colour back from it to
    // choose the next one.
    QPalette p = m_result->palette();
    p.setColor(QPalette::WindowText, color);
    m_result->setPalette(p);
}

void TTestresults::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without a current test the title set earlier stays.
    if (const Tts_s *test = m_run.currentTest()) {
        setWindowTitle(test->Name.text());
    }
    CentreOnScreen(this);
    m_result->setText(QString::number(ResultPercent(m_run.state().PositionCorrect)) + QLatin1Char('%'));
    // The width varies with the digits, 5% against 100%, so the label is resized before it is
    // centred; y stays at 104.
    m_result->adjustSize();
    m_result->move(CentredStart(m_group->width(), m_result->width()), m_result->y());
    m_timer1->start(); // the percentage blinks while it is shown
}

void TTestresults::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer1->stop();
}

void TTestresults::Timer1Timer()
{
    setResultColor(resultColor() == QColor(Qt::red) ? QColor(Qt::black) : QColor(Qt::red));
}

void TTestresults::ToListClick()
{
    if (!m_run.CheckTestPassword()) {
        return;
    }
    emit testListRequested();
    close(); // asks for the password once more
}

void TTestresults::closeEvent(QCloseEvent *event)
{
    // An ignored close event leaves the window open, so a failed check changes nothing and emits
    // nothing.
    if (!m_run.CheckTestPassword()) {
        event->ignore();
        return;
    }
    emit testListRequested();
    event->accept();
}

// Leaves the window showing: TestTaking::openAnalysis hides it on this signal, and hiding, unlike
// close(), does not pass through closeEvent and its password check.
void TTestresults::AnalysisClick()
{
    if (!m_run.CheckTestPassword()) {
        return;
    }
    emit analysisRequested();
}

} // namespace zorvo
