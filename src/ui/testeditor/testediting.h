#pragma once

#include "questions/objectinspector.h"

#include "questions/organizer.h"

#include <QObject>

#include <functional>
#include <memory>

namespace zorvo {

struct Session;
struct TestPackage;
class PasswordDialog;
class TestEditor;
class StringEditor;
class PackagePasswordDialog;
class QuestionWindow;
class QuestionParametersDialog;
class TestParametersDialog;

// The windows of test editing and the one place that ties them together:
// the editor window, the two parameter dialogs and the string editor, with
// the question window, its inspector and the organizer that test taking
// shares. The organizer's buttons and arrows reach the lists of tests and
// questions through the dialogs; the inspector's "Caption/Image" opens the
// string editor or the test picture store. A question the author changed
// on the window is not left for another without the question whether to
// store the changes.
class TestEditing : public QObject, private InspectorChoosers, private QuestionLeaveRule {
    Q_OBJECT

public:
    // The test picture store as a chooser: opened with the current picture
    // index (-1 for the default picture), it writes the chosen index into
    // the field, or on cancel the index it was opened with.
    using PictureChooser = std::function<void(CaptionField &field, int current)>;

    TestEditing(TestPackage &tests, Session &session, QuestionWindow &form, Organizer &organizer,
                PackagePasswordDialog &packagePassword, PasswordDialog &passwordWindow, QObject *parent = nullptr);
    ~TestEditing() override;

    // The tree menu's "Редактор тестов": tests are edited from now on, and
    // the editor shows modal to the book's windows, above the opener.
    void showEditor(QWidget *opener = nullptr);
    // Until one is given, a picture's "Caption/Image" opens nothing.
    void setPictureChooser(PictureChooser chooser) { m_pictureChooser = std::move(chooser); }
    // The package as it is now was written with the book.
    void packageSaved();

    // An organizer button or arrow; one whose need is not met does nothing.
    void runCommand(OrganizerCommand command);

    TestEditor &editor() const { return *m_editor; }
    TestParametersDialog &testDialog() const { return *m_testDialog; }
    QuestionParametersDialog &questionDialog() const { return *m_questionDialog; }
    StringEditor &stringEditor() const { return *m_stringEditor; }

private:
    void setupOrganizer();
    void setupInspector();

    void addTest();
    void changeTest();
    void addQuestion();
    void changeQuestion();

    // The window's components into the current question, as "Изменить" stores them.
    void storeShownQuestion();

    bool mayLeaveQuestion() override;
    void chooseTestPicture(CaptionField &field, int current) override;
    void editString(CaptionField &field, int tag) override;

    TestPackage &m_tests;
    Session &m_session;
    QuestionWindow &m_form;
    Organizer &m_organizer;
    std::unique_ptr<TestEditor> m_editor;
    std::unique_ptr<TestParametersDialog> m_testDialog;
    std::unique_ptr<QuestionParametersDialog> m_questionDialog;
    std::unique_ptr<StringEditor> m_stringEditor;
    PictureChooser m_pictureChooser;
};

} // namespace zorvo
