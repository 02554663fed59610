/*
 * Drives a test run from StartTest to finished(), and afterwards the walk through its questions in
 * the analysis. Position is an index into QuestionOrder, which in turn gives the number of the
 * stored question. NextQuestion scores the question on the window before it queues the next one or
 * ends the run, while FinishTest ends it early and counts the rest as wrong. Ticks, clicks and
 * close requests can overlap, so m_running, NextQuestionPending and the timer's active state
 * decide whether each still applies.
 */
#include "runsequence.h"

#include "records/controlvalues.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <algorithm>

namespace zorvo {

namespace {

// The question window's size as the question asks for it, within what a window can take.
QSize designedSize(const oneq &question)
{
    return { WindowExtent(question.FormWidth), WindowExtent(question.FormHeight) };
}

} // namespace

RunSequence::RunSequence(TestPackage &tests, TestRun &run, const bool &testEditMode, RunFrontend &frontend,
                         QObject *parent)
    : QObject(parent)
    , m_tests(tests)
    , m_run(run)
    , m_editing(testEditMode)
    , m_frontend(frontend)
{
    setClock({});
    m_timer.setObjectName(QStringLiteral("QTimer"));
    m_timer.setInterval(DefaultTickInterval);
    connect(&m_timer, &QTimer::timeout, this, &RunSequence::QTimerTimer);
}

void RunSequence::setClock(Clock clock)
{
    // An empty clock is replaced by the system's, so BuildQuestionOrder can call m_clock without a
    // test.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc().time(); });
}

const Tts_s *RunSequence::currentTest() const
{
    const TestPackage &p = m_tests;
    return p.CurrentTest >= 0 && p.CurrentTest < p.Tests.size() ? &p.Tests.at(p.CurrentTest) : nullptr;
}

bool RunSequence::timed(const Tts_s &test) const
{
    return test.TimeMode == TimeWholeTest || test.TimeMode == TimePerQuestion;
}

void RunSequence::StartTest()
{
    const Tts_s *test = currentTest();
    if (!test || test->Questions.isEmpty()) {
        return;
    }
    // The gate is asked before anything is changed, so a refusal leaves the previous run's record
    // and ending as they were.
    if (m_startGate && !m_startGate()) {
        return;
    }
    const int n = int(test->Questions.size());
    m_running = true;
    m_ending = Ending::Finished;
    m_run.NextQuestionPending = false;
    BuildQuestionOrder();
    m_run.Position = 0;
    UpdateQuestionCaption();
    if (test->TimeMode == TimeWholeTest) {
        // UpdateTimeLabel takes the extra second off at once: a limit of 60 seconds is set as 61
        // and first shown as 60.
        m_remaining = TimeLimitSeconds(test->TestTime) + 1;
        UpdateTimeLabel();
        m_timer.start();
    }
    m_frontend.showQuestionWindow();
    emit started();
    // One entry per stored question, indexed by question number and not by Position.
    m_run.Answers.resize(n);
    ShowQuestion(m_run.QuestionOrder.at(0));
}

void RunSequence::BuildQuestionOrder()
{
    const Tts_s *test = currentTest();
    if (!test) {
        return;
    }
    const int n = int(test->Questions.size());
    const std::uint32_t seed = test->RandomOrder ? ClockSeed(m_clock()) : 0;
    // The qualifier is needed because the member of the same name hides the free function.
    m_run.QuestionOrder = zorvo::BuildQuestionOrder(n, test->RandomOrder != 0, seed);
    m_run.PositionCorrect = QList<bool>(n, false);
}

void RunSequence::ShowQuestion(int q)
{
    m_frontend.clearQuestion();
    const Tts_s *test = currentTest();
    // A number outside the test still clears the window and builds an empty list, and it becomes
    // CurrentQuestion all the same.
    const bool known = test && q >= 0 && q < test->Questions.size();
    QThread::msleep(std::max(0, m_pause));
    // Shared with the stored question: the window's next change gives it a
    // list of its own, so a run never changes what is stored.
    m_frontend.buildQuestion(known ? test->Questions.at(q).Components : Tcomponents());
    m_tests.CurrentQuestion = q;

    const bool taking = !m_editing;
    if (known) {
        const oneq &question = test->Questions.at(q);
        m_frontend.fitQuestionWindow(designedSize(question), taking, taking && timed(*test));
    }
    if (taking) {
        m_frontend.centreQuestionWindow();
    }
    // The editor and the analysis use this method too, and neither may start the countdown.
    // Starting a timer that already runs restarts its interval, so the new question begins with a
    // full tick.
    if (taking && !m_run.AnalysisMode && known && test->TimeMode == TimePerQuestion) {
        m_remaining = TimeLimitSeconds(test->Questions.at(q).AnswerTime) + 1;
        UpdateTimeLabel();
        m_timer.start();
    }
}

void RunSequence::UpdateQuestionCaption()
{
    if (const Tts_s *test = currentTest()) {
        m_frontend.setQuestionCaption(QuestionCaption(test->Name.text(), m_run.Position, int(test->Questions.size())));
    }
}

void RunSequence::UpdateTimeLabel()
{
    --m_remaining;
    const Tts_s *test = currentTest();
    if (test && timed(*test)) {
        m_frontend.showTime(TimeLabelText(test->TimeMode, m_remaining));
    }
}

void RunSequence::QTimerTimer()
{
    // A click that came together with the tick is handled first.
    QCoreApplication::processEvents();
    if (!m_timer.isActive()) {
        return; // the run ended meanwhile
    }
    UpdateTimeLabel();
    // In the editor a tick updates the label but does not end anything.
    if (m_editing || m_remaining > 0) {
        return;
    }
    m_timer.stop();
    // QuestionWindowCloseRequested may still be waiting for a password. Closing the prompt before
    // the run moves on makes askPassword return nothing, so that close request is refused.
    m_frontend.closePasswordForTimeOut();
    const Tts_s *test = currentTest();
    if (test && test->TimeMode == TimeWholeTest) {
        m_ending = Ending::TimedOut;
        FinishTest();
    } else if (test && test->TimeMode == TimePerQuestion) {
        NextQuestion();
    }
}

void RunSequence::NextQuestion()
{
    // Scoring comes first because ScoreQuestion finds the question through Position, which is
    // raised below.
    ScoreQuestion();
    const Tts_s *test = currentTest();
    const int n = test ? int(test->Questions.size()) : 0;
    // With three questions, positions 0 and 1 lead to another question and position 2 leads to the
    // results.
    if (m_run.Position < n - 1) {
        ++m_run.Position;
        // Built once the event loop is back: the button that asked must not
        // be destroyed inside its own click.
        m_run.NextQuestionPending = true;
        QTimer::singleShot(0, this, &RunSequence::showPendingQuestion);
        UpdateQuestionCaption();
    } else {
        m_timer.stop();
        ShowResults();
    }
}

void RunSequence::showPendingQuestion()
{
    if (!m_run.NextQuestionPending) {
        return; // the run ended first
    }
    if (m_run.Position >= 0 && m_run.Position < m_run.QuestionOrder.size()) {
        ShowQuestion(m_run.QuestionOrder.at(m_run.Position));
    }
    // Cleared after the question is built, since NextQuestionClicked turns clicks away as long as
    // it is set.
    m_run.NextQuestionPending = false;
}

void RunSequence::ScoreQuestion()
{
    const Tts_s *test = currentTest();
    TestRun &run = m_run;
    if (!test || run.Position < 0 || run.Position >= run.QuestionOrder.size()) {
        return;
    }
    const int q = run.QuestionOrder.at(run.Position);
    if (q < 0 || q >= test->Questions.size() || q >= run.Answers.size()) {
        return;
    }
    // Answers go by question number and correctness by position: with the order 2, 0, 1 and
    // Position 0, this fills Answers[2] and PositionCorrect[0].
    run.PositionCorrect[run.Position]
        = zorvo::ScoreQuestion(test->Questions.at(q).Components, m_frontend.answeredComponents(), run.Answers[q]);
}

void RunSequence::FinishTest()
{
    m_timer.stop();
    const Tts_s *test = currentTest();
    TestRun &run = m_run;
    if (test) {
        // Starts at the question still open, whose answers are dropped too. When the run ends at
        // position 1 of three, positions 1 and 2 become wrong and position 0 keeps its score.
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

void RunSequence::ShowResults()
{
    // The run's flags are reset before finished() is emitted, so a directly connected slot already
    // sees running() as false. A queued showPendingQuestion then finds nothing to do.
    m_running = false;
    m_run.NextQuestionPending = false;
    emit finished();
    m_frontend.hideQuestionWindow();
}

bool RunSequence::CheckTestPassword()
{
    const Tts_s *test = currentTest();
    if (!test || test->Password.isEmpty()) {
        return true;
    }
    // Exact and whole: a text longer than 255 characters never matches.
    const std::optional<QString> typed = m_frontend.askPassword();
    return typed && *typed == test->Password.text();
}

void RunSequence::NextQuestionClicked()
{
    // In the analysis the recorded results stay as they are; a second click
    // before the next question is built changes nothing either.
    if (!m_running || m_run.AnalysisMode || m_run.NextQuestionPending) {
        return;
    }
    NextQuestion();
}

bool RunSequence::QuestionWindowCloseRequested()
{
    if (m_run.AnalysisMode) {
        return false; // the navigator hides the window when the analysis ends
    }
    if (!m_running) {
        return true;
    }
    if (!CheckTestPassword() || !m_running) {
        return false; // a wrong password, or the time ran out meanwhile
    }
    m_timer.stop();
    // Must be set before FinishTest, which emits finished(), the moment at which listeners read
    // ending().
    m_ending = Ending::Closed;
    FinishTest();
    return true;
}

void RunSequence::QuestionWindowShowing()
{
    if (m_editing) {
        return;
    }
    const Tts_s *test = currentTest();
    if (test && m_run.Position >= 0 && m_run.Position < m_run.QuestionOrder.size()) {
        const int q = m_run.QuestionOrder.at(m_run.Position);
        if (q >= 0 && q < test->Questions.size()) {
            const oneq &question = test->Questions.at(q);
            // Fitted without the time strip here; ShowQuestion fits the window again and asks for
            // the strip when the test is timed.
            m_frontend.fitQuestionWindow(designedSize(question), true, false);
        }
    }
}

void RunSequence::BeginAnalysis()
{
    // With this set, ShowQuestion leaves the timer stopped and NextQuestionClicked and
    // QuestionWindowCloseRequested refuse their requests.
    m_run.AnalysisMode = true;
    m_timer.stop();
}

void RunSequence::ShowFirstAnalysisQuestion()
{
    m_run.Position = 0;
    m_frontend.showAnswerMarks({});
    if (!m_run.QuestionOrder.isEmpty()) {
        ShowQuestion(m_run.QuestionOrder.at(0));
    }
    UpdateQuestionCaption();
}

void RunSequence::showAnalysisPosition()
{
    if (m_run.QuestionOrder.isEmpty()) {
        return;
    }
    m_frontend.showAnswerMarks({}); // the ticks of the question left
    m_run.AnalysisMode = true;
    UpdateQuestionCaption();
    ShowQuestion(m_run.QuestionOrder.at(m_run.Position));
}

void RunSequence::PreviousAnalysisQuestion()
{
    if (m_run.Position == 0) {
        return;
    }
    --m_run.Position;
    showAnalysisPosition();
}

void RunSequence::NextAnalysisQuestion()
{
    ++m_run.Position;
    const Tts_s *test = currentTest();
    const int n = test ? int(test->Questions.size()) : 0;
    if (m_run.Position >= n) {
        // Steps back onto the last question, which is still on the window, so nothing is rebuilt.
        m_run.Position = n - 1;
        return;
    }
    showAnalysisPosition();
}

void RunSequence::DrawAnswerMarks()
{
    const Tts_s *test = currentTest();
    if (!m_run.AnalysisMode || !test || test->Questions.isEmpty()) {
        return;
    }
    if (m_run.Position < 0 || m_run.Position >= m_run.QuestionOrder.size()) {
        return;
    }
    const int q = m_run.QuestionOrder.at(m_run.Position);
    if (q < 0 || q >= test->Questions.size()) {
        return;
    }
    // A question with no recorded entry is marked from an empty answer list.
    const Tboo answers = q < m_run.Answers.size() ? m_run.Answers.at(q) : Tboo();
    m_frontend.showAnswerMarks(AnswerMarks(test->Questions.at(q).Components, answers));
}

void RunSequence::EndAnalysis()
{
    m_frontend.showAnswerMarks({});
    m_frontend.hideQuestionWindow();
    // Reset before the signal, so that directly connected slots find the analysis over.
    m_run.AnalysisMode = false;
    emit analysisEnded();
}

} // namespace zorvo
