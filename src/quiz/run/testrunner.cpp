#include "testrunner.h"

#include "quiz/model/testrun.h"
#include "testpassword.h"

#include "book/session.h"
#include "quiz/editor/questionwindow.h"
#include "widgets/messageboxes.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

namespace zorvo {

TestRunner::TestRunner(AppState &state, Tdesignform &form, Tpass &pass, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_form(form)
    , m_formAlive(&form)
    , m_pass(pass)
{
    setClock({});
    connect(m_form.QuestionTimer(), &QTimer::timeout, this, &TestRunner::QTimerTimer);
    m_form.setRunActions(this);
}

TestRunner::~TestRunner()
{
    if (m_formAlive && &m_form.runActions() == this) {
        m_form.setRunActions(nullptr);
    }
}

void TestRunner::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc().time(); });
}

void TestRunner::setTimerInterval(int ms)
{
    m_form.QuestionTimer()->setInterval(ms);
}

const Tts_s *TestRunner::currentTest() const
{
    const TestPackage &p = m_state.tests;
    return p.CurrentTest >= 0 && p.CurrentTest < p.Tests.size() ? &p.Tests.at(p.CurrentTest) : nullptr;
}

void TestRunner::SetQuestionWindowBorder(Tdesignform &form, bool fixed)
{
    if (fixed) {
        form.setFixedSize(form.size());
    } else {
        form.setMinimumSize(0, 0);
        form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TestRunner::sizeWindow(int width, int height)
{
    if (m_state.session.TestEditMode) {
        SetQuestionWindowBorder(m_form, false);
        m_form.resize(width, height);
    } else {
        m_form.setFixedSize(width, height);
    }
}

void TestRunner::StartTest()
{
    const Tts_s *test = currentTest();
    if (!test || test->Questions.isEmpty()) {
        return;
    }
    if (m_startGate && !m_startGate()) {
        return;
    }
    const int n = int(test->Questions.size());
    m_running = true;
    m_ending = QStringLiteral("finished");
    emit runStarted();
    m_state.run.NextQuestionPending = false;
    BuildQuestionOrder();
    m_state.run.Position = 0;
    UpdateQuestionCaption();
    if (test->TimeMode == TimeWholeTest) {
        m_form.questionTimerTag = test->TestTime + 1;
        UpdateTimeLabel();
        m_form.QuestionTimer()->start();
    }
    m_form.show();
    SetQuestionWindowBorder(m_form, true);
    m_windows->hideOrganizer();
    m_state.run.Answers.resize(n);
    ShowQuestion(m_state.run.QuestionOrder.at(0));
}

void TestRunner::BuildQuestionOrder()
{
    const Tts_s *test = currentTest();
    if (!test) {
        return;
    }
    const int n = int(test->Questions.size());
    const std::uint32_t seed = test->RandomOrder ? ClockSeed(m_clock()) : 0;
    m_state.run.QuestionOrder = zorvo::BuildQuestionOrder(n, test->RandomOrder != 0, seed);
    m_state.run.PositionCorrect = QList<bool>(n, false);
}

void TestRunner::ShowQuestion(int q)
{
    m_form.ParkComponents();
    const Tts_s *test = currentTest();
    const bool known = test && q >= 0 && q < test->Questions.size();
    // Shared with the stored question; the next ParkComponents gives the
    // window a list of its own, so a run never changes what is stored.
    m_form.ParkedComponents = known ? test->Questions.at(q).Components : Tcomponents();
    QThread::msleep(std::max(0, m_pause));
    m_form.RestoreComponents();
    m_state.tests.CurrentQuestion = q;

    const bool taking = !m_state.session.TestEditMode;
    if (known) {
        const oneq &question = test->Questions.at(q);
        int height = question.FormHeight;
        const bool timed = test->TimeMode == TimeWholeTest || test->TimeMode == TimePerQuestion;
        if (taking && timed) {
            // The strip is aligned to the bottom: it lies under the question.
            height += m_form.TimePanel()->height();
            m_form.TimePanel()->show();
        }
        sizeWindow(question.FormWidth, height);
    }
    if (taking) {
        CentreOnScreen(&m_form);
    }
    if (taking && !m_state.run.AnalysisMode && test && test->TimeMode == TimePerQuestion && known) {
        m_form.questionTimerTag = test->Questions.at(q).AnswerTime + 1;
        UpdateTimeLabel();
        m_form.QuestionTimer()->start();
    }
}

void TestRunner::UpdateQuestionCaption()
{
    const Tts_s *test = currentTest();
    if (!test) {
        return;
    }
    m_form.setWindowTitle(QuestionCaption(test->Name.text(), m_state.run.Position, int(test->Questions.size())));
}

void TestRunner::UpdateTimeLabel()
{
    --m_form.questionTimerTag;
    const Tts_s *test = currentTest();
    if (test && (test->TimeMode == TimeWholeTest || test->TimeMode == TimePerQuestion)) {
        m_form.Label1()->setText(TimeLabelText(test->TimeMode, m_form.questionTimerTag));
    }
}

void TestRunner::QTimerTimer()
{
    // A click that came together with the tick is handled first.
    QApplication::processEvents();
    if (!m_form.QuestionTimer()->isActive()) {
        return; // the run ended meanwhile
    }
    UpdateTimeLabel();
    if (m_state.session.TestEditMode || m_form.questionTimerTag > 0) {
        return;
    }
    m_form.QuestionTimer()->stop();
    m_pass.closeForTimeOut();
    const Tts_s *test = currentTest();
    if (test && test->TimeMode == TimeWholeTest) {
        m_ending = QStringLiteral("timed out");
        FinishTest();
    } else if (test && test->TimeMode == TimePerQuestion) {
        NextQuestion();
    }
}

void TestRunner::NextQuestion()
{
    ScoreQuestion();
    const Tts_s *test = currentTest();
    const int n = test ? int(test->Questions.size()) : 0;
    if (m_state.run.Position < n - 1) {
        ++m_state.run.Position;
        // The organizer's timer builds it: the button that asked must not be
        // destroyed inside its own click.
        m_state.run.NextQuestionPending = true;
        UpdateQuestionCaption();
    } else {
        m_form.QuestionTimer()->stop();
        ShowResults();
    }
}

void TestRunner::ScoreQuestion()
{
    const Tts_s *test = currentTest();
    TestRun &run = m_state.run;
    if (!test || run.Position < 0 || run.Position >= run.QuestionOrder.size()) {
        return;
    }
    const int q = run.QuestionOrder.at(run.Position);
    if (q < 0 || q >= test->Questions.size() || q >= run.Answers.size()) {
        return;
    }
    run.PositionCorrect[run.Position]
        = zorvo::ScoreQuestion(test->Questions.at(q).Components, m_form.LiveComponents(), run.Answers[q]);
}

void TestRunner::FinishTest()
{
    m_form.QuestionTimer()->stop();
    const Tts_s *test = currentTest();
    TestRun &run = m_state.run;
    if (test) {
        for (int p = std::max(0, run.Position); p < run.QuestionOrder.size(); ++p) {
            const int q = run.QuestionOrder.at(p);
            if (q >= 0 && q < run.Answers.size() && q < test->Questions.size()) {
                run.Answers[q] = Tboo(test->Questions.at(q).Components.size(), false);
            }
            run.PositionCorrect[p] = false;
        }
    }
    ShowResults();
}

void TestRunner::ShowResults()
{
    const bool ended = std::exchange(m_running, false);
    m_state.run.NextQuestionPending = false;
    if (ended) {
        emit runEnded(m_ending);
    }
    m_windows->showResults();
    m_form.hide();
    m_form.TimePanel()->hide();
    SetQuestionWindowBorder(m_form, false);
}

bool TestRunner::CheckTestPassword()
{
    m_pass.PassEdit()->clear();
    const Tts_s *test = currentTest();
    if (!test || test->Password.isEmpty()) {
        return true;
    }
    // Exact and whole: a text longer than 255 characters never matches.
    const std::optional<QString> typed = m_pass.ask();
    return typed && *typed == test->Password.text();
}

void TestRunner::NextQuestionClicked()
{
    // In the analysis the recorded results stay as they are; a second click
    // before the next question is built changes nothing either.
    if (!m_running || m_state.run.AnalysisMode || m_state.run.NextQuestionPending) {
        return;
    }
    NextQuestion();
}

bool TestRunner::QuestionWindowCloseRequested()
{
    if (m_state.run.AnalysisMode) {
        return false; // the navigator hides the window when the analysis ends
    }
    if (!m_running) {
        return true;
    }
    if (!CheckTestPassword() || !m_running) {
        return false; // a wrong password, or the time ran out meanwhile
    }
    m_form.QuestionTimer()->stop();
    m_ending = QStringLiteral("closed");
    FinishTest();
    return true;
}

void TestRunner::QuestionWindowShowing()
{
    if (m_state.session.TestEditMode) {
        return;
    }
    const Tts_s *test = currentTest();
    const TestRun &run = m_state.run;
    if (test && run.Position >= 0 && run.Position < run.QuestionOrder.size()) {
        const int q = run.QuestionOrder.at(run.Position);
        if (q >= 0 && q < test->Questions.size()) {
            sizeWindow(test->Questions.at(q).FormWidth, test->Questions.at(q).FormHeight);
        }
    }
}

} // namespace zorvo
