#pragma once

#include "mainlayout.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <array>

namespace zorvo {

// One look element: its caption in the configuration list, the control it
// skins (element 0 skins the splash window) and its built-in picture.
struct LookElement {
    const char16_t *caption;
    MainControl control;
    const char *defaultPicture;
};

constexpr int SplashElement = 0;
extern const std::array<LookElement, 52> LookElements;

// The built-in pictures, kept by a window that is never shown.
class Tdefimage : public QWidget {
    Q_OBJECT

public:
    explicit Tdefimage(QWidget *parent = nullptr);

    // The named picture; "NoImage" and unknown names give a null image.
    QImage picture(const QString &name) const { return m_pictures.value(name); }
    static QStringList pictureNames();

private:
    QHash<QString, QImage> m_pictures;
};

} // namespace zorvo
