#include "testtaking.h"

#include "analysis.h"
#include "organizer.h"
#include "results.h"
#include "testpassword.h"
#include "testrunner.h"

#include "book/session.h"
#include "quiz/editor/questionwindow.h"

namespace zorvo {

// What the run asks of the organizer and the results window.
class TestTaking::Windows : public RunWindows {
public:
    explicit Windows(TestTaking &owner)
        : m_owner(owner)
    {
    }
    void hideOrganizer() override { m_owner.m_organizer->hide(); }
    void showResults() override
    {
        if (m_owner.m_results) {
            m_owner.m_results->show();
        }
    }

private:
    TestTaking &m_owner;
};

TestTaking::TestTaking(AppState &state)
    : m_state(state)
    , m_organizer(std::make_unique<Ttestorganizer>(state))
    , m_navigator(std::make_unique<TAnalisForm>(state))
    , m_pass(std::make_unique<Tpass>(state.session))
    , m_windows(std::make_unique<Windows>(*this))
{
}

TestTaking::~TestTaking()
{
    m_organizer->attach(nullptr, nullptr);
    m_navigator->attach(nullptr, nullptr);
    if (m_form) {
        m_form->setRunActions(nullptr);
    }
    m_results.reset();
    m_run.reset();
}

void TestTaking::attachQuestionWindow(Tdesignform &form)
{
    m_form = &form;
    m_run = std::make_unique<TestRunner>(m_state, form, *m_pass);
    m_run->setWindows(m_windows.get());
    m_results = std::make_unique<TTestresults>(m_state, *m_run);
    m_results->attach(m_organizer.get(), m_navigator.get());
    m_organizer->attach(m_run.get(), m_results.get());
    m_navigator->attach(m_run.get(), m_results.get());
}

void TestTaking::showOrganizer()
{
    m_organizer->showModal();
}

void TestTaking::openTestFromItem(int testLink)
{
    m_organizer->OpenTestFromItem(testLink);
}

} // namespace zorvo
