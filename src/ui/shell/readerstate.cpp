/*
 * Stores the reader's place for each book in a settings file and steps the zoom along a fixed
 * scale. load and save use the same group, named after the book's absolute path, so a book that
 * has been moved starts with a fresh one. Numbers read back are brought into range before use.
 */
#include "readerstate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>

namespace zorvo {

namespace {

// Must stay in ascending order, as nextZoom searches it by halves.
constexpr std::array Zooms {
    0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0
};

QString groupOf(const QString &bookFile)
{
    // The hex digest holds no slash, which QSettings would take as a nested group.
    const QString absolute = QFileInfo(bookFile).absoluteFilePath();
    return QStringLiteral("book-")
        + QString::fromLatin1(QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

double nextZoom(double zoom, int step)
{
    if (step > 0) {
        // From 1.0 or 1.05 this gives 1.1, and 5.0 stays 5.0. The small tolerance makes a value a
        // hair below a step count as that step.
        const auto it = std::upper_bound(Zooms.begin(), Zooms.end(), zoom + 1e-6);
        return it == Zooms.end() ? Zooms.back() : *it;
    }
    if (step < 0) {
        // The step below: 1.05 gives 1.0, and 1.0 gives 0.9.
        const auto it = std::lower_bound(Zooms.begin(), Zooms.end(), zoom - 1e-6);
        return it == Zooms.begin() ? Zooms.front() : *(it - 1);
    }
    return 1.0;
}

std::unique_ptr<QSettings> ReaderState::openSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zorvo"),
                                       QStringLiteral("reading"));
}

ReaderState ReaderState::load(QSettings &settings, const QString &bookFile)
{
    ReaderState state;
    settings.beginGroup(groupOf(bookFile));
    state.itemPath = settings.value(QStringLiteral("itemPath")).toStringList();
    state.page = settings.value(QStringLiteral("page")).toString();
    state.open = settings.value(QStringLiteral("open")).toBool();
    // Values from the file are clamped where they are used; an unreadable
    // one is the default.
    bool ok = false;
    const double zoom = settings.value(QStringLiteral("zoom"), 1.0).toDouble(&ok);
    // NaN would pass through clamp unchanged, so it is ruled out first. A stored 7.5 becomes 5.0,
    // and text that is no number becomes 1.0.
    state.zoom = ok && std::isfinite(zoom) ? std::clamp(zoom, MinZoom, MaxZoom) : 1.0;
    state.treeWidth = std::max(0, settings.value(QStringLiteral("treeWidth"), 0).toInt());
    settings.endGroup();
    return state;
}

void ReaderState::save(QSettings &settings, const QString &bookFile) const
{
    settings.beginGroup(groupOf(bookFile));
    // load doesn't read this; it shows which book a hashed group belongs to.
    settings.setValue(QStringLiteral("book"), QFileInfo(bookFile).absoluteFilePath());
    settings.setValue(QStringLiteral("itemPath"), itemPath);
    settings.setValue(QStringLiteral("page"), page);
    settings.setValue(QStringLiteral("open"), open);
    settings.setValue(QStringLiteral("zoom"), zoom);
    settings.setValue(QStringLiteral("treeWidth"), treeWidth);
    settings.endGroup();
    settings.sync();
    // Comes after sync, which writes the file these permissions apply to.
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace zorvo
