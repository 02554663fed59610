#include "results.h"

#include "analysis.h"
#include "organizer.h"
#include "quiz/model/testrun.h"
#include "testrunner.h"
#include "widgets/windowparts.h"

#include "book/session.h"
#include "quiz/editor/questionwindow.h"
#include "records/rounding.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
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

TTestresults::TTestresults(AppState &state, TestRunner &run, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_state(state)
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

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(500);
    connect(m_timer1, &QTimer::timeout, this, &TTestresults::Timer1Timer);
    m_timer1->start();
}

void TTestresults::attach(Ttestorganizer *organizer, TAnalisForm *navigator)
{
    m_organizer = organizer;
    m_navigator = navigator;
}

QColor TTestresults::resultColor() const
{
    return m_result->palette().color(QPalette::WindowText);
}

void TTestresults::setResultColor(const QColor &color)
{
    QPalette p = m_result->palette();
    p.setColor(QPalette::WindowText, color);
    m_result->setPalette(p);
}

void TTestresults::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const TestPackage &p = m_state.tests;
    if (p.CurrentTest >= 0 && p.CurrentTest < p.Tests.size()) {
        setWindowTitle(p.Tests.at(p.CurrentTest).Name.text());
    }
    CentreOnScreen(this);
    m_result->setText(QString::number(ResultPercent(m_state.run.PositionCorrect)) + QLatin1Char('%'));
    m_result->adjustSize();
    m_result->move(CentredStart(m_group->width(), m_result->width()), m_result->y());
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
    if (m_organizer) {
        m_organizer->showModal();
    }
    close(); // asks for the password once more
}

void TTestresults::closeEvent(QCloseEvent *event)
{
    if (!m_run.CheckTestPassword()) {
        event->ignore();
        return;
    }
    if (m_organizer) {
        m_organizer->showModal();
    }
    event->accept();
}

void TTestresults::AnalysisClick()
{
    if (!m_run.CheckTestPassword()) {
        return;
    }
    Tdesignform &form = m_run.questionWindow();
    form.ParkComponents();
    hide();
    form.show();
    if (m_navigator) {
        m_navigator->showModal();
    }
}

} // namespace zorvo
