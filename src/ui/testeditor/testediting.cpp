/*
 * Routes the organizer's commands and the inspector's requests to the dialogs that carry them out.
 * A command arrives in runCommand, which checks it against the current test and question; for
 * adding and changing, a dialog then yields a parameter block or nothing, a list function applies
 * the block to the package, and the tree is rebuilt. The question window, its inspector and the
 * organizer are only referenced here but are handed pointers back to this object or its editor, so
 * they must outlive it.
 */
#include "testediting.h"

#include "parameterdialogs.h"
#include "questions/questionwindow.h"
#include "stringeditor.h"
#include "testeditor.h"

#include "book/session.h"
#include "quiz/testlists.h"
#include "widgets/messageboxes.h"
#include "widgets/windowstacking.h"

namespace zorvo {

TestEditing::TestEditing(TestPackage &tests, Session &session, QuestionWindow &form, Organizer &organizer,
                         PackagePasswordDialog &packagePassword, PasswordDialog &passwordWindow, QObject *parent)
    : QObject(parent)
    , m_tests(tests)
    , m_session(session)
    , m_form(form)
    , m_organizer(organizer)
    , m_editor(std::make_unique<TestEditor>(tests, session, form, organizer, packagePassword, passwordWindow))
    , m_testDialog(std::make_unique<TestParametersDialog>())
    , m_questionDialog(std::make_unique<QuestionParametersDialog>(form))
    , m_stringEditor(std::make_unique<StringEditor>(tests.rtfDocuments))
{
    m_form.setEditor(m_editor.get());
    setupOrganizer();
    setupInspector();
}

TestEditing::~TestEditing()
{
    // The body runs before the members are destroyed, so the three windows let go of the editor
    // and of this object while both still exist.
    m_form.setEditor(nullptr);
    m_form.objectInspector().setChoosers(nullptr);
    m_organizer.setQuestionLeaveRule(nullptr);
}

void TestEditing::setupOrganizer()
{
    // QuestionLeaveRule is a private base, so this conversion compiles here, inside the class, but
    // not for outside callers.
    m_organizer.setQuestionLeaveRule(this);
    connect(&m_organizer, &Organizer::commandRequested, this, &TestEditing::runCommand);
    connect(&m_organizer, &Organizer::openPackageRequested, m_editor.get(), &TestEditor::openPackage);
}

void TestEditing::setupInspector()
{
    m_form.objectInspector().setChoosers(this);
    // A change of formatting alone rewrites a document in place: every
    // component that shows it shows it anew.
    connect(m_stringEditor.get(), &StringEditor::documentRewritten, &m_form, &QuestionWindow::showRewrittenRtf);
}

void TestEditing::showEditor(QWidget *opener)
{
    m_session.editingTests = true;
    m_editor->showModal(opener);
}

void TestEditing::packageSaved()
{
    m_editor->packageSaved();
}

void TestEditing::runCommand(OrganizerCommand command)
{
    if (!m_session.editingTests) {
        return;
    }
    TestPackage &p = m_tests;
    // An index of -1 or one past the end counts as no current test. hasQuestion tests this first,
    // so at() is reached only with a valid test index.
    const bool hasTest = p.currentTest >= 0 && p.currentTest < p.tests.size();
    const bool hasQuestion
        = hasTest && p.currentQuestion >= 0 && p.currentQuestion < p.tests.at(p.currentTest).questions.size();
    // The add and change commands return early because their methods rebuild the tree themselves.
    // Deletes and moves report through this flag, so one that changed nothing leaves the tree
    // alone.
    bool changed = false;
    switch (command) {
    case OrganizerCommand::AddTest:
        addTest();
        return;
    case OrganizerCommand::ChangeTest:
        if (hasTest) {
            changeTest();
        }
        return;
    case OrganizerCommand::DeleteTest:
        changed = hasTest && deleteTest(p, p.currentTest);
        break;
    case OrganizerCommand::AddQuestion:
        if (hasTest) {
            addQuestion();
        }
        return;
    case OrganizerCommand::ChangeQuestion:
        if (hasQuestion) {
            changeQuestion();
        }
        return;
    case OrganizerCommand::DeleteQuestion:
        changed = hasQuestion && deleteQuestion(p, p.currentQuestion);
        break;
    case OrganizerCommand::MoveTestUp:
        changed = hasTest && moveTestUp(p, p.currentTest);
        break;
    case OrganizerCommand::MoveTestDown:
        changed = hasTest && moveTestDown(p, p.currentTest);
        break;
    }
    if (changed) {
        m_organizer.rebuildTree();
    }
}

void TestEditing::addTest()
{
    WindowStacking::setOwner(m_testDialog.get(), &m_organizer);
    if (const auto block = m_testDialog->showFor(ParameterMode::Add, newTestParameters())) {
        // The qualified name is needed: plain addTest would find this member function, which hides
        // the namespace's function of the same name.
        zorvo::addTest(m_tests, *block);
        m_organizer.rebuildTree();
    }
}

void TestEditing::changeTest()
{
    WindowStacking::setOwner(m_testDialog.get(), &m_organizer);
    if (const auto block
        = m_testDialog->showFor(ParameterMode::Change, testParametersOf(m_tests.tests.at(m_tests.currentTest)))) {
        zorvo::changeTest(m_tests, *block);
        m_organizer.rebuildTree();
    }
}

void TestEditing::addQuestion()
{
    WindowStacking::setOwner(m_questionDialog.get(), &m_organizer);
    if (const auto block = m_questionDialog->showFor(ParameterMode::Add, newQuestionParameters())) {
        // Parked only once the dialog was accepted, so a cancel leaves the window's components
        // alone. The next call takes parkedComponents and so has to come second.
        m_form.parkComponents();
        zorvo::addQuestion(m_tests, *block, m_form.parkedComponents);
        m_organizer.rebuildTree();
    }
}

void TestEditing::changeQuestion()
{
    const Question &question = m_tests.tests.at(m_tests.currentTest).questions.at(m_tests.currentQuestion);
    WindowStacking::setOwner(m_questionDialog.get(), &m_organizer);
    if (const auto block = m_questionDialog->showFor(ParameterMode::Change, questionParametersOf(question))) {
        m_form.parkComponents();
        zorvo::changeQuestion(m_tests, *block, m_form.parkedComponents);
        m_organizer.rebuildTree();
    }
}

// Hands the question its own present parameters back, so no dialog is needed. The indices are not
// checked here: mayLeaveQuestion does that before it calls this.
void TestEditing::storeShownQuestion()
{
    const Question &question = m_tests.tests.at(m_tests.currentTest).questions.at(m_tests.currentQuestion);
    const QuestionParameters block = questionParametersOf(question);
    m_form.parkComponents();
    zorvo::changeQuestion(m_tests, block, m_form.parkedComponents);
}

// True lets the question be left. Save and Discard both answer true, but Save stores the
// components first; Cancel answers false.
bool TestEditing::mayLeaveQuestion()
{
    const TestPackage &p = m_tests;
    const bool hasQuestion = p.currentTest >= 0 && p.currentTest < p.tests.size() && p.currentQuestion >= 0
        && p.currentQuestion < p.tests.at(p.currentTest).questions.size();
    if (!m_session.editingTests || !hasQuestion || !m_form.componentsChanged()) {
        return true;
    }
    switch (askSaveChanges(&m_organizer)) {
    case SaveChangesAnswer::Save:
        storeShownQuestion();
        return true;
    case SaveChangesAnswer::Discard:
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

void TestEditing::chooseTestPicture(CaptionField &field, int current)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (m_pictureChooser) {
        m_pictureChooser(field, current);
    }
}

void TestEditing::editString(CaptionField &field, int tag)
{
    WindowStacking::setOwner(m_stringEditor.get(), &m_form.objectInspector());
    m_stringEditor->edit(field, tag);
}

} // namespace zorvo
