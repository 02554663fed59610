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

struct TFontRec {
    std::uint8_t Charset {}; // Windows charset code: 1 default, 204 Cyrillic
    std::uint8_t Padding1[3] = {};
    std::int32_t Color {};
    ShortString Name {};
    std::int32_t Size {}; // points
    std::uint8_t Style {};
    std::uint8_t Padding2[3] = {};
};
static_assert(sizeof(TFontRec) == 272);
static_assert(std::is_trivially_copyable_v<TFontRec> && std::is_standard_layout_v<TFontRec>);
static_assert(offsetof(TFontRec, Charset) == 0);
static_assert(offsetof(TFontRec, Color) == 4);
static_assert(offsetof(TFontRec, Name) == 8);
static_assert(offsetof(TFontRec, Size) == 264);
static_assert(offsetof(TFontRec, Style) == 268);

// A font as a control carries it: face, size and style, plus the colour and
// charset that a QFont does not hold.
struct TFont {
    QFont font;
    QColor color = Qt::black;
    std::uint8_t charset = 1;
};

// The face of the program's own windows, which the components placed on the
// question window take as well.
QString WindowFontFamily();

TFont FontFromRec(const TFontRec &rec);
TFontRec FontToRec(const TFont &font);

} // namespace zorvo
