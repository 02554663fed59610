#pragma once

// What the RTF reader and writer agree on: the units of lengths, the page
// that table widths are measured against, and how list numbers are named.
// Both sides are internal to the codec; rtfcodec.h is the interface.

#include <QByteArray>
#include <QString>
#include <QTextListFormat>

class QTextDocument;

namespace zorvo::rtf {

// Lengths in RTF are twips, 1440 to the inch; a document's are pixels at 96
// to the inch.
constexpr int TwipsPerPixel = 15;

// The text width of an A4 page with 2 cm margins, where word processors put
// a table across the whole page. A table is read as this share of its field,
// so that a page-wide table fills the field and a narrow one keeps its size
// next to it.
constexpr int PageWidthTwips = 9638;

// The widest table: 63 columns, as many as word processors make, of an inch
// each. Wider tables are written this wide.
constexpr int MaxTableTwips = 63 * 1440;

// Each list level is indented this much more than the one before it, and
// its number hangs this far to the left of the text, as word processors
// write them.
constexpr int ListLevelTwips = 720;
constexpr int ListHangTwips = 360;
constexpr int ListLevels = 9;

// The number formats of a list level (\levelnfc) that the codec tells apart.
enum NumberFormat : int {
    NumberDecimal = 0,
    NumberUpperRoman = 1,
    NumberLowerRoman = 2,
    NumberUpperLetter = 3,
    NumberLowerLetter = 4,
    NumberBullet = 23,
    NumberNone = 255,
};

// The bullets the writer draws for each bullet style, and the reader
// recognises among others.
constexpr char16_t DiscBullet = u'\u2022';
constexpr char16_t CircleBullet = u'\u25E6';
constexpr char16_t SquareBullet = u'\u25AA';

void read(const QByteArray &rtf, QTextDocument &document);
QByteArray write(const QTextDocument &document);

} // namespace zorvo::rtf
