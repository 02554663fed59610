/*
 * Converts fonts between their stored record and Qt's form, and supplies the starting values for
 * tree items, settings and the look. The two font functions mirror each other, so a change to the
 * meaning of a field belongs in both. The look relies on its count: zero means that nothing is
 * assigned, and the picture list is then reset.
 */
#include "bookrecords.h"

#include <algorithm>

namespace zorvo {

TFont FontFromRec(const TFontRec &rec)
{
    TFont f;
    f.charset = rec.Charset;
    f.color = TColor::toQColor(rec.Color);
    f.font.setFamily(rec.Name.text());
    // The sign tells the unit: 10 is 10 points, -13 is 13 pixels. Zero is skipped, as Qt accepts
    // neither size as zero, and the font keeps its default size.
    if (rec.Size > 0) {
        f.font.setPointSize(rec.Size);
    } else if (rec.Size < 0) {
        f.font.setPixelSize(-rec.Size);
    }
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
    // Qt gives a point size of -1 for a font that was set in pixels, so a 13-pixel font is stored
    // as -13.
    rec.Size = font.font.pointSize() > 0 ? font.font.pointSize() : -font.font.pixelSize();
    rec.Style
        = std::uint8_t((font.font.bold() ? StyleBold : 0) | (font.font.italic() ? StyleItalic : 0)
                       | (font.font.underline() ? StyleUnderline : 0) | (font.font.strikeOut() ? StyleStrikeOut : 0));
    return rec;
}

// The links are set to -1, meaning none, because 0 would be a real index into the tree.
TTreeItem TTreeItem::newRoot()
{
    TTreeItem root;
    root.next = -1;
    root.first = -1;
    root.kind = KindItem;
    root.leafPicture = DefaultPicture;
    root.openPicture = DefaultPicture;
    root.closedPicture = DefaultPicture;
    root.state = StateNone;
    root.testLink = NoTestLink;
    return root;
}

void SetSettingsDefaults(TBookSettings &s)
{
    // The top panel and the tree panel share these two texts, so an edit here changes the hints of
    // both.
    const QString hideHint = QStringLiteral("Скрыть панель");
    const QString restoreHint = QStringLiteral("Восстановить панель");
    s.bookName.setText(QStringLiteral("Электронный учебник"));
    s.testButtonShown = 1;
    s.testButtonHint.setText(QStringLiteral("Тестирование"));
    s.helpButtonShown = 1;
    s.helpButtonHint.setText(QStringLiteral("Помощь"));
    s.minimizeButtonShown = 1;
    s.minimizeButtonHint.setText(QStringLiteral("Свернуть"));
    s.closeButtonShown = 1;
    s.closeButtonHint.setText(QStringLiteral("Закрыть"));
    s.topHideButtonShown = 1;
    s.topHideHintOpen.setText(hideHint);
    s.topHideHintHidden.setText(restoreHint);
    s.treeHideButtonShown = 1;
    s.treeHideHintOpen.setText(hideHint);
    s.treeHideHintHidden.setText(restoreHint);
    s.navButtonsColor = TColor::Gray;
    s.navButtonsHint.setText(
        QStringLiteral("Нажмите и держите левую кнопку мыши,\rчтобы передвинуть кнопки навигации по учебнику"));
    s.showSplash = 1;
    s.bookPassword.setText(QString());
    s.reservedString.setText(QString());
    s.reservedInt1 = 0;
    s.reservedInt2 = 0;
    s.reservedByte1 = 0;
    s.reservedByte2 = 0;
}

std::int32_t LookAssignments::assignedCount() const
{
    return std::int32_t(
        std::count_if(std::begin(pictures), std::end(pictures), [](std::int32_t p) { return p != DefaultPicture; }));
}

void ApplyLookDefaults(LookAssignments &look)
{
    // A zeroed record would otherwise point each element at picture 0. With any other count the
    // list is left alone, including the entries that hold the default.
    if (look.count == 0) {
        std::fill(std::begin(look.pictures), std::end(look.pictures), DefaultPicture);
    }
}

} // namespace zorvo
