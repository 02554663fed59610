#pragma once

#include "records/fontrecord.h"

#include <QList>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zorvo {

// The six kinds of question component. The number is the kind's place on the
// editor's palette; only the name in `Kind` is stored.
enum class ComponentKind : int { Button = 0, CheckBox, RadioButton, Edit, Label, Image, Unknown = -1 };

// The stored names, compared byte for byte (case matters).
inline constexpr std::array<const char *, 6> ComponentKindNames
    = { "TestButton", "TestCheckBox", "TestRadioButton", "TestEdit", "TestLabel", "TestImage" };

// One component of a question: its stored form, its live state while shown,
// and, for check boxes and radio buttons in a stored question, the answer key.
struct TComponentRec {
    ShortString Kind {};
    ShortString Caption {}; // caption text, RTF string index or picture index, by kind
    ShortString Hint {};
    std::int16_t Cursor {};
    std::uint8_t Padding1[2] {};
    std::int32_t Left {};
    std::int32_t Top {};
    std::int32_t Height {}; // height before width, as stored
    std::int32_t Width {};
    TFontRec Font {}; // for the rich-text kinds its colour is the background
    TFontRec FontOnEnter {}; // while the mouse is over the control
    ShortString Action {}; // buttons: "", "NextQ" or "Quit"
    std::uint8_t Checked {};
    std::uint8_t Padding2[3] {};
    std::int32_t ControlIndex {}; // run-time link to the control; -1 when none
    std::uint8_t Reserved[4] {};

    // The kind named by `Kind`, or Unknown when it names none of the six.
    ComponentKind kind() const;
    void setKind(ComponentKind kind);
};
static_assert(sizeof(TComponentRec) == 1600);
static_assert(std::is_trivially_copyable_v<TComponentRec> && std::is_standard_layout_v<TComponentRec>);
static_assert(offsetof(TComponentRec, Kind) == 0);
static_assert(offsetof(TComponentRec, Caption) == 256);
static_assert(offsetof(TComponentRec, Hint) == 512);
static_assert(offsetof(TComponentRec, Cursor) == 768);
static_assert(offsetof(TComponentRec, Left) == 772);
static_assert(offsetof(TComponentRec, Top) == 776);
static_assert(offsetof(TComponentRec, Height) == 780);
static_assert(offsetof(TComponentRec, Width) == 784);
static_assert(offsetof(TComponentRec, Font) == 788);
static_assert(offsetof(TComponentRec, FontOnEnter) == 1060);
static_assert(offsetof(TComponentRec, Action) == 1332);
static_assert(offsetof(TComponentRec, Checked) == 1588);
static_assert(offsetof(TComponentRec, ControlIndex) == 1592);
static_assert(offsetof(TComponentRec, Reserved) == 1596);

using Tcomponents = QList<TComponentRec>;

// The same components as the author designed them, in the same order: every
// stored field alike but the run-time link to the control (and the padding).
bool SameDesign(const TComponentRec &a, const TComponentRec &b);
bool SameDesign(const Tcomponents &a, const Tcomponents &b);

// Pointer shapes a component may carry, in the order the inspector lists them.
struct CursorCode {
    std::int16_t code;
    const char *name;
};
inline constexpr std::array<CursorCode, 21> CursorCodes = { {
    { 0, "crDefault" },   { -2, "crArrow" },    { -3, "crCross" },     { -4, "crIBeam" },    { -6, "crSizeNESW" },
    { -7, "crSizeNS" },   { -8, "crSizeNWSE" }, { -9, "crSizeWE" },    { -10, "crUpArrow" }, { -11, "crHourGlass" },
    { -12, "crDrag" },    { -13, "crNoDrop" },  { -14, "crHSplit" },   { -15, "crVSplit" },  { -16, "crMultiDrag" },
    { -17, "crSQLWait" }, { -18, "crNo" },      { -19, "crAppStart" }, { -20, "crHelp" },    { -21, "crHandPoint" },
    { -22, "crSizeAll" },
} };

} // namespace zorvo
