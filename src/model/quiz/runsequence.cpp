/*
 * Carries a test from question to question in response to clicks, timer ticks and close requests.
 * startTest fixes the order and showQuestion builds the first question; nextQuestion scores it,
 * advances the position and queues the next build through the event loop, until showResults emits
 * finished(). A whole test that runs out of time and an accepted close go through finishTest
 * instead, which gives up what is left. Position, order and answers live in the shared run record,
 * which the analysis reads again to walk the same questions with the timer stopped.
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
QSize designedSize(const Question &question)
{
    return { windowExtent(question.formWidth), windowExtent(question.formHeight) };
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
    connect(&m_timer, &QTimer::timeout, this, &RunSequence::questionTimerTick);
}

void RunSequence::setClock(Clock clock)
{
    // An empty function stands for the system clock, so m_clock can be called without a check.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc().time(); });
}

const Test *RunSequence::currentTest() const
{
    const TestPackage &p = m_tests;
    return p.currentTest >= 0 && p.currentTest < p.tests.size() ? &p.tests.at(p.currentTest) : nullptr;
}

bool RunSequence::timed(const Test &test) const
{
    return test.timeMode == TimeWholeTest || test.timeMode == TimePerQuestion;
}

void RunSequence::startTest()
{
    const Test *test = currentTest();
    if (!test || test->questions.isEmpty()) {
        return;
    }
    // Asked before any state changes, so a refusal leaves the last run's record as it was.
    if (m_startGate && !m_startGate()) {
        return;
    }
    const int n = int(test->questions.size());
    m_running = true;
    m_ending = Ending::Finished;
    m_run.nextQuestionPending = false;
    buildQuestionOrder();
    m_run.position = 0;
    updateQuestionCaption();
    if (test->timeMode == TimeWholeTest) {
        // updateTimeLabel counts down before it shows, so one second is added: a limit of 60
        // seconds starts at 61 and first shows 60.
        m_remaining = timeLimitSeconds(test->testTime) + 1;
        updateTimeLabel();
        m_timer.start();
    }
    m_frontend.showQuestionWindow();
    emit started();
    m_run.answers.resize(n);
    showQuestion(m_run.order.at(0));
}

void RunSequence::buildQuestionOrder()
{
    const Test *test = currentTest();
    if (!test) {
        return;
    }
    const int n = int(test->questions.size());
    const std::uint32_t seed = test->randomOrder ? clockSeed(m_clock()) : 0;
    m_run.order = zorvo::buildQuestionOrder(n, test->randomOrder != 0, seed);
    m_run.positionCorrect = QList<bool>(n, false);
}

void RunSequence::showQuestion(int q)
{
    // The old controls go first, so they are gone during the pause, which blocks the event loop.
    // An unknown q still clears the window and becomes the current question, built from an empty
    // list.
    m_frontend.clearQuestion();
    const Test *test = currentTest();
    const bool known = test && q >= 0 && q < test->questions.size();
    QThread::msleep(std::max(0, m_pause));
    // Shared with the stored question: the window's next change gives it a
    // list of its own, so a run never changes what is stored.
    m_frontend.buildQuestion(known ? test->questions.at(q).components : ComponentRecords());
    m_tests.currentQuestion = q;

    const bool taking = !m_editing;
    if (known) {
        const Question &question = test->questions.at(q);
        m_frontend.fitQuestionWindow(designedSize(question), taking, taking && timed(*test));
    }
    if (taking) {
        m_frontend.centreQuestionWindow();
    }
    if (taking && !m_run.analysisMode && known && test->timeMode == TimePerQuestion) {
        m_remaining = timeLimitSeconds(test->questions.at(q).answerTime) + 1;
        updateTimeLabel();
        // Starting a running timer restarts its interval, so each question gets a full first
        // second.
        m_timer.start();
    }
}

void RunSequence::updateQuestionCaption()
{
    if (const Test *test = currentTest()) {
        m_frontend.setQuestionCaption(questionCaption(test->name.text(), m_run.position, int(test->questions.size())));
    }
}

void RunSequence::updateTimeLabel()
{
    --m_remaining;
    const Test *test = currentTest();
    if (test && timed(*test)) {
        m_frontend.showTime(timeLabelText(test->timeMode, m_remaining));
    }
}

void RunSequence::questionTimerTick()
{
    // A click that came together with the tick is handled first.
    QCoreApplication::processEvents();
    if (!m_timer.isActive()) {
        return; // the run ended meanwhile
    }
    updateTimeLabel();
    // In the editor the clock counts on but ends nothing.
    if (m_editing || m_remaining > 0) {
        return;
    }
    m_timer.stop();
    // A password prompt may be open over the run; it has to close before the run moves on, and
    // askPassword then returns nothing.
    m_frontend.closePasswordForTimeOut();
    const Test *test = currentTest();
    if (test && test->timeMode == TimeWholeTest) {
        m_ending = Ending::TimedOut;
        finishTest();
    } else if (test && test->timeMode == TimePerQuestion) {
        nextQuestion();
    }
}

void RunSequence::nextQuestion()
{
    // Scored before the position moves, since scoring reads the controls still shown and the
    // current position.
    scoreQuestion();
    const Test *test = currentTest();
    const int n = test ? int(test->questions.size()) : 0;
    if (m_run.position < n - 1) {
        ++m_run.position;
        // Built once the event loop is back: the button that asked must not
        // be destroyed inside its own click.
        m_run.nextQuestionPending = true;
        QTimer::singleShot(0, this, &RunSequence::showPendingQuestion);
        updateQuestionCaption();
    } else {
        m_timer.stop();
        showResults();
    }
}

void RunSequence::showPendingQuestion()
{
    if (!m_run.nextQuestionPending) {
        return; // the run ended first
    }
    if (m_run.position >= 0 && m_run.position < m_run.order.size()) {
        showQuestion(m_run.order.at(m_run.position));
    }
    // Lowered after the build, so clicks are ignored until the new question stands.
    m_run.nextQuestionPending = false;
}

void RunSequence::scoreQuestion()
{
    const Test *test = currentTest();
    TestRun &run = m_run;
    if (!test || run.position < 0 || run.position >= run.order.size()) {
        return;
    }
    const int q = run.order.at(run.position);
    if (q < 0 || q >= test->questions.size() || q >= run.answers.size()) {
        return;
    }
    // Two numberings meet here: positionCorrect goes by place in the run, answers by question
    // number. With order 2, 0, 1 and position 0, the result goes to positionCorrect[0] and
    // answers[2] is the entry passed on.
    run.positionCorrect[run.position]
        = zorvo::scoreQuestion(test->questions.at(q).components, m_frontend.answeredComponents(), run.answers[q]);
}

// Gives up the shown question too: with five questions and position 2, positions 2 to 4 count as
// wrong, while 0 and 1 keep their results. The caller sets m_ending first, because finished() is
// emitted from here.
void RunSequence::finishTest()
{
    m_timer.stop();
    const Test *test = currentTest();
    TestRun &run = m_run;
    if (test) {
        for (int p = std::max(0, run.position); p < run.order.size(); ++p) {
            const int q = run.order.at(p);
            if (q >= 0 && q < run.answers.size() && q < test->questions.size()) {
                run.answers[q] = ChoiceStates(test->questions.at(q).components.size(), false);
            }
            run.positionCorrect[p] = false;
        }
    }
    showResults();
}

void RunSequence::showResults()
{
    // Cleared before the signal, so receivers see the run as over and a queued build is dropped.
    m_running = false;
    m_run.nextQuestionPending = false;
    emit finished();
    m_frontend.hideQuestionWindow();
}

bool RunSequence::checkTestPassword()
{
    const Test *test = currentTest();
    if (!test || test->password.isEmpty()) {
        return true;
    }
    // Exact and whole: a text longer than 255 characters never matches.
    const std::optional<QString> typed = m_frontend.askPassword();
    // An answer cut off by the time-out counts like a wrong password.
    return typed && *typed == test->password.text();
}

void RunSequence::nextQuestionClicked()
{
    // In the analysis the recorded results stay as they are; a second click
    // before the next question is built changes nothing either.
    if (!m_running || m_run.analysisMode || m_run.nextQuestionPending) {
        return;
    }
    nextQuestion();
}

bool RunSequence::questionWindowCloseRequested()
{
    if (m_run.analysisMode) {
        return false; // the navigator hides the window when the analysis ends
    }
    if (!m_running) {
        return true;
    }
    // The timer keeps running while the password is asked, so the run can end inside this call;
    // the second test of m_running keeps finishTest from running twice.
    if (!checkTestPassword() || !m_running) {
        return false; // a wrong password, or the time ran out meanwhile
    }
    m_timer.stop();
    m_ending = Ending::Closed;
    finishTest();
    return true;
}

void RunSequence::questionWindowShowing()
{
    if (m_editing) {
        return;
    }
    const Test *test = currentTest();
    if (test && m_run.position >= 0 && m_run.position < m_run.order.size()) {
        const int q = m_run.order.at(m_run.position);
        if (q >= 0 && q < test->questions.size()) {
            const Question &question = test->questions.at(q);
            m_frontend.fitQuestionWindow(designedSize(question), true, false);
        }
    }
}

void RunSequence::beginAnalysis()
{
    // Set before an analysis question is shown, since it keeps showQuestion from restarting the
    // per-question timer.
    m_run.analysisMode = true;
    m_timer.stop();
}

void RunSequence::showFirstAnalysisQuestion()
{
    m_run.position = 0;
    m_frontend.showAnswerMarks({});
    if (!m_run.order.isEmpty()) {
        showQuestion(m_run.order.at(0));
    }
    updateQuestionCaption();
}

void RunSequence::showAnalysisPosition()
{
    if (m_run.order.isEmpty()) {
        return;
    }
    m_frontend.showAnswerMarks({}); // the ticks of the question left
    m_run.analysisMode = true;
    updateQuestionCaption();
    showQuestion(m_run.order.at(m_run.position));
}

void RunSequence::previousAnalysisQuestion()
{
    if (m_run.position == 0) {
        return;
    }
    --m_run.position;
    showAnalysisPosition();
}

void RunSequence::nextAnalysisQuestion()
{
    ++m_run.position;
    const Test *test = currentTest();
    const int n = test ? int(test->questions.size()) : 0;
    if (m_run.position >= n) {
        // Past the last question the position is put back and the shown question stays: with three
        // questions, 3 returns to 2.
        m_run.position = n - 1;
        return;
    }
    showAnalysisPosition();
}

void RunSequence::drawAnswerMarks()
{
    const Test *test = currentTest();
    if (!m_run.analysisMode || !test || test->questions.isEmpty()) {
        return;
    }
    if (m_run.position < 0 || m_run.position >= m_run.order.size()) {
        return;
    }
    const int q = m_run.order.at(m_run.position);
    if (q < 0 || q >= test->questions.size()) {
        return;
    }
    // A question without a recorded entry gets its marks worked out from an empty list of choices.
    const ChoiceStates answers = q < m_run.answers.size() ? m_run.answers.at(q) : ChoiceStates();
    m_frontend.showAnswerMarks(answerMarks(test->questions.at(q).components, answers));
}

void RunSequence::endAnalysis()
{
    m_frontend.showAnswerMarks({});
    m_frontend.hideQuestionWindow();
    // Cleared before the signal, so receivers of analysisEnded() find the run out of analysis
    // mode.
    m_run.analysisMode = false;
    emit analysisEnded();
}

} // namespace zorvo
