#pragma once

#include "mainlayout.h"

#include "book/bookrecords.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <array>

namespace zorvo {

// The 52 look elements by name, in the order of the configuration list and
// of the stored block of picture indexes.
enum class LookId : int {
    Splash,
    TopTopLeftRound,
    TopTopLine,
    TopTopRightRound,
    TopRightLine,
    TopDownRightRound,
    TopDownLine,
    TopDownLeftRound,
    TopLeftLine,
    TopAddTop,
    TopAddMiddle,
    TopAddDown,
    Theme,
    TopBackground,
    TreeTopLeftRound,
    TreeTopLine,
    TreeTopRightRound,
    TreeRightLine,
    TreeDownRightRound,
    TreeDownLine,
    TreeDownLeftRound,
    TreeLeftLine,
    TreeAddTop,
    TreeContents,
    TreeAddMiddle,
    TreeAddDown,
    BookImage,
    Logo,
    BrowserTopLeftRound,
    BrowserTopLine,
    BrowserTopRightRound,
    BrowserRightLine,
    BrowserDownRightRound,
    BrowserDownLine,
    BrowserDownLeftRound,
    BrowserLeftLine,
    TopHideActive,
    TopHidePassive,
    TopRestoreActive,
    TopRestorePassive,
    CloseActive,
    ClosePassive,
    MinimizeActive,
    MinimizePassive,
    HelpActive,
    HelpPassive,
    TestActive,
    TestPassive,
    TreeHideActive,
    TreeHidePassive,
    TreeRestoreActive,
    TreeRestorePassive,
    Count
};
static_assert(int(LookId::Count) == LookElementCount);

// One look element: its caption in the configuration list, the control it
// skins (the splash element skins the splash window) and its built-in picture.
struct LookElement {
    LookId id;
    const char16_t *caption;
    MainControl control;
    const char *defaultPicture;
};

extern const std::array<LookElement, LookElementCount> LookElements;
inline const LookElement &lookElement(LookId id)
{
    return LookElements[std::size_t(id)];
}

// The built-in pictures, kept by a window that is never shown.
class DefaultPictures : public QWidget {
    Q_OBJECT

public:
    explicit DefaultPictures(QWidget *parent = nullptr);

    // The named picture; "NoImage" and unknown names give a null image.
    QImage picture(const QString &name) const { return m_pictures.value(name); }
    static QStringList pictureNames();

private:
    QHash<QString, QImage> m_pictures;
};

} // namespace zorvo
