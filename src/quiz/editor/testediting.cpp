/*
 * Carries the organizer's commands and the inspector's "Caption/Image" requests out on the test
 * package. A command reaches runCommand, which checks the current test and question, runs a dialog
 * where parameters are needed, changes the package through the list functions and has the
 * organizer rebuild its tree. Adding or changing a question also takes in the question window's
 * components, which have to be parked first. The same object is the organizer's leave rule and
 * asks whether changed components are to be stored.
 */
#include "testediting.h"

#include "parameterdialogs.h"
#include "questionwindow.h"
#include "stringeditor.h"
#include "testeditor.h"

#include "book/session.h"
#include "quiz/model/testlists.h"
#include "widgets/messageboxes.h"
#include "widgets/windowstacking.h"

namespace zorvo {

// The objects passed in are held only as references, here and in the string editor, so they must
// outlive this one. The four windows exist before the two setup steps run, since those connect to
// the editor and the string editor.
TestEditing::TestEditing(TestPackage &tests, Session &session, Tdesignform &form, Ttestorganizer &organizer,
                         TTestSecForm &packagePassword, TBookpwdForm &passwordWindow, QObject *parent)
    : QObject(parent)
    , m_tests(tests)
    , m_session(session)
    , m_form(form)
    , m_organizer(organizer)
    , m_editor(std::make_unique<TMainTestForm>(tests, session, form, organizer, packagePassword, passwordWindow))
    , m_testDialog(std::make_unique<Ttestconfigform>())
    , m_questionDialog(std::make_unique<Tqconfigform>(form))
    , m_stringEditor(std::make_unique<TStringEditor>(tests.RtfStrings))
{
    m_form.setEditor(m_editor.get());
    setupOrganizer();
    setupInspector();
}

// The form, its inspector and the organizer are not owned here, so their pointers to this object
// and to the editor are cleared while both still exist; the owned windows are destroyed only after
// this body.
TestEditing::~TestEditing()
{
    m_form.setEditor(nullptr);
    m_form.objectInspector().setChoosers(nullptr);
    m_organizer.setQuestionLeaveRule(nullptr);
}

void TestEditing::setupOrganizer()
{
    m_organizer.setQuestionLeaveRule(this);
    connect(&m_organizer, &Ttestorganizer::commandRequested, this, &TestEditing::runCommand);
    connect(&m_organizer, &Ttestorganizer::openPackageRequested, m_editor.get(), &TMainTestForm::OpenButtonClick);
}

void TestEditing::setupInspector()
{
    m_form.objectInspector().setChoosers(this);
    // A change of formatting alone rewrites a document in place: every
    // component that shows it shows it anew.
    connect(m_stringEditor.get(), &TStringEditor::documentRewritten, &m_form, &Tdesignform::ShowRewrittenRtf);
}

void TestEditing::showEditor(QWidget *opener)
{
    m_session.TestEditMode = true;
    m_editor->showModal(opener);
}

void TestEditing::packageSaved()
{
    m_editor->packageSaved();
}

void TestEditing::runCommand(OrganizerCommand command)
{
    if (!m_session.TestEditMode) {
        return;
    }
    TestPackage &p = m_tests;
    // The checks run left to right, so Tests.at is reached only with a valid index: with
    // CurrentTest at -1, hasTest is false and hasQuestion stops there.
    const bool hasTest = p.CurrentTest >= 0 && p.CurrentTest < p.Tests.size();
    const bool hasQuestion
        = hasTest && p.CurrentQuestion >= 0 && p.CurrentQuestion < p.Tests.at(p.CurrentTest).Questions.size();
    // Set by the delete and move commands alone, from what their list functions return. The add
    // and change commands return early and rebuild the tree themselves, once their dialog has
    // given a result.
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
        changed = hasTest && DeleteTest(p, p.CurrentTest);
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
        changed = hasQuestion && DeleteQuestion(p, p.CurrentQuestion);
        break;
    case OrganizerCommand::MoveTestUp:
        changed = hasTest && MoveTestUp(p, p.CurrentTest);
        break;
    case OrganizerCommand::MoveTestDown:
        changed = hasTest && MoveTestDown(p, p.CurrentTest);
        break;
    }
    if (changed) {
        m_organizer.RebuildTestTree();
    }
}

void TestEditing::addTest()
{
    WindowStacking::setOwner(m_testDialog.get(), &m_organizer);
    if (const auto block = m_testDialog->showex(ParameterMode::Add, NewTestParameters())) {
        AddTest(m_tests, *block);
        m_organizer.RebuildTestTree();
    }
}

void TestEditing::changeTest()
{
    WindowStacking::setOwner(m_testDialog.get(), &m_organizer);
    if (const auto block
        = m_testDialog->showex(ParameterMode::Change, TestParametersOf(m_tests.Tests.at(m_tests.CurrentTest)))) {
        ChangeTest(m_tests, *block);
        m_organizer.RebuildTestTree();
    }
}

void TestEditing::addQuestion()
{
    WindowStacking::setOwner(m_questionDialog.get(), &m_organizer);
    if (const auto block = m_questionDialog->showex(ParameterMode::Add, NewQuestionParameters())) {
        // Parking comes first because ParkedComponents is handed over on the next line. It waits
        // for the dialog's result, so a cancelled dialog does not touch the window's components.
        m_form.ParkComponents();
        AddQuestion(m_tests, *block, m_form.ParkedComponents);
        m_organizer.RebuildTestTree();
    }
}

void TestEditing::changeQuestion()
{
    const oneq &question = m_tests.Tests.at(m_tests.CurrentTest).Questions.at(m_tests.CurrentQuestion);
    WindowStacking::setOwner(m_questionDialog.get(), &m_organizer);
    if (const auto block = m_questionDialog->showex(ParameterMode::Change, QuestionParametersOf(question))) {
        m_form.ParkComponents();
        ChangeQuestion(m_tests, *block, m_form.ParkedComponents);
        m_organizer.RebuildTestTree();
    }
}

// Hands the question's own parameters back together with the parked components, so no dialog is
// needed. The indexes are not checked here: the caller must know that a current question exists,
// as mayLeaveQuestion does.
void TestEditing::storeShownQuestion()
{
    const oneq &question = m_tests.Tests.at(m_tests.CurrentTest).Questions.at(m_tests.CurrentQuestion);
    const QuestionParameters block = QuestionParametersOf(question);
    m_form.ParkComponents();
    ChangeQuestion(m_tests, block, m_form.ParkedComponents);
}

// Nothing is asked outside test editing, without a current question or with unchanged components.
// Otherwise the answer decides: Save stores and allows, Discard allows without storing, Cancel
// refuses.
bool TestEditing::mayLeaveQuestion()
{
    const TestPackage &p = m_tests;
    const bool hasQuestion = p.CurrentTest >= 0 && p.CurrentTest < p.Tests.size() && p.CurrentQuestion >= 0
        && p.CurrentQuestion < p.Tests.at(p.CurrentTest).Questions.size();
    if (!m_session.TestEditMode || !hasQuestion || !m_form.componentsChanged()) {
        return true;
    }
    switch (AskSaveChanges(&m_organizer)) {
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

void TestEditing::ChooseTestPicture(TCaptionCombo &field, int current)
{
    if (m_pictureChooser) {
        m_pictureChooser(field, current);
    }
}

void TestEditing::EditString(TCaptionCombo &field, int tag)
{
    WindowStacking::setOwner(m_stringEditor.get(), &m_form.objectInspector());
    m_stringEditor->edit(field, tag);
}

} // namespace zorvo
