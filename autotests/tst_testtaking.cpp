/*
 * Drives the windows for taking a test with real clicks, keys and timers, from the organizer
 * through the question window to the results and their analysis. Tests build their own TakingRig,
 * which holds the shared state, the windows and the run; settings such as time mode, password or
 * clock are put into it before start(). Moving to another question does not finish within the
 * click, so the code waits for it before looking at the new question. Count-downs are shortened by
 * setting a small tick interval rather than by waiting for real seconds.
 */
#include "modalhelper.h"
#include "takingfixture.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// Gives the first-column texts of the direct children only; deeper nodes are left out.
QStringList captions(const QTreeWidgetItem *node)
{
    QStringList captions;
    for (int i = 0; i < node->childCount(); ++i) {
        captions << node->child(i)->text(0);
    }
    return captions;
}

void clickNode(OrganizerTree *tree, QTreeWidgetItem *node)
{
    // Item views take mouse events on their viewport, and visualItemRect() is in viewport
    // coordinates. The node must be laid out: inside a collapsed branch the rectangle is empty and
    // the click would miss.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

// The timers of every window and of the run that are running now.
QStringList runningTimers(const TakingRig &rig)
{
    QStringList running;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        for (const QTimer *t : w->findChildren<QTimer *>()) {
            if (t->isActive()) {
                running << w->objectName() + QLatin1Char('/') + t->objectName();
            }
        }
    }
    // The run's question timer is asked for directly and gets a fixed name, so the result does not
    // depend on which object owns it.
    if (rig.run().questionTimer().isActive()) {
        running << QStringLiteral("run/QTimer");
    }
    return running;
}

QPoint centredOnScreen(const QWidget &w)
{
    // Centring uses the whole screen, not the area left by panels, and the outer size of the
    // window with its frame.
    return centredTopLeft(w.screen()->geometry().size(), w.frameGeometry().size());
}

} // namespace

// Covers the organizer, the run and the timers. A failed check returns from the slot at once, but
// Qt Test still calls cleanup() after each row, so an answer prepared for a dialog that did not
// appear is not left for the next row.
class TestTestTaking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void cleanup() { cancelPendingAnswers(); }

    void organizer_viewsOfEditingAndTaking_data();
    void organizer_viewsOfEditingAndTaking();
    void organizer_treeClicksByDepth();
    void organizer_linkDoesNothingWithoutAStartableTest_data();
    void organizer_linkDoesNothingWithoutAStartableTest();
    void organizer_linkTurnsRedUnderThePointer();
    void openTestFromItem_data();
    void openTestFromItem();
    void organizer_closeRefusedWhileTheRunOrItsResultsShow();
    void organizer_keepsTheWindowsBehindItLockedUntilClosed();

    void run_questionOrder_data();
    void run_questionOrder();
    void run_timeModes_data();
    void run_timeModes();
    void run_wholeTestTimeEndsTheRun();
    void run_questionTimeScoresWhatIsCheckedAndMovesOn();
    void run_scoring_data();
    void run_scoring();
    void run_scoresTheAnswersChosenByKeys_data();
    void run_scoresTheAnswersChosenByKeys();
    void keyboard_enterAndSpacePressTheFocusedButtons();
    void run_abandon_data();
    void run_abandon();
    void run_timeOutClosesThePasswordWindow();
    void idle_noTimerRunsWhileNothingIsDue();
};

void TestTestTaking::organizer_viewsOfEditingAndTaking_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("caption");
    QTest::newRow("taking") << false << QStringLiteral("Тест:Арифметика");
    QTest::newRow("editing") << true << QStringLiteral("Тест #0");
}

void TestTestTaking::organizer_viewsOfEditingAndTaking()
{
    QFETCH(bool, editing);
    QFETCH(QString, caption);
    TakingRig rig;
    Organizer &o = rig.organizer();
    // Read before a test is made current: the title has a text of its own for that state.
    QCOMPARE(o.windowTitle(), QStringLiteral("Тест не выбран"));
    // The mode is set before the window is shown, because the view is checked right after the
    // showing and must already match it.
    rig.state->session.editingTests = editing;
    rig.state->tests.currentTest = 0;
    if (editing) {
        o.show();
    } else {
        rig.taking->showOrganizer();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    QCOMPARE(o.windowTitle(), caption);
    // Only the organizer opened for taking is modal; while editing, the other windows stay usable.
    QCOMPARE(o.isModal(), !editing);

    QTreeWidgetItem *root = o.tree()->topLevelItem(0);
    QCOMPARE(o.tree()->topLevelItemCount(), 1);
    QCOMPARE(root->text(0), QStringLiteral("Пакет тестов"));
    QCOMPARE(captions(root), (QStringList { "тест 0 Арифметика", "тест 1 Без вопросов", "тест 2 Пустой" }));
    QVERIFY(root->isExpanded());
    if (editing) {
        QVERIFY(root->child(0)->isExpanded()); // the current test with its questions
    }
    QVERIFY(!root->child(1)->isExpanded());
    // The question nodes exist only while editing. When taking, a test node has no children, so
    // the taker cannot see the questions in advance.
    QCOMPARE(root->child(0)->childCount(), editing ? 4 : 0);
    if (editing) {
        QCOMPARE(captions(root->child(0)),
                 (QStringList { "вопрос 0 в0", "вопрос 1 в1", "вопрос 2 в2", "вопрос 3 в3" }));
    }
    QCOMPARE(o.tree()->indentation(), 19);
    QCOMPARE(o.tree()->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Editing shows the list commands, taking the link and the menu.
    QCOMPARE(o.testGroup()->isVisible(), editing);
    QCOMPARE(o.questionGroup()->isVisible(), editing);
    QCOMPARE(o.upButton()->isVisible(), editing);
    QCOMPARE(o.downButton()->isVisible(), editing);
    QCOMPARE(o.startLink()->isVisible(), !editing);
    QCOMPARE(o.menuBar()->isVisible(), !editing);
    QVERIFY(!o.openAction()->isVisible());
    QVERIFY(o.exitAction()->isVisible());
    // The expected heights below are outer heights, while height() excludes the frame, so the top
    // and bottom margins are taken off.
    const int frame = ToolWindowFrame.top() + ToolWindowFrame.bottom();
    if (editing) {
        QCOMPARE(o.height(), 272 + 121 + 40 - frame);
        QCOMPARE(o.button(6)->text(), QStringLiteral("Добавить"));
        QCOMPARE(o.button(6)->parentWidget(), o.testGroup());
        QCOMPARE(o.button(1)->text(), QStringLiteral("Изменить"));
        QCOMPARE(o.button(1)->parentWidget(), o.questionGroup());
    } else {
        QLabel *link = o.startLink();
        QCOMPARE(o.height(), link->y() + link->height() + 50 - frame);
        // 141 is half of the window width of 282. nearbyint() rounds a half to the even number by
        // default: a link 77 wide gives 38.5, hence 38 and x = 103, where rounding up would give
        // 102.
        QCOMPARE(link->x(), 141 - int(std::nearbyint(link->width() / 2.0)));
        QCOMPARE(link->text(), QStringLiteral("Пройти тест"));
        QCOMPARE(link->toolTip(), QStringLiteral("Выберите тест и нажмите на эту ссылку"));
        QVERIFY(link->font().underline());
        QCOMPARE(o.pos(), centredOnScreen(o));
    }
    QCOMPARE(o.width(), 282);
    QVERIFY(!o.linkedTestTimer()->isActive());
    o.close();
    QVERIFY(!o.isVisible());
}

void TestTestTaking::organizer_treeClicksByDepth()
{
    TakingRig rig;
    rig.state->session.editingTests = true;
    Organizer &o = rig.organizer();
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    QTreeWidgetItem *root = o.tree()->topLevelItem(0);
    // The question nodes must be open before they can be clicked, see clickNode().
    root->child(0)->setExpanded(true);

    // The clicks go from the deepest level up: a question sets both indices, a test resets the
    // question to -1, and the root resets the test as well.
    clickNode(o.tree(), root->child(0)->child(2));
    QCOMPARE(o.windowTitle(), QStringLiteral("Тест #0 Вопрос #2"));
    QCOMPARE(rig.state->tests.currentQuestion, 2);
    QCOMPARE(rig.form->liveComponents().size(), rig.test().questions[2].components.size());
    QCOMPARE(rig.form->size(), QSize(300, 200));

    clickNode(o.tree(), root->child(1));
    QCOMPARE(o.windowTitle(), QStringLiteral("Тест #1"));
    QCOMPARE(rig.state->tests.currentQuestion, -1);
    QCOMPARE(rig.form->liveComponents().size(), 2); // editing keeps the question on the window

    clickNode(o.tree(), root);
    QCOMPARE(o.windowTitle(), QStringLiteral("Тест не выбран"));
    QCOMPARE(rig.state->tests.currentTest, -1);
    // Only the click on the root empties the question window while editing; the click on a test
    // above left its components in place.
    QVERIFY(rig.form->liveComponents().isEmpty());
    o.close();

    // Taking: a test node names the test and empties the question window.
    rig.state->session.editingTests = false;
    // Puts components on the question window first, so that finding it empty after the click
    // proves that the click removed them.
    rig.form->parkedComponents = rig.test().questions[0].components;
    rig.form->restoreComponents();
    rig.taking->showOrganizer();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    // Fetched again instead of reusing the earlier pointer, so the code does not rely on the tree
    // items surviving a second showing.
    root = o.tree()->topLevelItem(0);
    clickNode(o.tree(), root->child(2));
    QCOMPARE(o.windowTitle(), QStringLiteral("Тест:Пустой"));
    QCOMPARE(rig.state->tests.currentTest, 2);
    QVERIFY(rig.form->liveComponents().isEmpty());
    QCOMPARE(root->child(2)->childCount(), 0);
}

void TestTestTaking::organizer_linkDoesNothingWithoutAStartableTest_data()
{
    QTest::addColumn<bool>("emptyPackage");
    QTest::addColumn<int>("current");
    QTest::newRow("empty package") << true << -1;
    QTest::newRow("no current test") << false << -1;
    // The fixture's test 1 can be selected but has no questions, so it reaches a different check
    // than the rows with no current test.
    QTest::newRow("a test without questions") << false << 1;
}

void TestTestTaking::organizer_linkDoesNothingWithoutAStartableTest()
{
    QFETCH(bool, emptyPackage);
    QFETCH(int, current);
    // The package must be in place when the rig is built; the current test is set afterwards, as a
    // click in the tree would do.
    TakingRig rig(emptyPackage ? TestPackage() : fixturePackage());
    rig.state->tests.currentTest = current;
    rig.taking->showOrganizer();
    Organizer &o = rig.organizer();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    if (emptyPackage) {
        QCOMPARE(o.tree()->topLevelItemCount(), 1);
        QCOMPARE(o.tree()->topLevelItem(0)->childCount(), 0);
    }
    // The point near the corner lies on the link whatever its text width is. The organizer staying
    // visible shows that no run was begun and then dropped.
    QTest::mouseClick(o.startLink(), Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(!rig.run().running());
    QVERIFY(!rig.form->isVisible());
    QVERIFY(o.isVisible());
}

void TestTestTaking::organizer_linkTurnsRedUnderThePointer()
{
    TakingRig rig;
    rig.taking->showOrganizer();
    Organizer &o = rig.organizer();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    LinkLabel *link = o.startLink();
    QCOMPARE(link->textColor(), LinkColor);
    QTest::mouseMove(link, QPoint(3, 3));
    // The colour follows the enter and leave events, which arrive through the event loop, so it is
    // polled instead of read once.
    QTRY_COMPARE(link->textColor(), LinkHoverColor);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    // The pointer is moved to another widget, because the link gets its leave event only when the
    // pointer really goes elsewhere.
    QTest::mouseMove(o.tree()->viewport(), QPoint(40, 40));
    QTRY_COMPARE(link->textColor(), LinkColor);
    QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
}

void TestTestTaking::openTestFromItem_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("starts");
    // Link values: -2 opens nothing, -1 opens the list with no test chosen, and 0 or more is a
    // test index. The fixture has three tests, so 3 is the first index past the end.
    QTest::newRow("no link") << -2 << false << false;
    QTest::newRow("past the last test") << 3 << false << false;
    QTest::newRow("all tests") << -1 << true << false;
    QTest::newRow("test 0") << 0 << true << true;
    QTest::newRow("a test without questions") << 1 << true << false;
}

void TestTestTaking::openTestFromItem()
{
    QFETCH(int, link);
    QFETCH(bool, opens);
    QFETCH(bool, starts);
    TakingRig rig;
    rig.state->session.editingTests = true;
    rig.taking->openTestFromItem(link);
    Organizer &o = rig.organizer();
    // Opening from a link switches from editing to taking; a link that opens nothing must leave
    // the mode alone.
    QCOMPARE(rig.state->session.editingTests, !opens);
    if (!opens) {
        // A window shown from the event loop would appear only now, so a moment is given before
        // checking that it did not.
        QTest::qWait(20);
        QVERIFY(!o.isVisible());
        return;
    }
    QVERIFY(o.isModal());
    if (!starts) {
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        // Time for a start that is still due to happen. Without it the checks below could pass
        // merely because the start had not come yet.
        QTest::qWait(20);
        QVERIFY(o.isVisible());
        QVERIFY(!rig.run().running());
        QVERIFY(!o.linkedTestTimer()->isActive());
        // The test is selected even though it cannot start; for the link -1 this means that no
        // test is current.
        QCOMPARE(rig.state->tests.currentTest, link);
        return;
    }
    // The organizer shows, and disappears at once as the test starts.
    QTRY_VERIFY(rig.run().running());
    QVERIFY(!o.isVisible());
    QVERIFY(!o.linkedTestTimer()->isActive());
    QVERIFY(rig.form->isVisible());
    QCOMPARE(rig.form->windowTitle(), QStringLiteral("Тест:Арифметика Вопрос №1 из 4"));
}

void TestTestTaking::organizer_closeRefusedWhileTheRunOrItsResultsShow()
{
    TakingRig rig;
    QVERIFY(rig.start());
    Organizer &o = rig.organizer();
    // The organizer is asked to close while hidden during the run: it stays
    // open, and the question window's close ends the run (no password).
    QVERIFY(!o.close());
    QVERIFY(!rig.form->isVisible());
    QVERIFY(rig.results().isVisible());
    // The results window now keeps the organizer open just as the run did; only after it closes
    // does the organizer come back and accept a close.
    QVERIFY(!o.close());
    QVERIFY(rig.results().close()); // back to the organizer
    QVERIFY(o.isVisible());
    QVERIFY(o.close());
    QVERIFY(!o.isVisible());
    QVERIFY(!o.isModal());
}

void TestTestTaking::organizer_keepsTheWindowsBehindItLockedUntilClosed()
{
    TakingRig rig;
    QWidget behind;
    // The button belongs to a window outside the rig, standing for the rest of the program that
    // the modal organizer has to lock.
    auto *button = new QPushButton(QStringLiteral("тест"), &behind);
    QSignalSpy clicks(button, &QPushButton::clicked);
    behind.show();
    QVERIFY(QTest::qWaitForWindowExposed(&behind));

    QVERIFY(rig.start());
    QVERIFY(!rig.organizer().isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!behind.close()); // modal to it while hidden for the run
    rig.choose(0); // the run's own windows take input
    QVERIFY(rig.choices().at(0)->isChecked());
    QVERIFY(rig.form->close());
    QVERIFY(rig.results().close());
    QVERIFY(rig.organizer().close());
    // Read after the windows have closed, so a click that was held back and delivered late would
    // be counted too.
    QCOMPARE(clicks.count(), 0);

    // The counter-check: the same click now arrives, so the zero above came from the lock and not
    // from a button that cannot be clicked.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(behind.isVisible());
}

void TestTestTaking::run_questionOrder_data()
{
    QTest::addColumn<bool>("random");
    QTest::addColumn<QTime>("clock");
    QTest::addColumn<QList<int>>("order");
    // The orders that the generator draws from these seeds.
    QTest::newRow("stored") << false << QTime(10, 20, 30, 400) << QList<int> { 0, 1, 2, 3 };
    // 10:20:30.400 is the seed 37230400. The first state drawn from it is 2970973249; times 4 and
    // divided by 2^32 that is 2.77, so question 2 comes first. The next draw is 0, which takes
    // question 0 from 0 1 3.
    QTest::newRow("random, 10:20:30.400") << true << QTime(10, 20, 30, 400) << QList<int> { 2, 0, 1, 3 };
    QTest::newRow("random, 23:59:59.999") << true << QTime(23, 59, 59, 999) << QList<int> { 2, 3, 0, 1 };
    QTest::newRow("random, 08:15:00.250") << true << QTime(8, 15, 0, 250) << QList<int> { 0, 3, 1, 2 };
}

void TestTestTaking::run_questionOrder()
{
    QFETCH(bool, random);
    QFETCH(QTime, clock);
    QFETCH(QList<int>, order);
    TakingRig rig;
    rig.test().randomOrder = random;
    // The clock must be fixed before the start, since the order depends on the time read from it.
    rig.run().setClock([clock] { return clock; });
    QVERIFY(rig.start());
    QVERIFY(!rig.organizer().isVisible());
    QList<int> shown;
    QStringList captions;
    // position counts the questions as shown, while currentQuestion is the index in the stored
    // test. The order is collected from the second while the first goes up by one each time.
    for (int p = 0; p < 4; ++p) {
        QCOMPARE(rig.runState().position, p);
        shown << rig.state->tests.currentQuestion;
        captions << rig.form->windowTitle();
        QCOMPARE(rig.form->liveComponents().size(), rig.test().questions[shown.last()].components.size());
        rig.next();
        // Also holds after the fourth question, where no other question follows and the results
        // appear instead.
        QVERIFY(rig.waitForNextQuestion());
    }
    QCOMPARE(shown, order);
    QCOMPARE(rig.runState().order, QuestionOrder(order.begin(), order.end()));
    QCOMPARE(captions.first(), QStringLiteral("Тест:Арифметика Вопрос №1 из 4"));
    QCOMPARE(captions.last(), QStringLiteral("Тест:Арифметика Вопрос №4 из 4"));
    QVERIFY(rig.results().isVisible());
    QVERIFY(!rig.form->isVisible());
}

void TestTestTaking::run_timeModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("label");
    QTest::newRow("whole test, 90 s") << int(TimeWholeTest) << 90 << QStringLiteral("время теста 01:30");
    QTest::newRow("whole test, 7500 s") << int(TimeWholeTest) << 7500 << QStringLiteral("время теста 125:00");
    // answerTime of the questions is left as the fixture has it, so the label shows their default
    // of 300 seconds.
    QTest::newRow("per question, default") << int(TimePerQuestion) << 300 << QStringLiteral("время вопроса 05:00");
    QTest::newRow("unlimited") << int(TimeUnlimited) << 90 << QString();
}

void TestTestTaking::run_timeModes()
{
    QFETCH(int, mode);
    QFETCH(int, seconds);
    QFETCH(QString, label);
    TakingRig rig;
    rig.test().timeMode = mode;
    rig.test().testTime = seconds;
    QVERIFY(rig.start());
    // With an hour between ticks the count-down stands still, and the single tick made by hand
    // below gives an exact number.
    rig.run().setTickInterval(3600 * 1000); // no tick while the test looks
    QuestionWindow &f = *rig.form;
    const bool timed = mode != TimeUnlimited;
    QCOMPARE(f.timePanel()->isVisible(), timed);
    QCOMPARE(rig.run().questionTimer().isActive(), timed);
    QCOMPARE(f.frameGeometry().size(), QSize(300, 200 + (timed ? 16 : 0))); // the outer size, frame included
    QCOMPARE(f.minimumSize(), f.maximumSize()); // a fixed border
    QCOMPARE(f.pos(), centredOnScreen(f));
    if (timed) {
        QCOMPARE(f.timeLabel()->text(), label);
        QCOMPARE(rig.run().remainingSeconds(), seconds);
        // QRect::bottom() is top + height - 1, so a strip that touches the lower edge ends at
        // height - 1.
        QCOMPARE(f.timePanel()->geometry().bottom(), f.height() - 1); // the strip lies under the question
    }
    // A question built later restarts only the per-question count-down.
    rig.run().questionTimerTick();
    // One tick has passed. After moving on, a whole test of 90 s must stand at 89, while a
    // per-question time of 300 must be back at 300.
    const int counted = timed ? seconds - 1 : rig.run().remainingSeconds();
    rig.next();
    QVERIFY(rig.waitForNextQuestion());
    if (timed) {
        QCOMPARE(rig.run().remainingSeconds(), mode == TimePerQuestion ? seconds : counted);
    }
    rig.form->close();
    QVERIFY(rig.results().isVisible());
    QVERIFY(f.timePanel()->isHidden());
    // Closing the question window without a password ends the run, and the timer has to stop with
    // it.
    QVERIFY(!rig.run().questionTimer().isActive());
    QVERIFY(f.minimumSize() != f.maximumSize()); // resizable again for the editor
}

void TestTestTaking::run_wholeTestTimeEndsTheRun()
{
    TakingRig rig;
    rig.test().timeMode = TimeWholeTest;
    rig.test().testTime = 3;
    QVERIFY(rig.start());
    rig.choose(0);
    rig.choose(1);
    rig.next(); // the first question is answered correctly
    QVERIFY(rig.waitForNextQuestion());
    // Sped up only after the first question has been left, so that its answer is scored before the
    // time ends. Three ticks of 5 ms then end the run.
    rig.run().setTickInterval(5);
    QTRY_VERIFY(rig.results().isVisible());
    QVERIFY(!rig.form->isVisible());
    // The list has one entry per question from the start, and positions not answered in time stay
    // false. One of four right gives the 25% below.
    QCOMPARE(rig.runState().positionCorrect, (QList<bool> { true, false, false, false }));
    QCOMPARE(rig.runState().answers[1], ChoiceStates(4, false));
    QCOMPARE(rig.results().resultLabel()->text(), QStringLiteral("25%"));
}

void TestTestTaking::run_questionTimeScoresWhatIsCheckedAndMovesOn()
{
    TakingRig rig;
    rig.test().timeMode = TimePerQuestion;
    // In this mode each question brings its own time, so the values are set per question and
    // testTime plays no part.
    rig.test().questions[0].answerTime = 2;
    // Large enough that the fast ticks cannot use it up while the checks below run: falling under
    // 99000 would take 1000 ticks of 5 ms, about five seconds.
    rig.test().questions[1].answerTime = 100000;
    QVERIFY(rig.start());
    QCOMPARE(rig.form->timeLabel()->text(), QStringLiteral("время вопроса 00:02"));
    rig.choose(0);
    rig.choose(1);
    // Set after both boxes are chosen; with only two ticks to go, the question could otherwise end
    // before the clicks.
    rig.run().setTickInterval(5);
    QTRY_COMPARE(rig.state->tests.currentQuestion, 1);
    QVERIFY(rig.waitForNextQuestion());
    QCOMPARE(rig.runState().positionCorrect[0], true);
    // The third flag belongs to the button that leads on. It has a place in the list because
    // answers are kept per record, not per choice.
    QCOMPARE(rig.runState().answers[0], (ChoiceStates { true, true, false }));
    QVERIFY(rig.run().remainingSeconds() > 99000); // restarted for the next question
    QVERIFY(rig.run().running());
}

void TestTestTaking::run_scoring_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<bool>("correct");
    QTest::addColumn<ChoiceStates>("answers");
    QTest::newRow("two boxes designed checked, both checked")
        << int(Shape::TwoBoxes) << QList<int> { 0, 1 } << true << ChoiceStates { true, true, false };
    QTest::newRow("two boxes designed checked, one checked")
        << int(Shape::TwoBoxes) << QList<int> { 1 } << false << ChoiceStates { false, true, false };
    QTest::newRow("radio buttons, the designed one")
        << int(Shape::Radios) << QList<int> { 1 } << true << ChoiceStates { false, true, false, false };
    QTest::newRow("radio buttons, another, then a wrong one")
        << int(Shape::Radios) << QList<int> { 1, 2 } << false << ChoiceStates { false, false, true, false };
    QTest::newRow("a label and NextQ alone")
        << int(Shape::LabelOnly) << QList<int> {} << true << ChoiceStates { false, false };
    QTest::newRow("no records") << int(Shape::Empty) << QList<int> {} << false << ChoiceStates {};
}

void TestTestTaking::run_scoring()
{
    QFETCH(int, shape);
    QFETCH(QList<int>, clicks);
    QFETCH(bool, correct);
    QFETCH(ChoiceStates, answers);
    TestPackage p;
    // The second question lets the run go on after the first, so that position 1 can be awaited as
    // the sign that the first was scored.
    p.tests = { makeTest("Один вопрос", { Shape(shape), Shape::LabelOnly }) };
    TakingRig rig(p);
    // A copy by value, taken before the start, to compare with the stored key once the question
    // has been scored.
    const ComponentRecords stored = rig.test().questions[0].components;
    if (Shape(shape) == Shape::Empty) {
        // No button to leave by: the question's time runs out.
        rig.test().timeMode = TimePerQuestion;
        rig.test().questions[0].answerTime = 1;
        rig.run().setTickInterval(5);
    }
    QVERIFY(rig.start());
    for (QAbstractButton *b : rig.choices()) {
        // The boxes are designed checked in the key, so showing them as stored would give the
        // answer away.
        QVERIFY(!b->isChecked()); // every answer starts clear
    }
    for (int k : clicks) {
        rig.choose(k);
    }
    if (Shape(shape) != Shape::Empty) {
        rig.next();
    }
    // Leaving by the button or by the time-out takes effect later through the event loop, so the
    // position is polled.
    QTRY_COMPARE(rig.runState().position, 1);
    QCOMPARE(rig.runState().positionCorrect[0], correct);
    QCOMPARE(rig.runState().answers[0], answers);
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(rig.test().questions[0].components[i].checked, stored[i].checked); // the key is never changed
    }
}

void TestTestTaking::run_scoresTheAnswersChosenByKeys_data()
{
    // Steps: "focus N" puts the keyboard on choice N, "space" and "down"
    // press those keys there, "program N" checks choice N from the program,
    // as a refresh of the window would, without the taker.
    QTest::addColumn<int>("shape");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("correct");
    QTest::addColumn<ChoiceStates>("answers");
    // The two boxes share no group, so each needs its own focus and its own Space.
    QTest::newRow("Space checks both boxes")
        << int(Shape::TwoBoxes) << QStringList { "focus 0", "space", "focus 1", "space" } << true
        << ChoiceStates { true, true, false };
    QTest::newRow("Space twice clears a box")
        << int(Shape::TwoBoxes) << QStringList { "focus 0", "space", "space", "focus 1", "space" } << false
        << ChoiceStates { false, true, false };
    // Down moves the focus and, in a radio group, checks the button it reaches: choice 0 gives way
    // to choice 1, the designed one.
    QTest::newRow("an arrow moves the choice to the designed one")
        << int(Shape::Radios) << QStringList { "focus 0", "space", "down" } << true
        << ChoiceStates { false, true, false, false };
    QTest::newRow("arrows move the choice past it")
        << int(Shape::Radios) << QStringList { "focus 0", "space", "down", "down" } << false
        << ChoiceStates { false, false, true, false };
    // Box 1 looks checked, yet only box 0 was chosen by the taker, so the recorded flags are true,
    // false, false and the question is wrong.
    QTest::newRow("a box the program checks is no answer")
        << int(Shape::TwoBoxes) << QStringList { "program 1", "focus 0", "space" } << false
        << ChoiceStates { true, false, false };
}

void TestTestTaking::run_scoresTheAnswersChosenByKeys()
{
    QFETCH(int, shape);
    QFETCH(QStringList, steps);
    QFETCH(bool, correct);
    QFETCH(ChoiceStates, answers);
    TestPackage p;
    p.tests = { makeTest("Один вопрос", { Shape(shape), Shape::LabelOnly }) };
    TakingRig rig(p);
    QVERIFY(rig.start());
    rig.form->activateWindow();
    // QApplication::focusWidget() is set only while a window is active, so the steps must wait for
    // the activation.
    QVERIFY(QTest::qWaitForWindowActive(rig.form.get()));
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("focus")) {
            rig.choices().at(words[1].toInt())->setFocus(Qt::TabFocusReason);
        } else if (words[0] == QLatin1String("program")) {
            rig.choices().at(words[1].toInt())->setChecked(true);
        } else {
            // Asked for anew at each step, because an arrow key moves the focus: two Down steps go
            // from choice 0 to 1 and then to 2.
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, words[0] == QLatin1String("space") ? Qt::Key_Space : Qt::Key_Down);
        }
    }
    // What the taker sees of the answers the keys chose is what is scored.
    const QList<QAbstractButton *> choices = rig.choices();
    // Rows with a program step are left out, since there the visible state and the recorded
    // answers differ on purpose.
    if (steps.filter(QStringLiteral("program")).isEmpty()) {
        for (int k = 0; k < choices.size(); ++k) {
            // The choices come before the button in these questions, so choice k and record k are
            // the same.
            QCOMPARE(choices[k]->isChecked(), answers[k]);
        }
    }
    QTest::keyClick(static_cast<QAbstractButton *>(rig.form->testButtons().first()), Qt::Key_Space); // "Далее"
    QTRY_COMPARE(rig.runState().position, 1);
    QCOMPARE(rig.runState().positionCorrect[0], correct);
    QCOMPARE(rig.runState().answers[0], answers);
}

void TestTestTaking::keyboard_enterAndSpacePressTheFocusedButtons()
{
    // A whole run with its results and analysis, every button and link
    // pressed from the keyboard where it has the focus.
    TakingRig rig;
    const auto press = [](QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The focus is set first, and the key then goes straight to that widget, so a widget that
        // does not react to the key makes the next wait fail.
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, key, modifiers);
    };
    // Without a current test that has questions, the link would do nothing.
    rig.state->tests.currentTest = 0;
    rig.taking->showOrganizer();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.organizer()));
    // The link is reached with Tab; a mouse click on it does not give it the focus.
    QCOMPARE(rig.organizer().startLink()->focusPolicy(), Qt::TabFocus);
    press(rig.organizer().startLink(), Qt::Key_Return); // "Пройти тест"
    QTRY_VERIFY(rig.form->isVisible());

    // Looked up for each press, because the buttons on the window belong to the question shown at
    // that moment.
    const auto next = [&rig] { return static_cast<QAbstractButton *>(rig.form->testButtons().first()); };
    press(next(), Qt::Key_Return);
    QTRY_COMPARE(rig.runState().position, 1);
    QVERIFY(rig.waitForNextQuestion());
    // The Enter key of the number pad has its own key code and carries the keypad modifier, so it
    // is tried apart from Return.
    press(next(), Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(rig.runState().position, 2);
    QVERIFY(rig.waitForNextQuestion());
    press(next(), Qt::Key_Space);
    QTRY_COMPARE(rig.runState().position, 3);
    QVERIFY(rig.waitForNextQuestion());
    press(next(), Qt::Key_Return);
    QTRY_VERIFY(rig.results().isVisible());

    press(rig.results().analysisLink(), Qt::Key_Space); // "Анализ теста"
    QTRY_VERIFY(rig.navigator().isVisible());
    // The analysis goes back to the first position, although the run ended at the last one.
    QTRY_COMPARE(rig.runState().position, 0);
    press(rig.navigator().nextButton(), Qt::Key_Return);
    QTRY_COMPARE(rig.runState().position, 1);
    press(rig.navigator().previousButton(), Qt::Key_Space);
    QTRY_COMPARE(rig.runState().position, 0);
    press(rig.navigator().finishButton(), Qt::Key_Return); // "Закончить анализ"
    QTRY_VERIFY(!rig.navigator().isVisible());
    QTRY_VERIFY(rig.results().isVisible());

    press(rig.results().toListLink(), Qt::Key_Return); // "К списку тестов"
    QTRY_VERIFY(!rig.results().isVisible());
    QVERIFY(rig.organizer().isVisible());
}

void TestTestTaking::run_abandon_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("byQuit"); // a "Quit" button rather than the close box
    QTest::newRow("no password") << QString() << QString() << true << false;
    QTest::newRow("the password") << QStringLiteral("Ключ 1") << QStringLiteral("Ключ 1") << true << false;
    // The comparison is exact: a different case here, an added space in the next row and a missing
    // letter in the last one are all refused.
    QTest::newRow("a wrong password") << QStringLiteral("Ключ 1") << QStringLiteral("ключ 1") << false << false;
    QTest::newRow("the password and more") << QStringLiteral("Ключ") << QStringLiteral("Ключ ") << false << false;
    QTest::newRow("Quit, no password") << QString() << QString() << true << true;
    QTest::newRow("Quit, a wrong password") << QStringLiteral("Ключ") << QStringLiteral("Клю") << false << true;
}

void TestTestTaking::run_abandon()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, ends);
    QFETCH(bool, byQuit);
    TakingRig rig;
    rig.test().timeMode = TimeWholeTest;
    rig.test().password.setText(password);
    ComponentRecords &third = rig.test().questions[2].components;
    // Appended at the end, so the earlier records keep their places. The third question now has
    // three records, and its new button is the second one in testButtons().
    third.append(makeComponent(ComponentKind::Button, 120, 120, "Выход", false, "Quit"));
    QVERIFY(rig.start());
    rig.choose(0);
    rig.choose(1);
    rig.next();
    QVERIFY(rig.waitForNextQuestion());

    bool asked = false;
    if (!password.isEmpty()) {
        // Must be set up before the close is requested: the password window is answered while the
        // call that opened it is still waiting.
        answerNext<TestPasswordDialog>([&](TestPasswordDialog *pass) {
            asked = true;
            QCOMPARE(pass->passwordEdit()->echoMode(), QLineEdit::Password);
            QVERIFY(pass->passwordEdit()->text().isEmpty());
            typeText(pass->passwordEdit(), typed);
            QTest::mouseClick(pass->okButton(), Qt::LeftButton);
        });
    }
    // The second question is left with nothing chosen, which makes it wrong. The run then stands
    // on the third, the one with the Quit button.
    rig.next();
    QVERIFY(rig.waitForNextQuestion());
    QCOMPARE(rig.runState().position, 2);
    if (byQuit) {
        QTest::mouseClick(rig.form->testButtons().at(1), Qt::LeftButton);
    } else {
        // close() itself reports the outcome: it returns false when the password is refused and
        // the window stays.
        QCOMPARE(rig.form->close(), ends);
    }
    // The password window may appear only if the test has a password, whichever way the run is
    // left.
    QCOMPARE(asked, !password.isEmpty());
    QCOMPARE(rig.results().isVisible(), ends);
    QCOMPARE(rig.form->isVisible(), !ends);
    QCOMPARE(rig.run().running(), !ends);
    QCOMPARE(rig.run().questionTimer().isActive(), !ends); // a refused close keeps the time running
    if (ends) {
        // The shown question and those after it are not answered.
        QCOMPARE(rig.runState().positionCorrect, (QList<bool> { true, false, false, false }));
        QCOMPARE(rig.runState().answers[2], ChoiceStates(3, false));
        QCOMPARE(rig.runState().answers[3], ChoiceStates(2, false));
    }
}

void TestTestTaking::run_timeOutClosesThePasswordWindow()
{
    TakingRig rig;
    rig.test().timeMode = TimeWholeTest;
    rig.test().testTime = 3;
    rig.test().password.setText(QStringLiteral("секрет"));
    QVERIFY(rig.start());
    // Taken before the run ends, so that the same window can be checked afterwards.
    TestPasswordDialog &pass = rig.taking->passwordWindow();
    bool asked = false;
    answerNext<TestPasswordDialog>([&](TestPasswordDialog *p) {
        asked = true;
        typeText(p->passwordEdit(), QStringLiteral("секрет")); // typed, never confirmed
        // Sped up from inside the password window, so the time runs out while that window is open
        // and the typed text is not yet confirmed.
        rig.run().setTickInterval(5);
    });
    // The close is refused because no password was confirmed, yet the question window is gone
    // afterwards: the time-out ended the run, not this request.
    QVERIFY(!rig.form->close()); // returns once the time has closed the password window
    QVERIFY(asked);
    QVERIFY(!pass.isVisible());
    QVERIFY(rig.results().isVisible());
    QVERIFY(!rig.form->isVisible());
    QVERIFY(!rig.run().running());
    QCOMPARE(rig.runState().positionCorrect, QList<bool>(4, false));
}

void TestTestTaking::idle_noTimerRunsWhileNothingIsDue()
{
    TakingRig rig;
    // A timed mode is needed, because an unlimited run has no active timer to find.
    rig.test().timeMode = TimePerQuestion;
    QCOMPARE(runningTimers(rig), QStringList());
    rig.taking->showOrganizer();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.organizer()));
    QCOMPARE(runningTimers(rig), QStringList()); // the organizer waits without polling

    QVERIFY(rig.start());
    QCOMPARE(runningTimers(rig), QStringList { "run/QTimer" }); // a timed run keeps its time
    QVERIFY(rig.form->close());
    QVERIFY(rig.results().isVisible());
    // The question timer must have left the list as the blinking timer came in; the comparison is
    // with the complete list, so one leftover timer fails it.
    QCOMPARE(runningTimers(rig), QStringList { "Testresults/Timer1" }); // the percentage blinks
    QVERIFY(rig.results().close());
    QVERIFY(rig.organizer().close());
    // Closing the results has to stop the blinking as well, or a hidden window would keep waking
    // the program.
    QCOMPARE(runningTimers(rig), QStringList());
}

// Widgets need a QApplication, which this macro creates before the slots run.
QTEST_MAIN(TestTestTaking)
#include "tst_testtaking.moc"
