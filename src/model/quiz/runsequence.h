#pragma once

#include "testrecords.h"
#include "testrun.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTime>
#include <QTimer>

#include <functional>
#include <optional>

namespace zorvo {

// What a run shows on its windows and asks of the taker. The question
// window's side implements it; the run decides what and when.
class RunFrontend {
public:
    virtual ~RunFrontend() = default;

    // Takes the shown question's controls off the question window.
    virtual void clearQuestion() = 0;
    // Builds the controls of a question from its records (shared with the
    // stored question: the window copies them before it changes them).
    virtual void buildQuestion(const ComponentRecords &components) = 0;
    // The records of the shown question's controls, as the taker left them.
    virtual const ComponentRecords &answeredComponents() const = 0;

    virtual void setQuestionCaption(const QString &caption) = 0;
    // Gives the question window the question's designed size: a fixed
    // border while tests are taken, a resizable one in the editor. With the
    // time strip, the strip is shown and the window grows by its height.
    virtual void fitQuestionWindow(QSize designed, bool fixedBorder, bool withTimeStrip) = 0;
    virtual void centreQuestionWindow() = 0;
    virtual void showTime(const QString &text) = 0;
    // Shows the question window with a fixed border.
    virtual void showQuestionWindow() = 0;
    // Hides it with its time strip; its border is resizable again.
    virtual void hideQuestionWindow() = 0;
    // The analysis's ticks over the question; an empty list clears them.
    virtual void showAnswerMarks(const QList<AnswerMarkPlace> &marks) = 0;

    // Asks for the test's password and returns the typed text; nothing when
    // the time ran out meanwhile and closed the question.
    virtual std::optional<QString> askPassword() = 0;
    virtual void closePasswordForTimeOut() = 0;
};

// A test run from its start to its score, and the walk through its
// questions in the analysis: the order of the questions, the three time
// modes, the scoring as the taker leaves each question and the hand-over to
// the results. It works on the package's current test and on the run's
// record, drives the question window through its frontend and tells the
// other windows what happened through its signals.
class RunSequence : public QObject {
    Q_OBJECT

public:
    // The UTC time of day that seeds a random order.
    using Clock = std::function<QTime()>;
    // Asked as a run is about to start; false leaves it unstarted.
    using StartGate = std::function<bool()>;
    // How a run ended: through its last question, by closing its window,
    // or when the test's time ran out.
    enum class Ending { Finished, Closed, TimedOut };

    static constexpr int DefaultQuestionPause = 500; // ms the GUI thread sleeps before building a question
    static constexpr int DefaultTickInterval = 1000; // ms per tick of the question timer

    // testEditMode is the process's flag: tests are edited rather than taken.
    RunSequence(TestPackage &tests, TestRun &run, const bool &testEditMode, RunFrontend &frontend,
                QObject *parent = nullptr);

    void setClock(Clock clock);
    void setStartGate(StartGate gate) { m_startGate = std::move(gate); }
    void setQuestionPause(int ms) { m_pause = ms; }
    int questionPause() const { return m_pause; }
    void setTickInterval(int ms) { m_timer.setInterval(ms); }

    const TestPackage &tests() const { return m_tests; }
    const TestRun &state() const { return m_run; }
    // The current test, or null.
    const Test *currentTest() const;
    // From startTest until the results are shown.
    bool running() const { return m_running; }
    // How the last run ended; read when finished() comes.
    Ending ending() const { return m_ending; }
    // The question timer ("QTimer"): runs only during a timed run.
    const QTimer &questionTimer() const { return m_timer; }
    // The seconds the time strip shows.
    int remainingSeconds() const { return m_remaining; }

    // Starts a run of the current test; does nothing without a current test
    // that has questions.
    void startTest();
    void buildQuestionOrder();
    // Builds question q of the current test on the question window: for the
    // editor, the run and the analysis alike.
    void showQuestion(int q);
    void updateQuestionCaption();
    // Counts the remaining time down by one and shows it.
    void updateTimeLabel();
    // A tick of the question timer.
    void questionTimerTick();
    void nextQuestion();
    void scoreQuestion();
    void finishTest();
    void showResults();
    // True when the current test has no password or it was typed.
    bool checkTestPassword();

    // What the question window reports.
    void nextQuestionClicked();
    // Returns false when the window stays open.
    bool questionWindowCloseRequested();
    void questionWindowShowing();

    // The analysis: begun when its navigator shows, its first question
    // shown on the navigator's first tick, walked with previous and next,
    // ended when the navigator closes.
    void beginAnalysis();
    void showFirstAnalysisQuestion();
    void previousAnalysisQuestion();
    void nextAnalysisQuestion();
    // The ticks of the question at Position.
    void drawAnswerMarks();
    void endAnalysis();

signals:
    // The run's question window is up; the organizer steps aside.
    void started();
    // The run is over and scored: the results are due.
    void finished();
    // The analysis is over: the results are due again.
    void analysisEnded();

private:
    void showPendingQuestion();
    void showAnalysisPosition();
    bool timed(const Test &test) const;

    TestPackage &m_tests;
    TestRun &m_run;
    const bool &m_editing;
    RunFrontend &m_frontend;
    Clock m_clock;
    StartGate m_startGate;
    Ending m_ending = Ending::Finished;
    QTimer m_timer;
    int m_remaining = 0;
    int m_pause = DefaultQuestionPause;
    bool m_running = false;
};

} // namespace zorvo
