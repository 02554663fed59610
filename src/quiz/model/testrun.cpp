/*
 * Does the calculations of a test run and keeps no state between calls: the order of the
 * questions, the score of an answer, the final percentage, and the texts and marks to show.
 * ScoreQuestion fills a list with one entry per stored component, and AnswerMarks reads such a
 * list by the same index, so both need the stored components in the same order.
 */
#include "testrun.h"

#include "records/rounding.h"

#include <algorithm>

namespace zorvo {

std::uint32_t ClockSeed(const QTime &t)
{
    // Milliseconds since midnight: 01:02:03.004 gives 3723004.
    return std::uint32_t(((t.hour() * 60 + t.minute()) * 60 + t.second()) * 1000 + t.msec());
}

Torder OrderFromDraws(int n, const std::function<int(int k)> &draw)
{
    // Counts of the unused questions in a Fenwick tree, so the r-th unused
    // one is found in log n steps: the order of a long test stays quick.
    QList<int> tree(n + 1, 0);
    // Each node passes its total on to its parent, so one sweep builds the tree; n = 4 gives 1, 2,
    // 1, 4.
    for (int i = 1; i <= n; ++i) {
        tree[i] += 1;
        if (const int up = i + (i & -i); up <= n) {
            tree[up] += tree[i];
        }
    }
    int top = 1;
    while (top * 2 <= n) {
        top *= 2;
    }
    Torder order(n, 0);
    for (int k = n - 1; k >= 0; --k) {
        // k + 1 questions are still unused here, so an r from 0 to k has one to find. With n = 4,
        // draws of 2, 2, 0, 0 give the order 2, 3, 0, 1.
        int r = std::clamp(draw(k), 0, k);
        int at = 0; // the largest index whose prefix count is at most r
        for (int step = top; step > 0; step /= 2) {
            if (at + step <= n && tree[at + step] <= r) {
                at += step;
                r -= tree[at];
            }
        }
        order[n - 1 - k] = at; // the question at 1-based position at + 1
        for (int i = at + 1; i <= n; i += i & -i) {
            tree[i] -= 1;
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
    // A question without components is not correct whatever was answered; one that has components
    // but no check box or radio button is.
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
    // With no positions the result is 100, which also avoids dividing 0 by 0.
    if (positionCorrect.isEmpty()) {
        return 100;
    }
    const auto correct = positionCorrect.count(true);
    return RoundHalfEven(100.0 * double(correct) / double(positionCorrect.size()));
}

QString TimeLabelText(int timeMode, int seconds)
{
    const auto twoDigits = [](int v) { return v < 10 ? QLatin1Char('0') + QString::number(v) : QString::number(v); };
    const QString prefix
        = timeMode == TimeWholeTest ? QStringLiteral("время теста ") : QStringLiteral("время вопроса ");
    // Minutes do not roll over into hours: 3725 seconds show as 62:05.
    return prefix + twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString QuestionCaption(const QString &testName, int position, int count)
{
    return QStringLiteral("Тест:") + testName + QStringLiteral(" Вопрос №") + QString::number(position + 1)
        + QStringLiteral(" из ") + QString::number(count);
}

AnswerMark MarkFor(bool checkedByTaker, bool correctAnswer)
{
    // Checked adds 1 and correct adds 2, so 2 is a right answer left unchecked and 3 one that was
    // checked. The values of AnswerMark must follow this coding.
    return AnswerMark((checkedByTaker ? 1 : 0) + (correctAnswer ? 2 : 0));
}

QList<AnswerMarkPlace> AnswerMarks(const Tcomponents &stored, const Tboo &answers)
{
    QList<AnswerMarkPlace> marks;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const TComponentRec &r = stored.at(i);
        if (r.kind() != ComponentKind::CheckBox && r.kind() != ComponentKind::RadioButton) {
            continue;
        }
        const AnswerMark mark = MarkFor(i < answers.size() && answers.at(i), r.Checked == 1);
        if (mark != AnswerMark::None) {
            marks.append({ r.Left, r.Top, mark });
        }
    }
    return marks;
}

} // namespace zorvo
