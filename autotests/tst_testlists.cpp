// The organizer's buttons and arrows while tests are edited, with the test
// and question parameter dialogs they open: what each list operation does
// to the package, the question window and the tree.

#include "bookbuilder.h"
#include "editingfixture.h"
#include "modalhelper.h"

#include "quiz/testpackage.h"
#include "widgets/fonts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QToolButton>

using namespace zorvo;
using namespace zorvo::testing;
using K = ComponentKind;

namespace {

// Flattens the tree below its root into one list, each test followed by its questions, which are
// indented by two spaces. With one question per test, test n stands at index 2 * n, which is why
// other checks read row 2 * 2 for test 2.
QStringList treeTexts(const Organizer &organizer)
{
    QStringList texts;
    QTreeWidgetItem *root = organizer.tree()->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        texts.append(root->child(i)->text(0));
        for (int j = 0; j < root->child(i)->childCount(); ++j) {
            texts.append(QStringLiteral("  ") + root->child(i)->child(j)->text(0));
        }
    }
    return texts;
}

QStringList testNames(const TestPackage &p)
{
    QStringList names;
    for (const Test &t : p.tests) {
        names.append(t.name.text());
    }
    return names;
}

// Each test has exactly one question and no components. The different names show the order after a
// move or a deletion, and the question shows whether a test kept its contents.
TestPackage fourTests()
{
    PackageBuilder b;
    for (const char *name : { "A", "B", "C", "D" }) {
        b.test(QString::fromLatin1(name)).question(QStringLiteral("в"));
    }
    return b.package();
}

// Which dialogs opened while a button was pressed.
struct Opened {
    bool test = false;
    bool question = false;
};

// Arms an answer for both kinds of dialog at once, and each rejects its dialog so that nothing is
// stored. The answers keep the pointer, so the struct must live until they have been used or
// cancelled.
void noteDialogs(Opened *opened)
{
    answerNext<TestParametersDialog>([opened](TestParametersDialog *d) {
        opened->test = true;
        d->reject();
    });
    answerNext<QuestionParametersDialog>([opened](QuestionParametersDialog *d) {
        opened->question = true;
        d->reject();
    });
}

} // namespace

// Every test builds its own EditingRig, so no package or window passes from one to the next. The
// organizer's buttons go by number: 6 adds a test, 5 changes it, 4 deletes it; 2 adds a question,
// 1 changes it, 3 deletes it.
class TestTestLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    // An answer whose dialog never opened would stay armed and be given to a dialog of the next
    // test, so the leftovers are dropped after each one.
    void cleanup() { cancelPendingAnswers(); }

    void dialogs_layoutKeysAndTabOrder();
    void addTest_defaultsAndChoicesThroughTheDialog();
    void timeField_notANumberKeepsTheDialogOpen_data();
    void timeField_notANumberKeepsTheDialogOpen();
    void cancel_changesNothing();
    void changeTest_fiveFieldsAndTheQuestionsStay();
    void deleteTest_theLastMovesIntoTheHole();
    void moveTests_boundsAndTheMovedTestStaysCurrent();
    void addQuestion_parksTheQuestionWindow();
    void lastQuestionDeletedWhileShown_keepsItsComponents();
    void leavingAChangedQuestion_asksToStoreIt_data();
    void leavingAChangedQuestion_asksToStoreIt();
    void leavingAnUnchangedQuestion_asksNothing();
    void buttons_withoutTheirNeedDoNothing();
};

void TestTestLists::dialogs_layoutKeysAndTabOrder()
{
    EditingRig rig;
    TestParametersDialog &t = rig.editing->testDialog();
    QCOMPARE(t.windowTitle(), QStringLiteral("Параметры теста"));
    QCOMPARE(t.size(), QSize(449, 207));
    QCOMPARE(t.passwordEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(t.findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(), QStringLiteral("Время теста, сек"));
    QCOMPARE(t.timeModeGroup()->title(), QStringLiteral("Общее время теста определяется"));
    // The trailing space is part of the expected caption.
    QCOMPARE(t.timeModeButton(2)->text(), QStringLiteral("неограничено "));
    QCOMPARE(t.randomOrderBox()->text(), QStringLiteral("случайный порядок"));
    QuestionParametersDialog &q = rig.editing->questionDialog();
    QCOMPARE(q.windowTitle(), QStringLiteral("Параметры вопроса"));
    QCOMPARE(q.size(), QSize(232, 161));
    QCOMPARE(q.findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(),
             QStringLiteral("Время подготовки к ответу, сек"));

    // Tab walks the fields in order; Enter is "Ok".
    QList<QWidget *> seen;
    answerNext<TestParametersDialog>([&](TestParametersDialog *d) {
        // The dialog gets the focus some time after it opens, so this waits for the name field
        // before recording the tab order.
        QTRY_COMPARE(QApplication::focusWidget(), d->nameEdit());
        // The focused widget is noted before each Tab, so six rounds record six stops. The last
        // Tab leaves "Ok" behind, and the name field has to be focused again before typing.
        for (int k = 0; k < 6; ++k) {
            seen.append(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        d->nameEdit()->setFocus();
        typeText(d->nameEdit(), QStringLiteral("Клавиши"));
        QTest::keyClick(d->nameEdit(), Qt::Key_Return);
    });
    rig.press(6);
    // The group of time modes is a single stop for Tab, which lands on its checked button. In a
    // new test that is mode 2, so the other two modes are missing from the list.
    QCOMPARE(seen,
             QList<QWidget *>({ t.nameEdit(), t.passwordEdit(), t.timeEdit(), t.randomOrderBox(), t.timeModeButton(2),
                                t.okButton() }));
    QCOMPARE(testNames(rig.tests()), QStringList({ "Клавиши" }));

    // Escape is "Cancel".
    answerNext<QuestionParametersDialog>([](QuestionParametersDialog *d) {
        QTRY_COMPARE(QApplication::focusWidget(), d->nameEdit());
        typeText(d->nameEdit(), QStringLiteral("нет"));
        QTest::keyClick(d->nameEdit(), Qt::Key_Escape);
    });
    // A question is added to the current test, here the one just made with the keyboard. Its list
    // still being empty shows that Escape dropped the typed name.
    rig.press(2);
    QCOMPARE(rig.tests().tests.at(0).questions.size(), 0);
}

void TestTestLists::addTest_defaultsAndChoicesThroughTheDialog()
{
    EditingRig rig;
    QVERIFY(rig.open());
    // Checks inside the handler prove nothing if the dialog never opens, so the flag records that
    // the handler ran and is verified afterwards.
    bool shown = false;
    answerNext<TestParametersDialog>([&](TestParametersDialog *d) {
        shown = true;
        QCOMPARE(d->mode(), ParameterMode::Add);
        QCOMPARE(d->nameEdit()->text(), QString());
        QCOMPARE(d->passwordEdit()->text(), QString());
        QCOMPARE(d->timeEdit()->text(), QStringLiteral("300"));
        QVERIFY(d->randomOrderBox()->isChecked());
        QCOMPARE(d->timeModeIndex(), 2);
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(rig.organizer().button(6), Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(rig.tests().tests.size(), 1);
    const Test &t = rig.tests().tests.at(0);
    QCOMPARE(t.testTime, 300);
    QCOMPARE(t.randomOrder, 1);
    QCOMPARE(t.timeMode, 2);
    QCOMPARE(rig.tests().currentTest, 0);
    // The name was left empty, so the node's text ends with the space that follows the number.
    QCOMPARE(treeTexts(rig.organizer()), QStringList({ "тест 0 " }));
    QCOMPARE(rig.organizer().windowTitle(), QStringLiteral("Тест #0"));

    answerNext<TestParametersDialog>([](TestParametersDialog *d) {
        typeText(d->nameEdit(), QStringLiteral("Сети"));
        d->passwordEdit()->setFocus();
        typeText(d->passwordEdit(), QStringLiteral("секрет"));
        // The field already holds "300". Selecting it makes the typed text replace that value
        // rather than join it.
        d->timeEdit()->selectAll();
        d->timeEdit()->setFocus();
        typeText(d->timeEdit(), QStringLiteral("-90"));
        QTest::mouseClick(d->randomOrderBox(), Qt::LeftButton, {}, QPoint(4, 8));
        QTest::mouseClick(d->timeModeButton(0), Qt::LeftButton, {}, QPoint(4, 8));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    rig.press(6);
    // The element is fetched anew because adding a test may move the list's storage, after which
    // the earlier reference t must not be used.
    const Test &second = rig.tests().tests.at(1);
    QCOMPARE(second.name.text(), QStringLiteral("Сети"));
    QCOMPARE(second.password.text(), QStringLiteral("секрет"));
    QCOMPARE(second.testTime, -90); // negative times are taken
    QCOMPARE(second.randomOrder, 0);
    QCOMPARE(second.timeMode, 0);
    QCOMPARE(rig.tests().currentTest, 1);
    QCOMPARE(treeTexts(rig.organizer()), QStringList({ "тест 0 ", "тест 1 Сети" }));
}

// The column chooses the dialog: false runs the check in the test dialog, true in the question
// dialog.
void TestTestLists::timeField_notANumberKeepsTheDialogOpen_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("test time") << false;
    QTest::newRow("answer time") << true;
}

void TestTestLists::timeField_notANumberKeepsTheDialogOpen()
{
    QFETCH(bool, question);
    EditingRig rig(PackageBuilder().test(QStringLiteral("Т")).package());
    // No node is clicked in this test, so the current test is set by hand; adding a question needs
    // one.
    rig.tests().currentTest = 0;
    SeenBox error;
    bool stillOpen = false;
    bool fieldFocused = false;
    // The two dialogs are different classes, so their fields are passed in and one sequence serves
    // both: a bad number, the error, then a good number that closes the dialog.
    const auto answer = [&](QDialog *d, QLineEdit *name, QLineEdit *time, QPushButton *ok) {
        typeText(name, QStringLiteral("Новый"));
        time->selectAll();
        typeText(time, QStringLiteral("12a"));
        // The error box opens while the click on "Ok" is being handled, so its answer has to be
        // ready before the click.
        answerNextBox(&error);
        QTest::mouseClick(ok, Qt::LeftButton);
        stillOpen = d->isVisible();
        // Handed back to the author, selected.
        fieldFocused = d->focusWidget() == time && time->selectedText() == QLatin1String("12a");
        // The second attempt replaces "12a" with "45". The value found in the package afterwards
        // must be 45, which shows that the refused attempt left no trace.
        time->selectAll();
        typeText(time, QStringLiteral("45"));
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    if (question) {
        answerNext<QuestionParametersDialog>(
            [&](QuestionParametersDialog *d) { answer(d, d->nameEdit(), d->timeEdit(), d->okButton()); });
        rig.press(2);
    } else {
        answerNext<TestParametersDialog>(
            [&](TestParametersDialog *d) { answer(d, d->nameEdit(), d->timeEdit(), d->okButton()); });
        rig.press(6);
    }
    QVERIFY(error.seen);
    QCOMPARE(error.caption, QStringLiteral("Error"));
    QCOMPARE(error.text, QStringLiteral("'12a' is not a valid integer value"));
    QVERIFY(stillOpen);
    QVERIFY(fieldFocused);
    if (question) {
        QCOMPARE(rig.tests().tests.at(0).questions.size(), 1);
        QCOMPARE(rig.tests().tests.at(0).questions.at(0).answerTime, 45);
    } else {
        // The package began with one test, so the added one is at index 1.
        QCOMPARE(rig.tests().tests.size(), 2);
        QCOMPARE(rig.tests().tests.at(1).testTime, 45);
    }
}

void TestTestLists::cancel_changesNothing()
{
    EditingRig rig(fourTests());
    QVERIFY(rig.open());
    rig.clickNode(1, 0);
    QTRY_COMPARE(rig.tests().currentQuestion, 0);
    // The package is compared in its written form, so a change to any field that is written would
    // show up, not just one to the names.
    const QByteArray before = writeTestPackage(rig.tests());
    // Buttons 6 and 5 open the test dialog, 2 and 1 the question dialog. Both answers are armed in
    // each round although one is used; cancelling the other keeps it from piling up for the next
    // round.
    for (int number : { 6, 5, 2, 1 }) {
        answerNext<TestParametersDialog>([](TestParametersDialog *d) {
            typeText(d->nameEdit(), QStringLiteral("x"));
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        });
        answerNext<QuestionParametersDialog>([](QuestionParametersDialog *d) {
            typeText(d->nameEdit(), QStringLiteral("x"));
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        });
        rig.press(number);
        cancelPendingAnswers();
    }
    QCOMPARE(writeTestPackage(rig.tests()), before);
    QCOMPARE(rig.tests().currentTest, 1);
}

void TestTestLists::changeTest_fiveFieldsAndTheQuestionsStay()
{
    TestPackage p = fourTests();
    // Test 2 gets values that differ from those of a new test: 120 instead of 300, mode 1 instead
    // of 2, and no random order. A dialog filled with the defaults would therefore be noticed.
    p.tests[2].password.setText(QStringLiteral("старый"));
    p.tests[2].testTime = 120;
    p.tests[2].timeMode = TimePerQuestion;
    p.tests[2].randomOrder = 0;
    EditingRig rig(p);
    QVERIFY(rig.open());
    rig.clickNode(2);
    QCOMPARE(rig.tests().currentTest, 2);
    bool shown = false;
    answerNext<TestParametersDialog>([&](TestParametersDialog *d) {
        shown = true;
        QCOMPARE(d->mode(), ParameterMode::Change);
        QCOMPARE(d->nameEdit()->text(), QStringLiteral("C"));
        QCOMPARE(d->passwordEdit()->text(), QStringLiteral("старый"));
        QCOMPARE(d->timeEdit()->text(), QStringLiteral("120"));
        QVERIFY(!d->randomOrderBox()->isChecked());
        QCOMPARE(d->timeModeIndex(), 1);
        d->nameEdit()->selectAll();
        typeText(d->nameEdit(), QStringLiteral("Третий"));
        QTest::mouseClick(d->timeModeButton(2), Qt::LeftButton, {}, QPoint(4, 8));
        QTest::keyClick(d->nameEdit(), Qt::Key_Return);
    });
    rig.press(5);
    QVERIFY(shown);
    const Test &t = rig.tests().tests.at(2);
    QCOMPARE(t.name.text(), QStringLiteral("Третий"));
    QCOMPARE(t.timeMode, 2);
    // The time was not touched in the dialog, so it has to come back as it went in, like the
    // question checked next.
    QCOMPARE(t.testTime, 120);
    QCOMPARE(t.questions.size(), 1);
    QCOMPARE(treeTexts(rig.organizer()).at(2 * 2), QStringLiteral("тест 2 Третий"));
}

void TestTestLists::deleteTest_theLastMovesIntoTheHole()
{
    EditingRig rig(fourTests());
    QVERIFY(rig.open());
    rig.clickNode(1);
    QTest::mouseClick(rig.organizer().button(4), Qt::LeftButton);
    // Deleting B at index 1 puts the last test, D, in its place and shortens the list. C keeps
    // index 2, so the result is A, D, C and not A, C, D. No test is current afterwards.
    QCOMPARE(testNames(rig.tests()), QStringList({ "A", "D", "C" }));
    QCOMPARE(rig.tests().currentTest, -1);
    QCOMPARE(treeTexts(rig.organizer()),
             QStringList({ "тест 0 A", "  вопрос 0 в", "тест 1 D", "  вопрос 0 в", "тест 2 C", "  вопрос 0 в" }));
    QCOMPARE(rig.organizer().windowTitle(), QStringLiteral("Тест не выбран"));
}

void TestTestLists::moveTests_boundsAndTheMovedTestStaysCurrent()
{
    EditingRig rig(fourTests());
    QVERIFY(rig.open());
    QToolButton *up = rig.organizer().upButton();
    QToolButton *down = rig.organizer().downButton();
    rig.clickNode(0);
    // The first test has nowhere to go, so the order and the current index both stay.
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(testNames(rig.tests()), QStringList({ "A", "B", "C", "D" }));
    QCOMPARE(rig.tests().currentTest, 0);
    // A move swaps two neighbours: A goes from 0 to 1 and B takes its place. The current index
    // follows A, so pressing the arrow again would move the same test on.
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(testNames(rig.tests()), QStringList({ "B", "A", "C", "D" }));
    QCOMPARE(rig.tests().currentTest, 1);
    QCOMPARE(rig.tests().tests.at(1).questions.size(), 1); // questions travel with their test
    QCOMPARE(rig.organizer().windowTitle(), QStringLiteral("Тест #1"));

    rig.clickNode(3);
    // The lower bound is tried in the same way: D at index 3 is last and stays. Moving it up then
    // swaps it with C and makes 2 the current index.
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(testNames(rig.tests()), QStringList({ "B", "A", "C", "D" }));
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(testNames(rig.tests()), QStringList({ "B", "A", "D", "C" }));
    QCOMPARE(rig.tests().currentTest, 2);
    QCOMPARE(treeTexts(rig.organizer()).at(2 * 2), QStringLiteral("тест 2 D"));
}

void TestTestLists::addQuestion_parksTheQuestionWindow()
{
    EditingRig rig(PackageBuilder().test(QStringLiteral("Т")).package());
    QVERIFY(rig.open());
    rig.clickNode(0);
    rig.form->resize(310, 215);
    // Adds one question through the dialog. The new question takes over whatever components are on
    // the question window, so what is placed before the call decides what it holds.
    const auto add = [&](const QString &name) {
        answerNext<QuestionParametersDialog>([name](QuestionParametersDialog *d) {
            QCOMPARE(d->mode(), ParameterMode::Add);
            QCOMPARE(d->timeEdit()->text(), QStringLiteral("300"));
            typeText(d->nameEdit(), name);
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        });
        rig.press(2);
    };
    add(QStringLiteral("пустой"));
    // This refers to the list of questions, not to one element, so it shows the questions added
    // later as long as test 0 stays where it is.
    const Questions &questions = rig.tests().tests.at(0).questions;
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions.at(0).components.size(), 0);
    // The window's outer size, as the question will be shown at.
    QCOMPARE(QSize(questions.at(0).formWidth, questions.at(0).formHeight), rig.form->frameGeometry().size());
    // resize() sets the size inside the frame, while the stored size includes the frame. Taking
    // the frame's margins off must give back 310 by 215.
    QCOMPARE(rig.form->frameGeometry().size().shrunkBy(rig.form->windowFrame()), QSize(310, 215));
    QCOMPARE(questions.at(0).answerTime, 300);

    // Question 0 is current at this point, yet these two components go to the question added next,
    // and question 0 stays empty.
    rig.placeByPalette(K::CheckBox, QPoint(20, 20));
    rig.placeByPalette(K::Button, QPoint(20, 60));
    add(QStringLiteral("второй"));
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions.at(1).components.size(), 2);
    QCOMPARE(questions.at(1).components.at(0).kind(), K::CheckBox);
    QCOMPARE(rig.form->liveComponents().size(), 0); // the window is empty afterwards
    QCOMPARE(rig.tests().currentQuestion, 1);
    QCOMPARE(treeTexts(rig.organizer()), QStringList({ "тест 0 Т", "  вопрос 0 пустой", "  вопрос 1 второй" }));
    QCOMPARE(rig.organizer().windowTitle(), QStringLiteral("Тест #0 Вопрос #1"));

    // "Изменить" stores what the window holds now.
    rig.clickNode(0, 1);
    // Showing the question may take a moment, so the label is placed once both stored components
    // are back on the window. Storing then gives three.
    QTRY_COMPARE(rig.form->liveComponents().size(), 2);
    rig.placeByPalette(K::Label, QPoint(120, 20));
    answerNext<QuestionParametersDialog>([](QuestionParametersDialog *d) {
        QCOMPARE(d->mode(), ParameterMode::Change);
        QCOMPARE(d->nameEdit()->text(), QStringLiteral("второй"));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    rig.press(1);
    QCOMPARE(questions.at(1).components.size(), 3);
    QCOMPARE(rig.form->liveComponents().size(), 0);
}

void TestTestLists::lastQuestionDeletedWhileShown_keepsItsComponents()
{
    PackageBuilder b;
    b.test(QStringLiteral("Т"))
        .question(QStringLiteral("первый"))
        .component(K::Button, QStringLiteral("раз"))
        .question(QStringLiteral("второй"))
        .component(K::CheckBox, QStringLiteral("да"), true)
        .component(K::CheckBox, QStringLiteral("нет"));
    EditingRig rig(b.package());
    QVERIFY(rig.open());
    rig.clickNode(0, 1);
    QTRY_COMPARE(rig.form->liveComponents().size(), 2);
    QTest::mouseClick(rig.organizer().button(3), Qt::LeftButton);
    // Question 1 was the last, so the current index falls back from 1 to 0. The window still holds
    // the two check boxes of the deleted question.
    QCOMPARE(rig.tests().tests.at(0).questions.size(), 1);
    QCOMPARE(rig.tests().currentQuestion, 0);
    QCOMPARE(rig.form->liveComponents().size(), 2); // the window is not touched
    QCOMPARE(treeTexts(rig.organizer()), QStringList({ "тест 0 Т", "  вопрос 0 первый" }));

    answerNext<QuestionParametersDialog>([](QuestionParametersDialog *d) {
        QCOMPARE(d->nameEdit()->text(), QStringLiteral("первый"));
        QTest::keyClick(d->nameEdit(), Qt::Key_Return);
    });
    rig.press(1);
    // "Change" stores the window's contents in the current question. The two check boxes, with the
    // first still checked, therefore replace the single button that question 0 had.
    const ComponentRecords &now = rig.tests().tests.at(0).questions.at(0).components;
    QCOMPARE(now.size(), 2);
    QCOMPARE(now.at(0).caption.text(), QStringLiteral("да"));
    QCOMPARE(now.at(0).checked, 1);

    // Deleting the only question leaves none current.
    QTest::mouseClick(rig.organizer().button(3), Qt::LeftButton);
    QCOMPARE(rig.tests().tests.at(0).questions.size(), 0);
    QCOMPARE(rig.tests().currentQuestion, -1);
}

namespace {

// Test "Т": question 0 with a button, question 1 with a check box.
TestPackage twoQuestions()
{
    PackageBuilder b;
    b.test(QStringLiteral("Т"))
        .question(QStringLiteral("первый"))
        .component(K::Button, QStringLiteral("раз"))
        .question(QStringLiteral("второй"))
        .component(K::CheckBox, QStringLiteral("да"), true);
    return b.package();
}

// The ways to leave a question: a click on another question's node, a click on the root, the Down
// key in the tree, and closing the editor.
enum class Leave { ToQuestion, ToRoot, ByKeyboard, ClosingTheEditor };

} // namespace

// Question 0 starts with one button and the test adds a label, so stored is 2 when the label was
// saved and 1 when it was not. A current of 1 means the other question, -1 none, and 0 that
// question 0 remained current.
void TestTestLists::leavingAChangedQuestion_asksToStoreIt_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("stored"); // question 0's components afterwards
    QTest::addColumn<int>("current"); // the current question afterwards
    QTest::addColumn<QStringList>("shown"); // the kinds on the window afterwards

    const QStringList second { QStringLiteral("TestCheckBox") };
    const QStringList first { QStringLiteral("TestButton"), QStringLiteral("TestLabel") };
    QTest::newRow("Да: stored, then the other question")
        << Leave::ToQuestion << int(QMessageBox::Yes) << 2 << 1 << second;
    QTest::newRow("Нет: dropped, then the other question")
        << Leave::ToQuestion << int(QMessageBox::No) << 1 << 1 << second;
    QTest::newRow("Отмена: the question stays as changed")
        << Leave::ToQuestion << int(QMessageBox::Cancel) << 1 << 0 << first;
    QTest::newRow("by the keyboard, Да") << Leave::ByKeyboard << int(QMessageBox::Yes) << 2 << 1 << second;
    QTest::newRow("by the keyboard, Отмена") << Leave::ByKeyboard << int(QMessageBox::Cancel) << 1 << 0 << first;
    QTest::newRow("to the root, Да: stored, the window empty")
        << Leave::ToRoot << int(QMessageBox::Yes) << 2 << -1 << QStringList();
    QTest::newRow("to the root, Отмена") << Leave::ToRoot << int(QMessageBox::Cancel) << 1 << 0 << first;
    const QStringList stored { QStringLiteral("TestButton"), QStringLiteral("TestLabel") };
    // Closing does not change the current question, so it stays 0 with each button. Yes empties
    // the window as the change button does, while No leaves the button and the unstored label on
    // it.
    QTest::newRow("closing the editor, Да: stored, as \"Изменить\" stores")
        << Leave::ClosingTheEditor << int(QMessageBox::Yes) << 2 << 0 << QStringList();
    QTest::newRow("closing the editor, Нет: not stored, still on the window")
        << Leave::ClosingTheEditor << int(QMessageBox::No) << 1 << 0 << stored;
    QTest::newRow("closing the editor, Отмена: it stays open")
        << Leave::ClosingTheEditor << int(QMessageBox::Cancel) << 1 << 0 << first;
}

void TestTestLists::leavingAChangedQuestion_asksToStoreIt()
{
    QFETCH(Leave, leave);
    QFETCH(int, press);
    QFETCH(int, stored);
    QFETCH(int, current);
    QFETCH(QStringList, shown);

    EditingRig rig(twoQuestions());
    QVERIFY(rig.open());
    rig.clickNode(0, 0);
    QTRY_COMPARE(rig.form->liveComponents().size(), 1);
    rig.placeByPalette(K::Label, QPoint(120, 20)); // placed, not stored
    // Taken before leaving, so that after Cancel the title can be compared with what it was.
    const QString caption = rig.organizer().windowTitle();

    QString text;
    QStringList buttons;
    // Armed before the step that leaves the question, since the box opens during that step. If no
    // box comes, the text stays empty and the comparison after the switch fails.
    answerNext<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        for (QAbstractButton *b : box->buttons()) {
            buttons.append(b->text());
        }
        box->button(QMessageBox::StandardButton(press))->click();
    });
    QTreeWidget *tree = rig.organizer().tree();
    switch (leave) {
    case Leave::ToQuestion:
        rig.clickNode(0, 1);
        break;
    case Leave::ToRoot:
        rig.clickNode();
        break;
    case Leave::ByKeyboard:
        tree->setFocus();
        // The questions are neighbours in the tree, so one step down from question 0 selects
        // question 1, the same target as the mouse click.
        QTest::keyClick(tree, Qt::Key_Down);
        break;
    case Leave::ClosingTheEditor:
        rig.editor().close();
        QCOMPARE(rig.editor().isVisible(), press == QMessageBox::Cancel);
        break;
    }
    QCOMPARE(text, QStringLiteral("Сохранить изменения?"));
    // The order of the buttons in a message box depends on the platform's style, so they are
    // sorted before the comparison.
    buttons.sort();
    QCOMPARE(buttons, QStringList({ "Да", "Нет", "Отмена" }));

    const ComponentRecords &first = rig.tests().tests.at(0).questions.at(0).components;
    QCOMPARE(first.size(), stored);
    // The second component exists only when the label was stored; reading index 1 in the other
    // rows would be out of range.
    if (stored == 2) {
        QCOMPARE(first.at(1).kind(), K::Label);
    }
    // Question 1 must keep its single check box in every row: the changes belong to the question
    // being left, not to the one being entered.
    QCOMPARE(rig.tests().tests.at(0).questions.at(1).components.size(), 1);
    QCOMPARE(rig.tests().currentQuestion, current);
    QStringList kinds;
    for (const ComponentRecord &r : rig.form->liveComponents()) {
        kinds.append(r.kindName.text());
    }
    QCOMPARE(kinds, shown);
    if (press == QMessageBox::Cancel) {
        // The question's node is selected again, as it was.
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0)->child(0)->child(0));
        QCOMPARE(rig.organizer().windowTitle(), caption);
    }
    // Unstored components stay only where the author kept them.
    const bool kept = press == QMessageBox::Cancel || (leave == Leave::ClosingTheEditor && press == QMessageBox::No);
    // The changed mark has to agree with this: after Yes the components are stored, and after No
    // on the way to another question they are dropped, so nothing is left to ask about.
    QCOMPARE(rig.form->componentsChanged(), kept);
}

void TestTestLists::leavingAnUnchangedQuestion_asksNothing()
{
    EditingRig rig(twoQuestions());
    QVERIFY(rig.open());
    SeenBox box;
    // One answer stays armed for the whole test and would catch a message box opened by any step,
    // so a single check at the end covers them all.
    answerNextBox(&box);

    // Shown, its components clicked and the window resized: nothing to store.
    rig.clickNode(0, 1);
    QTRY_COMPARE(rig.form->liveComponents().size(), 1);
    TestComponent *check = rig.form->controlOfRecord(0);
    // The click goes to the surface that takes the mouse for the component, near its top edge.
    // Clicking a component alone does not count as a change.
    QTest::mouseClick(check->mouseSurface(), Qt::LeftButton, {}, QPoint(check->mouseSurface()->width() / 2, 4));
    rig.form->resize(rig.form->size() + QSize(10, 10));
    rig.clickNode(0, 0);
    QTRY_COMPARE(rig.form->liveComponents().size(), 1);
    QCOMPARE(rig.form->liveComponents().at(0).kind(), K::Button);

    // Changed and stored with "Изменить": the window is empty, nothing to ask.
    rig.placeByPalette(K::Label, QPoint(120, 20));
    answerNext<QuestionParametersDialog>(
        [](QuestionParametersDialog *d) { QTest::keyClick(d->nameEdit(), Qt::Key_Return); });
    // Storing clears the window and the changed mark together, so the move to question 1 that
    // follows has nothing to ask.
    rig.press(1);
    QCOMPARE(rig.tests().tests.at(0).questions.at(0).components.size(), 2);
    rig.clickNode(0, 1);
    QTRY_COMPARE(rig.tests().currentQuestion, 1);
    // A test's node keeps the components on the window, where "Добавить" takes them.
    rig.placeByPalette(K::Label, QPoint(120, 20));
    rig.clickNode(0);
    // Question 1 brought one check box and the label makes two. Both are still there after the
    // click on the test's node.
    QCOMPARE(rig.form->liveComponents().size(), 2);
    // A box that opens late, from the event loop, gets 50 ms to appear before the check.
    QTest::qWait(50);
    QVERIFY(!box.seen);
}

void TestTestLists::buttons_withoutTheirNeedDoNothing()
{
    EditingRig rig(fourTests());
    QVERIFY(rig.open());
    rig.clickNode(); // the root: no test current
    const QByteArray before = writeTestPackage(rig.tests());
    Opened opened;
    noteDialogs(&opened);
    // Each of these needs a current test or question, and the root gives neither. Button 6 is left
    // out because it adds a test without needing one.
    for (int number : { 5, 4, 2, 1, 3 }) {
        QTest::mouseClick(rig.organizer().button(number), Qt::LeftButton);
    }
    QTest::mouseClick(rig.organizer().upButton(), Qt::LeftButton);
    QTest::mouseClick(rig.organizer().downButton(), Qt::LeftButton);
    rig.clickNode(1); // a test but no question
    // With a test current, buttons 5, 4 and 2 have what they need, so only the two that work on an
    // existing question are pressed.
    for (int number : { 1, 3 }) {
        QTest::mouseClick(rig.organizer().button(number), Qt::LeftButton);
    }
    QTest::qWait(50);
    QVERIFY(!opened.test && !opened.question);
    QCOMPARE(writeTestPackage(rig.tests()), before);

    // While tests are taken the buttons do nothing either.
    rig.state->session.editingTests = false;
    // The command is run directly, not through a button. Test 1 is still current, so the mode flag
    // alone keeps it from being deleted.
    rig.editing->runCommand(OrganizerCommand::DeleteTest);
    QCOMPARE(writeTestPackage(rig.tests()), before);
}

QTEST_MAIN(TestTestLists)
#include "tst_testlists.moc"
