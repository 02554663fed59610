// The organizer's buttons and arrows while tests are edited, with the test
// and question parameter dialogs they open: what each list operation does
// to the package, the question window and the tree.

#include "bookbuilder.h"
#include "editingfixture.h"
#include "modalhelper.h"

#include "quiz/model/testpackage.h"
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

// Flattens the tree below its root into rows: a test's text, then its questions' texts indented by
// two spaces. The root's own text is left out. When each test has one question, test i is found at
// row 2 * i, which several checks below rely on.
QStringList TreeTexts(const Ttestorganizer &organizer)
{
    QStringList texts;
    QTreeWidgetItem *root = organizer.TreeView1()->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        texts.append(root->child(i)->text(0));
        for (int j = 0; j < root->child(i)->childCount(); ++j) {
            texts.append(QStringLiteral("  ") + root->child(i)->child(j)->text(0));
        }
    }
    return texts;
}

// Reads the names in the order the package holds them, so one comparison shows both which tests
// are left and where they moved.
QStringList TestNames(const TestPackage &p)
{
    QStringList names;
    for (const Tts_s &t : p.Tests) {
        names.append(t.Name.text());
    }
    return names;
}

// Each test gets exactly one question, so a test that moves can be checked for having brought its
// question along, and each test takes two rows in TreeTexts.
TestPackage FourTests()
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

// Arms an answer for both dialogs at once, since a wrong button could open either. A dialog that
// does appear is noted and then rejected, so it cannot change the package by itself. The answers
// write through the pointer, so the struct must live as long as they are pending.
void noteDialogs(Opened *opened)
{
    answerNext<Ttestconfigform>([opened](Ttestconfigform *d) {
        opened->test = true;
        d->reject();
    });
    answerNext<Tqconfigform>([opened](Tqconfigform *d) {
        opened->question = true;
        d->reject();
    });
}

} // namespace

class TestTestLists : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first window is made, because the size checks below depend on the
    // fonts in use.
    void initTestCase() { InstallFontSubstitutions(); }
    // Runs after each test function and data row. An answer that was armed but found no dialog
    // would otherwise stay behind and answer a dialog of the next test.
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

// Compares the captions and sizes of both dialogs with fixed values, then opens each one by its
// button to try the keys. The expected texts are exact: the trailing space in "неограничено "
// counts.
void TestTestLists::dialogs_layoutKeysAndTabOrder()
{
    EditingRig rig;
    Ttestconfigform &t = rig.editing->testDialog();
    QCOMPARE(t.windowTitle(), QStringLiteral("Параметры теста"));
    QCOMPARE(t.size(), QSize(449, 207));
    QCOMPARE(t.TestPasswordEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(t.findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(), QStringLiteral("Время теста, сек"));
    QCOMPARE(t.FactorRadioGroup()->title(), QStringLiteral("Общее время теста определяется"));
    QCOMPARE(t.factorItem(2)->text(), QStringLiteral("неограничено "));
    QCOMPARE(t.RandomQCheckBox()->text(), QStringLiteral("случайный порядок"));
    Tqconfigform &q = rig.editing->questionDialog();
    QCOMPARE(q.windowTitle(), QStringLiteral("Параметры вопроса"));
    QCOMPARE(q.size(), QSize(232, 161));
    QCOMPARE(q.findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(),
             QStringLiteral("Время подготовки к ответу, сек"));

    // Tab walks the fields in order; Enter is "Ok".
    QList<QWidget *> seen;
    // The handler runs while the dialog is open, so it has to be armed before the button is
    // pressed. Focus arrives only once the window is active, hence the waiting comparison before
    // the first key.
    answerNext<Ttestconfigform>([&](Ttestconfigform *d) {
        QTRY_COMPARE(QApplication::focusWidget(), d->TestNameEdit());
        // The widget is recorded before each Tab, so six rounds give the starting field and the
        // five after it. The last Tab moves on past the Ok button, which is why the focus is put
        // back on the name before typing.
        for (int k = 0; k < 6; ++k) {
            seen.append(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        d->TestNameEdit()->setFocus();
        typeText(d->TestNameEdit(), QStringLiteral("Клавиши"));
        QTest::keyClick(d->TestNameEdit(), Qt::Key_Return);
    });
    // Organizer buttons are addressed by number throughout: 6 adds a test, 5 changes it, 4 deletes
    // it, while 2 adds a question, 1 changes it and 3 deletes it.
    rig.press(6);
    // Of the three time choices just item 2 is visited, as it is the checked one and Tab enters a
    // group of radio buttons at its checked button.
    QCOMPARE(seen,
             QList<QWidget *>({ t.TestNameEdit(), t.TestPasswordEdit(), t.TestTimeEdit(), t.RandomQCheckBox(),
                                t.factorItem(2), t.Button1() }));
    QCOMPARE(TestNames(rig.tests()), QStringList({ "Клавиши" }));

    // Escape is "Cancel".
    answerNext<Tqconfigform>([](Tqconfigform *d) {
        QTRY_COMPARE(QApplication::focusWidget(), d->QNameEdit());
        typeText(d->QNameEdit(), QStringLiteral("нет"));
        QTest::keyClick(d->QNameEdit(), Qt::Key_Escape);
    });
    // The test added above has become the current one, so a question can be added to it. The typed
    // name must be lost with Escape and the question list stay empty.
    rig.press(2);
    QCOMPARE(rig.tests().Tests.at(0).Questions.size(), 0);
}

// Adds two tests: the first accepts the dialog as it opens and so fixes the defaults, the second
// changes all five fields and checks how each reaches the record.
void TestTestLists::addTest_defaultsAndChoicesThroughTheDialog()
{
    EditingRig rig;
    QVERIFY(rig.open());
    // The comparisons in the handler run only if the dialog opens, so this flag keeps the test
    // from passing without them.
    bool shown = false;
    answerNext<Ttestconfigform>([&](Ttestconfigform *d) {
        shown = true;
        QCOMPARE(d->mode(), ParameterMode::Add);
        QCOMPARE(d->TestNameEdit()->text(), QString());
        QCOMPARE(d->TestPasswordEdit()->text(), QString());
        QCOMPARE(d->TestTimeEdit()->text(), QStringLiteral("300"));
        QVERIFY(d->RandomQCheckBox()->isChecked());
        QCOMPARE(d->factorIndex(), 2);
        QTest::mouseClick(d->Button1(), Qt::LeftButton);
    });
    QTest::mouseClick(rig.organizer().button(6), Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(rig.tests().Tests.size(), 1);
    const Tts_s &t = rig.tests().Tests.at(0);
    // The dialog's state maps directly to numbers in the record: the text 300 to TestTime, a
    // checked box to 1, and the index of the chosen radio button to TimeMode.
    QCOMPARE(t.TestTime, 300);
    QCOMPARE(t.RandomOrder, 1);
    QCOMPARE(t.TimeMode, 2);
    QCOMPARE(rig.tests().CurrentTest, 0);
    // A node's text is the word, the index, a space and the name. With an empty name the space
    // stays at the end, giving "тест 0 ".
    QCOMPARE(TreeTexts(rig.organizer()), QStringList({ "тест 0 " }));
    QCOMPARE(rig.organizer().windowTitle(), QStringLiteral("Тест #0"));

    answerNext<Ttestconfigform>([](Ttestconfigform *d) {
        typeText(d->TestNameEdit(), QStringLiteral("Сети"));
        d->TestPasswordEdit()->setFocus();
        typeText(d->TestPasswordEdit(), QStringLiteral("секрет"));
        d->TestTimeEdit()->selectAll();
        d->TestTimeEdit()->setFocus();
        typeText(d->TestTimeEdit(), QStringLiteral("-90"));
        // The click goes near the left edge, where the indicator is, because the middle of the
        // widget can lie beyond its text and miss. The box opens checked, so one click clears it
        // and RandomOrder becomes 0.
        QTest::mouseClick(d->RandomQCheckBox(), Qt::LeftButton, {}, QPoint(4, 8));
        QTest::mouseClick(d->factorItem(0), Qt::LeftButton, {}, QPoint(4, 8));
        QTest::mouseClick(d->Button1(), Qt::LeftButton);
    });
    rig.press(6);
    // The record is fetched again after the second add, and the reference to the first one is not
    // used any more, because adding to the list can move its elements.
    const Tts_s &second = rig.tests().Tests.at(1);
    QCOMPARE(second.Name.text(), QStringLiteral("Сети"));
    QCOMPARE(second.Password.text(), QStringLiteral("секрет"));
    QCOMPARE(second.TestTime, -90); // negative times are taken
    QCOMPARE(second.RandomOrder, 0);
    QCOMPARE(second.TimeMode, 0);
    QCOMPARE(rig.tests().CurrentTest, 1);
    QCOMPARE(TreeTexts(rig.organizer()), QStringList({ "тест 0 ", "тест 1 Сети" }));
}

// Both dialogs have a time field with the same rule, so one test body serves them and the column
// picks the dialog.
void TestTestLists::timeField_notANumberKeepsTheDialogOpen_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("test time") << false;
    QTest::newRow("answer time") << true;
}

// Enters a time that is not a number, expects an error box and an open dialog, then corrects the
// field and accepts. Both attempts happen inside one handler, during a single opening of the
// dialog.
void TestTestLists::timeField_notANumberKeepsTheDialogOpen()
{
    QFETCH(bool, question);
    EditingRig rig(PackageBuilder().test(QStringLiteral("Т")).package());
    // A question can be added only to a current test. The organizer is not opened here and no node
    // clicked, so the index is set by hand.
    rig.tests().CurrentTest = 0;
    SeenBox error;
    bool stillOpen = false;
    bool fieldFocused = false;
    // Takes the fields as parameters because the two dialogs name them differently. It stores what
    // it sees in the outer variables, and they are compared after the dialog has closed.
    const auto answer = [&](QDialog *d, QLineEdit *name, QLineEdit *time, QPushButton *ok) {
        typeText(name, QStringLiteral("Новый"));
        time->selectAll();
        typeText(time, QStringLiteral("12a"));
        // The error box opens while the click on Ok is still being handled, so its answer must be
        // armed before that click.
        answerNextBox(&error);
        QTest::mouseClick(ok, Qt::LeftButton);
        stillOpen = d->isVisible();
        // Handed back to the author, selected.
        fieldFocused = d->focusWidget() == time && time->selectedText() == QLatin1String("12a");
        // The rejected text has to be selected first so that 45 replaces it; typed after it, the
        // field would hold "12a45" and be refused again.
        time->selectAll();
        typeText(time, QStringLiteral("45"));
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    if (question) {
        answerNext<Tqconfigform>([&](Tqconfigform *d) { answer(d, d->QNameEdit(), d->QTimeEdit(), d->Button1()); });
        rig.press(2);
    } else {
        answerNext<Ttestconfigform>(
            [&](Ttestconfigform *d) { answer(d, d->TestNameEdit(), d->TestTimeEdit(), d->Button1()); });
        rig.press(6);
    }
    QVERIFY(error.seen);
    QCOMPARE(error.caption, QStringLiteral("Error"));
    QCOMPARE(error.text, QStringLiteral("'12a' is not a valid integer value"));
    QVERIFY(stillOpen);
    QVERIFY(fieldFocused);
    if (question) {
        // Ok was pressed twice, yet just one question was added: the refused attempt left nothing
        // behind. In the other branch the list grows from one test to two for the same reason.
        QCOMPARE(rig.tests().Tests.at(0).Questions.size(), 1);
        QCOMPARE(rig.tests().Tests.at(0).Questions.at(0).AnswerTime, 45);
    } else {
        QCOMPARE(rig.tests().Tests.size(), 2);
        QCOMPARE(rig.tests().Tests.at(1).TestTime, 45);
    }
}

// Cancels each dialog that the organizer can open and compares the written package before and
// after, so a change in any stored field would show, not just in the name that was typed.
void TestTestLists::cancel_changesNothing()
{
    EditingRig rig(FourTests());
    QVERIFY(rig.open());
    rig.clickNode(1, 0);
    // The click does not show the question at once, so the test waits until it is current. Buttons
    // 2 and 1 would otherwise be pressed in a state that is still changing.
    QTRY_COMPARE(rig.tests().CurrentQuestion, 0);
    const QByteArray before = WriteTestPackage(rig.tests());
    // These four buttons open a dialog: add and change for a test, then add and change for a
    // question. The two delete buttons ask for no parameters and are left out.
    for (int number : { 6, 5, 2, 1 }) {
        answerNext<Ttestconfigform>([](Ttestconfigform *d) {
            typeText(d->TestNameEdit(), QStringLiteral("x"));
            QTest::mouseClick(d->Button2(), Qt::LeftButton);
        });
        answerNext<Tqconfigform>([](Tqconfigform *d) {
            typeText(d->QNameEdit(), QStringLiteral("x"));
            QTest::mouseClick(d->Button2(), Qt::LeftButton);
        });
        rig.press(number);
        // Both dialogs were armed but each button opens one of them. The unused answer is dropped
        // here so that answers do not pile up from round to round.
        cancelPendingAnswers();
    }
    QCOMPARE(WriteTestPackage(rig.tests()), before);
    QCOMPARE(rig.tests().CurrentTest, 1);
}

// Opens the change dialog on a prepared test, edits two of its five fields and checks that the
// rest, and the test's question, come through unchanged.
void TestTestLists::changeTest_fiveFieldsAndTheQuestionsStay()
{
    TestPackage p = FourTests();
    // Each value differs from what the dialog shows for a new test: a password instead of none,
    // 120 instead of 300, index 1 instead of 2, unchecked instead of checked. A dialog that kept
    // its defaults would therefore be noticed.
    p.Tests[2].Password.setText(QStringLiteral("старый"));
    p.Tests[2].TestTime = 120;
    p.Tests[2].TimeMode = TimePerQuestion;
    p.Tests[2].RandomOrder = 0;
    EditingRig rig(p);
    QVERIFY(rig.open());
    rig.clickNode(2);
    QCOMPARE(rig.tests().CurrentTest, 2);
    bool shown = false;
    answerNext<Ttestconfigform>([&](Ttestconfigform *d) {
        shown = true;
        QCOMPARE(d->mode(), ParameterMode::Change);
        QCOMPARE(d->TestNameEdit()->text(), QStringLiteral("C"));
        QCOMPARE(d->TestPasswordEdit()->text(), QStringLiteral("старый"));
        QCOMPARE(d->TestTimeEdit()->text(), QStringLiteral("120"));
        QVERIFY(!d->RandomQCheckBox()->isChecked());
        QCOMPARE(d->factorIndex(), 1);
        d->TestNameEdit()->selectAll();
        typeText(d->TestNameEdit(), QStringLiteral("Третий"));
        QTest::mouseClick(d->factorItem(2), Qt::LeftButton, {}, QPoint(4, 8));
        // Return in the name field accepts the dialog just as a click on Ok does.
        QTest::keyClick(d->TestNameEdit(), Qt::Key_Return);
    });
    rig.press(5);
    QVERIFY(shown);
    const Tts_s &t = rig.tests().Tests.at(2);
    QCOMPARE(t.Name.text(), QStringLiteral("Третий"));
    QCOMPARE(t.TimeMode, 2);
    QCOMPARE(t.TestTime, 120);
    QCOMPARE(t.Questions.size(), 1);
    // Row 4 is test 2, since tests 0 and 1 take two rows each.
    QCOMPARE(TreeTexts(rig.organizer()).at(2 * 2), QStringLiteral("тест 2 Третий"));
}

// Deletion does not keep the order. Removing index 1 from A, B, C, D puts the last test, D, into
// the free place and shortens the list to A, D, C. No test is current afterwards, so a second
// press has nothing to delete.
void TestTestLists::deleteTest_theLastMovesIntoTheHole()
{
    EditingRig rig(FourTests());
    QVERIFY(rig.open());
    rig.clickNode(1);
    QTest::mouseClick(rig.organizer().button(4), Qt::LeftButton);
    QCOMPARE(TestNames(rig.tests()), QStringList({ "A", "D", "C" }));
    QCOMPARE(rig.tests().CurrentTest, -1);
    QCOMPARE(TreeTexts(rig.organizer()),
             QStringList({ "тест 0 A", "  вопрос 0 в", "тест 1 D", "  вопрос 0 в", "тест 2 C", "  вопрос 0 в" }));
    QCOMPARE(rig.organizer().windowTitle(), QStringLiteral("Тест не выбран"));
}

// Tries both arrows at both ends of the list and once inside it. A move swaps the current test
// with its neighbour and CurrentTest follows it, so repeated presses keep carrying the same test.
void TestTestLists::moveTests_boundsAndTheMovedTestStaysCurrent()
{
    EditingRig rig(FourTests());
    QVERIFY(rig.open());
    QToolButton *up = rig.organizer().BitBtn1();
    QToolButton *down = rig.organizer().BitBtn2();
    rig.clickNode(0);
    // Test 0 has no neighbour above: neither the order nor the current index may change.
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(TestNames(rig.tests()), QStringList({ "A", "B", "C", "D" }));
    QCOMPARE(rig.tests().CurrentTest, 0);
    // Moving A down swaps indexes 0 and 1, giving B, A, C, D, and the current index goes from 0 to
    // 1 together with A.
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(TestNames(rig.tests()), QStringList({ "B", "A", "C", "D" }));
    QCOMPARE(rig.tests().CurrentTest, 1);
    QCOMPARE(rig.tests().Tests.at(1).Questions.size(), 1); // questions travel with their test
    QCOMPARE(rig.organizer().windowTitle(), QStringLiteral("Тест #1"));

    rig.clickNode(3);
    // Test 3 is the last one, so moving it down does nothing. The press upwards after it then
    // swaps indexes 3 and 2 and leaves D current at 2.
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(TestNames(rig.tests()), QStringList({ "B", "A", "C", "D" }));
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(TestNames(rig.tests()), QStringList({ "B", "A", "D", "C" }));
    QCOMPARE(rig.tests().CurrentTest, 2);
    QCOMPARE(TreeTexts(rig.organizer()).at(2 * 2), QStringLiteral("тест 2 D"));
}

// Follows components from the question window into the package and back. Adding or changing a
// question takes what the window holds and empties it; clicking the question's node brings the
// components back.
void TestTestLists::addQuestion_parksTheQuestionWindow()
{
    EditingRig rig(PackageBuilder().test(QStringLiteral("Т")).package());
    QVERIFY(rig.open());
    rig.clickNode(0);
    rig.form->resize(310, 215);
    const auto add = [&](const QString &name) {
        answerNext<Tqconfigform>([name](Tqconfigform *d) {
            QCOMPARE(d->mode(), ParameterMode::Add);
            QCOMPARE(d->QTimeEdit()->text(), QStringLiteral("300"));
            typeText(d->QNameEdit(), name);
            QTest::mouseClick(d->Button1(), Qt::LeftButton);
        });
        rig.press(2);
    };
    add(QStringLiteral("пустой"));
    // Refers to the question list inside test 0, so it shows the later additions as well. It stays
    // usable because this test adds and removes no tests.
    const Tqn_s &questions = rig.tests().Tests.at(0).Questions;
    QCOMPARE(questions.size(), 1);
    // With nothing placed yet the question is still created, just without components.
    QCOMPARE(questions.at(0).Components.size(), 0);
    // The window's outer size, as the question will be shown at.
    QCOMPARE(QSize(questions.at(0).FormWidth, questions.at(0).FormHeight), rig.form->frameGeometry().size());
    // Taking the frame off the outer size must give back the size set above, which ties the stored
    // width and height to that resize.
    QCOMPARE(rig.form->frameGeometry().size().shrunkBy(rig.form->windowFrame()), QSize(310, 215));
    QCOMPARE(questions.at(0).AnswerTime, 300);

    // The components are placed while question 0 is current, but button 2 puts them into the new
    // question 1. Question 0 stays empty.
    rig.placeByPalette(K::CheckBox, QPoint(20, 20));
    rig.placeByPalette(K::Button, QPoint(20, 60));
    add(QStringLiteral("второй"));
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions.at(1).Components.size(), 2);
    QCOMPARE(questions.at(1).Components.at(0).kind(), K::CheckBox);
    QCOMPARE(rig.form->LiveComponents().size(), 0); // the window is empty afterwards
    QCOMPARE(rig.tests().CurrentQuestion, 1);
    QCOMPARE(TreeTexts(rig.organizer()), QStringList({ "тест 0 Т", "  вопрос 0 пустой", "  вопрос 1 второй" }));
    QCOMPARE(rig.organizer().windowTitle(), QStringLiteral("Тест #0 Вопрос #1"));

    // "Изменить" stores what the window holds now.
    rig.clickNode(0, 1);
    // Question 1 comes back with its two stored components. Waiting for them matters, since the
    // label placed next has to join them and not an empty window.
    QTRY_COMPARE(rig.form->LiveComponents().size(), 2);
    rig.placeByPalette(K::Label, QPoint(120, 20));
    answerNext<Tqconfigform>([](Tqconfigform *d) {
        QCOMPARE(d->mode(), ParameterMode::Change);
        QCOMPARE(d->QNameEdit()->text(), QStringLiteral("второй"));
        QTest::mouseClick(d->Button1(), Qt::LeftButton);
    });
    rig.press(1);
    // Two components came from the package and one was placed by hand; all three are now stored,
    // and the window is empty again.
    QCOMPARE(questions.at(1).Components.size(), 3);
    QCOMPARE(rig.form->LiveComponents().size(), 0);
}

// Deleting the shown question removes it from the package but leaves its components on the window,
// while the previous question becomes current. Changing that question next therefore gives it the
// deleted question's components.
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
    QTRY_COMPARE(rig.form->LiveComponents().size(), 2);
    // Question 1 is both the current and the last one. After its removal the index falls back to 0
    // instead of pointing past the end.
    QTest::mouseClick(rig.organizer().button(3), Qt::LeftButton);
    QCOMPARE(rig.tests().Tests.at(0).Questions.size(), 1);
    QCOMPARE(rig.tests().CurrentQuestion, 0);
    QCOMPARE(rig.form->LiveComponents().size(), 2); // the window is not touched
    QCOMPARE(TreeTexts(rig.organizer()), QStringList({ "тест 0 Т", "  вопрос 0 первый" }));

    answerNext<Tqconfigform>([](Tqconfigform *d) {
        QCOMPARE(d->QNameEdit()->text(), QStringLiteral("первый"));
        QTest::keyClick(d->QNameEdit(), Qt::Key_Return);
    });
    rig.press(1);
    // Question 0 had one button before. It now has the two check boxes from the window, and the
    // first still carries its caption and its checked state.
    const Tcomponents &now = rig.tests().Tests.at(0).Questions.at(0).Components;
    QCOMPARE(now.size(), 2);
    QCOMPARE(now.at(0).Caption.text(), QStringLiteral("да"));
    QCOMPARE(now.at(0).Checked, 1);

    // Deleting the only question leaves none current.
    QTest::mouseClick(rig.organizer().button(3), Qt::LeftButton);
    QCOMPARE(rig.tests().Tests.at(0).Questions.size(), 0);
    QCOMPARE(rig.tests().CurrentQuestion, -1);
}

namespace {

// Test "Т": question 0 with a button, question 1 with a check box.
TestPackage TwoQuestions()
{
    // One component per question makes the counts telling: after a label is placed on a question,
    // 2 means that it was stored and 1 that it was not.
    PackageBuilder b;
    b.test(QStringLiteral("Т"))
        .question(QStringLiteral("первый"))
        .component(K::Button, QStringLiteral("раз"))
        .question(QStringLiteral("второй"))
        .component(K::CheckBox, QStringLiteral("да"), true);
    return b.package();
}

// The ways of leaving question 0 that the test goes through: clicking question 1, clicking the
// root, pressing Down in the tree, and closing the editor window.
enum class Leave { ToQuestion, ToRoot, ByKeyboard, ClosingTheEditor };

} // namespace

void TestTestLists::leavingAChangedQuestion_asksToStoreIt_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("stored"); // question 0's components afterwards
    QTest::addColumn<int>("current"); // the current question afterwards
    QTest::addColumn<QStringList>("shown"); // the kinds on the window afterwards

    // What the window may hold afterwards: question 1's check box, or question 0's button together
    // with the label that was placed and not stored.
    const QStringList second { QStringLiteral("TestCheckBox") };
    const QStringList first { QStringLiteral("TestButton"), QStringLiteral("TestLabel") };
    // Read a row as the way of leaving, the answer, then the three outcomes. Here the label is
    // stored, so question 0 has 2 components, question 1 is current and its check box is shown.
    QTest::newRow("Да: stored, then the other question")
        << Leave::ToQuestion << int(QMessageBox::Yes) << 2 << 1 << second;
    QTest::newRow("Нет: dropped, then the other question")
        << Leave::ToQuestion << int(QMessageBox::No) << 1 << 1 << second;
    QTest::newRow("Отмена: the question stays as changed")
        << Leave::ToQuestion << int(QMessageBox::Cancel) << 1 << 0 << first;
    QTest::newRow("by the keyboard, Да") << Leave::ByKeyboard << int(QMessageBox::Yes) << 2 << 1 << second;
    QTest::newRow("by the keyboard, Отмена") << Leave::ByKeyboard << int(QMessageBox::Cancel) << 1 << 0 << first;
    // The root belongs to no question, so the current index becomes -1 and the window is emptied
    // instead of being filled with another question.
    QTest::newRow("to the root, Да: stored, the window empty")
        << Leave::ToRoot << int(QMessageBox::Yes) << 2 << -1 << QStringList();
    QTest::newRow("to the root, Отмена") << Leave::ToRoot << int(QMessageBox::Cancel) << 1 << 0 << first;
    const QStringList stored { QStringLiteral("TestButton"), QStringLiteral("TestLabel") };
    // Closing does not move to another question: index 0 stays current for all three answers, and
    // just the window's contents and the stored count differ.
    QTest::newRow("closing the editor, Да: stored, as \"Изменить\" stores")
        << Leave::ClosingTheEditor << int(QMessageBox::Yes) << 2 << 0 << QStringList();
    QTest::newRow("closing the editor, Нет: not stored, still on the window")
        << Leave::ClosingTheEditor << int(QMessageBox::No) << 1 << 0 << stored;
    QTest::newRow("closing the editor, Отмена: it stays open")
        << Leave::ClosingTheEditor << int(QMessageBox::Cancel) << 1 << 0 << first;
}

// Places a label on question 0, leaves the question in the given way, and gives the box the row's
// answer. Package, window, tree and change mark are then compared, as each of them could go out of
// step with the others.
void TestTestLists::leavingAChangedQuestion_asksToStoreIt()
{
    QFETCH(Leave, leave);
    QFETCH(int, press);
    QFETCH(int, stored);
    QFETCH(int, current);
    QFETCH(QStringList, shown);

    EditingRig rig(TwoQuestions());
    QVERIFY(rig.open());
    rig.clickNode(0, 0);
    QTRY_COMPARE(rig.form->LiveComponents().size(), 1);
    rig.placeByPalette(K::Label, QPoint(120, 20)); // placed, not stored
    // Kept for the Cancel rows, where the organizer's title has to be the same again afterwards.
    const QString caption = rig.organizer().windowTitle();

    QString text;
    QStringList buttons;
    // The box blocks until a button is clicked, so its text and buttons are copied while it exists
    // and compared later. If no box appeared, the text would stay empty and that comparison would
    // fail.
    answerNext<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        for (QAbstractButton *b : box->buttons()) {
            buttons.append(b->text());
        }
        box->button(QMessageBox::StandardButton(press))->click();
    });
    QTreeWidget *tree = rig.organizer().TreeView1();
    switch (leave) {
    case Leave::ToQuestion:
        rig.clickNode(0, 1);
        break;
    case Leave::ToRoot:
        rig.clickNode();
        break;
    case Leave::ByKeyboard:
        // Key presses move the current node only when the tree has the focus. From question 0, one
        // step down leads to question 1, so these rows expect the same results as the click.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Down);
        break;
    case Leave::ClosingTheEditor:
        rig.editor().close();
        // Only Cancel may keep the editor open; both other answers let the close go through.
        QCOMPARE(rig.editor().isVisible(), press == QMessageBox::Cancel);
        break;
    }
    QCOMPARE(text, QStringLiteral("Сохранить изменения?"));
    // The order of buttons in a message box depends on the platform, so they are sorted before
    // comparing.
    buttons.sort();
    QCOMPARE(buttons, QStringList({ "Да", "Нет", "Отмена" }));

    const Tcomponents &first = rig.tests().Tests.at(0).Questions.at(0).Components;
    QCOMPARE(first.size(), stored);
    if (stored == 2) {
        // The label was placed after the button had been loaded, so it is stored behind it at
        // index 1.
        QCOMPARE(first.at(1).kind(), K::Label);
    }
    // The label must not end up in the question that was being opened: question 1 keeps its single
    // component whatever the answer.
    QCOMPARE(rig.tests().Tests.at(0).Questions.at(1).Components.size(), 1);
    QCOMPARE(rig.tests().CurrentQuestion, current);
    QStringList kinds;
    for (const TComponentRec &r : rig.form->LiveComponents()) {
        kinds.append(r.Kind.text());
    }
    QCOMPARE(kinds, shown);
    if (press == QMessageBox::Cancel) {
        // The question's node is selected again, as it was.
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0)->child(0)->child(0));
        QCOMPARE(rig.organizer().windowTitle(), caption);
    }
    // Unstored components stay only where the author kept them.
    const bool kept = press == QMessageBox::Cancel || (leave == Leave::ClosingTheEditor && press == QMessageBox::No);
    // The change mark has to agree with the window. It stays set while the unstored label is still
    // there, and is clear after storing, or after dropping the label by going to another question.
    QCOMPARE(rig.form->componentsChanged(), kept);
}

// Goes through the cases where no box may appear: nothing changed, changes already stored, and a
// move to a test's node. One armed answer watches over all of them, so its flag has to be still
// unset at the end.
void TestTestLists::leavingAnUnchangedQuestion_asksNothing()
{
    EditingRig rig(TwoQuestions());
    QVERIFY(rig.open());
    SeenBox box;
    answerNextBox(&box);

    // Shown, its components clicked and the window resized: nothing to store.
    rig.clickNode(0, 1);
    QTRY_COMPARE(rig.form->LiveComponents().size(), 1);
    TestComponent *check = rig.form->controlOfRecord(0);
    // Clicking a check box while editing must not count as a change, though the same click in a
    // running test would be an answer.
    QTest::mouseClick(check->mouseSurface(), Qt::LeftButton, {}, QPoint(check->mouseSurface()->width() / 2, 4));
    rig.form->resize(rig.form->size() + QSize(10, 10));
    rig.clickNode(0, 0);
    QTRY_COMPARE(rig.form->LiveComponents().size(), 1);
    // Both questions hold one component, so the count cannot tell them apart. The kind shows that
    // question 0 is on the window.
    QCOMPARE(rig.form->LiveComponents().at(0).kind(), K::Button);

    // Changed and stored with "Изменить": the window is empty, nothing to ask.
    rig.placeByPalette(K::Label, QPoint(120, 20));
    answerNext<Tqconfigform>([](Tqconfigform *d) { QTest::keyClick(d->QNameEdit(), Qt::Key_Return); });
    rig.press(1);
    QCOMPARE(rig.tests().Tests.at(0).Questions.at(0).Components.size(), 2);
    rig.clickNode(0, 1);
    QTRY_COMPARE(rig.tests().CurrentQuestion, 1);
    // A test's node keeps the components on the window, where "Добавить" takes them.
    rig.placeByPalette(K::Label, QPoint(120, 20));
    rig.clickNode(0);
    // The check box and the new label are both still there after the move to the test's node.
    // Clicking the root asks about such components, while a test's node leaves them alone.
    QCOMPARE(rig.form->LiveComponents().size(), 2);
    // Gives a box that opens with a delay the time to show up before the flag is read.
    QTest::qWait(50);
    QVERIFY(!box.seen);
}

// Presses buttons whose condition is not met, first with no test current and then with a test but
// no question. No dialog may open and the written package must stay the same, byte for byte.
void TestTestLists::buttons_withoutTheirNeedDoNothing()
{
    EditingRig rig(FourTests());
    QVERIFY(rig.open());
    rig.clickNode(); // the root: no test current
    const QByteArray before = WriteTestPackage(rig.tests());
    Opened opened;
    noteDialogs(&opened);
    // Button 6 is missing because adding a test needs no current one and would open its dialog.
    for (int number : { 5, 4, 2, 1, 3 }) {
        QTest::mouseClick(rig.organizer().button(number), Qt::LeftButton);
    }
    QTest::mouseClick(rig.organizer().BitBtn1(), Qt::LeftButton);
    QTest::mouseClick(rig.organizer().BitBtn2(), Qt::LeftButton);
    rig.clickNode(1); // a test but no question
    // With test 1 current, buttons 5, 4 and 2 have what they need, so just the two that work on an
    // existing question are tried.
    for (int number : { 1, 3 }) {
        QTest::mouseClick(rig.organizer().button(number), Qt::LeftButton);
    }
    QTest::qWait(50);
    QVERIFY(!opened.test && !opened.question);
    QCOMPARE(WriteTestPackage(rig.tests()), before);

    // While tests are taken the buttons do nothing either.
    rig.state->session.TestEditMode = false;
    // The command is run directly, not by a click, so the check reaches the handling behind the
    // buttons. Test 1 is still current and would be deleted if the edit mode were not looked at.
    rig.editing->runCommand(OrganizerCommand::DeleteTest);
    QCOMPARE(WriteTestPackage(rig.tests()), before);
}

// These tests show real widgets, so the main function has to create a full widget application.
QTEST_MAIN(TestTestLists)
#include "tst_testlists.moc"
