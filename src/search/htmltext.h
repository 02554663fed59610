#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The readable text of an HTML page, for the index: the words a reader sees,
// without tags, scripts and styles, and the links the page leads on by.

namespace zorvo::search {

struct PageText {
    QString title; // the text of <title>
    QString text; // the body's text; blocks end in a line break
    QStringList links; // href and src of links and frames, as written
};

// The page's characters: a byte-order mark, then the charset the page
// declares, then UTF-8 when the bytes are valid UTF-8, else Windows-1251
// (the code page of the older Russian pages).
QString decodePage(const QByteArray &bytes);

PageText extractPageText(const QString &html);
inline PageText extractPageText(const QByteArray &bytes)
{
    return extractPageText(decodePage(bytes));
}

} // namespace zorvo::search
