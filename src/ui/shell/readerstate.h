#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace zorvo {

// What the reader returns to when a book is opened again: the item last
// shown (by its captions' path and its page, since record indexes move when
// an author deletes), whether its list was open, the zoom and the tree's
// width. Kept per book in the user's settings, never in the book.
struct ReaderState {
    QStringList itemPath;
    QString page;
    bool open = false;
    double zoom = 1.0;
    int treeWidth = 0; // 0: as the layout gives it

    // The settings file of the reader's places: in the user's configuration
    // folder, readable by the user alone.
    static std::unique_ptr<QSettings> openSettings();
    static ReaderState load(QSettings &settings, const QString &bookFile);
    void save(QSettings &settings, const QString &bookFile) const;
};

// The zoom steps of Ctrl+= and Ctrl+-, as browsers have them.
double nextZoom(double zoom, int step);
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 5.0;

} // namespace zorvo
