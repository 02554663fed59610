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
struct ComponentRecord {
    ShortString kindName {};
    ShortString caption {}; // caption text, RTF string index or picture index, by kind
    ShortString hint {};
    std::int16_t cursor {};
    std::uint8_t padding1[2] {};
    std::int32_t left {};
    std::int32_t top {};
    std::int32_t height {}; // height before width, as stored
    std::int32_t width {};
    FontRecord font {}; // for the rich-text kinds its colour is the background
    FontRecord hoverFont {}; // while the mouse is over the control
    ShortString action {}; // buttons: "", "NextQ" or "Quit"
    std::uint8_t checked {};
    std::uint8_t padding2[3] {};
    std::int32_t controlIndex {}; // run-time link to the control; -1 when none
    std::uint8_t reserved[4] {};

    // The kind named by `Kind`, or Unknown when it names none of the six.
    ComponentKind kind() const;
    void setKind(ComponentKind kind);
};
static_assert(sizeof(ComponentRecord) == 1600);
static_assert(std::is_trivially_copyable_v<ComponentRecord> && std::is_standard_layout_v<ComponentRecord>);
static_assert(offsetof(ComponentRecord, kindName) == 0);
static_assert(offsetof(ComponentRecord, caption) == 256);
static_assert(offsetof(ComponentRecord, hint) == 512);
static_assert(offsetof(ComponentRecord, cursor) == 768);
static_assert(offsetof(ComponentRecord, left) == 772);
static_assert(offsetof(ComponentRecord, top) == 776);
static_assert(offsetof(ComponentRecord, height) == 780);
static_assert(offsetof(ComponentRecord, width) == 784);
static_assert(offsetof(ComponentRecord, font) == 788);
static_assert(offsetof(ComponentRecord, hoverFont) == 1060);
static_assert(offsetof(ComponentRecord, action) == 1332);
static_assert(offsetof(ComponentRecord, checked) == 1588);
static_assert(offsetof(ComponentRecord, controlIndex) == 1592);
static_assert(offsetof(ComponentRecord, reserved) == 1596);

using ComponentRecords = QList<ComponentRecord>;

// The same components as the author designed them, in the same order: every
// stored field alike but the run-time link to the control (and the padding).
bool sameDesign(const ComponentRecord &a, const ComponentRecord &b);
bool sameDesign(const ComponentRecords &a, const ComponentRecords &b);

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
