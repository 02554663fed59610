/*
 * Turns the bytes of a page into characters, and the characters of HTML into plain text, a title
 * and a list of links. One forward pass moves m_pos over the string: "<" goes to the tag reader,
 * "&" to the entity reader, and the rest to a writer that holds white space back until the next
 * visible character. Titles, and link addresses with an "&" in them, go through a nested pass of
 * the same class, so entities mean the same there. Malformed HTML is not an error: what can't be
 * read as markup stays as text, and a missing end runs to the end of the page.
 */
#include "htmltext.h"

#include <QHash>
#include <QStringDecoder>

#include <cctype>

namespace zorvo::search {

namespace {

// Elements whose content is not text a reader sees.
bool isRawHidden(QStringView name)
{
    return name == u"script" || name == u"style" || name == u"noscript" || name == u"template" || name == u"svg"
        || name == u"object";
}

// Elements inside a line of text: their tags do not part words.
bool isInline(QStringView name)
{
    // Built once and kept. The names are lower case, as tag() passes them. An element found
    // neither here nor in isSideBySide() ends the line, so an unknown tag parts words, while
    // "<b>wo</b>rd" stays "word".
    static const QStringList names = {
        QStringLiteral("a"),    QStringLiteral("abbr"),   QStringLiteral("b"),      QStringLiteral("bdi"),
        QStringLiteral("bdo"),  QStringLiteral("big"),    QStringLiteral("cite"),   QStringLiteral("code"),
        QStringLiteral("data"), QStringLiteral("dfn"),    QStringLiteral("em"),     QStringLiteral("font"),
        QStringLiteral("i"),    QStringLiteral("kbd"),    QStringLiteral("mark"),   QStringLiteral("nobr"),
        QStringLiteral("q"),    QStringLiteral("s"),      QStringLiteral("samp"),   QStringLiteral("small"),
        QStringLiteral("span"), QStringLiteral("strike"), QStringLiteral("strong"), QStringLiteral("sub"),
        QStringLiteral("sup"),  QStringLiteral("time"),   QStringLiteral("tt"),     QStringLiteral("u"),
        QStringLiteral("var"),  QStringLiteral("wbr"),
    };
    return names.contains(name);
}

// Cells and images sit side by side; other elements are blocks of their own.
bool isSideBySide(QStringView name)
{
    return name == u"td" || name == u"th" || name == u"img" || name == u"input" || name == u"label";
}

// Gives an empty string both for an unknown name and for "shy", so the caller has to tell the two
// apart. Names are matched by case: "&AMP;" is not found.
QString namedEntity(QStringView name)
{
    static const QHash<QString, QString> entities = [] {
        QHash<QString, QString> h;
        const std::pair<const char *, char16_t> table[] = {
            { "amp", u'&' },    { "lt", u'<' },     { "gt", u'>' },     { "quot", u'"' },   { "apos", u'\'' },
            { "nbsp", u' ' },   { "laquo", u'«' },  { "raquo", u'»' },  { "mdash", u'—' },  { "ndash", u'–' },
            { "hellip", u'…' }, { "copy", u'©' },   { "reg", u'®' },    { "deg", u'°' },    { "times", u'×' },
            { "minus", u'−' },  { "bull", u'•' },   { "middot", u'·' }, { "lsquo", u'‘' },  { "rsquo", u'’' },
            { "ldquo", u'“' },  { "rdquo", u'”' },  { "bdquo", u'„' },  { "sbquo", u'‚' },  { "euro", u'€' },
            { "trade", u'™' },  { "sect", u'§' },   { "para", u'¶' },   { "plusmn", u'±' }, { "frac12", u'½' },
            { "frac14", u'¼' }, { "frac34", u'¾' }, { "larr", u'←' },   { "rarr", u'→' },   { "uarr", u'↑' },
            { "darr", u'↓' },   { "le", u'≤' },     { "ge", u'≥' },     { "ne", u'≠' },     { "asymp", u'≈' },
            { "numero", u'№' }, { "ensp", u' ' },   { "emsp", u' ' },   { "thinsp", u' ' },
        };
        for (const auto &[n, c] : table) {
            h.insert(QString::fromLatin1(n), QString(QChar(c)));
        }
        h.insert(QStringLiteral("shy"), QString()); // a soft hyphen does not part a word
        return h;
    }();
    return entities.value(name.toString(), QString());
}

// One object makes one pass over one string; a title or an attribute inside the page gets an
// object of its own.
class Extractor {
public:
    explicit Extractor(const QString &html)
        : m_html(html)
    {
    }

    PageText run()
    {
        // A first guess at the size, since markup falls away; the string still grows if the text
        // is longer.
        m_out.reserve(m_html.size() / 2);
        const qsizetype n = m_html.size();
        while (m_pos < n) {
            const QChar c = m_html[m_pos];
            if (c == u'<') {
                tag();
            } else if (c == u'&') {
                entity();
            } else {
                text(c);
                ++m_pos;
            }
        }
        // endBlock() never puts two line breaks in a row, so taking one off is enough: "<p>Hi
        // </p>" gives "Hi" and a break, then "Hi".
        endBlock();
        if (m_out.endsWith(u'\n')) {
            m_out.chop(1);
        }
        m_page.text = m_out;
        return m_page;
    }

private:
    // White space is only remembered here and written as one space before the next visible
    // character. A run of spaces and line breaks thus becomes one space, and neither the text nor
    // a line begins or ends with one.
    void text(QChar c)
    {
        if (c.isSpace()) {
            m_space = true;
            return;
        }
        if (m_space && !m_out.isEmpty() && !m_out.endsWith(u'\n')) {
            m_out += u' ';
        }
        m_space = false;
        m_out += c;
    }

    // Goes through text() so that a space made by an entity merges with the white space around it.
    void append(const QString &s)
    {
        for (QChar c : s) {
            text(c);
        }
    }

    // Block tags in a row, such as "</p></div><p>", give one line break and no empty lines.
    void endBlock()
    {
        if (!m_out.isEmpty() && !m_out.endsWith(u'\n')) {
            m_out += u'\n';
        }
        m_space = false;
    }

    void entity()
    {
        const qsizetype n = m_html.size();
        qsizetype end = m_pos + 1;
        // At most 32 characters are taken after the "&", so a stray one before a long run of
        // letters costs little.
        while (end < n && end - m_pos <= 32 && (m_html[end].isLetterOrNumber() || m_html[end] == u'#')) {
            ++end;
        }
        const QStringView body = QStringView(m_html).mid(m_pos + 1, end - m_pos - 1);
        QString value;
        bool known = false;
        // "&#65;" is read in base 10 and "&#x41;" in base 16; both give the code 65, the letter
        // "A".
        if (body.startsWith(u'#') && body.size() > 1) {
            bool ok = false;
            const uint code = body.size() > 2 && (body[1] == u'x' || body[1] == u'X') ? body.mid(2).toUInt(&ok, 16)
                                                                                      : body.mid(1).toUInt(&ok, 10);
            // Zero, the surrogate halves and codes above 0x10FFFF are no characters; they leave
            // the entity unknown, and it stays as text.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = code;
                // The numeric forms of the no-break space and the soft hyphen act as the named
                // ones do: "co&#173;op" becomes "coop", one word for the index.
                value = code == 0xA0 || code == 0xAD ? (code == 0xA0 ? QStringLiteral(" ") : QString())
                                                     : QString::fromUcs4(&c, 1);
                known = true;
            }
        } else if (!body.isEmpty()) {
            value = namedEntity(body);
            known = !value.isEmpty() || body == u"shy";
        }
        // Only the "&" is used up, and what follows is read again as ordinary text: "R&D" stays
        // "R&D".
        if (!known) {
            text(u'&');
            ++m_pos;
            return;
        }
        // The semicolon may be missing; the character standing in its place is then left for the
        // main loop.
        m_pos = end < n && m_html[end] == u';' ? end + 1 : end;
        append(value);
    }

    // Skips to just after `what`, or to the end.
    void skipPast(QStringView what)
    {
        // Case is ignored because callers pass lower-case names while the page may write
        // "</SCRIPT>".
        const qsizetype at = m_html.indexOf(what, m_pos, Qt::CaseInsensitive);
        m_pos = at < 0 ? m_html.size() : at + what.size();
    }

    void tag()
    {
        const qsizetype n = m_html.size();
        // Comments are taken out before attributes are looked for, since a ">" inside a comment
        // would otherwise end it too early.
        if (QStringView(m_html).mid(m_pos, 4) == u"<!--") {
            m_pos += 4;
            skipPast(u"-->");
            return;
        }
        qsizetype p = m_pos + 1;
        const bool closing = p < n && m_html[p] == u'/';
        if (closing) {
            ++p;
        }
        if (p >= n || !(m_html[p].isLetter() || m_html[p] == u'!' || m_html[p] == u'?')) {
            text(u'<'); // a lone "<" is text
            ++m_pos;
            return;
        }
        const qsizetype nameStart = p;
        while (p < n && (m_html[p].isLetterOrNumber() || m_html[p] == u'-' || m_html[p] == u':')) {
            ++p;
        }
        const QString name = m_html.mid(nameStart, p - nameStart).toLower();
        // Attributes, with quoted values that may hold ">".
        QString href;
        while (p < n && m_html[p] != u'>') {
            if (m_html[p].isLetter()) {
                const qsizetype attrStart = p;
                while (p < n && !m_html[p].isSpace() && m_html[p] != u'=' && m_html[p] != u'>') {
                    ++p;
                }
                const QString attr = m_html.mid(attrStart, p - attrStart).toLower();
                // Spaces around "=" are allowed, as in "href = 'a.htm'". With no "=" after them
                // the attribute has no value, and p already stands at the next one.
                while (p < n && m_html[p].isSpace()) {
                    ++p;
                }
                if (p < n && m_html[p] == u'=') {
                    ++p;
                    while (p < n && m_html[p].isSpace()) {
                        ++p;
                    }
                    QString value;
                    if (p < n && (m_html[p] == u'"' || m_html[p] == u'\'')) {
                        const QChar quote = m_html[p];
                        const qsizetype close = m_html.indexOf(quote, p + 1);
                        // An unclosed quote takes the rest of the string as its value; p then
                        // equals n, which ends the loop and the pass.
                        const qsizetype stop = close < 0 ? n : close;
                        value = m_html.mid(p + 1, stop - p - 1);
                        p = close < 0 ? n : close + 1;
                    } else {
                        const qsizetype valueStart = p;
                        while (p < n && !m_html[p].isSpace() && m_html[p] != u'>') {
                            ++p;
                        }
                        value = m_html.mid(valueStart, p - valueStart);
                    }
                    // Both names share one variable, and the later one wins; whether the element
                    // is one that leads to a page is decided after the tag has been read.
                    if (!closing && (attr == u"href" || attr == u"src")) {
                        href = value;
                    }
                }
            } else {
                ++p;
            }
        }
        // Set before the element is dealt with, because the branches below skip ahead from just
        // after the ">".
        m_pos = p < n ? p + 1 : n;
        if (name.startsWith(u'!') || name.startsWith(u'?')) {
            return; // a doctype or a processing instruction
        }
        // The src of an image or a script was read like the others but is dropped here, as it
        // leads to no page.
        if (!closing && !href.isEmpty() && (name == u"a" || name == u"area" || name == u"frame" || name == u"iframe")) {
            m_page.links.append(decodeAttribute(href));
        }
        // The content is jumped over unread, since a script may hold "<" and "&" that are not
        // markup. The end is sought in two steps so that "</script >" is found too. Without an end
        // tag the rest of the page is dropped.
        if (!closing && isRawHidden(name)) {
            skipPast(QString(u"</" + name));
            skipPast(u">");
            return;
        }
        // The title is read by an inner pass and kept out of the body's text. simplified() turns
        // its line breaks into spaces. If a page has several titles, the last one stays.
        if (name == u"title") {
            if (!closing) {
                const qsizetype close = m_html.indexOf(QStringLiteral("</title"), m_pos, Qt::CaseInsensitive);
                const qsizetype stop = close < 0 ? n : close;
                const QString raw = m_html.mid(m_pos, stop - m_pos);
                Extractor inner(raw);
                m_page.title = inner.run().text.simplified();
                m_pos = stop;
                skipPast(u">");
            }
            return;
        }
        if (name == u"br") {
            endBlock();
        } else if (isSideBySide(name)) {
            // Only asks for a space, so a table row stays on one line: "<td>a</td><td>b</td>"
            // gives "a b".
            m_space = true;
        } else if (!isInline(name)) {
            endBlock();
        }
    }

    // An address with no "&" has nothing to decode and skips the inner pass. Otherwise
    // "a.htm?x=1&amp;y=2" becomes "a.htm?x=1&y=2".
    static QString decodeAttribute(const QString &value)
    {
        if (!value.contains(u'&')) {
            return value.trimmed();
        }
        Extractor inner(value);
        return inner.run().text.trimmed();
    }

    // A reference, not a copy: the string has to live until run() has returned.
    const QString &m_html;
    qsizetype m_pos = 0;
    QString m_out;
    PageText m_page;
    // White space was met since the last character written and has not been written yet.
    bool m_space = false;
};

bool isUtf8Name(const QByteArray &name)
{
    return name == "utf-8" || name == "utf8";
}

bool isCp1251Name(const QByteArray &name)
{
    return name == "windows-1251" || name == "cp1251" || name == "win-1251" || name == "x-cp1251";
}

// The charset a page declares in its first bytes, lower-cased; empty if none.
QByteArray declaredCharset(const QByteArray &bytes)
{
    // Searching for the bare word serves both "<meta charset=..." and "content='text/html;
    // charset=...'". The first place it occurs counts, whatever surrounds it.
    const QByteArray head = bytes.left(4096).toLower();
    const qsizetype at = head.indexOf("charset");
    if (at < 0) {
        return {};
    }
    qsizetype p = at + 7;
    // For charset="utf-8" this loop passes the equals sign and the opening quote; the next one
    // takes "utf-8" and stops at the closing quote.
    while (p < head.size() && (head[p] == ' ' || head[p] == '=' || head[p] == '"' || head[p] == '\'')) {
        ++p;
    }
    const qsizetype start = p;
    // The cast is needed because std::isalnum is undefined for negative values, which bytes above
    // 127 can be where char is signed.
    while (p < head.size() && (std::isalnum(static_cast<unsigned char>(head[p])) || head[p] == '-' || head[p] == '_')) {
        ++p;
    }
    return head.mid(start, p - start);
}

} // namespace

QString decodePage(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The mark itself is cut off, so it doesn't become the first character of the text.
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder(bytes.mid(2));
    }
    const QByteArray charset = declaredCharset(bytes);
    if (isCp1251Name(charset)) {
        QStringDecoder decoder("windows-1251");
        // Qt may lack a decoder for this code page, depending on how it was built; the page then
        // goes on to the tries below.
        if (decoder.isValid()) {
            return decoder(bytes);
        }
    }
    if (!charset.isEmpty() && !isUtf8Name(charset)) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            return decoder(bytes);
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(bytes);
    // A page that declares UTF-8 keeps this reading even with faulty bytes in it, which show as
    // replacement characters. Only an undeclared page, or one whose charset has no decoder, goes
    // on to Windows-1251.
    if (!utf8.hasError() || isUtf8Name(charset)) {
        return text;
    }
    QStringDecoder cp1251("windows-1251");
    return cp1251.isValid() ? QString(cp1251(bytes)) : text;
}

PageText extractPageText(const QString &html)
{
    return Extractor(html).run();
}

} // namespace zorvo::search
