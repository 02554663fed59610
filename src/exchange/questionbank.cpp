/*
 * Works on the bank's data as plain values: it counts questions, builds the texts that name
 * questions and errors, and turns other kinds of text into HTML. Joining and Markdown go through a
 * text document in the exchange font, while plain text is only escaped. Category paths are split
 * and joined by two functions that share one escape, a doubled slash.
 */
#include "questionbank.h"

#include "questiontext.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace zorvo {

qsizetype QuestionBank::questionCount() const
{
    qsizetype n = 0;
    for (const BankCategory &c : categories) {
        n += c.questions.size();
    }
    return n;
}

QString ExchangeError::text() const
{
    if (line <= 0) {
        return message;
    }
    if (column <= 0) {
        return QStringLiteral("line %1: %2").arg(line).arg(message);
    }
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message);
}

QString questionLabel(const BankQuestion &question)
{
    QString label = QStringLiteral("question %1").arg(question.number);
    if (!question.name.isEmpty()) {
        label += QStringLiteral(" \"%1\"").arg(question.name);
    }
    if (question.line > 0) {
        label += QStringLiteral(" (line %1)").arg(question.line);
    }
    return label;
}

QString joinedHtml(const QString &above, const QString &below)
{
    if (above.isEmpty()) {
        return below;
    }
    if (below.isEmpty()) {
        return above;
    }
    QTextDocument joined;
    setExchangeHtml(joined, above);
    QTextDocument second;
    setExchangeHtml(second, below);
    QTextCursor cursor(&joined);
    cursor.movePosition(QTextCursor::End);
    // Without a block of its own the second text would run on in the last paragraph of the first.
    cursor.insertBlock();
    cursor.insertFragment(QTextDocumentFragment(&second));
    return exchangeHtml(joined);
}

QString plainTextToHtml(const QString &text)
{
    QString html = text.toHtmlEscaped();
    // Goes first, so that a Windows line end gives one break and leaves no carriage return behind.
    html.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

QString markdownToHtml(const QString &markdown)
{
    QTextDocument document;
    document.setDefaultFont(exchangeFont());
    document.setMarkdown(markdown);
    return exchangeHtml(document);
}

QStringList categoryPath(const QString &path)
{
    QStringList segments;
    QString segment;
    // Slashes pair up from the left: "A//B/C" gives "A/B" and "C", and "A///B" gives "A/" and "B".
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] != u'/') {
            segment += path[i];
        } else if (i + 1 < path.size() && path[i + 1] == u'/') {
            segment += u'/';
            ++i;
        } else {
            segments.append(segment.trimmed());
            segment.clear();
        }
    }
    segments.append(segment.trimmed());
    // Blank segments go, so "/A/ /B/" gives "A" and "B", and an empty path gives an empty list.
    segments.removeAll(QString());
    return segments;
}

QString categoryPathText(const QStringList &segments)
{
    QStringList escaped;
    for (QString s : segments) {
        escaped.append(s.replace(QLatin1Char('/'), QLatin1String("//")));
    }
    return escaped.join(QLatin1Char('/'));
}

} // namespace zorvo
