/*
 * Converts between the raw FontRecord of the files and the ControlFont of a control. Reading
 * clamps the size and resolves the colour, so a round trip can change a record: a system colour
 * comes back as a direct one, 500 points as 300.
 */
#include "fontrecord.h"

#include "controlvalues.h"

namespace zorvo {

QString windowFontFamily()
{
    return QStringLiteral("MS Sans Serif");
}

ControlFont fontFromRec(const FontRecord &rec)
{
    ControlFont f;
    f.charset = rec.charset;
    f.color = StoredColour::toQColor(rec.color);
    f.font.setFamily(rec.name.text());
    // For the Default unit neither setter runs, and the QFont keeps its own size.
    const FontSize size = fontSizeFromRec(rec.size);
    if (size.unit == FontSize::Points) {
        f.font.setPointSize(size.value);
    } else if (size.unit == FontSize::Pixels) {
        f.font.setPixelSize(size.value);
    }
    f.font.setBold(rec.style & StyleBold);
    f.font.setItalic(rec.style & StyleItalic);
    f.font.setUnderline(rec.style & StyleUnderline);
    f.font.setStrikeOut(rec.style & StyleStrikeOut);
    return f;
}

FontRecord fontToRec(const ControlFont &font)
{
    FontRecord rec;
    rec.charset = font.charset;
    rec.color = StoredColour::fromQColor(font.color);
    rec.name.setText(font.font.family());
    // QFont reports -1 for the unit not in use, so a font set to 12 pixels fails the point test
    // and is stored as -12.
    rec.size = font.font.pointSize() > 0 ? font.font.pointSize() : -font.font.pixelSize();
    rec.style
        = std::uint8_t((font.font.bold() ? StyleBold : 0) | (font.font.italic() ? StyleItalic : 0)
                       | (font.font.underline() ? StyleUnderline : 0) | (font.font.strikeOut() ? StyleStrikeOut : 0));
    return rec;
}

} // namespace zorvo
