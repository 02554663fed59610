/*
 * Turns what was typed into a search field into a list of terms, and that list into a full-text
 * match expression. The parser walks the text once, left to right, taking either a quoted phrase
 * or a run up to the next space or quote, and notes whether a star marks the last word as a
 * beginning. Terms are stored unescaped; quoting happens when the expression is built, where a
 * callback may shorten the last word of a prefix term.
 */
#include "searchquery.h"

#include "wordfold.h"

namespace zorvo::search {

namespace {

// Reads whole code points, so a letter outside the basic plane is judged as one character and not
// as two surrogates.
bool hasWord(QStringView text)
{
    for (char32_t c : text.toUcs4()) {
        if (isWordChar(c)) {
            return true;
        }
    }
    return false;
}

// A prefix is a * straight after the last letter of the term.
bool endsInPrefixStar(QStringView text, qsizetype starAt)
{
    // starAt is the index of the star, or of the first of several; it is 0 when the text is
    // nothing but stars.
    if (starAt <= 0 || starAt > text.size() || text[starAt - 1].isSpace()) {
        return false;
    }
    const QStringView before = text.left(starAt);
    // The last character before the star must belong to a word.
    const QList<uint> chars = before.toUcs4();
    return !chars.isEmpty() && isWordChar(chars.last());
}

} // namespace

SearchQuery SearchQuery::parse(const QString &input)
{
    SearchQuery query;
    const QString text = input.left(MaxLength);
    const auto add = [&](QStringView term, bool prefix) {
        // Terms without a word character do not count towards MaxTerms; once the limit is reached,
        // further terms are dropped silently.
        if (query.m_terms.size() < MaxTerms && hasWord(term)) {
            query.m_terms.append({ term.toString().simplified(), prefix });
        }
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        if (text[i] == u'"') {
            // A quote left open runs to the end of the input.
            const qsizetype close = text.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            const QStringView phrase = QStringView(text).mid(i + 1, end - i - 1);
            // In "ab cd"* ef the closing quote is at 6, so after is 7, the star there makes the
            // phrase a prefix, and reading goes on at 8.
            const qsizetype after = close < 0 ? n : close + 1;
            const bool prefix = after < n && text[after] == u'*' && endsInPrefixStar(phrase, phrase.size());
            add(phrase, prefix);
            i = after + (prefix ? 1 : 0);
            continue;
        }
        qsizetype end = i;
        // A quote also ends a run, so ab"cd ef" gives the term ab and then the phrase cd ef.
        while (end < n && !text[end].isSpace() && text[end] != u'"') {
            ++end;
        }
        QStringView chunk = QStringView(text).mid(i, end - i);
        bool prefix = false;
        if (chunk.endsWith(u'*')) {
            // For net** the count falls from 5 to 3, leaving net as a prefix; for c+* it stops at
            // 2, and since + is no word character the term is c+ without a prefix.
            qsizetype stars = chunk.size();
            while (stars > 0 && chunk[stars - 1] == u'*') {
                --stars;
            }
            prefix = endsInPrefixStar(chunk, stars);
            chunk = chunk.left(stars);
        }
        add(chunk, prefix);
        i = end;
    }
    return query;
}

QString SearchQuery::matchExpression(const std::function<QString(const QString &word)> &startOf) const
{
    QStringList parts;
    for (const SearchTerm &term : m_terms) {
        QString quoted = term.text;
        if (term.prefix && startOf) {
            // The words before the last stay as typed; the last is replaced.
            const QByteArray utf8 = term.text.toUtf8();
            // A byte offset into the UTF-8 text, which is why the text is cut as bytes below. For
            // the term "local netw" it ends as 6 and last as "netw", so "local " is kept and
            // startOf("netw") follows.
            std::size_t lastStart = 0;
            QString last;
            forEachWord(std::string_view(utf8.constData(), std::size_t(utf8.size())),
                        [&](std::size_t start, std::size_t, std::string_view folded) {
                            lastStart = start;
                            last = QString::fromUtf8(folded.data(), qsizetype(folded.size()));
                        });
            quoted = QString::fromUtf8(utf8.left(qsizetype(lastStart))) + QLatin1Char(' ') + startOf(last);
        }
        // Inside an FTS5 string a quote is written twice; the star must stand outside the quotes
        // to mean a prefix.
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        parts.append(QLatin1Char('"') + quoted + QLatin1Char('"') + (term.prefix ? QStringLiteral("*") : QString()));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace zorvo::search
