/*
 * Tests what a taker sees after a run: the results window, the analysis it leads to, the tick
 * pictures drawn there, and the dialog that sets a package's password. The window tests build a
 * TakingRig each, bring its run to an end or set its state by hand, then compare the windows with
 * the recorded run state. Modal windows block their caller, so answers to them are queued before
 * the click or exec that opens them, and dropped again after each test. The tick colours checked
 * alone in one test are what the analysis test looks for in grabs of the question window.
 */
#include "modalhelper.h"
#include "takingfixture.h"

#include "testeditor/packagepassword.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace zorvo;
using namespace zorvo::testing;

// Lets AnswerMark travel through a test data column. The declaration has to stand outside every
// namespace.
Q_DECLARE_METATYPE(zorvo::AnswerMark)

namespace {

// nearbyint in the default rounding mode takes halves to the even number: 185 gives 92.5 and so
// 92, while 187 gives 93.5 and so 94. Integer division would give 93 for the second.
int halfRounded(int v)
{
    return int(std::nearbyint(v / 2.0));
}

// Measures the window with its frame, as pos() of a top-level window is also the frame's corner.
QPoint centredOnScreen(const QWidget &w)
{
    return centredTopLeft(w.screen()->geometry().size(), w.frameGeometry().size());
}

// A pixel of the tick's ink, and one of its white ground.
QPoint tickInk()
{
    // Scans row by row and returns the first pixel that is not white, the mask leaving alpha out.
    // An all-white picture would give (0, 0).
    const QImage tick = tickPicture(AnswerMark::Right);
    for (int y = 0; y < tick.height(); ++y) {
        for (int x = 0; x < tick.width(); ++x) {
            if ((tick.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                return { x, y };
            }
        }
    }
    return {};
}

// Answers every showing of the test password window with the text, until
// the test's cleanup cancels it; counts the showings.
void answerPasswords(int *asked, const QString &typed)
{
    answerNext<TestPasswordDialog>([asked, typed](TestPasswordDialog *pass) {
        ++*asked;
        // Queues the next answer before this one is given, as the click on Ok may lead straight to
        // another password window. So one answer is still pending after the last window, and the
        // counter must outlive it.
        answerPasswords(asked, typed);
        typeText(pass->passwordEdit(), typed);
        QTest::mouseClick(pass->okButton(), Qt::LeftButton);
    });
}

// A run of the fixture's test 0 left at once: the results of no answers.
bool endRunAtOnce(TakingRig &rig)
{
    // Stops at the first step that fails, so true means the run started, its form closed and the
    // results came up.
    return rig.start() && rig.form->close() && rig.results().isVisible();
}

} // namespace

class TestResultsWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    // Runs after every data row, failed ones too, so an answer left queued by one row cannot act
    // on a window of the next.
    void cleanup() { cancelPendingAnswers(); }

    void results_percentage_data();
    void results_percentage();
    void results_blinks();
    void results_passwordGuardsEveryWayOut_data();
    void results_passwordGuardsEveryWayOut();
    void analysis_ticksAndBounds();
    void analysis_buttonsOfTheQuestionDoNothing();
    void tickPictures_data();
    void tickPictures();
    void packagePassword_data();
    void packagePassword();
};

void TestResultsWindow::results_percentage_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("5 of 7") << 5 << 7 << QStringLiteral("71%");
    // 12.5 goes down to 12 and 37.5 up to 38. Rounding halves up would fail this row with 13, and
    // cutting the fraction off would fail the next with 37.
    QTest::newRow("1 of 8, half to even") << 1 << 8 << QStringLiteral("12%");
    QTest::newRow("3 of 8, half to even") << 3 << 8 << QStringLiteral("38%");
    QTest::newRow("0 of 3") << 0 << 3 << QStringLiteral("0%");
    // With no positions there is nothing to divide by, and the result counts as full.
    QTest::newRow("no positions") << 0 << 0 << QStringLiteral("100%");
}

void TestResultsWindow::results_percentage()
{
    QFETCH(int, correct);
    QFETCH(int, total);
    QFETCH(QString, text);
    TakingRig rig;
    ResultsWindow &r = rig.results();
    // Checked before the first show, because showing the window replaces this title with the
    // test's name.
    QCOMPARE(r.windowTitle(), QStringLiteral("Результаты теста"));
    rig.state->tests.currentTest = 0;
    rig.runState().positionCorrect = QList<bool>(total, false);
    // Fills from the end: 5 of 7 sets positions 6 down to 2 and leaves 0 and 1 wrong. The
    // percentage must come from a count over the whole list.
    for (int p = 0; p < correct; ++p) {
        rig.runState().positionCorrect[total - 1 - p] = true;
    }
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    QCOMPARE(r.windowTitle(), QStringLiteral("Арифметика"));
    QCOMPARE(r.size(), QSize(201, 293));
    QCOMPARE(r.pos(), centredOnScreen(r));
    QLabel *label = r.resultLabel();
    QCOMPARE(label->text(), text);
    QCOMPARE(label->size(), label->sizeHint());
    // Each half is rounded by itself. A label 103 wide stands at 92 - 52 = 40, where rounding half
    // of the difference, 82, would give 41.
    QCOMPARE(label->x(), halfRounded(185) - halfRounded(label->width()));
    QCOMPARE(label->y(), 104);
    QCOMPARE(label->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(label->font().pixelSize(), 53);
    QVERIFY(label->font().bold());
    QCOMPARE(r.introLabel()->text(), QStringLiteral("Вы прошли тест    и правильно       ответили на"));
    QCOMPARE(r.questionsLabel()->text(), QStringLiteral("вопросов"));
    QCOMPARE(r.toListLink()->text(), QStringLiteral("К списку тестов"));
    QCOMPARE(r.toListLink()->pos(), QPoint(58, 248));
    QCOMPARE(r.analysisLink()->text(), QStringLiteral("Анализ теста"));
    QCOMPARE(r.analysisLink()->pos(), QPoint(64, 271));
    QCOMPARE(r.analysisLink()->toolTip(), QStringLiteral("Нажмите здесь чтобы произвести анализ теста"));
}

void TestResultsWindow::results_blinks()
{
    TakingRig rig;
    ResultsWindow &r = rig.results();
    QCOMPARE(r.blinkTimer()->interval(), 500);
    QVERIFY(!r.blinkTimer()->isActive()); // it blinks only while it is shown
    QCOMPARE(r.resultColor(), QColor(Qt::red));
    // Shortened only after the default has been checked, so that both colour changes come quickly.
    r.blinkTimer()->setInterval(5);
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    QVERIFY(r.blinkTimer()->isActive());
    QTRY_COMPARE(r.resultColor(), QColor(Qt::black));
    QTRY_COMPARE(r.resultColor(), QColor(Qt::red));
    r.hide();
    QVERIFY(!r.blinkTimer()->isActive());
}

void TestResultsWindow::results_passwordGuardsEveryWayOut_data()
{
    QTest::addColumn<QString>("way");
    // Counts password windows for one way out when each is answered rightly. A wrong answer stops
    // every way at the first window.
    QTest::addColumn<int>("asks"); // with the right password
    QTest::newRow("analysis") << QStringLiteral("analysis") << 1;
    QTest::newRow("close box") << QStringLiteral("close") << 1;
    // One click on the link asks twice: for leaving to the list, and for the close that follows
    // from it.
    QTest::newRow("to the test list, then the close") << QStringLiteral("list") << 2;
}

void TestResultsWindow::results_passwordGuardsEveryWayOut()
{
    QFETCH(QString, way);
    QFETCH(int, asks);
    TakingRig rig;
    QVERIFY(endRunAtOnce(rig));
    // Set once the results are already up, so the windows counted below come from leaving them and
    // not from the run.
    rig.test().password.setText(QStringLiteral("пароль"));
    ResultsWindow &r = rig.results();
    const auto takeWay = [&] {
        if (way == QLatin1String("analysis")) {
            QTest::mouseClick(r.analysisLink(), Qt::LeftButton, {}, QPoint(3, 3));
        } else if (way == QLatin1String("close")) {
            r.close();
        } else {
            QTest::mouseClick(r.toListLink(), Qt::LeftButton, {}, QPoint(3, 3));
        }
    };

    int asked = 0;
    // Differs from the password in the first letter's case only, so the comparison must be
    // case-sensitive.
    answerPasswords(&asked, QStringLiteral("Пароль"));
    takeWay();
    QCOMPARE(asked, 1);
    QVERIFY(r.isVisible());
    QVERIFY(!rig.navigator().isVisible());
    QVERIFY(!rig.organizer().isVisible());
    // The wrong answer has queued itself again. Left there, it could answer the window meant for
    // the right password.
    cancelPendingAnswers();

    asked = 0;
    answerPasswords(&asked, QStringLiteral("пароль"));
    takeWay();
    QCOMPARE(asked, asks);
    QVERIFY(!r.isVisible());
    // Analysis brings back the question form with the navigator; the other two ways end at the
    // organizer.
    const bool analysis = way == QLatin1String("analysis");
    QCOMPARE(rig.navigator().isVisible(), analysis);
    QCOMPARE(rig.form->isVisible(), analysis);
    QCOMPARE(rig.organizer().isVisible(), !analysis);
}

void TestResultsWindow::analysis_ticksAndBounds()
{
    TakingRig rig;
    QVERIFY(rig.start());
    rig.choose(0); // the first of two designed boxes only
    rig.next();
    QVERIFY(rig.waitForNextQuestion());
    rig.choose(2); // a wrong radio button
    // Position 1 is showing, so three steps pass 2 and 3 and then end the run. The first two
    // answers are wrong and the other two positions count as right, hence 2 of 4, or 50%.
    for (int p = 1; p < 4; ++p) {
        rig.next();
        QVERIFY(rig.waitForNextQuestion());
    }
    QVERIFY(rig.results().isVisible());
    QCOMPARE(rig.results().resultLabel()->text(), QStringLiteral("50%"));
    // Copies taken before the analysis, to show at the end of each round that it changed neither
    // the marks nor the answers.
    const QList<bool> recorded = rig.runState().positionCorrect;
    const QList<ChoiceStates> answers = rig.runState().answers;

    AnalysisNavigator &nav = rig.navigator();
    QuestionWindow &f = *rig.form;
    const QPoint ink = tickInk();
    // Takes a control's corner and samples the form where the tick beside it has ink. Exact
    // colours can be compared because the pictures have no blended edge pixels.
    const auto tickAt = [&](int left, int top) {
        const QImage shot = f.grab().toImage();
        return shot.pixelColor(tickOrigin(left, top) + ink);
    };
    // Samples the top left corner of the tick's picture, which is ground and not ink.
    const auto groundAt = [&](int left, int top) { return f.grab().toImage().pixelColor(tickOrigin(left, top)); };

    for (int round = 0; round < 2; ++round) { // the analysis gives the same ticks every time
        QTest::mouseClick(rig.results().analysisLink(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(nav.isVisible());
        QVERIFY(nav.isModal());
        QCOMPARE(nav.windowTitle(), QStringLiteral("Навигатор"));
        QVERIFY(!rig.results().isVisible());
        QVERIFY(f.isVisible());
        QVERIFY(rig.runState().analysisMode);
        // The navigator is visible before the analysis has started, so the position and title are
        // read only after this wait.
        QTRY_VERIFY(nav.analysisStarted());
        QVERIFY(nav.marksTimer()->isActive());
        QVERIFY(!rig.results().blinkTimer()->isActive());
        QCOMPARE(rig.runState().position, 0);
        QCOMPARE(rig.state->tests.currentQuestion, 0);
        QCOMPARE(f.windowTitle(), QStringLiteral("Тест:Арифметика Вопрос №1 из 4"));
        // The taker checked only the first box, so finding every box checked shows the designed
        // answer in place of the taker's.
        for (QAbstractButton *b : rig.choices()) {
            QVERIFY(b->isChecked()); // the answer key
        }
        // The ticks come some time after the question does; a grab made earlier would miss them.
        QTRY_COMPARE(rig.taking->runner()->marksOverlay()->marks().size(), 2);
        QCOMPARE(tickAt(20, 20), tickColor(AnswerMark::Right)); // checked and correct: green
        QCOMPARE(tickAt(20, 60), tickColor(AnswerMark::Missed)); // correct, not checked: blue
        QCOMPARE(groundAt(20, 20), f.windowColor()); // white lets the window show

        QTest::mouseClick(nav.previousButton(), Qt::LeftButton);
        QCOMPARE(rig.runState().position, 0); // nothing before the first

        QTest::mouseClick(nav.nextButton(), Qt::LeftButton);
        QCOMPARE(rig.runState().position, 1);
        QCOMPARE(rig.state->tests.currentQuestion, 1);
        QCOMPARE(f.windowTitle(), QStringLiteral("Тест:Арифметика Вопрос №2 из 4"));
        QTRY_COMPARE(rig.taking->runner()->marksOverlay()->marks().size(), 2);
        QCOMPARE(tickAt(20, 80), tickColor(AnswerMark::Wrong)); // the taker's wrong choice: red
        QCOMPARE(tickAt(20, 50), tickColor(AnswerMark::Missed)); // the designed one: blue
        // The choice at 20 was neither designed nor taken, so its place must show none of the
        // three tick colours.
        const QColor none = tickAt(20, 20);
        QVERIFY(none != tickColor(AnswerMark::Right) && none != tickColor(AnswerMark::Missed)
                && none != tickColor(AnswerMark::Wrong));

        QTest::mouseClick(nav.nextButton(), Qt::LeftButton);
        QTest::mouseClick(nav.nextButton(), Qt::LeftButton);
        QCOMPARE(rig.runState().position, 3);
        QTRY_VERIFY(rig.taking->runner()->marksOverlay()->marks().isEmpty()); // a label question has no ticks
        QTest::mouseClick(nav.nextButton(), Qt::LeftButton);
        QCOMPARE(rig.runState().position, 3); // nothing after the last
        QCOMPARE(rig.state->tests.currentQuestion, 3);

        QTest::mouseClick(nav.finishButton(), Qt::LeftButton);
        QVERIFY(!nav.isVisible());
        QVERIFY(!nav.marksTimer()->isActive()); // nothing runs once the analysis is over
        QVERIFY(!f.isVisible());
        QVERIFY(!rig.runState().analysisMode);
        QVERIFY(rig.results().isVisible());
        QCOMPARE(rig.results().resultLabel()->text(), QStringLiteral("50%"));
        QCOMPARE(rig.runState().positionCorrect, recorded);
        QCOMPARE(rig.runState().answers, answers);
    }
}

void TestResultsWindow::analysis_buttonsOfTheQuestionDoNothing()
{
    TakingRig rig;
    QVERIFY(endRunAtOnce(rig));
    const QList<bool> recorded = rig.runState().positionCorrect;
    QTest::mouseClick(rig.results().analysisLink(), Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_VERIFY(rig.navigator().analysisStarted());
    QVERIFY(!rig.run().questionTimer().isActive());

    // A "NextQ" and a "Quit" button, reached past the navigator's modality.
    rig.form->testButtons().first()->runAction();
    // Changes the action in place, so the same button now takes the Quit path.
    rig.form->liveComponents()[2].action.setRawText("Quit");
    rig.form->testButtons().first()->runAction();
    // Gives a queued step to another question, or a queued close, time to happen before the state
    // is checked.
    QTest::qWait(20);
    QCOMPARE(rig.runState().position, 0);
    QVERIFY(!rig.runState().nextQuestionPending);
    QCOMPARE(rig.runState().positionCorrect, recorded);
    QVERIFY(rig.form->isVisible());
    QVERIFY(rig.navigator().isVisible());
    // Closing the navigator's window must lead back to the results just as its finish button does.
    rig.navigator().close();
    QVERIFY(rig.results().isVisible());
}

void TestResultsWindow::tickPictures_data()
{
    QTest::addColumn<AnswerMark>("mark");
    QTest::addColumn<QColor>("color");
    QTest::newRow("wrong") << AnswerMark::Wrong << QColor(255, 0, 0);
    QTest::newRow("missed") << AnswerMark::Missed << QColor(0, 0, 255);
    // Dark green, with 128 and not the 255 of Qt::green.
    QTest::newRow("right") << AnswerMark::Right << QColor(0, 128, 0);
}

void TestResultsWindow::tickPictures()
{
    QFETCH(AnswerMark, mark);
    QFETCH(QColor, color);
    const QImage tick = tickPicture(mark);
    QCOMPARE(tick.size(), QSize(30, 30));
    int ink = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const QColor c = tick.pixelColor(x, y);
            // Each pixel is either white or exactly the mark's colour; a smoothed edge would fail
            // here.
            QVERIFY(c == QColor(Qt::white) || c == color);
            ink += c == color;
        }
    }
    QVERIFY(ink > 60);
    // The point is found in the Right picture but must be ink for every mark, as the analysis test
    // samples all three there.
    QCOMPARE(tick.pixelColor(tickInk()), color);
    // The tick starts 2 to the left of the control and 10 below its top, less the tool window's
    // frame margins.
    QCOMPARE(tickOrigin(20, 20), QPoint(20 - 2 - ToolWindowFrame.left(), 20 + 10 - ToolWindowFrame.top()));
}

void TestResultsWindow::packagePassword_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed"); // replaces the field; null: Cancel
    QTest::addColumn<QString>("after");
    QTest::newRow("Ok stores") << QStringLiteral("старый") << QStringLiteral("Новый 2") << QStringLiteral("Новый 2");
    QTest::newRow("Cancel keeps") << QStringLiteral("старый") << QString() << QStringLiteral("старый");
    // An empty literal is not null, so this row clears the field and clicks Ok, while the null
    // string above means Cancel.
    QTest::newRow("empty removes") << QStringLiteral("старый") << QStringLiteral("") << QString();
    QTest::newRow("cut to 255") << QString() << QString(300, QChar(u'ж')) << QString(255, QChar(u'ж'));
}

void TestResultsWindow::packagePassword()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    TestPackage package;
    package.header.packagePassword.setText(before);
    PackagePasswordDialog form(package);
    QCOMPARE(form.windowTitle(), QStringLiteral("Безопасность"));
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QString shown;
    // Queued before exec, which does not return until the dialog is closed.
    answerNext<PackagePasswordDialog>([&](PackagePasswordDialog *w) {
        shown = w->passwordEdit()->text();
        QCOMPARE(w->passwordEdit()->echoMode(), QLineEdit::Password);
        if (typed.isNull()) {
            // Changes the field first, so that Cancel has something to throw away.
            w->passwordEdit()->setText(QStringLiteral("не то"));
            QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
            return;
        }
        w->passwordEdit()->clear();
        // The 300-letter text is set in one step; the short ones go in as typed keys.
        if (typed.size() > 20) {
            w->passwordEdit()->setText(typed);
        } else {
            typeText(w->passwordEdit(), typed);
        }
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
    });
    form.exec();
    QCOMPARE(shown, before);
    QCOMPARE(package.header.packagePassword.text(), after);
    // The stored length is kept beside the text and must agree with it: 255 after the cut, 0 once
    // removed.
    QCOMPARE(int(package.header.packagePassword.length), int(after.size()));
}

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included after
// it.
QTEST_MAIN(TestResultsWindow)
#include "tst_results.moc"
