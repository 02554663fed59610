/*
 * Computes what a test run needs without keeping state between calls: the question order, the
 * score of one question, the overall percentage and the texts shown. A shuffled order comes from a
 * seeded generator whose draws OrderFromDraws turns into a permutation, so the same seed repeats
 * the same order.
 */
#include "testrun.h"

#include <cmath>

namespace zorvo {

std::uint32_t ClockSeed(const QTime &t)
{
    // Milliseconds since midnight: 01:02:03.004 gives 3723004, and the day's last value, 86399999,
    // still fits an int.
    return std::uint32_t(((t.hour() * 60 + t.minute()) * 60 + t.second()) * 1000 + t.msec());
}

Torder OrderFromDraws(int n, const std::function<int(int k)> &draw)
{
    Torder order(n, 0);
    QList<bool> used(n, false);
    // Here k + 1 indexes are still unused, and the draw, which must lie in 0..k, counts through
    // them in ascending order. For n = 3, draws 1, 1, 0 take index 1, then 2 (the second of 0 and
    // 2), then 0.
    for (int k = n - 1; k >= 0; --k) {
        int r = draw(k);
        for (int j = 0; j < n; ++j) {
            if (used[j]) {
                continue;
            }
            if (r == 0) {
                used[j] = true;
                order[n - 1 - k] = j;
                break;
            }
            --r;
        }
    }
    return order;
}

Torder BuildQuestionOrder(int n, bool randomOrder, std::uint32_t seed)
{
    if (!randomOrder) {
        Torder order(n);
        for (int p = 0; p < n; ++p) {
            order[p] = p;
        }
        return order;
    }
    OrderGenerator generator(seed);
    return OrderFromDraws(n, [&](int k) { return int(generator.draw(std::uint32_t(k) + 1)); });
}

bool ScoreQuestion(const Tcomponents &stored, const Tcomponents &live, Tboo &answers)
{
    answers = Tboo(stored.size(), false);
    // A question with no components is never correct; one without check boxes or radio buttons
    // stays correct.
    bool correct = !stored.isEmpty();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const ComponentKind kind = stored[i].kind();
        if (kind != ComponentKind::CheckBox && kind != ComponentKind::RadioButton) {
            continue;
        }
        // A component missing from the live list counts as unchecked.
        const std::uint8_t taken = i < live.size() ? live[i].Checked : 0;
        answers[i] = taken != 0;
        if (stored[i].Checked != taken) {
            correct = false;
        }
    }
    return correct;
}

int ResultPercent(const QList<bool> &positionCorrect)
{
    if (positionCorrect.isEmpty()) {
        return 100;
    }
    const auto correct = positionCorrect.count(true);
    // Under the default rounding mode halves go to even: 1 of 8 is 12.5 and gives 12, 3 of 8 is
    // 37.5 and gives 38.
    return int(std::nearbyint(100.0 * double(correct) / double(positionCorrect.size())));
}

QString TimeLabelText(int timeMode, int seconds)
{
    const auto twoDigits = [](int v) { return v < 10 ? QLatin1Char('0') + QString::number(v) : QString::number(v); };
    const QString prefix = timeMode == TimeWholeTest ? QStringLiteral("время теста ") : QStringLiteral("время вопроса ");
    // Minutes don't roll over into hours: 3675 seconds shows as 61:15.
    return prefix + twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString QuestionCaption(const QString &testName, int position, int count)
{
    return QStringLiteral("Тест:") + testName + QStringLiteral(" Вопрос №") + QString::number(position + 1)
           + QStringLiteral(" из ") + QString::number(count);
}

AnswerMark MarkFor(bool checkedByTaker, bool correctAnswer)
{
    // Bit 0 is the taker's choice and bit 1 the right answer, so AnswerMark's values must keep to
    // this 0..3 coding.
    return AnswerMark((checkedByTaker ? 1 : 0) + (correctAnswer ? 2 : 0));
}

} // namespace zorvo
