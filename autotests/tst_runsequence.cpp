// The run's sequence and its three time modes, through the frontend that the
// question window implements, without a window.

#include "quiz/componentrules.h"
#include "quiz/runsequence.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace zorvo;

namespace {

ComponentRecord component(ComponentKind kind, int left, int top, bool checked = false)
{
    ComponentRecord r = newComponentRec(kind, left, top, 0, questionWindowFontRecord());
    r.checked = checked ? 1 : 0;
    return r;
}

// Question j: two check boxes, the first designed checked, and a button;
// its window is 300 + j wide, so the log tells the questions apart.
Question question(int j)
{
    Question q;
    q.formWidth = 300 + j;
    q.formHeight = 200;
    q.answerTime = 5 + j;
    q.components = { component(ComponentKind::CheckBox, 20, 20, true), component(ComponentKind::CheckBox, 20, 60),
                     component(ComponentKind::Button, 20, 120) };
    return q;
}

TestPackage package(int questions, std::int32_t timeMode)
{
    TestPackage p;
    Test t;
    t.name.setText(QStringLiteral("Сети"));
    t.timeMode = timeMode;
    t.testTime = 3;
    for (int j = 0; j < questions; ++j) {
        t.questions.append(question(j));
    }
    p.tests = { t };
    p.currentTest = 0;
    return p;
}

// Keeps what the run showed, one line per call, and answers as it is told.
struct FakeFrontend : RunFrontend {
    QStringList log;
    ComponentRecords live;
    bool windowShown = false;
    bool stripShown = false;
    QString time;
    QString caption;
    QList<AnswerMarkPlace> marks;
    std::optional<QString> password; // what the taker types; none: the time closed the window
    int passwordAsked = 0;

    void clearQuestion() override
    {
        live.clear();
        log << QStringLiteral("clear");
    }
    void buildQuestion(const ComponentRecords &components) override
    {
        live = components;
        for (ComponentRecord &r : live) {
            r.checked = 0; // the taker's view starts clear
        }
        log << QStringLiteral("build %1").arg(components.size());
    }
    const ComponentRecords &answeredComponents() const override { return live; }
    void setQuestionCaption(const QString &text) override { caption = text; }
    void fitQuestionWindow(QSize designed, bool fixedBorder, bool withTimeStrip) override
    {
        stripShown = stripShown || withTimeStrip;
        log << QStringLiteral("fit %1x%2%3%4")
                   .arg(designed.width())
                   .arg(designed.height())
                   .arg(fixedBorder ? QStringLiteral(" fixed") : QString())
                   .arg(withTimeStrip ? QStringLiteral(" strip") : QString());
    }
    void centreQuestionWindow() override { log << QStringLiteral("centre"); }
    void showTime(const QString &text) override { time = text; }
    void showQuestionWindow() override
    {
        windowShown = true;
        log << QStringLiteral("show");
    }
    void hideQuestionWindow() override
    {
        windowShown = false;
        stripShown = false;
        log << QStringLiteral("hide");
    }
    void showAnswerMarks(const QList<AnswerMarkPlace> &shown) override { marks = shown; }
    std::optional<QString> askPassword() override
    {
        ++passwordAsked;
        return password;
    }
    void closePasswordForTimeOut() override { log << QStringLiteral("password closed"); }

    // The taker's click on record i.
    void check(int i) { live[i].checked = 1; }
};

// A package, its run record, the flag and the sequence over a fake frontend.
struct Rig {
    TestPackage tests;
    TestRun run;
    bool editing = false;
    FakeFrontend frontend;
    RunSequence sequence { tests, run, editing, frontend };
    QSignalSpy started { &sequence, &RunSequence::started };
    QSignalSpy finished { &sequence, &RunSequence::finished };

    explicit Rig(TestPackage package)
        : tests(std::move(package))
    {
        sequence.setQuestionPause(0);
        sequence.setTickInterval(3600 * 1000); // the tests tick by hand
    }
    // NextQ on the shown question; the next one is built once the event
    // loop is back.
    bool next()
    {
        sequence.nextQuestionClicked();
        return QTest::qWaitFor([this] { return !run.nextQuestionPending; });
    }
};

} // namespace

class TestRunSequence : public QObject {
    Q_OBJECT

private slots:
    void start_showsTheFirstQuestion();
    void start_needsATestWithQuestions_data();
    void start_needsATestWithQuestions();
    void sequence_storedAndRandomOrders_data();
    void sequence_storedAndRandomOrders();
    void next_isBuiltOnlyOnceTheClickIsOver();
    void timeModes_data();
    void timeModes();
    void timeModes_runningOut_data();
    void timeModes_runningOut();
    void close_withAndWithoutThePassword_data();
    void close_withAndWithoutThePassword();
    void analysis_walksTheRunWithItsTicks();
    void editing_showsQuestionsWithoutARun();
};

void TestRunSequence::start_showsTheFirstQuestion()
{
    Rig rig(package(3, TimeUnlimited));
    QCOMPARE(rig.sequence.questionTimer().objectName(), QStringLiteral("QTimer"));
    QCOMPARE(RunSequence::DefaultTickInterval, 1000);
    rig.sequence.startTest();
    QVERIFY(rig.sequence.running());
    QCOMPARE(rig.started.count(), 1);
    QCOMPARE(rig.frontend.log, (QStringList { "show", "clear", "build 3", "fit 300x200 fixed", "centre" }));
    QCOMPARE(rig.frontend.caption, QStringLiteral("Тест:Сети Вопрос №1 из 3"));
    QCOMPARE(rig.run.position, 0);
    QCOMPARE(rig.tests.currentQuestion, 0);
    QCOMPARE(rig.run.answers.size(), 3);
    QCOMPARE(rig.run.positionCorrect, QList<bool>(3, false));
    QVERIFY(!rig.sequence.questionTimer().isActive());
}

void TestRunSequence::start_needsATestWithQuestions_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("current");
    QTest::newRow("no current test") << 2 << -1;
    QTest::newRow("past the last test") << 2 << 1;
    QTest::newRow("a test without questions") << 0 << 0;
}

void TestRunSequence::start_needsATestWithQuestions()
{
    QFETCH(int, questions);
    QFETCH(int, current);
    Rig rig(package(questions, TimeWholeTest));
    rig.tests.currentTest = current;
    rig.sequence.startTest();
    QVERIFY(!rig.sequence.running());
    QVERIFY(rig.frontend.log.isEmpty());
    QCOMPARE(rig.started.count(), 0);
    QVERIFY(!rig.sequence.questionTimer().isActive());
}

void TestRunSequence::sequence_storedAndRandomOrders_data()
{
    QTest::addColumn<bool>("random");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("answered"); // the questions answered correctly
    QTest::addColumn<int>("percent");
    QTest::newRow("stored, all right") << false << QList<int> { 0, 1, 2, 3 } << QList<int> { 0, 1, 2, 3 } << 100;
    QTest::newRow("stored, one of four") << false << QList<int> { 0, 1, 2, 3 } << QList<int> { 2 } << 25;
    // The order that the generator draws from 10:20:30.400.
    QTest::newRow("random, three of four") << true << QList<int> { 2, 0, 1, 3 } << QList<int> { 0, 1, 3 } << 75;
}

void TestRunSequence::sequence_storedAndRandomOrders()
{
    QFETCH(bool, random);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, answered);
    QFETCH(int, percent);
    Rig rig(package(4, TimeUnlimited));
    rig.tests.tests[0].randomOrder = random;
    rig.sequence.setClock([] { return QTime(10, 20, 30, 400); });
    rig.sequence.startTest();
    QList<int> shown;
    QStringList captions;
    for (int p = 0; p < 4; ++p) {
        const int q = rig.tests.currentQuestion;
        shown << q;
        captions << rig.frontend.caption;
        QVERIFY(rig.frontend.log.contains(QStringLiteral("fit %1x200 fixed").arg(300 + q)));
        if (answered.contains(q)) {
            rig.frontend.check(0); // the designed answer
        } else {
            rig.frontend.check(1);
        }
        QVERIFY(rig.next());
    }
    QCOMPARE(shown, order);
    QCOMPARE(captions.last(), QStringLiteral("Тест:Сети Вопрос №4 из 4"));
    QVERIFY(!rig.sequence.running());
    QCOMPARE(rig.finished.count(), 1);
    QVERIFY(!rig.frontend.windowShown);
    QCOMPARE(resultPercent(rig.run.positionCorrect), percent);
    for (int q = 0; q < 4; ++q) {
        QCOMPARE(rig.run.answers[q],
                 answered.contains(q) ? (ChoiceStates { true, false, false }) : (ChoiceStates { false, true, false }));
    }
}

void TestRunSequence::next_isBuiltOnlyOnceTheClickIsOver()
{
    Rig rig(package(2, TimeUnlimited));
    rig.sequence.startTest();
    rig.frontend.log.clear();
    rig.sequence.nextQuestionClicked();
    // Scored and counted at once; the next question waits for the event loop.
    QVERIFY(rig.run.nextQuestionPending);
    QCOMPARE(rig.run.position, 1);
    QCOMPARE(rig.frontend.caption, QStringLiteral("Тест:Сети Вопрос №2 из 2"));
    QVERIFY(rig.frontend.log.isEmpty());
    rig.sequence.nextQuestionClicked(); // a second click before it is built
    QCOMPARE(rig.run.position, 1);
    QTRY_VERIFY(!rig.run.nextQuestionPending);
    QCOMPARE(rig.frontend.log, (QStringList { "clear", "build 3", "fit 301x200 fixed", "centre" }));
    QCOMPARE(rig.tests.currentQuestion, 1);
}

void TestRunSequence::timeModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("first"); // the time shown at the start
    QTest::addColumn<QString>("ticked"); // after one tick
    QTest::addColumn<int>("secondQuestion"); // the count when the second question is built; -1 none
    QTest::newRow("whole test, 90 s") << int(TimeWholeTest) << 90 << QStringLiteral("время теста 01:30")
                                      << QStringLiteral("время теста 01:29") << 89;
    QTest::newRow("whole test, 7500 s") << int(TimeWholeTest) << 7500 << QStringLiteral("время теста 125:00")
                                        << QStringLiteral("время теста 124:59") << 7499;
    // The count starts again with each question's own time.
    QTest::newRow("per question") << int(TimePerQuestion) << 5 << QStringLiteral("время вопроса 00:05")
                                  << QStringLiteral("время вопроса 00:04") << 6;
    QTest::newRow("unlimited") << int(TimeUnlimited) << 90 << QString() << QString() << -1;
}

void TestRunSequence::timeModes()
{
    QFETCH(int, mode);
    QFETCH(int, seconds);
    QFETCH(QString, first);
    QFETCH(QString, ticked);
    QFETCH(int, secondQuestion);
    TestPackage p = package(3, mode);
    p.tests[0].testTime = seconds;
    Rig rig(p);
    rig.sequence.startTest();
    const bool timed = mode != TimeUnlimited;
    QCOMPARE(rig.sequence.questionTimer().isActive(), timed);
    QCOMPARE(rig.frontend.stripShown, timed);
    QCOMPARE(rig.frontend.log.contains(QStringLiteral("fit 300x200 fixed strip")), timed);
    QCOMPARE(rig.frontend.time, first);
    if (timed) {
        QCOMPARE(rig.sequence.remainingSeconds(), seconds);
    }

    rig.sequence.questionTimerTick();
    QCOMPARE(rig.frontend.time, ticked);
    QVERIFY(rig.next());
    if (timed) {
        QCOMPARE(rig.sequence.remainingSeconds(), secondQuestion);
    }
    QCOMPARE(rig.sequence.questionTimer().isActive(), timed);

    rig.sequence.questionWindowCloseRequested(); // no password: the run ends
    QVERIFY(!rig.sequence.running());
    QVERIFY(!rig.sequence.questionTimer().isActive()); // nothing runs once the run is over
    QVERIFY(!rig.frontend.stripShown);
}

void TestRunSequence::timeModes_runningOut_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<bool>>("correct");
    QTest::addColumn<int>("position"); // where the run stands afterwards
    QTest::addColumn<bool>("running");
    // The whole test's time ends the run: the question shown and the rest
    // are not answered.
    QTest::newRow("whole test") << int(TimeWholeTest) << QList<bool> { true, false, false } << 1 << false;
    // A question's time scores what is checked and moves on.
    QTest::newRow("per question") << int(TimePerQuestion) << QList<bool> { true, true, false } << 2 << true;
}

void TestRunSequence::timeModes_runningOut()
{
    QFETCH(int, mode);
    QFETCH(QList<bool>, correct);
    QFETCH(int, position);
    QFETCH(bool, running);
    Rig rig(package(3, mode));
    rig.sequence.startTest();
    rig.frontend.check(0);
    QVERIFY(rig.next()); // the first question is right
    rig.frontend.check(0); // and so is the second, when its time scores it
    rig.frontend.log.clear();
    while (rig.sequence.questionTimer().isActive() && rig.run.position == 1) {
        rig.sequence.questionTimerTick();
    }
    QVERIFY(rig.frontend.log.contains(QStringLiteral("password closed")));
    QTRY_VERIFY(!rig.run.nextQuestionPending);
    QCOMPARE(rig.run.positionCorrect, correct);
    QCOMPARE(rig.run.position, position);
    QCOMPARE(rig.sequence.running(), running);
    QCOMPARE(rig.finished.count(), running ? 0 : 1);
    if (!running) {
        QCOMPARE(rig.run.answers[1], ChoiceStates(3, false));
        QCOMPARE(rig.run.answers[2], ChoiceStates(3, false));
    } else {
        QCOMPARE(rig.run.answers[1], (ChoiceStates { true, false, false }));
        QCOMPARE(rig.sequence.remainingSeconds(), 5 + 2); // the third question's own time
    }
}

void TestRunSequence::close_withAndWithoutThePassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QVariant>("typed"); // null: the time closed the password window
    QTest::addColumn<bool>("closes");
    QTest::newRow("no password") << QString() << QVariant() << true;
    QTest::newRow("the password") << QStringLiteral("Ключ") << QVariant(QStringLiteral("Ключ")) << true;
    QTest::newRow("another case") << QStringLiteral("Ключ") << QVariant(QStringLiteral("ключ")) << false;
    QTest::newRow("timed out") << QStringLiteral("Ключ") << QVariant() << false;
}

void TestRunSequence::close_withAndWithoutThePassword()
{
    QFETCH(QString, password);
    QFETCH(QVariant, typed);
    QFETCH(bool, closes);
    TestPackage p = package(3, TimeWholeTest);
    p.tests[0].password.setText(password);
    Rig rig(p);
    if (typed.isValid()) {
        rig.frontend.password = typed.toString();
    }
    rig.sequence.startTest();
    rig.frontend.check(0);
    QVERIFY(rig.next());
    QCOMPARE(rig.sequence.questionWindowCloseRequested(), closes);
    QCOMPARE(rig.frontend.passwordAsked, password.isEmpty() ? 0 : 1);
    QCOMPARE(rig.sequence.running(), !closes);
    QCOMPARE(rig.sequence.questionTimer().isActive(), !closes); // a refused close keeps the time running
    QCOMPARE(rig.finished.count(), closes ? 1 : 0);
    if (closes) {
        QCOMPARE(rig.run.positionCorrect, (QList<bool> { true, false, false }));
    }
    // Once the run is over the window closes freely.
    if (closes) {
        QVERIFY(rig.sequence.questionWindowCloseRequested());
        QCOMPARE(rig.frontend.passwordAsked, password.isEmpty() ? 0 : 1);
    }
}

void TestRunSequence::analysis_walksTheRunWithItsTicks()
{
    Rig rig(package(3, TimePerQuestion));
    rig.sequence.startTest();
    rig.frontend.check(1); // wrong: the designed box left clear, the other checked
    QVERIFY(rig.next());
    rig.frontend.check(0);
    QVERIFY(rig.next());
    QVERIFY(rig.next());
    QVERIFY(!rig.sequence.running());
    const QList<bool> recorded = rig.run.positionCorrect;

    QSignalSpy ended(&rig.sequence, &RunSequence::analysisEnded);
    rig.frontend.log.clear();
    rig.sequence.beginAnalysis();
    QVERIFY(rig.run.analysisMode);
    rig.sequence.showFirstAnalysisQuestion();
    QCOMPARE(rig.run.position, 0);
    QCOMPARE(rig.tests.currentQuestion, 0);
    QCOMPARE(rig.frontend.caption, QStringLiteral("Тест:Сети Вопрос №1 из 3"));
    QVERIFY(!rig.sequence.questionTimer().isActive()); // the analysis is untimed
    QCOMPARE(rig.frontend.log, (QStringList { "clear", "build 3", "fit 300x200 fixed strip", "centre" }));
    rig.sequence.drawAnswerMarks();
    QCOMPARE(rig.frontend.marks,
             (QList<AnswerMarkPlace> { { 20, 20, AnswerMark::Missed }, { 20, 60, AnswerMark::Wrong } }));

    rig.sequence.previousAnalysisQuestion();
    QCOMPARE(rig.run.position, 0); // nothing before the first
    rig.sequence.nextAnalysisQuestion();
    QCOMPARE(rig.run.position, 1);
    QVERIFY(rig.frontend.marks.isEmpty()); // the ticks of the question left go
    rig.sequence.drawAnswerMarks();
    QCOMPARE(rig.frontend.marks, (QList<AnswerMarkPlace> { { 20, 20, AnswerMark::Right } }));
    rig.sequence.nextAnalysisQuestion();
    rig.sequence.nextAnalysisQuestion();
    QCOMPARE(rig.run.position, 2); // nothing after the last
    QCOMPARE(rig.frontend.caption, QStringLiteral("Тест:Сети Вопрос №3 из 3"));

    rig.sequence.nextQuestionClicked(); // the question's own buttons change nothing
    QVERIFY(!rig.sequence.questionWindowCloseRequested());
    QCOMPARE(rig.run.positionCorrect, recorded);

    rig.sequence.endAnalysis();
    QVERIFY(!rig.run.analysisMode);
    QVERIFY(rig.frontend.marks.isEmpty());
    QVERIFY(!rig.frontend.windowShown);
    QCOMPARE(ended.count(), 1);
    rig.sequence.drawAnswerMarks(); // a late tick draws nothing
    QVERIFY(rig.frontend.marks.isEmpty());
}

void TestRunSequence::editing_showsQuestionsWithoutARun()
{
    Rig rig(package(3, TimeWholeTest));
    rig.editing = true;
    rig.sequence.showQuestion(2);
    QCOMPARE(rig.frontend.log, (QStringList { "clear", "build 3", "fit 302x200" })); // resizable, not centred
    QCOMPARE(rig.tests.currentQuestion, 2);
    QVERIFY(!rig.sequence.questionTimer().isActive());
    rig.frontend.log.clear();
    rig.sequence.questionWindowShowing(); // the editor sizes the window itself
    QVERIFY(rig.frontend.log.isEmpty());
    // A question the test does not have empties the window.
    rig.sequence.showQuestion(7);
    QCOMPARE(rig.frontend.log, (QStringList { "clear", "build 0" }));
}

QTEST_GUILESS_MAIN(TestRunSequence)
#include "tst_runsequence.moc"
