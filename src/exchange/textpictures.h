#pragma once

#include "importreport.h"
#include "questionbank.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// The pictures a question's HTML shows, taken out of it and decoded, for the
// readers of every format.

namespace zorvo {

// The files that go with a text, by the path the text names them by: "/x.png"
// for Moodle's "@@PLUGINFILE@@/x.png".
using TextFiles = QHash<QString, QByteArray>;

// What the pictures of one import take as stored bitmaps, held to
// ExchangeLimits::MaxPictureBytes.
class PictureBudget {
public:
    bool take(const QImage &picture);

private:
    qint64 m_used = 0;
};

struct TextWithPictures {
    QString html; // without its pictures
    QList<QImage> pictures; // at the sizes the text shows them, in order
};

// Where a text lies in its file, for messages: its question and position.
struct TextPlace {
    QString question; // questionLabel()
    qint64 line = 0;
    qint64 column = 0;
};

// Takes the pictures out of the HTML: data URLs and the files named, decoded.
// A picture named but not there (a web address, a file left out) is left out
// with a line in the report; one that does not decode, or one too many for
// the budget, is an error.
std::optional<ExchangeError> takePictures(const QString &html, const TextFiles &files, const TextPlace &place,
                                          PictureBudget &budget, ImportReport &report, TextWithPictures &out);

// The HTML of a choice without its pictures, which a choice cannot show: each
// is left out with a line in the report.
QString dropPictures(const QString &html, const QString &what, ImportReport &report);

} // namespace zorvo
