// Scoring a whole test: the random order of 2,000 questions and the score of
// each of their 20 components, against a plain loop over the same records
// that compares the same bytes (the kind names and the check bytes).

#include "benchutil.h"

#include "quiz/testrun.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zorvo;

namespace {

constexpr int QuestionCount = 2000;
// Layout must fill all of these places, since missing entries would be zero-initialised kinds. 14
// of the 20 are check boxes or radio buttons and count for the score.
constexpr int ComponentsPerQuestion = 20;

// Mostly check boxes and radio buttons, as answer-heavy questions are.
constexpr ComponentKind Layout[ComponentsPerQuestion] = {
    ComponentKind::Label,       ComponentKind::CheckBox,    ComponentKind::CheckBox,    ComponentKind::CheckBox,
    ComponentKind::CheckBox,    ComponentKind::CheckBox,    ComponentKind::CheckBox,    ComponentKind::CheckBox,
    ComponentKind::CheckBox,    ComponentKind::Image,       ComponentKind::RadioButton, ComponentKind::RadioButton,
    ComponentKind::RadioButton, ComponentKind::RadioButton, ComponentKind::RadioButton, ComponentKind::RadioButton,
    ComponentKind::Edit,        ComponentKind::Label,       ComponentKind::Button,      ComponentKind::Button,
};

// Compares the length first and then the bytes, so a longer name with the same beginning is
// refused. The sizes less one drop the literal's closing null, giving 12 and 15 bytes.
bool isAnswer(const ComponentRecord &r)
{
    static constexpr char box[] = "TestCheckBox";
    static constexpr char radio[] = "TestRadioButton";
    return (r.kindName.length == sizeof box - 1 && std::memcmp(r.kindName.bytes.data(), box, sizeof box - 1) == 0)
        || (r.kindName.length == sizeof radio - 1
            && std::memcmp(r.kindName.bytes.data(), radio, sizeof radio - 1) == 0);
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    // Parallel lists, both indexed by question: stored holds the right check marks, live the
    // taker's.
    QList<ComponentRecords> stored(QuestionCount), live(QuestionCount);
    // A fixed start gives the same test on every execution. The unsigned arithmetic wraps at 32
    // bits by design.
    std::uint32_t noise = 0x9E3779B9u;
    for (int q = 0; q < QuestionCount; ++q) {
        for (int i = 0; i < ComponentsPerQuestion; ++i) {
            ComponentRecord r {};
            r.setKind(Layout[i]);
            noise = noise * 1664525u + 1013904223u;
            // Takes a high bit, because the low bits of a generator with a power-of-two modulus
            // repeat after short cycles.
            r.checked = (noise >> 28) & 1;
            stored[q].append(r);
            noise = noise * 1664525u + 1013904223u;
            // The top three bits are all zero about one time in eight. With 14 answers to a
            // question, roughly 15% of the questions come out fully correct. The stored copy was
            // appended before this flip and keeps the right mark.
            if ((noise >> 29) == 0) {
                r.checked ^= 1; // the taker got this one wrong
            }
            live[q].append(r);
        }
    }

    QList<ChoiceStates> answers(QuestionCount);
    QList<bool> correct(QuestionCount);
    std::vector<std::uint8_t> plainAnswers(std::size_t(QuestionCount) * ComponentsPerQuestion);
    std::vector<std::uint8_t> plainCorrect(QuestionCount);

    // Results in correct follow the position in the order, while answers follow the question
    // number. If order[0] is 7, correct[0] belongs to question 7.
    const auto scoreRun = [&](std::uint32_t seed) {
        const QuestionOrder order = buildQuestionOrder(QuestionCount, true, seed);
        for (int p = 0; p < QuestionCount; ++p) {
            const int q = order[p];
            correct[p] = scoreQuestion(stored[q], live[q], answers[q]);
        }
    };
    // The baseline walks the questions in storage order and builds no random order, so the ratio
    // charges that work to the scoring side.
    const auto plainLoop = [&] {
        for (int q = 0; q < QuestionCount; ++q) {
            const ComponentRecord *s = stored[q].constData();
            const ComponentRecord *l = live[q].constData();
            std::uint8_t *a = plainAnswers.data() + std::size_t(q) * ComponentsPerQuestion;
            bool ok = true;
            for (int i = 0; i < ComponentsPerQuestion; ++i) {
                a[i] = 0;
                if (isAnswer(s[i])) {
                    a[i] = l[i].checked != 0;
                    // There is no early exit on a wrong answer, because every component's answer
                    // byte still has to be written.
                    ok &= s[i].checked == l[i].checked;
                }
            }
            plainCorrect[q] = ok;
        }
    };

    // One untimed pass of each, so that first-use costs stay out of the figures.
    scoreRun(1);
    plainLoop();
    std::vector<double> scoreTimes, plainTimes, orderTimes;
    for (int r = 0; r < runs; ++r) {
        plainTimes.push_back(bench::secondsOf(plainLoop));
        scoreTimes.push_back(bench::secondsOf([&] { scoreRun(std::uint32_t(r) * 7919u + 1u); }));
        // The order alone, to tell its share from the scoring's.
        orderTimes.push_back(bench::secondsOf([&] {
            const QuestionOrder order = buildQuestionOrder(QuestionCount, true, std::uint32_t(r) + 3u);
            noise += std::uint32_t(order[0]);
        }));
    }

    // Keeps both results observable, and shows they agree.
    int scored = 0, plain = 0;
    // Only the totals can be compared, since the two lists are ordered differently; a shuffle
    // leaves the sum unchanged. Unequal totals make the exit code 1.
    for (int p = 0; p < QuestionCount; ++p) {
        scored += correct[p];
        plain += plainCorrect[p];
    }

    std::printf("test      %d questions of %d components; %d and %d correct\n", QuestionCount, ComponentsPerQuestion,
                scored, plain);
    bench::printTimes("plain", plainTimes);
    bench::printTimes("order", orderTimes);
    bench::printTimes("scoring", scoreTimes);
    bench::printResult("scoring", "ratio", bench::median(scoreTimes) / bench::median(plainTimes), 5);
    return scored == plain ? 0 : 1;
}
