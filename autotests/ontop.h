#pragma once

// Whether a window is where a user would look for it, as the window manager
// and the screen have it: above the windows it must be above, the active
// window with one of its controls holding the keyboard, and painted rather
// than black.

#include "xdisplay.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zorvo::testing {

// The share of black pixels of an image.
inline double blackShare(const QImage &image)
{
    if (image.isNull()) {
        return 1.0;
    }
    qsizetype black = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            black += qRed(line[x]) < 24 && qGreen(line[x]) < 24 && qBlue(line[x]) < 24;
        }
    }
    return double(black) / double(qsizetype(image.width()) * image.height());
}

inline QString windowName(const QWidget *w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() : QStringLiteral("nothing");
}

// What is wrong with w, or nothing: above every window of `below`, the
// active window, a control of it with the keyboard, and painted.
inline QString whyNotOnTop(const XDisplay &display, const QWidget *w, const QList<const QWidget *> &below)
{
    const QList<quint32> stacking = display.stacking();
    const qsizetype at = stacking.indexOf(idOf(w));
    if (at < 0) {
        return QStringLiteral("not among the window manager's windows");
    }
    for (const QWidget *other : below) {
        if (other && other->isVisible() && at < stacking.indexOf(idOf(other))) {
            return QStringLiteral("below ") + windowName(other);
        }
    }
    if (display.active() != idOf(w)) {
        for (QWidget *t : QApplication::topLevelWidgets()) {
            if (t->testAttribute(Qt::WA_WState_Created) && idOf(t) == display.active()) {
                return QStringLiteral("not active: ") + windowName(t) + QStringLiteral(" is");
            }
        }
        return QStringLiteral("not active");
    }
    // The program has heard of it too: no request of its own about the
    // window is still on its way to the window manager.
    if (!w->isActiveWindow()) {
        return QStringLiteral("active, but the program does not know yet");
    }
    const QList<QWidget *> children = w->findChildren<QWidget *>();
    const bool controls = std::any_of(children.cbegin(), children.cend(),
                                      [](const QWidget *c) { return c->focusPolicy() & Qt::TabFocus; });
    if (controls && (!QApplication::focusWidget() || QApplication::focusWidget()->window() != w)) {
        return QStringLiteral("active, but no control of it has the keyboard");
    }
    const double black = blackShare(display.pixels(idOf(w)));
    if (black > 0.5) {
        return QStringLiteral("%1% black").arg(int(black * 100));
    }
    return {};
}

} // namespace zorvo::testing
