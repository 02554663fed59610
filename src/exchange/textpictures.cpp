/*
 * Turns the picture sources named in HTML into decoded images, or into lines of the report.
 * separatePictures splits the text first; each source is then tried as a data URL and after that
 * as a path into the TextFiles, decoded, shrunk to its shown size and charged to the budget. One
 * PictureBudget has to be passed through a whole import, since it holds the running total.
 */
#include "textpictures.h"

#include "questiontext.h"

#include <QUrl>

namespace zorvo {

namespace {

const QString PluginFilePrefix = QStringLiteral("@@PLUGINFILE@@");

// "@@PLUGINFILE@@/sub/my%20picture.png?time=1" names "/sub/my picture.png".
std::optional<QString> pluginFilePath(const QString &source)
{
    if (!source.startsWith(PluginFilePrefix)) {
        return std::nullopt;
    }
    // The query is cut before the percent signs are decoded, so an encoded question mark stays
    // part of the name: "/a%3Fb.png?time=1" gives "/a?b.png".
    QString path = source.mid(PluginFilePrefix.size());
    if (const qsizetype query = path.indexOf(u'?'); query >= 0) {
        path.truncate(query);
    }
    path = QUrl::fromPercentEncoding(path.toUtf8());
    // The keys of TextFiles begin with a slash, so a path without one would never be found.
    if (!path.startsWith(u'/')) {
        path.prepend(u'/');
    }
    return path;
}

// For messages only: a data URL holds the whole picture, and any other source over 80 characters
// is cut to 79 and an ellipsis.
QString shownSource(const QString &source)
{
    if (source.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        return QStringLiteral("a data URL");
    }
    return u'"' + (source.size() > 80 ? source.left(79) + QChar(0x2026) : source) + u'"';
}

} // namespace

// The total only grows, and a refused picture stays counted. A 1000 by 800 picture takes 2400000
// bytes, so 223 of them fit into 512 MiB and the next is refused. The cast makes the product 64
// bits wide.
bool PictureBudget::take(const QImage &picture)
{
    // Stored as 24-bit bitmaps.
    m_used += qint64(picture.width()) * picture.height() * 3;
    return m_used <= ExchangeLimits::MaxPictureBytes;
}

// On an error, out already holds the stripped text and the pictures taken so far, so a caller must
// not use it then.
std::optional<ExchangeError> takePictures(const QString &html, const TextFiles &files, const TextPlace &place,
                                          PictureBudget &budget, ImportReport &report, TextWithPictures &out)
{
    QList<PictureReference> references;
    out.html = separatePictures(html, references);
    out.pictures.clear();
    for (const PictureReference &ref : std::as_const(references)) {
        std::optional<QByteArray> bytes = dataUrlBytes(ref.source);
        if (!bytes) {
            if (const std::optional<QString> path = pluginFilePath(ref.source)) {
                if (const auto found = files.constFind(*path); found != files.constEnd()) {
                    bytes = *found;
                }
            }
        }
        if (!bytes) {
            // Both values go in with one arg() call, so a "%2" inside the question's label is not
            // taken for a placeholder.
            report.note(QStringLiteral("%1: the picture %2 is not in the file and is left out")
                            .arg(place.question, shownSource(ref.source)));
            continue;
        }
        const QImage picture = decodePictureFile(*bytes);
        if (picture.isNull()) {
            return ExchangeError {
                QStringLiteral("%1: the picture %2 does not decode").arg(place.question, shownSource(ref.source)),
                place.line, place.column
            };
        }
        // Shrunk before it is charged: the budget counts the size that is kept, not the size in
        // the file.
        const QImage shown = pictureAtShownSize(picture, ref.width, ref.height);
        if (!budget.take(shown)) {
            return ExchangeError { QStringLiteral("%1: the pictures of the file take more than %2 MiB")
                                       .arg(place.question, QString::number(ExchangeLimits::MaxPictureBytes >> 20)),
                                   place.line, place.column };
        }
        out.pictures.append(shown);
    }
    return std::nullopt;
}

// Nothing is decoded or charged here, so a broken picture in a choice cannot stop the import.
QString dropPictures(const QString &html, const QString &what, ImportReport &report)
{
    QList<PictureReference> references;
    const QString text = separatePictures(html, references);
    for (const PictureReference &ref : std::as_const(references)) {
        report.note(QStringLiteral("%1: the picture %2 is left out: a choice shows no picture")
                        .arg(what, shownSource(ref.source)));
    }
    return text;
}

} // namespace zorvo
