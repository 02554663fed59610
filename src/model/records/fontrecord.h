#pragma once

#include "colour.h"
#include "shortstring.h"

#include <QColor>
#include <QFont>

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The stored font of tree items and question components. It is written as
// its raw bytes inside those records, so its layout is part of the files.

namespace zorvo {

// Style bits of a stored font.
enum FontStyleBit : std::uint8_t { StyleBold = 1, StyleItalic = 2, StyleUnderline = 4, StyleStrikeOut = 8 };

struct FontRecord {
    std::uint8_t charset {}; // Windows charset code: 1 default, 204 Cyrillic
    std::uint8_t padding1[3] = {};
    std::int32_t color {};
    ShortString name {};
    std::int32_t size {}; // points
    std::uint8_t style {};
    std::uint8_t padding2[3] = {};
};
static_assert(sizeof(FontRecord) == 272);
static_assert(std::is_trivially_copyable_v<FontRecord> && std::is_standard_layout_v<FontRecord>);
static_assert(offsetof(FontRecord, charset) == 0);
static_assert(offsetof(FontRecord, color) == 4);
static_assert(offsetof(FontRecord, name) == 8);
static_assert(offsetof(FontRecord, size) == 264);
static_assert(offsetof(FontRecord, style) == 268);

// A font as a control carries it: face, size and style, plus the colour and
// charset that a QFont does not hold.
struct ControlFont {
    QFont font;
    QColor color = Qt::black;
    std::uint8_t charset = 1;
};

// The face of the program's own windows, which the components placed on the
// question window take as well.
QString windowFontFamily();

ControlFont fontFromRec(const FontRecord &rec);
FontRecord fontToRec(const ControlFont &font);

} // namespace zorvo
