/*
 * Does the calculations for a test run: the order of the questions, the check of an answer, the
 * final percentage, and the texts and marks to show. buildQuestionOrder feeds draws from a seeded
 * generator to orderFromDraws, or counts up when the order is not random. scoreQuestion records
 * choices under the indexes of the stored components, and answerMarks relies on this when it pairs
 * them again.
 */
#include "testrun.h"

#include "records/rounding.h"

#include <algorithm>

namespace zorvo {

// Milliseconds since midnight: 01:02:03.004 gives 3723004. The largest value, 86399999, fits an
// int.
std::uint32_t clockSeed(const QTime &t)
{
    return std::uint32_t(((t.hour() * 60 + t.minute()) * 60 + t.second()) * 1000 + t.msec());
}

QuestionOrder orderFromDraws(int n, const std::function<int(int k)> &draw)
{
    // Counts of the unused questions in a Fenwick tree, so the r-th unused
    // one is found in log n steps: the order of a long test stays quick.
    QList<int> tree(n + 1, 0);
    // Passing each sum on to its parent builds the tree in one sweep; for n = 5 the entries 1 to 5
    // become 1, 2, 1, 4, 1.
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
    QuestionOrder order(n, 0);
    for (int k = n - 1; k >= 0; --k) {
        // Before this draw k + 1 questions are unused, so the clamp keeps the search on one of
        // them. With n = 5, a first draw of 2 takes question 2; a second draw of 2 skips it and
        // takes question 3.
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

QuestionOrder buildQuestionOrder(int n, bool randomOrder, std::uint32_t seed)
{
    if (!randomOrder) {
        QuestionOrder order(n);
        for (int p = 0; p < n; ++p) {
            order[p] = p;
        }
        return order;
    }
    OrderGenerator generator(seed);
    return orderFromDraws(n, [&](int k) { return int(generator.draw(std::uint32_t(k) + 1)); });
}

bool scoreQuestion(const ComponentRecords &stored, const ComponentRecords &live, ChoiceStates &answers)
{
    answers = ChoiceStates(stored.size(), false);
    // A question without components is never correct, while one that has components but no check
    // boxes or radio buttons is.
    bool correct = !stored.isEmpty();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const ComponentKind kind = stored[i].kind();
        if (kind != ComponentKind::CheckBox && kind != ComponentKind::RadioButton) {
            continue;
        }
        // A component missing from the live list counts as unchecked.
        const std::uint8_t taken = i < live.size() ? live[i].checked : 0;
        answers[i] = taken != 0;
        if (stored[i].checked != taken) {
            correct = false;
        }
    }
    return correct;
}

int resultPercent(const QList<bool> &positionCorrect)
{
    // Avoids dividing by zero when no position was scored.
    if (positionCorrect.isEmpty()) {
        return 100;
    }
    const auto correct = positionCorrect.count(true);
    return roundHalfEven(100.0 * double(correct) / double(positionCorrect.size()));
}

QString timeLabelText(int timeMode, int seconds)
{
    const auto twoDigits = [](int v) { return v < 10 ? QLatin1Char('0') + QString::number(v) : QString::number(v); };
    const QString prefix
        = timeMode == TimeWholeTest ? QStringLiteral("время теста ") : QStringLiteral("время вопроса ");
    // Minutes are not carried into hours: 3725 seconds show as 62:05.
    return prefix + twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString questionCaption(const QString &testName, int position, int count)
{
    return QStringLiteral("Тест:") + testName + QStringLiteral(" Вопрос №") + QString::number(position + 1)
        + QStringLiteral(" из ") + QString::number(count);
}

AnswerMark markFor(bool checkedByTaker, bool correctAnswer)
{
    // The sum runs from 0 to 3, for example 2 for a correct answer left unchecked, so AnswerMark's
    // values must keep to this coding.
    return AnswerMark((checkedByTaker ? 1 : 0) + (correctAnswer ? 2 : 0));
}

QList<AnswerMarkPlace> answerMarks(const ComponentRecords &stored, const ChoiceStates &answers)
{
    QList<AnswerMarkPlace> marks;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const ComponentRecord &r = stored.at(i);
        if (r.kind() != ComponentKind::CheckBox && r.kind() != ComponentKind::RadioButton) {
            continue;
        }
        const AnswerMark mark = markFor(i < answers.size() && answers.at(i), r.checked == 1);
        if (mark != AnswerMark::None) {
            marks.append({ r.left, r.top, mark });
        }
    }
    return marks;
}

} // namespace zorvo
