#pragma once

#include "testrecords.h"

#include <QString>

#include <cstdint>
#include <optional>

// The author's operations on the package's lists of tests and questions,
// apart from the organizer's buttons and the two parameter dialogs that
// call them. The dialogs pass a parameter block, the stored part of a test
// or question record, of which each uses a few fields.

namespace zorvo {

// The blocks the dialogs fill and return.
using TestParameters = TestRecord; // Name, Password, testTime, TimeMode, randomOrder
using QuestionParameters = QuestionRecord; // Name, formWidth, formHeight, answerTime

constexpr std::int32_t DefaultTestTime = 300;

// A new test's block: all zero but testTime 300, randomOrder on and no time
// limit.
TestParameters newTestParameters();
// A new question's block: no name and answerTime 300.
QuestionParameters newQuestionParameters();
// The block of a stored test or question, as "Изменить" shows it.
TestParameters testParametersOf(const Test &test);
QuestionParameters questionParametersOf(const Question &question);

// The item of the dialog's "Общее время теста определяется" for a stored
// time mode; a mode read from a file that is none of the three shows as the
// last, "неограничено ".
int timeModeItem(std::int32_t timeMode);

// A time field read as a whole number, or, when its text is not one, the
// conversion error the dialog shows while it stays open.
struct TimeFieldValue {
    std::optional<std::int32_t> value;
    QString error;
};
// An optional sign and decimal digits that fit 32 bits, blanks around them
// allowed; empty names and negative times are valid.
TimeFieldValue readTimeField(const QString &text);

// What "Ok" of the test dialog builds from its fields: the texts cut to 255
// characters; none, with the error, when the time is not a number.
std::optional<TestParameters> testParametersFromFields(const QString &name, const QString &password,
                                                       const QString &time, bool randomOrder, int timeModeChoice,
                                                       QString *error = nullptr);
// The same for the question dialog; the form's size is the question
// window's present outer size.
std::optional<QuestionParameters> questionParametersFromFields(const QString &name, const QString &time,
                                                               std::int32_t formWidth, std::int32_t formHeight,
                                                               QString *error = nullptr);

// Each operation returns whether it changed the package; one whose target
// is not there does nothing. Afterwards currentTest is -1 or a test, and
// currentQuestion -1 or a question of the current test.

// Appends a test with the block's five fields; it becomes current, with no
// question current.
bool addTest(TestPackage &package, const TestParameters &block);
// Stores the block's five fields into the current test; its questions stay.
bool changeTest(TestPackage &package, const TestParameters &block);
// Removes test d: the last test moves into its place, so deleting test 1 of
// A, B, C, D leaves A, D, C. No test is current afterwards. Test links of
// the book's items are test indexes and are not renumbered.
bool deleteTest(TestPackage &package, int d);
// Swap test a with the one before or after it, questions and all; the moved
// test is current. Nothing for the first test up or the last one down.
bool moveTestUp(TestPackage &package, int a);
bool moveTestDown(TestPackage &package, int a);

// Appends a question to the current test with the block's four fields and
// the components taken off the question window; it becomes current.
bool addQuestion(TestPackage &package, const QuestionParameters &block, const ComponentRecords &components);
// Stores the block's four fields and the components into the current question.
bool changeQuestion(TestPackage &package, const QuestionParameters &block, const ComponentRecords &components);
// Removes question d of the current test: the last question moves into its
// place. After the last question is deleted the one before it is current
// (none after the only one); after another one, the current question stays
// current where it now lies, and none is current when it was the one deleted.
bool deleteQuestion(TestPackage &package, int d);

} // namespace zorvo
