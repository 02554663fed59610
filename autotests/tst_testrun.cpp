/*
 * Checks the plain functions behind a test run without opening a window. The question order is
 * tested with fixed draws, as whole shuffles from a seed, and through the arithmetic of the
 * generator that supplies the draws. Scoring takes two record lists, the key and the taker's, that
 * correspond index by index. The other slots pin the percentage, the label texts and the answer
 * marks. A slot ending in _data fills the rows for the slot of the same name, which Qt Test runs
 * once per row.
 */
#include "bookbuilder.h"

#include "quiz/testrun.h"

#include <QTest>

using namespace zorvo;
using namespace zorvo::testing;

class TestTestRun : public QObject {
    Q_OBJECT

private slots:
    void order_fromDraws_data();
    void order_fromDraws();
    void order_storedAndRandom();
    void generator_isTheStatedCongruence();
    void clockSeed_isMillisecondsOfTheDay();
    void scoring_data();
    void scoring();
    void percent_data();
    void percent();
    void texts();
    void marks();
};

void TestTestRun::order_fromDraws_data()
{
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<QList<int>>("order");
    // Each draw is an index into the questions still left, which keep their order: a draw of 2
    // takes 2 from 0 1 2, then 0 takes 0 from 0 1, and the last 0 takes the remaining 1.
    QTest::newRow("n = 3, draws 2, 0, 0") << QList<int> { 2, 0, 0 } << QList<int> { 2, 0, 1 };
    // Filling each gap with the last question instead of closing up would give 0 3 2 1 here.
    QTest::newRow("always the first") << QList<int> { 0, 0, 0, 0 } << QList<int> { 0, 1, 2, 3 };
    QTest::newRow("always the last") << QList<int> { 3, 2, 1, 0 } << QList<int> { 3, 2, 1, 0 };
    QTest::newRow("one question") << QList<int> { 0 } << QList<int> { 0 };
}

void TestTestRun::order_fromDraws()
{
    QFETCH(QList<int>, draws);
    QFETCH(QList<int>, order);
    int next = 0;
    QList<int> bounds;
    // k is the inclusive upper bound of a draw. The row's numbers are handed out in turn, so a row
    // needs one number per question, and at least one for bounds.first().
    const QuestionOrder built = orderFromDraws(int(draws.size()), [&](int k) {
        bounds << k;
        return draws[next++];
    });
    QCOMPARE(built, order);
    QCOMPARE(bounds.first(), int(draws.size()) - 1); // k runs from n - 1 down to 0
    QCOMPARE(bounds.last(), 0);
}

void TestTestRun::order_storedAndRandom()
{
    QCOMPARE(buildQuestionOrder(4, false, 12345), (QuestionOrder { 0, 1, 2, 3 }));
    QVERIFY(buildQuestionOrder(0, true, 1).isEmpty());
    // The seeds cover both ends of the 32-bit range and 86399999, which clockSeed gives for the
    // last millisecond of a day.
    for (std::uint32_t seed : { 0u, 1u, 86399999u, 0xFFFFFFFFu }) {
        QuestionOrder order = buildQuestionOrder(20, true, seed);
        QCOMPARE(order, buildQuestionOrder(20, true, seed)); // the seed decides
        std::sort(order.begin(), order.end());
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(order[i], i); // a permutation
        }
    }
    QVERIFY(buildQuestionOrder(20, true, 1) != buildQuestionOrder(20, true, 2));
}

void TestTestRun::generator_isTheStatedCongruence()
{
    OrderGenerator g(0);
    // The state advances before it is used: 0 * 134775813 + 1 = 1, and (1 * 10) >> 32 is 0. The
    // product needs 64 bits because the result is its upper half.
    QCOMPARE(g.draw(10), std::uint32_t((std::uint64_t(1) * 10) >> 32)); // seed 1
    QCOMPARE(g.seed(), 1u);
    // The next state is 1 * 134775813 + 1 = 134775814. Multiplying by 2^31 and shifting by 32
    // halves it to 67387907.
    QCOMPARE(g.draw(0x80000000u), std::uint32_t((std::uint64_t(134775814u) * 0x80000000u) >> 32));
    QCOMPARE(g.seed(), 134775814u);
    OrderGenerator wraps(0xFFFFFFFFu);
    wraps.draw(2);
    // The state wraps modulo 2^32: 0xFFFFFFFF acts as -1, so the new state is 1 - 134775813,
    // stored as 4160191484.
    QCOMPARE(wraps.seed(), std::uint32_t(0xFFFFFFFFu * 134775813u + 1u));
}

void TestTestRun::clockSeed_isMillisecondsOfTheDay()
{
    QCOMPARE(clockSeed(QTime(0, 0, 0, 0)), 0u);
    // (62 * 60 + 3) * 1000 + 4 = 3723004.
    QCOMPARE(clockSeed(QTime(1, 2, 3, 4)), std::uint32_t(((1 * 60 + 2) * 60 + 3) * 1000 + 4));
    QCOMPARE(clockSeed(QTime(23, 59, 59, 999)), 86399999u);
}

void TestTestRun::scoring_data()
{
    QTest::addColumn<QString>("kinds"); // stored records: B button, C check box, R radio, L label
    QTest::addColumn<QString>("key"); // stored Checked, one digit per record
    QTest::addColumn<QString>("taken"); // the taker's Checked
    QTest::addColumn<bool>("correct");
    QTest::addColumn<QString>("answers");
    QTest::newRow("two boxes designed checked, one taken") << "CC"
                                                           << "11"
                                                           << "10" << false << "10";
    QTest::newRow("two boxes designed checked, both taken") << "CC"
                                                            << "11"
                                                            << "11" << true << "11";
    QTest::newRow("label and NextQ alone") << "LB"
                                           << "00"
                                           << "00" << true << "00";
    // A question without records counts as wrong, whereas one that has records but nothing to
    // choose, as in the row above, counts as right.
    QTest::newRow("no records") << ""
                                << ""
                                << "" << false << "";
    QTest::newRow("wrong radio") << "RRR"
                                 << "010"
                                 << "100" << false << "100";
    QTest::newRow("right radio among labels") << "LRRB"
                                              << "0010"
                                              << "0010" << true << "0010";
    QTest::newRow("nothing checked where nothing is right") << "CC"
                                                            << "00"
                                                            << "00" << true << "00";
    // Only check boxes and radio buttons are scored or recorded.
    QTest::newRow("a checked button is ignored") << "BC"
                                                 << "01"
                                                 << "11" << true << "01";
}

void TestTestRun::scoring()
{
    QFETCH(QString, kinds);
    QFETCH(QString, key);
    QFETCH(QString, taken);
    QFETCH(bool, correct);
    QFETCH(QString, answers);
    // The index runs over kinds, so key and taken must be at least as long.
    const auto records = [&](const QString &checks) {
        ComponentRecords list;
        for (int i = 0; i < kinds.size(); ++i) {
            ComponentRecord c;
            const QChar k = kinds[i];
            c.setKind(k == u'B'       ? ComponentKind::Button
                          : k == u'C' ? ComponentKind::CheckBox
                          : k == u'R' ? ComponentKind::RadioButton
                                      : ComponentKind::Label);
            c.checked = checks[i] == u'1' ? 1 : 0;
            list.append(c);
        }
        return list;
    };
    ChoiceStates recorded;
    // The call returns the verdict and also fills recorded, one flag per record, so the flags are
    // built only afterwards.
    QCOMPARE(scoreQuestion(records(key), records(taken), recorded), correct);
    QString flags;
    for (bool b : recorded) {
        flags += b ? u'1' : u'0';
    }
    QCOMPARE(flags, answers);
}

void TestTestRun::percent_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("5 of 7") << 5 << 7 << 71;
    // An exact half goes to the even neighbour: 12.5 becomes 12 here, and 37.5 becomes 38 in the
    // next row.
    QTest::newRow("1 of 8") << 1 << 8 << 12;
    QTest::newRow("3 of 8") << 3 << 8 << 38;
    QTest::newRow("0 of 3") << 0 << 3 << 0;
    QTest::newRow("all") << 4 << 4 << 100;
    // With no positions there is nothing to divide by, and the result is fixed at 100.
    QTest::newRow("none asked") << 0 << 0 << 100;
}

void TestTestRun::percent()
{
    QFETCH(int, correct);
    QFETCH(int, total);
    QFETCH(int, percent);
    QList<bool> positions(total, false);
    for (int i = 0; i < correct; ++i) {
        positions[i] = true;
    }
    QCOMPARE(resultPercent(positions), percent);
}

void TestTestRun::texts()
{
    QCOMPARE(timeLabelText(TimeWholeTest, 90), QStringLiteral("время теста 01:30"));
    QCOMPARE(timeLabelText(TimePerQuestion, 300), QStringLiteral("время вопроса 05:00"));
    // Minutes are not carried into hours: 7500 / 60 = 125.
    QCOMPARE(timeLabelText(TimeWholeTest, 7500), QStringLiteral("время теста 125:00"));
    QCOMPARE(timeLabelText(TimePerQuestion, 9), QStringLiteral("время вопроса 00:09"));
    // The position is counted from 0 and shown from 1.
    QCOMPARE(questionCaption(QStringLiteral("Сети"), 0, 5), QStringLiteral("Тест:Сети Вопрос №1 из 5"));
}

void TestTestRun::marks()
{
    QCOMPARE(markFor(false, false), AnswerMark::None);
    // The first argument is the taker's choice, the second the key: chosen but not in the key is
    // Wrong, the reverse is Missed.
    QCOMPARE(markFor(true, false), AnswerMark::Wrong);
    QCOMPARE(markFor(false, true), AnswerMark::Missed);
    QCOMPARE(markFor(true, true), AnswerMark::Right);
}

QTEST_GUILESS_MAIN(TestTestRun)
#include "tst_testrun.moc"
