#pragma once

#include "questions/organizer.h"

#include "questions/questionwindow.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace zorvo {

struct Session;
struct TestPackage;
struct TestRun;
class RunSequence;
class AnalysisNavigator;
class ResultsWindow;
class TestRunner;
class TestPasswordDialog;

// The windows of test taking and the one place that ties them together: the
// organizer, the analysis navigator and the test password window from the
// start and, once the question window exists, the run and the results
// window. Each window reports what happened through its signals, and the
// connections here decide what follows. All of them live as long as this
// object.
class TestTaking : public QObject, private OrganizerCloseRule, private QuestionCloseRule {
    Q_OBJECT

public:
    // Creates the organizer, the analysis navigator and the test password
    // window, in that order.
    TestTaking(TestPackage &tests, TestRun &run, Session &session, QObject *parent = nullptr);
    ~TestTaking() override;

    // Takes the question window for the runs and creates the run and the
    // results window. Until then the organizer lists the tests but starts none.
    void attachQuestionWindow(QuestionWindow &form);

    // The main window's test button: tests are taken from the whole list.
    void showOrganizer();
    // A tree item's test link: -1 the whole list, n >= 0 test n, started at
    // once; anything else does nothing.
    void openTestFromItem(int testLink);

    Organizer &organizer() const { return *m_organizer; }
    AnalysisNavigator &navigator() const { return *m_navigator; }
    TestPasswordDialog &passwordWindow() const { return *m_password; }
    // Null until the question window is attached.
    RunSequence *run() const { return m_run.get(); }
    TestRunner *runner() const { return m_runner.get(); }
    ResultsWindow *results() const { return m_results.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void prepareWindow(QWidget *window);
    void placeNavigator();
    void setupOrganizer();
    void setupRun();
    void setupResults();
    void setupNavigator();
    void setupQuestionWindow();

    void startLinkedTest();
    void openAnalysis();
    void closeQuestionWindows();

    bool runWindowsShown() const override;
    bool questionWindowCloseRequested() override;

    TestPackage &m_tests;
    TestRun &m_record;
    Session &m_session;
    std::unique_ptr<Organizer> m_organizer;
    std::unique_ptr<AnalysisNavigator> m_navigator;
    std::unique_ptr<TestPasswordDialog> m_password;
    std::unique_ptr<TestRunner> m_runner;
    std::unique_ptr<RunSequence> m_run;
    std::unique_ptr<ResultsWindow> m_results;
    QPointer<QuestionWindow> m_form;
};

} // namespace zorvo
