#pragma once

#include "componentrecord.h"
#include "records/picturestore.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zorvo {

// A test record is 800 bytes: a 4-byte slot for the question list, which is
// never stored, and the 796 stored bytes below (record offset = 4 + field offset).
constexpr int ListHandleBytes = 4;

enum TimeMode : std::int32_t { TimeWholeTest = 0, TimePerQuestion = 1, TimeUnlimited = 2 };

struct TestRecord {
    ShortString name {};
    ShortString password {}; // empty = the test has none
    std::uint8_t reserved1[256] {};
    std::int32_t testTime {}; // seconds, for TimeWholeTest
    std::int32_t timeMode {};
    std::uint8_t reserved2[16] {};
    std::uint8_t randomOrder {};
    std::uint8_t padding[3] {};
};
static_assert(sizeof(TestRecord) + ListHandleBytes == 800);
static_assert(std::is_trivially_copyable_v<TestRecord> && std::is_standard_layout_v<TestRecord>);
static_assert(ListHandleBytes + offsetof(TestRecord, name) == 4);
static_assert(ListHandleBytes + offsetof(TestRecord, password) == 260);
static_assert(ListHandleBytes + offsetof(TestRecord, reserved1) == 516);
static_assert(ListHandleBytes + offsetof(TestRecord, testTime) == 772);
static_assert(ListHandleBytes + offsetof(TestRecord, timeMode) == 776);
static_assert(ListHandleBytes + offsetof(TestRecord, reserved2) == 780);
static_assert(ListHandleBytes + offsetof(TestRecord, randomOrder) == 796);

// A question record is 544 bytes: the component list's slot and these 540.
struct QuestionRecord {
    ShortString name {};
    std::uint8_t reserved1[256] {};
    std::int32_t formWidth {};
    std::int32_t formHeight {}; // without the time strip
    std::int32_t answerTime {}; // seconds, for TimePerQuestion
    std::uint8_t reserved2[16] {};
};
static_assert(sizeof(QuestionRecord) + ListHandleBytes == 544);
static_assert(std::is_trivially_copyable_v<QuestionRecord> && std::is_standard_layout_v<QuestionRecord>);
static_assert(ListHandleBytes + offsetof(QuestionRecord, name) == 4);
static_assert(ListHandleBytes + offsetof(QuestionRecord, reserved1) == 260);
static_assert(ListHandleBytes + offsetof(QuestionRecord, formWidth) == 516);
static_assert(ListHandleBytes + offsetof(QuestionRecord, formHeight) == 520);
static_assert(ListHandleBytes + offsetof(QuestionRecord, answerTime) == 524);
static_assert(ListHandleBytes + offsetof(QuestionRecord, reserved2) == 528);

constexpr std::int32_t DefaultAnswerTime = 300;

// The lists are implicitly shared: a copy shares the elements until one side
// changes, so a run working on copies never changes the stored questions.
struct Question : QuestionRecord {
    ComponentRecords components;
};
using Questions = QList<Question>;

struct Test : TestRecord {
    Questions questions;
};

struct PackageHeader {
    ShortString packagePassword {}; // guards opening the package for editing
    ShortString reserved1 {};
    ShortString reserved2 {};
    std::int32_t reservedInt1 {};
    std::int32_t reservedInt2 {};
    std::uint8_t reservedBool1 = 1;
    std::uint8_t reservedBool2 = 1;
    std::uint8_t padding[2] {};
};
static_assert(sizeof(PackageHeader) == 780);
static_assert(std::is_trivially_copyable_v<PackageHeader> && std::is_standard_layout_v<PackageHeader>);
static_assert(offsetof(PackageHeader, packagePassword) == 0);
static_assert(offsetof(PackageHeader, reserved1) == 256);
static_assert(offsetof(PackageHeader, reserved2) == 512);
static_assert(offsetof(PackageHeader, reservedInt1) == 768);
static_assert(offsetof(PackageHeader, reservedInt2) == 772);
static_assert(offsetof(PackageHeader, reservedBool1) == 776);
static_assert(offsetof(PackageHeader, reservedBool2) == 777);

using QuestionOrder = QList<std::int32_t>;
using ChoiceStates = QList<bool>;
using RtfDocument = QByteArray; // one RTF document

// The test package in memory: the tests, their pictures and rich-text strings,
// and which test and question are current.
struct TestPackage {
    QList<Test> tests;
    PackageHeader header;
    PictureStore pictures;
    QList<RtfDocument> rtfDocuments;
    int currentTest = -1;
    int currentQuestion = -1;
};

// No tests, pictures or strings, no current test or question, and the header
// at its defaults. The header's string bytes after their lengths stay as they lie.
void resetTestPackage(TestPackage &package);

// The state of the current or last run, kept after it for the results.
struct TestRun {
    QuestionOrder order;
    int position = 0;
    QList<bool> positionCorrect;
    QList<ChoiceStates> answers;
    bool nextQuestionPending = false;
    bool analysisMode = false;
};

} // namespace zorvo
