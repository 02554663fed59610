/*
 * Converts between QString and windows-1251 bytes, and fills a ShortString with such bytes under a
 * length counter, cutting what does not fit.
 */
#include "shortstring.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace zorvo {

QByteArray toCp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Default);
    return encoder.encode(text);
}

QString fromCp1251(const char *data, qsizetype size)
{
    QStringDecoder decoder("windows-1251", QStringConverter::Flag::Default);
    return decoder.decode(QByteArrayView(data, size));
}

QString ShortString::text() const
{
    return fromCp1251(bytes.data(), length);
}

void ShortString::setText(const QString &text)
{
    // Cut before encoding, so a long text is not converted whole; setRawText applies the limit
    // again to the bytes.
    setRawText(toCp1251(text.left(MaxLength)));
}

void ShortString::setRawText(const QByteArray &raw)
{
    const auto n = std::min<qsizetype>(raw.size(), MaxLength);
    std::copy_n(raw.constData(), n, bytes.begin());
    length = static_cast<std::uint8_t>(n);
}

} // namespace zorvo
