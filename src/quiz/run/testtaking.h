#pragma once

#include <QPointer>

#include <memory>

namespace zorvo {

struct AppState;
class TAnalisForm;
class TTestresults;
class Tdesignform;
class TestRunner;
class Tpass;
class Ttestorganizer;

// The windows of test taking and what ties them together: the organizer,
// the analysis navigator and the test password window from the start, and,
// once the question window exists, the run and the results window. All of
// them live as long as this object.
class TestTaking {
public:
    // Creates the organizer, the analysis navigator and the test password
    // window, in that order.
    explicit TestTaking(AppState &state);
    ~TestTaking();

    TestTaking(const TestTaking &) = delete;
    TestTaking &operator=(const TestTaking &) = delete;

    // Takes the question window for the runs and creates the results window.
    // Until then the organizer lists the tests but starts none.
    void attachQuestionWindow(Tdesignform &form);

    // The main window's test button, after it cleared TestEditMode.
    void showOrganizer();
    // A tree item's test link.
    void openTestFromItem(int testLink);

    Ttestorganizer &organizer() const { return *m_organizer; }
    TAnalisForm &navigator() const { return *m_navigator; }
    Tpass &passwordWindow() const { return *m_pass; }
    // Null until the question window is attached.
    TestRunner *run() const { return m_run.get(); }
    TTestresults *results() const { return m_results.get(); }

private:
    class Windows;

    AppState &m_state;
    std::unique_ptr<Ttestorganizer> m_organizer;
    std::unique_ptr<TAnalisForm> m_navigator;
    std::unique_ptr<Tpass> m_pass;
    std::unique_ptr<TestRunner> m_run;
    std::unique_ptr<TTestresults> m_results;
    std::unique_ptr<Windows> m_windows;
    QPointer<Tdesignform> m_form;
};

} // namespace zorvo
