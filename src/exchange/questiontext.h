#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

class QTextDocument;

// The text of questions and choices on its way between HTML, the program's
// rich text and captions, and the pictures the text shows.

namespace zorvo {

namespace ExchangeLimits {
// A file to import is read whole; a question bank of thousands of questions
// with their pictures stays well below this.
inline constexpr qint64 MaxFileBytes = qint64(64) << 20;
// What the pictures of one import may take together as stored bitmaps.
inline constexpr qint64 MaxPictureBytes = qint64(512) << 20;
} // namespace ExchangeLimits

// The font that imported text takes where it names none: the question
// window's, as in the string editor.
QFont exchangeFont();

// A document for the text of a question or a choice, set in exchangeFont().
void setExchangeHtml(QTextDocument &document, const QString &html);
// The document's HTML: what setExchangeHtml reads back to the same text and
// formatting.
QString exchangeHtml(const QTextDocument &document);
// The text of the HTML without its formatting.
QString htmlPlainText(const QString &html);
// The part of a whole HTML document inside its body, for files whose HTML
// goes inside a question.
QString htmlBody(const QString &html);

// A picture a text names: its source and the size the text asks for (0 where
// it asks for none).
struct PictureReference {
    QString source;
    int width = 0;
    int height = 0;
};

// The HTML without its pictures, and the pictures it named, in order.
QString separatePictures(const QString &html, QList<PictureReference> &pictures);

// The bytes of a data URL ("data:image/png;base64,..."); none when the URL
// is not one or does not decode.
std::optional<QByteArray> dataUrlBytes(const QString &url);

// A picture file in any format the program reads, decoded within the
// picture limits; null when it does not decode or is too large.
QImage decodePictureFile(const QByteArray &bytes);
// The picture at the size a text asks for, never enlarged; one given side
// keeps the proportions.
QImage pictureAtShownSize(const QImage &picture, int width, int height);

// Text files written by hand: UTF-8 (with or without its mark), UTF-16 with
// its mark, and otherwise Windows-1251.
QString decodeTextFile(const QByteArray &bytes);

// True when every character of the text has a Windows-1251 byte.
bool fitsCp1251(const QString &text);

// A caption shows '&' as the mark of a shortcut key: "&&" shows one '&'.
QString captionFromText(const QString &text);
QString textFromCaption(const QString &caption);

} // namespace zorvo
