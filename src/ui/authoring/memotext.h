#pragma once

#include <QString>

namespace zorvo {

// Multi-line texts are kept in the book as Windows text keeps them, lines
// ending in CR LF; the text fields here break lines at LF.
inline QString fromWindowsLines(const QString &stored)
{
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

inline QString toWindowsLines(const QString &text)
{
    QString stored = text;
    stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return stored;
}

} // namespace zorvo
