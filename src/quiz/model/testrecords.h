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

struct Tts_sFields {
    ShortString Name {};
    ShortString Password {}; // empty = the test has none
    std::uint8_t Reserved1[256] {};
    std::int32_t TestTime {}; // seconds, for TimeWholeTest
    std::int32_t TimeMode {};
    std::uint8_t Reserved2[16] {};
    std::uint8_t RandomOrder {};
    std::uint8_t Padding[3] {};
};
static_assert(sizeof(Tts_sFields) + ListHandleBytes == 800);
static_assert(std::is_trivially_copyable_v<Tts_sFields> && std::is_standard_layout_v<Tts_sFields>);
static_assert(ListHandleBytes + offsetof(Tts_sFields, Name) == 4);
static_assert(ListHandleBytes + offsetof(Tts_sFields, Password) == 260);
static_assert(ListHandleBytes + offsetof(Tts_sFields, Reserved1) == 516);
static_assert(ListHandleBytes + offsetof(Tts_sFields, TestTime) == 772);
static_assert(ListHandleBytes + offsetof(Tts_sFields, TimeMode) == 776);
static_assert(ListHandleBytes + offsetof(Tts_sFields, Reserved2) == 780);
static_assert(ListHandleBytes + offsetof(Tts_sFields, RandomOrder) == 796);

// A question record is 544 bytes: the component list's slot and these 540.
struct oneqFields {
    ShortString Name {};
    std::uint8_t Reserved1[256] {};
    std::int32_t FormWidth {};
    std::int32_t FormHeight {}; // without the time strip
    std::int32_t AnswerTime {}; // seconds, for TimePerQuestion
    std::uint8_t Reserved2[16] {};
};
static_assert(sizeof(oneqFields) + ListHandleBytes == 544);
static_assert(std::is_trivially_copyable_v<oneqFields> && std::is_standard_layout_v<oneqFields>);
static_assert(ListHandleBytes + offsetof(oneqFields, Name) == 4);
static_assert(ListHandleBytes + offsetof(oneqFields, Reserved1) == 260);
static_assert(ListHandleBytes + offsetof(oneqFields, FormWidth) == 516);
static_assert(ListHandleBytes + offsetof(oneqFields, FormHeight) == 520);
static_assert(ListHandleBytes + offsetof(oneqFields, AnswerTime) == 524);
static_assert(ListHandleBytes + offsetof(oneqFields, Reserved2) == 528);

constexpr std::int32_t DefaultAnswerTime = 300;

// The lists are implicitly shared: a copy shares the elements until one side
// changes, so a run working on copies never changes the stored questions.
struct oneq : oneqFields {
    Tcomponents Components;
};
using Tqn_s = QList<oneq>;

struct Tts_s : Tts_sFields {
    Tqn_s Questions;
};

struct TPackageHeader {
    ShortString PackagePassword {}; // guards opening the package for editing
    ShortString Reserved1 {};
    ShortString Reserved2 {};
    std::int32_t ReservedInt1 {};
    std::int32_t ReservedInt2 {};
    std::uint8_t ReservedBool1 = 1;
    std::uint8_t ReservedBool2 = 1;
    std::uint8_t Padding[2] {};
};
static_assert(sizeof(TPackageHeader) == 780);
static_assert(std::is_trivially_copyable_v<TPackageHeader> && std::is_standard_layout_v<TPackageHeader>);
static_assert(offsetof(TPackageHeader, PackagePassword) == 0);
static_assert(offsetof(TPackageHeader, Reserved1) == 256);
static_assert(offsetof(TPackageHeader, Reserved2) == 512);
static_assert(offsetof(TPackageHeader, ReservedInt1) == 768);
static_assert(offsetof(TPackageHeader, ReservedInt2) == 772);
static_assert(offsetof(TPackageHeader, ReservedBool1) == 776);
static_assert(offsetof(TPackageHeader, ReservedBool2) == 777);

using Torder = QList<std::int32_t>;
using Tboo = QList<bool>;
using stringstream = QByteArray; // one RTF document

// The test package in memory: the tests, their pictures and rich-text strings,
// and which test and question are current.
struct TestPackage {
    QList<Tts_s> Tests;
    TPackageHeader PackageHeader;
    PictureStore TestPictures;
    QList<stringstream> RtfStrings;
    int CurrentTest = -1;
    int CurrentQuestion = -1;
};

// No tests, pictures or strings, no current test or question, and the header
// at its defaults. The header's string bytes after their lengths stay as they lie.
void ResetTestPackage(TestPackage &package);

// The state of the current or last run, kept after it for the results.
struct TestRun {
    Torder QuestionOrder;
    int Position = 0;
    QList<bool> PositionCorrect;
    QList<Tboo> Answers;
    bool NextQuestionPending = false;
    bool AnalysisMode = false;
};

} // namespace zorvo
