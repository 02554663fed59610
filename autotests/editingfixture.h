#pragma once

// The test editor's windows around a package of their own, as start-up
// makes them: the organizer and the question window of test taking, the
// password windows and the editor with its dialogs and string editor.

#include "book/session.h"
#include "questions/objectinspector.h"
#include "questions/organizer.h"
#include "questions/questionwindow.h"
#include "quiz/runsequence.h"
#include "testeditor/packagepassword.h"
#include "testeditor/parameterdialogs.h"
#include "testeditor/stringeditor.h"
#include "testeditor/testediting.h"
#include "testeditor/testeditor.h"
#include "testrun/testtaking.h"
#include "widgets/passworddialog.h"
#include "widgets/windowstacking.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace zorvo::testing {

struct EditingRig {
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    std::unique_ptr<PasswordDialog> passwordWindow;
    std::unique_ptr<PackagePasswordDialog> packagePassword;
    std::unique_ptr<TestTaking> taking;
    std::unique_ptr<QuestionWindow> form;
    std::unique_ptr<TestEditing> editing;

    explicit EditingRig(const TestPackage &package = TestPackage(), const QString &bookDir = QString())
    {
        // The windows stack over the ones that open them, the editor's
        // over the editor, which is modal, as in the program.
        WindowStacking::install();
        state->tests = package;
        state->session.bookDir = bookDir;
        state->session.editingTests = true; // as the tree menu's "Редактор тестов" leaves it
        passwordWindow = std::make_unique<PasswordDialog>(state->session);
        packagePassword = std::make_unique<PackagePasswordDialog>(state->tests);
        taking = std::make_unique<TestTaking>(state->tests, state->run, state->session);
        form = std::make_unique<QuestionWindow>(state->tests, state->session, state->run);
        taking->attachQuestionWindow(*form);
        taking->run()->setQuestionPause(0);
        editing = std::make_unique<TestEditing>(state->tests, state->session, *form, taking->organizer(),
                                                *packagePassword, *passwordWindow);
    }
    ~EditingRig()
    {
        editing.reset();
        taking.reset();
        form.reset();
    }

    TestPackage &tests() const { return state->tests; }
    TestEditor &editor() const { return editing->editor(); }
    Organizer &organizer() const { return taking->organizer(); }
    ObjectInspector &inspector() const { return form->objectInspector(); }
    ComponentRecord &rec(int i) const { return form->liveComponents()[i]; }

    // The tree menu's "Редактор тестов", then "New" and "Test Organizer".
    bool open()
    {
        editing->showEditor();
        if (!QTest::qWaitForWindowExposed(&editor())) {
            return false;
        }
        editor().newPackage();
        editor().showOrganizer();
        return QTest::qWaitForWindowExposed(form.get()) && QTest::qWaitForWindowExposed(&organizer());
    }

    // Gives a window the keyboard, as a click on it does.
    static void activate(QWidget *window)
    {
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window);
    }

    // Clicks a node of the organizer's tree: the root, test t, or question
    // q of test t.
    void clickNode(int t = -1, int q = -1) const
    {
        QTreeWidget *tree = organizer().tree();
        QTreeWidgetItem *node = tree->topLevelItem(0);
        if (t >= 0) {
            node = node->child(t);
        }
        if (q >= 0) {
            node = node->child(q);
        }
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }

    // Organizer buttons by their number: 6 add, 4 delete, 5 change a test;
    // 2 add, 3 delete, 1 change a question.
    void press(int number) const { organizer().button(number)->click(); }

    // Places a component with the palette and a click on the question window.
    TestComponent *placeByPalette(ComponentKind kind, QPoint at) const
    {
        editor().paletteButton(kind)->click();
        QTest::mouseClick(form.get(), Qt::LeftButton, {}, at);
        return form->controlOfRecord(int(form->liveComponents().size()) - 1);
    }
};

} // namespace zorvo::testing
