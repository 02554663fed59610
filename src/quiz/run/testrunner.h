#pragma once

#include "quiz/editor/components.h"

#include <QObject>
#include <QPointer>
#include <QTime>

#include <functional>

namespace zorvo {

struct AppState;
struct Tts_s;
class Tdesignform;
class Tpass;

// What a run asks of the windows around it; each does nothing until
// filled in.
class RunWindows {
public:
    virtual ~RunWindows() = default;
    virtual void hideOrganizer() { }
    virtual void showResults() { }
};

// The window side of a test run on the question window: it starts the run,
// builds each question, keeps the time, scores every question as the taker
// leaves it and hands over to the results. The decisions themselves are
// those of testrun.h. The buttons of a question reach it through
// TestRunActions.
class TestRunner : public QObject, public TestRunActions {
    Q_OBJECT

public:
    // The UTC time of day that seeds a random order.
    using Clock = std::function<QTime()>;
    // Asked as a run is about to start; false leaves it unstarted.
    using StartGate = std::function<bool()>;

    static constexpr int DefaultQuestionPause = 500; // ms the GUI thread sleeps before building a question
    static constexpr int DefaultTimerInterval = 1000; // ms per tick of QTimer

    TestRunner(AppState &state, Tdesignform &form, Tpass &pass, QObject *parent = nullptr);
    ~TestRunner() override;

    void setWindows(RunWindows *windows) { m_windows = windows ? windows : &m_noWindows; }
    void setClock(Clock clock);
    void setStartGate(StartGate gate) { m_startGate = std::move(gate); }
    void setQuestionPause(int ms) { m_pause = ms; }
    int questionPause() const { return m_pause; }
    void setTimerInterval(int ms);

    Tdesignform &questionWindow() const { return m_form; }
    // From StartTest until the results are shown.
    bool running() const { return m_running; }

    // Starts a run of the current test; does nothing without a current test
    // that has questions.
    void StartTest();
    void BuildQuestionOrder();
    // Builds question q of the current test on the question window: for the
    // editor, the run and the analysis alike.
    void ShowQuestion(int q);
    void UpdateQuestionCaption();
    // Counts QTimer's tag down by one and shows the time that is left.
    void UpdateTimeLabel();
    void NextQuestion();
    void ScoreQuestion();
    void FinishTest();
    void ShowResults();
    // True when the current test has no password or it was typed.
    bool CheckTestPassword();

    // A fixed border while tests are taken, a resizable one in the editor.
    static void SetQuestionWindowBorder(Tdesignform &form, bool fixed);

    void NextQuestionClicked() override;
    bool QuestionWindowCloseRequested() override;
    void QuestionWindowShowing() override;

signals:
    void runStarted();
    // Just before the results show; ending says how ("finished", "closed",
    // "timed out", as in runrecord.h).
    void runEnded(const QString &ending);

private:
    void QTimerTimer();
    const Tts_s *currentTest() const;
    void sizeWindow(int width, int height);

    AppState &m_state;
    Tdesignform &m_form;
    QPointer<Tdesignform> m_formAlive;
    Tpass &m_pass;
    RunWindows m_noWindows;
    RunWindows *m_windows = &m_noWindows;
    Clock m_clock;
    StartGate m_startGate;
    QString m_ending;
    int m_pause = DefaultQuestionPause;
    bool m_running = false;
};

} // namespace zorvo
