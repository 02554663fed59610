#pragma once

#include "testrecords.h"

#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>

// The decisions of a test run, apart from its windows: the order of the
// questions, the scoring, the percentage and the texts the run shows.
namespace zorvo {

// The seed a random order starts from: milliseconds since midnight, UTC.
std::uint32_t clockSeed(const QTime &utcTimeOfDay);

// The 32-bit linear congruential generator of random orders.
class OrderGenerator {
public:
    explicit OrderGenerator(std::uint32_t seed)
        : m_seed(seed)
    {
    }
    // A number from 0 to m - 1: advance the seed, then take the high 32 bits
    // of seed x m.
    std::uint32_t draw(std::uint32_t m)
    {
        m_seed = m_seed * 134775813u + 1u;
        return std::uint32_t((std::uint64_t(m_seed) * m) >> 32);
    }
    std::uint32_t seed() const { return m_seed; }

private:
    std::uint32_t m_seed;
};

// For k from n - 1 down to 0 the draw r in 0..k picks the r-th question not
// yet used, which goes to position n - 1 - k.
QuestionOrder orderFromDraws(int n, const std::function<int(int k)> &draw);
// Stored order, or a random one from the seed.
QuestionOrder buildQuestionOrder(int n, bool randomOrder, std::uint32_t seed);

// Scores one question: answers gets one flag per stored record (the taker's
// check for check boxes and radio buttons, false otherwise). Correct when every
// check box and radio button matches the answer key; a question without
// records is never correct.
bool scoreQuestion(const ComponentRecords &stored, const ComponentRecords &live, ChoiceStates &answers);

// The share of correct positions in percent, halves to even; 100 for a run
// without positions.
int resultPercent(const QList<bool> &positionCorrect);

// "время теста MM:SS" or "время вопроса MM:SS"; minutes past 99 keep all their digits.
QString timeLabelText(int timeMode, int seconds);
// "Тест:<name> Вопрос №<position + 1> из <count>".
QString questionCaption(const QString &testName, int position, int count);

// The tick drawn beside a check box or radio button in the analysis.
enum class AnswerMark { None = 0, Wrong = 1, Missed = 2, Right = 3 };
AnswerMark markFor(bool checkedByTaker, bool correctAnswer);

// A tick of the analysis, beside the check box or radio button stored with
// its top-left corner at left, top.
struct AnswerMarkPlace {
    int left = 0;
    int top = 0;
    AnswerMark mark = AnswerMark::None;
    friend bool operator==(const AnswerMarkPlace &, const AnswerMarkPlace &) = default;
};

// The ticks of a question's stored records for the taker's recorded
// answers (one flag per record); records that get no tick are left out.
QList<AnswerMarkPlace> answerMarks(const ComponentRecords &stored, const ChoiceStates &answers);

} // namespace zorvo
