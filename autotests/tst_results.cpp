/*
 * Drives the windows that follow a test run: the results with their percentage, the analysis
 * opened from them and the password prompt on the ways out, then the tick pictures and the window
 * that edits the package password. The window cases on results and analysis build their own
 * TakingRig, either setting the run state by hand or playing the fixture's test, then click real
 * widgets and read back state, texts and grabbed pixels. A modal window blocks its caller, so its
 * answer is queued before the action that opens it. Answers still pending are cancelled after each
 * case.
 */
#include "modalhelper.h"
#include "takingfixture.h"

#include "quiz/editor/packagepassword.h"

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

// Lets the enum travel in a QVariant, which the AnswerMark column of tickPictures needs. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(zorvo::AnswerMark)

namespace {

// nearbyint follows the current rounding mode, by default half to even: 185 gives 92.5 and then
// 92, and 203 gives 101.5 and then 102.
int HalfRounded(int v)
{
    return int(std::nearbyint(v / 2.0));
}

// Expects centring on the full screen geometry, with the window frame counted in the size.
QPoint CentredOnScreen(const QWidget &w)
{
    return CentredTopLeft(w.screen()->geometry().size(), w.frameGeometry().size());
}

// A pixel of the tick's ink, and one of its white ground.
QPoint TickInk()
{
    const QImage tick = TickPicture(AnswerMark::Right);
    for (int y = 0; y < tick.height(); ++y) {
        for (int x = 0; x < tick.width(); ++x) {
            // The mask drops the alpha byte, so opaque white 0xFFFFFFFF still counts as ground.
            // The scan goes row by row and stops at the topmost ink pixel.
            if ((tick.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                return { x, y };
            }
        }
    }
    // Without any ink this is (0, 0), a white pixel, and the colour comparisons built on it fail.
    return {};
}

// Answers every showing of the test password window with the text, until
// the test's cleanup cancels it; counts the showings.
void AnswerPasswords(int *asked, const QString &typed)
{
    // The next answer is queued before Ok is clicked, because that click can lead straight to a
    // second prompt, as on the way to the test list. The counter is held by pointer and must
    // outlive the pending answer; the text is copied.
    answerNext<Tpass>([asked, typed](Tpass *pass) {
        ++*asked;
        AnswerPasswords(asked, typed);
        typeText(pass->PassEdit(), typed);
        QTest::mouseClick(pass->OkButton(), Qt::LeftButton);
    });
}

// A run of the fixture's test 0 left at once: the results of no answers.
bool EndRunAtOnce(TakingRig &rig)
{
    // The steps depend on each other and stop at the first failure: the run must start, the form
    // must accept the close, and that close must bring up the results.
    return rig.start() && rig.form->close() && rig.results().isVisible();
}

} // namespace

class TestTestResults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontSubstitutions(); }
    // Runs after each data row too, so an unused answer can't reach a window of the next row.
    // AnswerPasswords leaves one pending by design.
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

void TestTestResults::results_percentage_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    // 5 / 7 is 71.43 percent, shown as 71%.
    QTest::newRow("5 of 7") << 5 << 7 << QStringLiteral("71%");
    QTest::newRow("1 of 8, half to even") << 1 << 8 << QStringLiteral("12%");
    QTest::newRow("3 of 8, half to even") << 3 << 8 << QStringLiteral("38%");
    QTest::newRow("0 of 3") << 0 << 3 << QStringLiteral("0%");
    // With nothing to divide by, the result is defined as 100%.
    QTest::newRow("no positions") << 0 << 0 << QStringLiteral("100%");
}

void TestTestResults::results_percentage()
{
    QFETCH(int, correct);
    QFETCH(int, total);
    QFETCH(QString, text);
    TakingRig rig;
    TTestresults &r = rig.results();
    QCOMPARE(r.windowTitle(), QStringLiteral("Результаты теста"));
    // No run is played here: the test index and the flags are all that the window needs, and
    // showing it swaps the general title for the name of the test.
    rig.state->tests.CurrentTest = 0;
    rig.runState().PositionCorrect = QList<bool>(total, false);
    for (int p = 0; p < correct; ++p) {
        // Fills from the end, so 5 of 7 sets indexes 6 down to 2. The count has to matter, not
        // where the right answers stand.
        rig.runState().PositionCorrect[total - 1 - p] = true;
    }
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    QCOMPARE(r.windowTitle(), QStringLiteral("Арифметика"));
    QCOMPARE(r.size(), QSize(201, 293));
    QCOMPARE(r.pos(), CentredOnScreen(r));
    QLabel *label = r.ResultLabel();
    QCOMPARE(label->text(), text);
    QCOMPARE(label->size(), label->sizeHint());
    // The label is centred in a width of 185, not in the 201 of the window, and each half is
    // rounded by itself. A label 60 wide would stand at 92 - 30 = 62.
    QCOMPARE(label->x(), HalfRounded(185) - HalfRounded(label->width()));
    QCOMPARE(label->y(), 104);
    QCOMPARE(label->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(label->font().pixelSize(), 53);
    QVERIFY(label->font().bold());
    QCOMPARE(r.Label1()->text(), QStringLiteral("Вы прошли тест    и правильно       ответили на"));
    QCOMPARE(r.Label3()->text(), QStringLiteral("вопросов"));
    QCOMPARE(r.RxLabel1()->text(), QStringLiteral("К списку тестов"));
    QCOMPARE(r.RxLabel1()->pos(), QPoint(58, 248));
    QCOMPARE(r.RxLabel2()->text(), QStringLiteral("Анализ теста"));
    QCOMPARE(r.RxLabel2()->pos(), QPoint(64, 271));
    QCOMPARE(r.RxLabel2()->toolTip(), QStringLiteral("Нажмите здесь чтобы произвести анализ теста"));
}

void TestTestResults::results_blinks()
{
    TakingRig rig;
    TTestresults &r = rig.results();
    QCOMPARE(r.Timer1()->interval(), 500);
    QVERIFY(!r.Timer1()->isActive()); // it blinks only while it is shown
    QCOMPARE(r.resultColor(), QColor(Qt::red));
    // A short interval keeps the case quick; the real one was checked above. Seeing black and then
    // red again proves that the colour goes both ways.
    r.Timer1()->setInterval(5);
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    QVERIFY(r.Timer1()->isActive());
    QTRY_COMPARE(r.resultColor(), QColor(Qt::black));
    QTRY_COMPARE(r.resultColor(), QColor(Qt::red));
    r.hide();
    QVERIFY(!r.Timer1()->isActive());
}

void TestTestResults::results_passwordGuardsEveryWayOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("asks"); // with the right password
    QTest::newRow("analysis") << QStringLiteral("analysis") << 1;
    QTest::newRow("close box") << QStringLiteral("close") << 1;
    // Two prompts: the link asks first, and the close that it leads to asks again.
    QTest::newRow("to the test list, then the close") << QStringLiteral("list") << 2;
}

void TestTestResults::results_passwordGuardsEveryWayOut()
{
    QFETCH(QString, way);
    QFETCH(int, asks);
    TakingRig rig;
    QVERIFY(EndRunAtOnce(rig));
    // Set only after the run has ended, because EndRunAtOnce queues no answer for a prompt.
    rig.test().Password.setText(QStringLiteral("пароль"));
    TTestresults &r = rig.results();
    const auto takeWay = [&] {
        if (way == QLatin1String("analysis")) {
            QTest::mouseClick(r.RxLabel2(), Qt::LeftButton, {}, QPoint(3, 3));
        } else if (way == QLatin1String("close")) {
            r.close();
        } else {
            QTest::mouseClick(r.RxLabel1(), Qt::LeftButton, {}, QPoint(3, 3));
        }
    };

    int asked = 0;
    // Differs from the password just in the case of its first letter. The refusal must come after
    // one prompt and leave every window as it was, on the list way too, which never gets to its
    // second prompt.
    AnswerPasswords(&asked, QStringLiteral("Пароль"));
    takeWay();
    QCOMPARE(asked, 1);
    QVERIFY(r.isVisible());
    QVERIFY(!rig.navigator().isVisible());
    QVERIFY(!rig.organizer().isVisible());
    // The answerer has queued itself again with the wrong text and would take the next prompt
    // before the right one could.
    cancelPendingAnswers();

    asked = 0;
    AnswerPasswords(&asked, QStringLiteral("пароль"));
    takeWay();
    QCOMPARE(asked, asks);
    QVERIFY(!r.isVisible());
    // Analysis leads to the navigator with the question form; the two other ways lead to the
    // organizer. Exactly one of the two sides may be visible.
    const bool analysis = way == QLatin1String("analysis");
    QCOMPARE(rig.navigator().isVisible(), analysis);
    QCOMPARE(rig.form->isVisible(), analysis);
    QCOMPARE(rig.organizer().isVisible(), !analysis);
}

void TestTestResults::analysis_ticksAndBounds()
{
    TakingRig rig;
    QVERIFY(rig.start());
    rig.choose(0); // the first of two designed boxes only
    rig.next();
    QVERIFY(rig.waitForNextQuestion());
    rig.choose(2); // a wrong radio button
    // Leaves positions 1 to 3 in turn; the last two get no answer. The final step opens the
    // results, where 50% means that two of the four positions count as right.
    for (int p = 1; p < 4; ++p) {
        rig.next();
        QVERIFY(rig.waitForNextQuestion());
    }
    QVERIFY(rig.results().isVisible());
    QCOMPARE(rig.results().ResultLabel()->text(), QStringLiteral("50%"));
    // Copies taken before the analysis, which walks through the same questions with the answer key
    // checked and must not write that key into the run.
    const QList<bool> recorded = rig.runState().PositionCorrect;
    const QList<Tboo> answers = rig.runState().Answers;

    TAnalisForm &nav = rig.navigator();
    Tdesignform &f = *rig.form;
    const QPoint ink = TickInk();
    // Takes the position of a choice and reads the form's pixel where the ink of its tick would
    // be. The form is grabbed anew on each call, so the colour belongs to the question now shown.
    const auto tickAt = [&](int left, int top) {
        const QImage shot = f.grab().toImage();
        return shot.pixelColor(TickOrigin(left, top) + ink);
    };
    // The top left pixel of a tick is white in the picture, so on the form it must show what lies
    // beneath.
    const auto groundAt = [&](int left, int top) { return f.grab().toImage().pixelColor(TickOrigin(left, top)); };

    for (int round = 0; round < 2; ++round) { // the analysis gives the same ticks every time
        QTest::mouseClick(rig.results().RxLabel2(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(nav.isVisible());
        QVERIFY(nav.isModal());
        QCOMPARE(nav.windowTitle(), QStringLiteral("Навигатор"));
        QVERIFY(!rig.results().isVisible());
        QVERIFY(f.isVisible());
        QVERIFY(rig.runState().AnalysisMode);
        // Polled, because the analysis may start only after the navigator is already visible, and
        // the checks below read what the start sets up.
        QTRY_VERIFY(nav.AnalysisStarted());
        QVERIFY(nav.Timer1()->isActive());
        QVERIFY(!rig.results().Timer1()->isActive());
        QCOMPARE(rig.runState().Position, 0);
        QCOMPARE(rig.state->tests.CurrentQuestion, 0);
        QCOMPARE(f.windowTitle(), QStringLiteral("Тест:Арифметика Вопрос №1 из 4"));
        // Both boxes are checked although the taker chose one. The boxes show the right answer,
        // and just the ticks tell what was chosen.
        for (QAbstractButton *b : rig.choices()) {
            QVERIFY(b->isChecked()); // the answer key
        }
        QTRY_COMPARE(rig.taking->runner()->marksOverlay()->marks().size(), 2);
        QCOMPARE(tickAt(20, 20), TickColor(AnswerMark::Right)); // checked and correct: green
        QCOMPARE(tickAt(20, 60), TickColor(AnswerMark::Missed)); // correct, not checked: blue
        QCOMPARE(groundAt(20, 20), f.windowColor()); // white lets the window show

        QTest::mouseClick(nav.SpeedButton1(), Qt::LeftButton);
        QCOMPARE(rig.runState().Position, 0); // nothing before the first

        QTest::mouseClick(nav.SpeedButton2(), Qt::LeftButton);
        QCOMPARE(rig.runState().Position, 1);
        QCOMPARE(rig.state->tests.CurrentQuestion, 1);
        QCOMPARE(f.windowTitle(), QStringLiteral("Тест:Арифметика Вопрос №2 из 4"));
        QTRY_COMPARE(rig.taking->runner()->marksOverlay()->marks().size(), 2);
        QCOMPARE(tickAt(20, 80), TickColor(AnswerMark::Wrong)); // the taker's wrong choice: red
        QCOMPARE(tickAt(20, 50), TickColor(AnswerMark::Missed)); // the designed one: blue
        // The first choice was neither picked nor correct, so it gets no tick. The same spot held
        // a green one on the previous question, so this also proves that old ticks are gone.
        const QColor none = tickAt(20, 20);
        QVERIFY(none != TickColor(AnswerMark::Right) && none != TickColor(AnswerMark::Missed)
                && none != TickColor(AnswerMark::Wrong));

        // Two steps, from position 1 to 3; position 2 is passed without checks.
        QTest::mouseClick(nav.SpeedButton2(), Qt::LeftButton);
        QTest::mouseClick(nav.SpeedButton2(), Qt::LeftButton);
        QCOMPARE(rig.runState().Position, 3);
        QTRY_VERIFY(rig.taking->runner()->marksOverlay()->marks().isEmpty()); // a label question has no ticks
        QTest::mouseClick(nav.SpeedButton2(), Qt::LeftButton);
        QCOMPARE(rig.runState().Position, 3); // nothing after the last
        QCOMPARE(rig.state->tests.CurrentQuestion, 3);

        QTest::mouseClick(nav.SpeedButton3(), Qt::LeftButton);
        QVERIFY(!nav.isVisible());
        QVERIFY(!nav.Timer1()->isActive()); // nothing runs once the analysis is over
        QVERIFY(!f.isVisible());
        QVERIFY(!rig.runState().AnalysisMode);
        QVERIFY(rig.results().isVisible());
        QCOMPARE(rig.results().ResultLabel()->text(), QStringLiteral("50%"));
        // Checked in both rounds, so a change made while closing the first analysis can't hide
        // behind the second.
        QCOMPARE(rig.runState().PositionCorrect, recorded);
        QCOMPARE(rig.runState().Answers, answers);
    }
}

void TestTestResults::analysis_buttonsOfTheQuestionDoNothing()
{
    TakingRig rig;
    QVERIFY(EndRunAtOnce(rig));
    const QList<bool> recorded = rig.runState().PositionCorrect;
    QTest::mouseClick(rig.results().RxLabel2(), Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_VERIFY(rig.navigator().AnalysisStarted());
    QVERIFY(!rig.run().questionTimer().isActive());

    // A "NextQ" and a "Quit" button, reached past the navigator's modality.
    rig.form->TestButtons().first()->Click();
    // Changes the action in the live record, so the same button serves for both clicks. Index 2
    // must stay the record of the form's first test button.
    rig.form->LiveComponents()[2].Action.setRawText("Quit");
    rig.form->TestButtons().first()->Click();
    // Lets the event loop run, so that a reaction put off by the clicks would take place before
    // the checks.
    QTest::qWait(20);
    QCOMPARE(rig.runState().Position, 0);
    QVERIFY(!rig.runState().NextQuestionPending);
    QCOMPARE(rig.runState().PositionCorrect, recorded);
    QVERIFY(rig.form->isVisible());
    QVERIFY(rig.navigator().isVisible());
    // Closing the navigator must lead back to the results, just as its third button does in the
    // case above.
    rig.navigator().close();
    QVERIFY(rig.results().isVisible());
}

void TestTestResults::tickPictures_data()
{
    QTest::addColumn<AnswerMark>("mark");
    QTest::addColumn<QColor>("color");
    QTest::newRow("wrong") << AnswerMark::Wrong << QColor(255, 0, 0);
    QTest::newRow("missed") << AnswerMark::Missed << QColor(0, 0, 255);
    QTest::newRow("right") << AnswerMark::Right << QColor(0, 128, 0);
}

void TestTestResults::tickPictures()
{
    QFETCH(AnswerMark, mark);
    QFETCH(QColor, color);
    const QImage tick = TickPicture(mark);
    QCOMPARE(tick.size(), QSize(30, 30));
    int ink = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const QColor c = tick.pixelColor(x, y);
            // Just two exact colours and no smoothed edges: tickAt compares single pixels with the
            // full tick colour and would fail on a blended one.
            QVERIFY(c == QColor(Qt::white) || c == color);
            ink += c == color;
        }
    }
    QVERIFY(ink > 60);
    // TickInk searches the Right picture, so this also proves that its point is inked in the other
    // marks.
    QCOMPARE(tick.pixelColor(TickInk()), color);
    // The tick starts 2 pixels left of and 10 below the corner of the choice, less the frame
    // margins: for (20, 20) that is (18 - left, 30 - top).
    QCOMPARE(TickOrigin(20, 20), QPoint(20 - 2 - ToolWindowFrame.left(), 20 + 10 - ToolWindowFrame.top()));
}

void TestTestResults::packagePassword_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed"); // replaces the field; null: Cancel
    QTest::addColumn<QString>("after");
    QTest::newRow("Ok stores") << QStringLiteral("старый") << QStringLiteral("Новый 2") << QStringLiteral("Новый 2");
    QTest::newRow("Cancel keeps") << QStringLiteral("старый") << QString() << QStringLiteral("старый");
    // Empty but not null, so it is typed and stored, while the null string of the row above stands
    // for Cancel. The expected null string compares equal to an empty one.
    QTest::newRow("empty removes") << QStringLiteral("старый") << QStringLiteral("") << QString();
    QTest::newRow("cut to 255") << QString() << QString(300, QChar(u'ж')) << QString(255, QChar(u'ж'));
}

void TestTestResults::packagePassword()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    TestPackage package;
    package.PackageHeader.PackagePassword.setText(before);
    TTestSecForm form(package);
    QCOMPARE(form.windowTitle(), QStringLiteral("Безопасность"));
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QString shown;
    // Queued before exec(), which doesn't return until the window is closed. Capturing locals by
    // reference works because the answer runs inside that call.
    answerNext<TTestSecForm>([&](TTestSecForm *w) {
        shown = w->PassEdit()->text();
        QCOMPARE(w->PassEdit()->echoMode(), QLineEdit::Password);
        if (typed.isNull()) {
            // Another text is entered before Cancel, so a Cancel that stored the field would be
            // noticed.
            w->PassEdit()->setText(QStringLiteral("не то"));
            QTest::mouseClick(w->CancelButton(), Qt::LeftButton);
            return;
        }
        w->PassEdit()->clear();
        // Long text is set in one go; key by key typing is kept for the short rows.
        if (typed.size() > 20) {
            w->PassEdit()->setText(typed);
        } else {
            typeText(w->PassEdit(), typed);
        }
        QTest::mouseClick(w->OkButton(), Qt::LeftButton);
    });
    form.exec();
    QCOMPARE(shown, before);
    QCOMPARE(package.PackageHeader.PackagePassword.text(), after);
    // For the 300 character row the stored length must be 255, in step with the cut text.
    QCOMPARE(int(package.PackageHeader.PackagePassword.length), int(after.size()));
}

// Creates a full QApplication, which the widgets in these cases need.
QTEST_MAIN(TestTestResults)
#include "tst_results.moc"
