#pragma once

#include "componentrecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The object inspector's rules, without its window: what its ten editors hold
// for a record, how typed text is cleaned, and how the editors are written
// back. The refresh after every change of a component runs a record through
// these, which normalises it.

namespace zorvo {

// The items of the "Action" list, in order.
inline constexpr std::array<const char *, 3> ActionNames = { "", "NextQ", "Quit" };

// The ten editors' contents, in the order of the rows.
struct InspectorFields {
    QString action; // an item of ActionNames, or "" when the record's is none of them
    QString caption; // Caption/Image
    QString cursor; // a cursor name, or "" for a code not in the list
    FontRecord font {};
    FontRecord fontOnEnter {};
    QString height;
    QString hint;
    QString left;
    QString top;
    QString width;
};

// "Height", "Left", "Top", "Width": only the digits, in order; "0" when none
// are left.
QString numericFieldText(const QString &text);

// "Caption/Image": for the rich-text kinds only the digits, cleared when they
// name no RTF string of rtfCount; for the other kinds the text as it is.
QString captionFieldText(const QString &text, ComponentKind kind, int rtfCount);

// The value of a field of digits; a number too large for 32 bits gives the
// largest 32-bit value.
std::int32_t numericFieldValue(const QString &digits);

// The cursor code of a name in the "Cursor" list, or none for any other text.
std::optional<std::int16_t> cursorCodeOfName(const QString &name);
// The name of a cursor code, or "" for a code the list does not offer.
QString cursorNameOfCode(std::int16_t code);

// What the editors hold after the record is loaded, the change rules applied.
InspectorFields loadInspectorFields(const ComponentRecord &rec, int rtfCount);

// Writes the editors into the record in the inspector's order: Action,
// Caption, Cursor, Height, Hint, Left, Font, hoverFont, Top, Width; texts
// are cut to 255 characters. A cursor text that names no code leaves Cursor.
void applyInspectorFields(const InspectorFields &fields, ComponentRecord &rec);

} // namespace zorvo
