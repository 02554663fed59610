/*
 * Turns the HTML, pictures and text files of exchanged questions into forms the rest of the
 * program can use. HTML is loaded through setExchangeHtml, which gives it one font and trims its
 * outer margins. separatePictures takes the pictures out of such a text and lists their names and
 * shown sizes; a name that is a data URL can go on to dataUrlBytes, its bytes to decodePictureFile
 * and the image to pictureAtShownSize. The remaining functions tell the encoding of text files and
 * convert between text and captions, where an ampersand is special.
 */
#include "questiontext.h"

#include "quiz/componentrules.h"
#include "records/picturestore.h"
#include "records/shortstring.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace zorvo {

namespace {

// A decoded picture takes four bytes a pixel; the reader is held to the
// pictures the stores accept.
constexpr int ReaderAllocationLimitMb = int(PictureLimits::MaxPixels * 4 / (1 << 20)) + 1;

// List items and table cells count as content even when empty. A picture stands in the text as a
// character of its own, so its paragraph is blank only once the picture is removed.
bool isBlankBlock(const QTextBlock &block)
{
    return block.text().trimmed().isEmpty() && !block.textList() && !QTextCursor(block).currentTable();
}

bool inRootFrame(const QTextBlock &block)
{
    return QTextCursor(block).currentFrame() == block.document()->rootFrame();
}

// Paragraphs left empty (a picture's own paragraph, a trailing line break)
// would only add height to the text.
void removeBlankBlocks(QTextDocument &document)
{
    // Runs from the end and fetches the previous block before the current one is removed. The last
    // block left is kept, since a document has at least one.
    for (QTextBlock block = document.lastBlock(); block.isValid() && document.blockCount() > 1;) {
        const QTextBlock previous = block.previous();
        const QTextBlock neighbour = previous.isValid() ? previous : block.next();
        // The blocks around a table belong to it: only a plain paragraph
        // between plain paragraphs goes.
        if (isBlankBlock(block) && inRootFrame(block) && neighbour.isValid() && inRootFrame(neighbour)) {
            QTextCursor c(block);
            if (previous.isValid()) {
                // Selects from the previous paragraph's end mark up to the blank one's own, so one
                // paragraph break goes and the previous text stays. A blank first paragraph has no
                // such mark before it and goes together with its own, up to the start of the next.
                c.setPosition(previous.position() + previous.length() - 1);
                c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            } else {
                c.setPosition(block.position());
                c.setPosition(block.next().position(), QTextCursor::KeepAnchor);
            }
            // Removing a break merges two paragraphs. The format of the one that stays is read
            // beforehand and set again afterwards, so that the blank one's margins or alignment do
            // not take over.
            const QTextBlockFormat kept = previous.isValid() ? previous.blockFormat() : block.next().blockFormat();
            c.removeSelectedText();
            c.setBlockFormat(kept);
        }
        block = previous;
    }
}

// A paragraph's margins above the first line and below the last are the
// browser's spacing between blocks; on a question they are empty space.
void trimOuterMargins(QTextDocument &document)
{
    QTextCursor first(document.firstBlock());
    QTextBlockFormat f = first.blockFormat();
    if (f.topMargin() != 0) {
        f.setTopMargin(0);
        first.setBlockFormat(f);
    }
    QTextCursor last(document.lastBlock());
    QTextBlockFormat l = last.blockFormat();
    if (l.bottomMargin() != 0) {
        l.setBottomMargin(0);
        last.setBlockFormat(l);
    }
}

} // namespace

QFont exchangeFont()
{
    return fontFromRec(questionWindowFontRecord()).font;
}

void setExchangeHtml(QTextDocument &document, const QString &html)
{
    document.setDefaultFont(exchangeFont());
    document.setHtml(html);
    // Must follow setHtml, which replaces the whole content and its paragraph formats.
    trimOuterMargins(document);
}

QString exchangeHtml(const QTextDocument &document)
{
    return document.toHtml();
}

QString htmlPlainText(const QString &html)
{
    QTextDocument document;
    setExchangeHtml(document, html);
    return document.toPlainText();
}

QString htmlBody(const QString &html)
{
    const qsizetype body = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const qsizetype open = body < 0 ? -1 : html.indexOf(QLatin1Char('>'), body);
    const qsizetype close = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    // Without both a body tag and its closing tag after it, the input is taken to be a fragment
    // and comes back whole, only trimmed.
    if (open < 0 || close < open) {
        return html.trimmed();
    }
    return html.mid(open + 1, close - open - 1).trimmed();
}

// Appends to `pictures` without clearing it. HTML without pictures comes back unchanged; when
// nothing but pictures was there, the result is a null string.
QString separatePictures(const QString &html, QList<PictureReference> &pictures)
{
    QTextDocument document;
    setExchangeHtml(document, html);
    QList<std::pair<int, int>> spans; // position, length
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) {
                continue;
            }
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            // One fragment holds every picture in a row that share a format.
            for (int k = 0; k < fragment.length(); ++k) {
                // A size the HTML does not give comes out as 0, which pictureAtShownSize takes as
                // not given. The clamp keeps odd values within the range of int.
                pictures.append({ image.name(), qRound(std::clamp(image.width(), 0.0, 1e6)),
                                  qRound(std::clamp(image.height(), 0.0, 1e6)) });
            }
            spans.append({ fragment.position(), fragment.length() });
        }
    }
    if (spans.isEmpty()) {
        return html;
    }
    QTextCursor cursor(&document);
    // Removed from the back, so that the positions noted earlier stay true: with spans at 3
    // (length 2) and 10, taking out the first one first would move the other to 8.
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // Blank paragraphs go before the margins are trimmed, since their removal can change which
    // paragraph is first or last.
    removeBlankBlocks(document);
    trimOuterMargins(document);
    // A table or list without text has more than one block or is kept as it is, so the count
    // guards against dropping its structure along with blank text.
    if (document.toPlainText().trimmed().isEmpty() && document.blockCount() == 1) {
        return QString();
    }
    return exchangeHtml(document);
}

std::optional<QByteArray> dataUrlBytes(const QString &url)
{
    if (!url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0) {
        return std::nullopt;
    }
    // The 5 skips "data:". In "data:image/png;base64,AAAA" the comma is at 21, so the 16
    // characters "image/png;base64" are looked at.
    const QString meta = url.mid(5, comma - 5).trimmed();
    const QString payload = url.mid(comma + 1);
    if (meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        QByteArray base64 = payload.toLatin1();
        // Long data is often wrapped over lines; the strict decoding below would refuse it for its
        // spaces and line breaks.
        base64.replace(' ', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray());
        auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return std::nullopt;
        }
        return *decoded;
    }
    return QByteArray::fromPercentEncoding(payload.toUtf8());
}

QImage decodePictureFile(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(ReaderAllocationLimitMb);
    const QSize size = reader.size();
    // The size from the file's header is checked before any pixels are decoded; the product is
    // taken in 64 bits so that it cannot overflow.
    if (size.isValid() && qint64(size.width()) * size.height() > PictureLimits::MaxPixels) {
        return {};
    }
    QImage picture = reader.read();
    // Checked again on the decoded image, as not every format tells its size beforehand.
    if (picture.isNull() || qint64(picture.width()) * picture.height() > PictureLimits::MaxPixels) {
        return {};
    }
    return picture;
}

// Only shrinks. With one side given the other follows the picture's shape: 400 by 300 at width 200
// becomes 200 by 150. If either side would grow, the picture stays as it is, so 200 by 600 leaves
// it at 400 by 300.
QImage pictureAtShownSize(const QImage &picture, int width, int height)
{
    if (picture.isNull() || (width <= 0 && height <= 0)) {
        return picture;
    }
    const QSize natural = picture.size();
    QSize shown = natural;
    if (width > 0 && height > 0) {
        shown = QSize(width, height);
    } else if (width > 0) {
        shown = QSize(width, std::max(1, qRound(double(natural.height()) * width / natural.width())));
    } else {
        shown = QSize(std::max(1, qRound(double(natural.width()) * height / natural.height())), height);
    }
    if (shown.width() > natural.width() || shown.height() > natural.height() || shown == natural) {
        return picture;
    }
    return picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString decodeTextFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16); // the mark tells the byte order
        return decoder.decode(bytes);
    }
    // UTF-8 is tried before Windows-1251 because it is strict enough to fail on most text in the
    // other encoding. Stateless makes a character cut off at the end count as an error instead of
    // waiting for more bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return fromCp1251(bytes);
}

bool fitsCp1251(const QString &text)
{
    // A character the code page lacks does not survive the way there and back, so the texts
    // differ.
    return fromCp1251(toCp1251(text)) == text;
}

QString captionFromText(const QString &text)
{
    QString caption = text;
    // A single ampersand in a caption marks the shortcut key; doubled, it is shown as itself.
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

QString textFromCaption(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    // Undoes captionFromText and also drops shortcut marks: "R&&D" gives "R&D", and "&Next" gives
    // "Next".
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            text += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == u'&') {
            text += u'&';
            ++i;
        }
    }
    return text;
}

} // namespace zorvo
