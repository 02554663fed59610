/*
 * Fills the book's records with their starting values and keeps the look's count and pictures in
 * step. DefaultPicture stands for "nothing assigned": assignedCount counts the entries that differ
 * from it, and applyLookDefaults writes it everywhere when the count is 0.
 */
#include "bookrecords.h"

#include <algorithm>

namespace zorvo {

TreeItem TreeItem::newRoot()
{
    TreeItem root;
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

// Loading reads the stored settings over the whole record, so these values last only in a book
// that was not read from a file.
void setSettingsDefaults(BookSettings &s)
{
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
    s.navButtonsColor = StoredColour::Gray;
    // The \r breaks the hint into two lines.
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

// Three entries other than DefaultPicture give 3, whatever count says; storing the result is left
// to the caller.
std::int32_t LookAssignments::assignedCount() const
{
    return std::int32_t(
        std::count_if(std::begin(pictures), std::end(pictures), [](std::int32_t p) { return p != DefaultPicture; }));
}

// Any count but 0 leaves the pictures as they are, so it can be called on a look that is already
// filled.
void applyLookDefaults(LookAssignments &look)
{
    if (look.count == 0) {
        std::fill(std::begin(look.pictures), std::end(look.pictures), DefaultPicture);
    }
}

} // namespace zorvo
