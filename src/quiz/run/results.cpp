#include "results.h"

#include "analysis.h"
#include "organizer.h"
#include "quiz/model/testrun.h"
#include "testrunner.h"
#include "windowparts.h"

#include "book/session.h"
#include "quiz/editor/questionwindow.h"
#include "widgets/messageboxes.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QTimer>

#include <cmath>

namespace zorvo {

namespace {

QFont pixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

int halfRounded(int value)
{
    return int(std::nearbyint(value / 2.0)); // halves to even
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
    m_label1->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 19));
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setGeometry(16, 16, 144, 72);

    m_result = new QLabel(m_group);
    m_result->setObjectName(QStringLiteral("ResultLabel"));
    m_result->setFont(pixelFont(QStringLiteral("Times New Roman"), 53, true));
    m_result->move(0, 104);
    setResultColor(Qt::red);

    m_label3 = new QLabel(QStringLiteral("вопросов"), m_group);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label3->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 19));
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
    m_pdf->move(m_group->width() - 16 - m_pdf->width(), 207);
    m_pdf->setToolTip(QStringLiteral("Сохранить лист с результатом в файл PDF (Ctrl+S)"));
    connect(m_pdf, &LinkLabel::clicked, this, &TTestresults::savePdfRequested);
    connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this, &TTestresults::printRequested);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &TTestresults::savePdfRequested);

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
    m_result->move(halfRounded(m_group->width()) - halfRounded(m_result->width()), m_result->y());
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
