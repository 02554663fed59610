#include "testtaking.h"

#include "analysis.h"
#include "results.h"
#include "testpassword.h"
#include "testrunner.h"

#include "book/session.h"
#include "questions/objectinspector.h"
#include "quiz/runsequence.h"
#include "widgets/windowparts.h"

#include <QEvent>
#include <QScreen>

#include <algorithm>

namespace zorvo {

TestTaking::TestTaking(TestPackage &tests, TestRun &run, Session &session, QObject *parent)
    : QObject(parent)
    , m_tests(tests)
    , m_record(run)
    , m_session(session)
    , m_organizer(std::make_unique<Organizer>(tests, session))
    , m_navigator(std::make_unique<AnalysisNavigator>())
    , m_password(std::make_unique<TestPasswordDialog>(session))
{
    setupOrganizer();
    prepareWindow(m_organizer.get());
    prepareWindow(m_navigator.get());
}

void TestTaking::prepareWindow(QWidget *window)
{
    // Every window of a run is a tool window with its caption and close box,
    // and Enter presses its focused button as Space does.
    window->setWindowFlags(ToolWindowFlags);
    pressButtonsOnEnter(window);
}

TestTaking::~TestTaking()
{
    m_organizer->setCloseRule(nullptr);
    if (m_form) {
        m_form->setCloseRule(nullptr);
    }
    // The windows go before the run that their signals reach.
    m_results.reset();
    m_navigator.reset();
    m_organizer.reset();
}

void TestTaking::attachQuestionWindow(QuestionWindow &form)
{
    m_form = &form;
    m_runner = std::make_unique<TestRunner>(form, *m_password);
    m_run = std::make_unique<RunSequence>(m_tests, m_record, m_session.editingTests, *m_runner);
    m_results = std::make_unique<ResultsWindow>(*m_run);
    prepareWindow(&form);
    prepareWindow(m_results.get());
    setupRun();
    setupResults();
    setupNavigator();
    setupQuestionWindow();
}

void TestTaking::setupOrganizer()
{
    Organizer *o = m_organizer.get();
    o->setCloseRule(this);
    connect(o, &Organizer::startRequested, this, [this] {
        if (m_run) {
            m_run->startTest();
        }
    });
    connect(o, &Organizer::linkedTestDue, this, &TestTaking::startLinkedTest);
    connect(o, &Organizer::questionSelected, this, [this](int q) {
        if (m_run) {
            m_run->showQuestion(q);
        }
    });
    connect(o, &Organizer::questionDeselected, this, [this] {
        if (m_form) {
            m_form->parkComponents();
        }
    });
    connect(o, &Organizer::closing, this, &TestTaking::closeQuestionWindows);
}

void TestTaking::setupRun()
{
    connect(m_run.get(), &RunSequence::started, m_organizer.get(), &QWidget::hide);
    connect(m_run.get(), &RunSequence::finished, m_results.get(), &QWidget::show);
    connect(m_run.get(), &RunSequence::analysisEnded, m_results.get(), &QWidget::show);
}

void TestTaking::setupResults()
{
    connect(m_results.get(), &ResultsWindow::testListRequested, m_organizer.get(), &Organizer::showModal);
    connect(m_results.get(), &ResultsWindow::analysisRequested, this, &TestTaking::openAnalysis);
}

void TestTaking::setupNavigator()
{
    RunSequence *run = m_run.get();
    AnalysisNavigator *n = m_navigator.get();
    connect(n, &AnalysisNavigator::analysisShown, run, &RunSequence::beginAnalysis);
    connect(n, &AnalysisNavigator::firstQuestionDue, run, &RunSequence::showFirstAnalysisQuestion);
    connect(n, &AnalysisNavigator::marksDue, run, &RunSequence::drawAnswerMarks);
    connect(n, &AnalysisNavigator::previousRequested, run, &RunSequence::previousAnalysisQuestion);
    connect(n, &AnalysisNavigator::nextRequested, run, &RunSequence::nextAnalysisQuestion);
    connect(n, &AnalysisNavigator::analysisClosed, run, &RunSequence::endAnalysis);
}

void TestTaking::setupQuestionWindow()
{
    m_form->setCloseRule(this);
    m_form->installEventFilter(this);
    connect(m_form, &QuestionWindow::nextQuestionClicked, m_run.get(), &RunSequence::nextQuestionClicked);
    connect(m_form, &QuestionWindow::showing, m_run.get(), &RunSequence::questionWindowShowing);
}

void TestTaking::showOrganizer()
{
    m_session.editingTests = false;
    m_organizer->showModal();
}

void TestTaking::openTestFromItem(int testLink)
{
    if (testLink < -1 || testLink >= m_tests.tests.size()) {
        return;
    }
    m_session.editingTests = false;
    if (testLink == -1) {
        m_organizer->showModal();
        return;
    }
    m_tests.currentTest = testLink;
    m_organizer->showForLinkedTest();
}

void TestTaking::startLinkedTest()
{
    if (m_run) {
        m_run->startTest();
    }
    if (!m_run || !m_run->running()) {
        // A linked test that cannot start (no questions): the organizer comes
        // back, so that the windows it keeps locked can be reached again.
        m_organizer->showModal();
    }
}

void TestTaking::openAnalysis()
{
    m_form->parkComponents();
    m_results->hide();
    m_form->show();
    m_navigator->showModal();
    placeNavigator();
}

void TestTaking::placeNavigator()
{
    // The navigator would lie over the middle of the question it reviews:
    // it goes just under the question window, or over it, where the screen
    // has room, and stays in the middle of the screen only where it has none.
    if (!m_navigator->isVisible() || !m_form || !m_form->isVisible()) {
        return;
    }
    const QScreen *screen = m_form->screen();
    if (!screen) {
        return;
    }
    const QRect free = screen->availableGeometry();
    const QRect question = m_form->frameGeometry();
    const QSize size = m_navigator->frameGeometry().size();
    const int left = std::clamp(question.center().x() - size.width() / 2, free.left(), free.right() - size.width() + 1);
    for (const int top : { question.bottom() + 1 + 4, question.top() - 4 - size.height() }) {
        if (top >= free.top() && top + size.height() <= free.bottom() + 1) {
            m_navigator->move(left, top);
            return;
        }
    }
}

bool TestTaking::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the window's own destructor sends events through here,
    // when m_form no longer points to a whole question window.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched == m_form) {
        placeNavigator();
    }
    return QObject::eventFilter(watched, event);
}

void TestTaking::closeQuestionWindows()
{
    if (!m_form) {
        return;
    }
    if (m_form->objectInspector().isVisible()) {
        m_form->objectInspector().close();
    }
    if (m_form->isVisible()) {
        m_form->close(); // during a run: the password, then the results
    }
}

bool TestTaking::runWindowsShown() const
{
    return (m_results && m_results->isVisible()) || (m_form && m_form->isVisible());
}

bool TestTaking::questionWindowCloseRequested()
{
    return !m_run || m_run->questionWindowCloseRequested();
}

} // namespace zorvo
