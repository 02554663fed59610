/*
 * Edits the lists of tests and questions in a TestPackage, and turns dialog fields into the
 * parameter blocks those edits take. The time text goes through readTimeField, and a block is
 * built only if it is a number; the add and change functions then copy the block's fields into a
 * stored record. Question edits work on the test that currentTest selects, so a test must be
 * current first. Edits that add, remove or move elements also set the shared currentTest or
 * currentQuestion, since an old index could select a different element afterwards.
 */
#include "testlists.h"

#include <algorithm>
#include <utility>

namespace zorvo {

namespace {

bool validTest(const TestPackage &package, int t)
{
    return t >= 0 && t < package.tests.size();
}

// The pointer reaches into package.tests, so use it only until that list is resized or copied; it
// is null when no test is current.
Test *currentTest(TestPackage &package)
{
    return validTest(package, package.currentTest) ? &package.tests[package.currentTest] : nullptr;
}

// Works in both directions, from a block into a stored test and from a stored test into a fresh
// block, because Test derives from TestRecord. Copying field by field leaves the target's reserved
// bytes as they were; assigning the whole record would replace those read from a file with the
// block's.
void setTestFields(TestRecord &test, const TestParameters &block)
{
    test.name = block.name;
    test.password = block.password;
    test.testTime = block.testTime;
    test.timeMode = block.timeMode;
    test.randomOrder = block.randomOrder;
}

void setQuestionFields(QuestionRecord &question, const QuestionParameters &block)
{
    question.name = block.name;
    question.formWidth = block.formWidth;
    question.formHeight = block.formHeight;
    question.answerTime = block.answerTime;
}

} // namespace

TestParameters newTestParameters()
{
    TestParameters block;
    block.testTime = DefaultTestTime;
    block.randomOrder = 1;
    block.timeMode = TimeUnlimited;
    return block;
}

QuestionParameters newQuestionParameters()
{
    QuestionParameters block;
    block.answerTime = DefaultAnswerTime;
    return block;
}

TestParameters testParametersOf(const Test &test)
{
    TestParameters block;
    setTestFields(block, test);
    return block;
}

QuestionParameters questionParametersOf(const Question &question)
{
    QuestionParameters block;
    setQuestionFields(block, question);
    return block;
}

int timeModeItem(std::int32_t timeMode)
{
    // A stored mode of 7 gives 2, and so does a choice of -1.
    return timeMode == TimeWholeTest || timeMode == TimePerQuestion ? timeMode : TimeUnlimited;
}

TimeFieldValue readTimeField(const QString &text)
{
    bool ok = false;
    // Base 10 reads "010" as 10 and rejects "0x10"; empty text fails as well.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        // The message the dialog shows, as the conversion reports it.
        return { std::nullopt, QStringLiteral("'%1' is not a valid integer value").arg(text) };
    }
    return { value, QString() };
}

std::optional<TestParameters> testParametersFromFields(const QString &name, const QString &password,
                                                       const QString &time, bool randomOrder, int timeModeChoice,
                                                       QString *error)
{
    const TimeFieldValue testTime = readTimeField(time);
    // Written on success too, which clears a message left by an earlier try.
    if (error) {
        *error = testTime.error;
    }
    if (!testTime.value) {
        return std::nullopt;
    }
    TestParameters block;
    block.name.setText(name);
    block.password.setText(password);
    block.testTime = *testTime.value;
    block.randomOrder = randomOrder ? 1 : 0;
    block.timeMode = timeModeItem(timeModeChoice);
    return block;
}

std::optional<QuestionParameters> questionParametersFromFields(const QString &name, const QString &time,
                                                               std::int32_t formWidth, std::int32_t formHeight,
                                                               QString *error)
{
    const TimeFieldValue answerTime = readTimeField(time);
    if (error) {
        *error = answerTime.error;
    }
    if (!answerTime.value) {
        return std::nullopt;
    }
    QuestionParameters block;
    block.name.setText(name);
    block.formWidth = formWidth;
    block.formHeight = formHeight;
    block.answerTime = *answerTime.value;
    return block;
}

bool addTest(TestPackage &package, const TestParameters &block)
{
    Test &test = package.tests.emplace_back();
    setTestFields(test, block);
    package.currentTest = int(package.tests.size() - 1);
    package.currentQuestion = -1;
    return true;
}

bool changeTest(TestPackage &package, const TestParameters &block)
{
    Test *test = currentTest(package);
    if (!test) {
        return false;
    }
    setTestFields(*test, block);
    return true;
}

bool deleteTest(TestPackage &package, int d)
{
    if (!validTest(package, d)) {
        return false;
    }
    // The last test has nothing to move into its place and is simply dropped.
    if (d != package.tests.size() - 1) {
        package.tests[d] = package.tests.last();
    }
    package.tests.removeLast();
    package.currentTest = -1;
    package.currentQuestion = -1;
    return true;
}

namespace {

// Swaps tests a and b; b becomes current. Its current question stays when
// the test was current before, and none is current otherwise.
bool swapTests(TestPackage &package, int a, int b)
{
    std::swap(package.tests[a], package.tests[b]);
    // When the moved test was already current, currentQuestion still indexes the same question
    // list, which now lies at b. Otherwise the index belonged to another test's list and must not
    // be carried over.
    if (package.currentTest != a) {
        package.currentQuestion = -1;
    }
    package.currentTest = b;
    return true;
}

} // namespace

bool moveTestUp(TestPackage &package, int a)
{
    if (!validTest(package, a) || a == 0) {
        return false;
    }
    return swapTests(package, a, a - 1);
}

bool moveTestDown(TestPackage &package, int a)
{
    if (!validTest(package, a) || a == package.tests.size() - 1) {
        return false;
    }
    return swapTests(package, a, a + 1);
}

bool addQuestion(TestPackage &package, const QuestionParameters &block, const ComponentRecords &components)
{
    Test *test = currentTest(package);
    if (!test) {
        return false;
    }
    Question &question = test->questions.emplace_back();
    question.components = components;
    setQuestionFields(question, block);
    package.currentQuestion = int(test->questions.size() - 1);
    return true;
}

bool changeQuestion(TestPackage &package, const QuestionParameters &block, const ComponentRecords &components)
{
    Test *test = currentTest(package);
    // The upper bound is this test's own question count; -1 means that no question is current.
    if (!test || package.currentQuestion < 0 || package.currentQuestion >= test->questions.size()) {
        return false;
    }
    Question &question = test->questions[package.currentQuestion];
    question.components = components;
    setQuestionFields(question, block);
    return true;
}

bool deleteQuestion(TestPackage &package, int d)
{
    Test *test = currentTest(package);
    if (!test || d < 0 || d >= test->questions.size()) {
        return false;
    }
    const int last = int(test->questions.size() - 1);
    int &current = package.currentQuestion;
    // With questions 0 to 4, deleting 4 makes 3 current whichever was current before, and deleting
    // a lone question 0 gives -1. Deleting 1 puts question 4 at index 1, so a current index of 4
    // becomes 1, 1 becomes -1, and 2 stays 2.
    if (d == last) {
        current = d - 1;
    } else {
        test->questions[d] = test->questions.last();
        current = current == d ? -1 : current == last ? d : current;
    }
    test->questions.removeLast();
    return true;
}

} // namespace zorvo
