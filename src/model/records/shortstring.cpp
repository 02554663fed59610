/*
 * Converts record text between Windows-1251 bytes and QString, and masks control characters for
 * display. A ShortString is filled by setText(), which encodes, and then setRawText(), which caps
 * and copies; text() decodes only the first length bytes. Masking leaves the stored bytes alone,
 * since shownText() works on a string of its own.
 */
#include "shortstring.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace zorvo {

QByteArray toCp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Default);
    return encoder.encode(text);
}

QString fromCp1251(const char *data, qsizetype size)
{
    // A single-byte code page: one table lookup a byte, built once, instead
    // of a converter set up for every caption.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t {};
        QStringDecoder decoder("windows-1251", QStringConverter::Flag::Default);
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString decoded = decoder.decode(QByteArrayView(&byte, 1));
            // A byte that does not decode to exactly one UTF-16 unit becomes U+FFFD, so the text
            // keeps one character per byte.
            t[std::size_t(b)] = decoded.size() == 1 ? decoded[0].unicode() : char16_t(0xFFFD);
        }
        return t;
    }();
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        out[i] = QChar(table[std::uint8_t(data[i])]);
    }
    return text;
}

bool isControlCharacter(QChar c, LineBreaks lineBreaks)
{
    const char16_t u = c.unicode();
    if (lineBreaks == LineBreaks::Keep && (u == u'\r' || u == u'\n')) {
        return false;
    }
    // Covers 0x00 to 0x1F and 0x7F to 0x9F; a tab (0x09) counts even when line breaks are kept.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

bool hasControlCharacters(const QString &text, LineBreaks lineBreaks)
{
    return std::any_of(text.begin(), text.end(), [lineBreaks](QChar c) { return isControlCharacter(c, lineBreaks); });
}

QString shownText(const QString &text, LineBreaks lineBreaks)
{
    if (!hasControlCharacters(text, lineBreaks)) {
        return text;
    }
    QString shown = text;
    for (QChar &c : shown) {
        if (isControlCharacter(c, lineBreaks)) {
            c = QChar::ReplacementCharacter;
        }
    }
    return shown;
}

QString ShortString::text() const
{
    return fromCp1251(bytes.data(), length);
}

void ShortString::setText(const QString &text)
{
    setRawText(toCp1251(text.left(MaxLength)));
}

void ShortString::setRawText(const QByteArray &raw)
{
    // The length is a single byte: without the cap, 256 bytes would be recorded as length 0.
    const auto n = std::min<qsizetype>(raw.size(), MaxLength);
    std::copy_n(raw.constData(), n, bytes.begin());
    length = static_cast<std::uint8_t>(n);
}

} // namespace zorvo
