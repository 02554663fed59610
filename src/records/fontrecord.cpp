/*
 * Converts between the raw font record and the font a control carries, bringing the stored size
 * into range on the way in.
 */
#include "fontrecord.h"

#include "controlvalues.h"

namespace zorvo {

QString WindowFontFamily()
{
    return QStringLiteral("MS Sans Serif");
}

TFont FontFromRec(const TFontRec &rec)
{
    TFont f;
    f.charset = rec.Charset;
    f.color = TColor::toQColor(rec.Color);
    f.font.setFamily(rec.Name.text());
    const FontSize size = FontSizeFromRec(rec.Size);
    if (size.unit == FontSize::Points) {
        f.font.setPointSize(size.value);
    } else if (size.unit == FontSize::Pixels) {
        f.font.setPixelSize(size.value);
    }
    // Each style is one bit of the byte: 5 means bold and underlined.
    f.font.setBold(rec.Style & StyleBold);
    f.font.setItalic(rec.Style & StyleItalic);
    f.font.setUnderline(rec.Style & StyleUnderline);
    f.font.setStrikeOut(rec.Style & StyleStrikeOut);
    return f;
}

TFontRec FontToRec(const TFont &font)
{
    TFontRec rec;
    rec.Charset = font.charset;
    rec.Color = TColor::fromQColor(font.color);
    rec.Name.setText(font.font.family());
    // QFont answers -1 for the unit it was not set in, so a 12 pixel font has pointSize() -1 and
    // is stored as -12, which FontSizeFromRec reads back as pixels.
    rec.Size = font.font.pointSize() > 0 ? font.font.pointSize() : -font.font.pixelSize();
    rec.Style
        = std::uint8_t((font.font.bold() ? StyleBold : 0) | (font.font.italic() ? StyleItalic : 0)
                       | (font.font.underline() ? StyleUnderline : 0) | (font.font.strikeOut() ? StyleStrikeOut : 0));
    return rec;
}

} // namespace zorvo
