/*
 * Edits the test and question lists of a TestPackage for the dialogs. Field texts are turned into
 * a parameter block, and an operation then copies the few fields the dialog knows into a stored
 * record. Question operations find their list through CurrentTest, so a test must be current
 * before they can do anything. Adding, moving and deleting also adjust CurrentTest and
 * CurrentQuestion, because both are plain indexes that would otherwise point at a different
 * record.
 */
#include "testlists.h"

#include <algorithm>
#include <utility>

namespace zorvo {

namespace {

// CurrentTest may be -1, so the lower bound matters as much as the upper one.
bool validTest(const TestPackage &package, int t)
{
    return t >= 0 && t < package.Tests.size();
}

// The pointer reaches into package.Tests, so use it only until that list is resized.
Tts_s *currentTest(TestPackage &package)
{
    return validTest(package, package.CurrentTest) ? &package.Tests[package.CurrentTest] : nullptr;
}

// Serves both ways, block to test and test to block, because Tts_s derives from Tts_sFields.
// Copying field by field leaves the target's reserved bytes and its Questions alone; assigning the
// whole block would overwrite the reserved bytes.
void setTestFields(Tts_sFields &test, const TestParameters &block)
{
    test.Name = block.Name;
    test.Password = block.Password;
    test.TestTime = block.TestTime;
    test.TimeMode = block.TimeMode;
    test.RandomOrder = block.RandomOrder;
}

void setQuestionFields(oneqFields &question, const QuestionParameters &block)
{
    question.Name = block.Name;
    question.FormWidth = block.FormWidth;
    question.FormHeight = block.FormHeight;
    question.AnswerTime = block.AnswerTime;
}

} // namespace

TestParameters NewTestParameters()
{
    TestParameters block;
    block.TestTime = DefaultTestTime;
    block.RandomOrder = 1;
    block.TimeMode = TimeUnlimited;
    return block;
}

QuestionParameters NewQuestionParameters()
{
    QuestionParameters block;
    block.AnswerTime = DefaultAnswerTime;
    return block;
}

TestParameters TestParametersOf(const Tts_s &test)
{
    TestParameters block;
    setTestFields(block, test);
    return block;
}

QuestionParameters QuestionParametersOf(const oneq &question)
{
    QuestionParameters block;
    setQuestionFields(block, question);
    return block;
}

int TimeModeItem(std::int32_t timeMode)
{
    // 0 and 1 pass through; 2, and values such as -1 or 7, come out as 2.
    return timeMode == TimeWholeTest || timeMode == TimePerQuestion ? timeMode : TimeUnlimited;
}

TimeFieldValue ReadTimeField(const QString &text)
{
    bool ok = false;
    // With base 10 given outright, 010 reads as 10 and 0x10 is refused. An empty field fails too,
    // as toInt needs at least one digit.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        // The message the dialog shows, as the conversion reports it.
        return { std::nullopt, QStringLiteral("'%1' is not a valid integer value").arg(text) };
    }
    return { value, QString() };
}

std::optional<TestParameters> TestParametersFromFields(const QString &name, const QString &password,
                                                       const QString &time, bool randomOrder, int timeModeItem,
                                                       QString *error)
{
    const TimeFieldValue testTime = ReadTimeField(time);
    // Written on success as well, when it becomes empty, so an old message does not linger in the
    // caller's string.
    if (error) {
        *error = testTime.error;
    }
    if (!testTime.value) {
        return std::nullopt;
    }
    TestParameters block;
    block.Name.setText(name);
    block.Password.setText(password);
    block.TestTime = *testTime.value;
    block.RandomOrder = randomOrder ? 1 : 0;
    block.TimeMode = TimeModeItem(timeModeItem);
    return block;
}

std::optional<QuestionParameters> QuestionParametersFromFields(const QString &name, const QString &time,
                                                               std::int32_t formWidth, std::int32_t formHeight,
                                                               QString *error)
{
    const TimeFieldValue answerTime = ReadTimeField(time);
    if (error) {
        *error = answerTime.error;
    }
    if (!answerTime.value) {
        return std::nullopt;
    }
    QuestionParameters block;
    block.Name.setText(name);
    block.FormWidth = formWidth;
    block.FormHeight = formHeight;
    block.AnswerTime = *answerTime.value;
    return block;
}

bool AddTest(TestPackage &package, const TestParameters &block)
{
    // The reference stays good because nothing else is added to the list before the fields are
    // stored.
    Tts_s &test = package.Tests.emplace_back();
    setTestFields(test, block);
    package.CurrentTest = int(package.Tests.size() - 1);
    package.CurrentQuestion = -1;
    return true;
}

bool ChangeTest(TestPackage &package, const TestParameters &block)
{
    Tts_s *test = currentTest(package);
    if (!test) {
        return false;
    }
    setTestFields(*test, block);
    return true;
}

bool DeleteTest(TestPackage &package, int d)
{
    // An empty list fails this check for every d, so last() and removeLast() below have an element
    // to work on.
    if (!validTest(package, d)) {
        return false;
    }
    if (d != package.Tests.size() - 1) {
        package.Tests[d] = package.Tests.last();
    }
    package.Tests.removeLast();
    package.CurrentTest = -1;
    package.CurrentQuestion = -1;
    return true;
}

namespace {

// Swaps tests a and b; b becomes current. Its current question stays when
// the test was current before, and none is current otherwise.
bool swapTests(TestPackage &package, int a, int b)
{
    std::swap(package.Tests[a], package.Tests[b]);
    if (package.CurrentTest != a) {
        package.CurrentQuestion = -1;
    }
    package.CurrentTest = b;
    return true;
}

} // namespace

bool MoveTestUp(TestPackage &package, int a)
{
    if (!validTest(package, a) || a == 0) {
        return false;
    }
    return swapTests(package, a, a - 1);
}

bool MoveTestDown(TestPackage &package, int a)
{
    if (!validTest(package, a) || a == package.Tests.size() - 1) {
        return false;
    }
    return swapTests(package, a, a + 1);
}

bool AddQuestion(TestPackage &package, const QuestionParameters &block, const Tcomponents &components)
{
    Tts_s *test = currentTest(package);
    if (!test) {
        return false;
    }
    oneq &question = test->Questions.emplace_back();
    question.Components = components;
    setQuestionFields(question, block);
    package.CurrentQuestion = int(test->Questions.size() - 1);
    return true;
}

bool ChangeQuestion(TestPackage &package, const QuestionParameters &block, const Tcomponents &components)
{
    Tts_s *test = currentTest(package);
    if (!test || package.CurrentQuestion < 0 || package.CurrentQuestion >= test->Questions.size()) {
        return false;
    }
    oneq &question = test->Questions[package.CurrentQuestion];
    question.Components = components;
    setQuestionFields(question, block);
    return true;
}

bool DeleteQuestion(TestPackage &package, int d)
{
    Tts_s *test = currentTest(package);
    if (!test || d < 0 || d >= test->Questions.size()) {
        return false;
    }
    const int last = int(test->Questions.size() - 1);
    // A reference, so the assignments below change the package itself.
    int &current = package.CurrentQuestion;
    if (d == last) {
        // For the only question d is 0, which gives -1, the mark for none.
        current = d - 1;
    } else {
        test->Questions[d] = test->Questions.last();
        // With five questions, after question 1 is deleted a current 4 becomes 1, because question
        // 4 now lies there; a current 1 becomes -1, and a current 2 stays 2.
        current = current == d ? -1 : current == last ? d : current;
    }
    test->Questions.removeLast();
    return true;
}

} // namespace zorvo
