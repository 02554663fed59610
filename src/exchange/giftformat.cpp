/*
 * Turns GIFT text into a question bank and a bank back into GIFT text. On reading, the text is cut
 * into blocks at blank lines, and each block goes through one GiftReader, which takes off the
 * category line, the title and the format tag before it reads the answers between the braces.
 * Characters and their escape marks travel together in GiftText until a piece is known to be plain
 * text, so a marker is looked for before text() is taken. The first error ends the reading.
 * Writing escapes the same characters that reading unescapes, so the two must change together.
 */
#include "giftformat.h"

#include "bankcollector.h"
#include "questiontext.h"
#include "textpictures.h"

#include <QBuffer>
#include <QRegularExpression>

#include <cmath>

namespace zorvo {

namespace {

// GIFT text with each character marked when it was escaped: only the
// markers that were not escaped mean anything.
class GiftText {
public:
    // Takes the backslashes away and remembers where they stood: "a\=b" becomes the three
    // characters "a=b" with only the "=" marked as escaped. A backslash before any other
    // character, or at the very end, stays in the text as an ordinary character.
    static GiftText parse(QStringView raw)
    {
        GiftText t;
        t.m_chars.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                const QChar next = raw[i + 1];
                if (next == u'n') {
                    t.append(u'\n', true);
                    ++i;
                    continue;
                }
                if (QStringView(u"\\:~=#{}").contains(next)) {
                    t.append(next, true);
                    ++i;
                    continue;
                }
            }
            t.append(raw[i], false);
        }
        return t;
    }

    // Positions here count characters after unescaping, so they do not match positions in the raw
    // text.
    qsizetype size() const { return m_chars.size(); }
    bool isMarker(qsizetype i, QChar c) const { return i >= 0 && i < size() && m_chars[i] == c && !m_escaped[i]; }
    // The first unescaped `marker` from `from` on, or -1.
    qsizetype find(QStringView marker, qsizetype from = 0) const
    {
        // Each character of the marker has to be unescaped: in "\::" the first colon is escaped,
        // so no "::" is found there.
        for (qsizetype i = from; i + marker.size() <= size(); ++i) {
            bool all = true;
            for (qsizetype k = 0; k < marker.size() && all; ++k) {
                all = isMarker(i + k, marker[k]);
            }
            if (all) {
                return i;
            }
        }
        return -1;
    }
    // Cuts both lists alike, so the marks stay with their characters; a length of -1 takes
    // everything up to the end.
    GiftText mid(qsizetype from, qsizetype n = -1) const
    {
        GiftText t;
        t.m_chars = m_chars.mid(from, n);
        t.m_escaped = m_escaped.mid(from, n);
        return t;
    }
    // White space written as an escape, that is "\n", is kept at both ends here. Callers that go
    // on to text().trimmed() lose it all the same, since the marks are gone by then.
    GiftText trimmed() const
    {
        qsizetype b = 0;
        qsizetype e = size();
        while (b < e && m_chars[b].isSpace() && !m_escaped[b]) {
            ++b;
        }
        while (e > b && m_chars[e - 1].isSpace() && !m_escaped[e - 1]) {
            --e;
        }
        return mid(b, e - b);
    }
    bool startsWith(QStringView marker) const { return find(marker) == 0 && size() >= marker.size(); }
    const QString &text() const { return m_chars; }

private:
    // The one place where parse() adds a character, so that the text and its marks grow together.
    void append(QChar c, bool escaped)
    {
        m_chars += c;
        m_escaped.append(escaped);
    }

    QString m_chars;
    // One entry for each character of m_chars, at the same index.
    QList<bool> m_escaped;
};

enum class TextFormat { Moodle, Html, Plain, Markdown };

// Without a format tag, a line break is shown as one, so both a "\n" escape and a real line break
// inside the question become "<br>". HTML is passed on untouched, where a line break is mere white
// space.
QString asHtml(const QString &text, TextFormat format)
{
    switch (format) {
    case TextFormat::Html:
        return text;
    case TextFormat::Plain:
        return plainTextToHtml(text);
    case TextFormat::Markdown:
        return markdownToHtml(text);
    case TextFormat::Moodle:
        break;
    }
    QString html = text;
    return html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

struct Block {
    QString text;
    // Counted from 1 in the whole text, comment lines and blank lines included, so that an error
    // points at the right place.
    qint64 line = 0;
};

// Reads one text from start to end: the question number, the picture budget and the collector's
// current category run on from block to block, so the blocks have to be read in order.
class GiftReader {
public:
    GiftReader(const QString &fallbackCategory, ImportReport &report)
        : m_report(report)
        , m_bank(fallbackCategory, report)
    {
    }

    std::optional<ExchangeError> read(const QString &text, QuestionBank &bank)
    {
        for (const Block &block : blocks(text)) {
            if (auto error = readBlock(block)) {
                return error;
            }
        }
        // The collector hands over its categories only here, after the last block, so a failed
        // reading never touches the bank.
        m_bank.finish(bank);
        return std::nullopt;
    }

private:
    // The questions' texts, split at blank lines, comment lines left out.
    static QList<Block> blocks(const QString &text)
    {
        QList<Block> out;
        Block current;
        const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString trimmed = lines[i].trimmed();
            // A comment line does not end the block. The lines "Q{", "// note", "=a ~b}" give one
            // block, "Q{" and "=a ~b}" joined by a line break.
            if (trimmed.startsWith(QLatin1String("//"))) {
                continue;
            }
            if (trimmed.isEmpty()) {
                if (!current.text.isEmpty()) {
                    out.append(current);
                }
                current = Block();
                continue;
            }
            if (current.text.isEmpty()) {
                current.line = i + 1;
            } else {
                current.text += u'\n';
            }
            current.text += lines[i];
        }
        if (!current.text.isEmpty()) {
            out.append(current);
        }
        return out;
    }

    // Nothing returned means that the block was dealt with, which includes a question that was
    // left out; an error stops the whole reading. The block is taken by value because its category
    // line is cut off below.
    std::optional<ExchangeError> readBlock(Block block)
    {
        if (block.text.trimmed().startsWith(QLatin1String("$CATEGORY:"))) {
            const qsizetype end = block.text.indexOf(u'\n');
            const QString first = end < 0 ? block.text : block.text.left(end);
            // 10 is the length of "$CATEGORY:".
            m_bank.startCategory(first.trimmed().mid(10).trimmed());
            if (end < 0) {
                return std::nullopt;
            }
            block.text = block.text.mid(end + 1);
            ++block.line;
        }
        BankQuestion q;
        // Descriptions and questions that are left out use up a number too; a block of nothing but
        // a category line does not.
        q.number = ++m_number;
        q.line = block.line;
        GiftText t = GiftText::parse(block.text).trimmed();
        if (t.startsWith(u"::")) {
            // The search starts behind the opening "::". In "::Sum::2+2 {=4 ~5}" it finds 5, so
            // the name is the 3 characters from 2 on, and the question goes on at 7.
            const qsizetype end = t.find(u"::", 2);
            if (end < 0) {
                return fail(q, QStringLiteral("its title has no closing \"::\""));
            }
            q.name = t.mid(2, end - 2).text().trimmed();
            t = t.mid(end + 2).trimmed();
        }
        const qsizetype open = t.find(u"{");
        // The first unescaped "}" after the "{" ends the answers, so a brace within an answer has
        // to be escaped.
        const qsizetype close = open < 0 ? t.find(u"}") : t.find(u"}", open);
        if (open < 0 && close >= 0) {
            return fail(q, QStringLiteral("a \"}\" closes no \"{\""));
        }
        if (open >= 0 && close < 0) {
            return fail(q, QStringLiteral("its answers' \"{\" is not closed"));
        }
        GiftText questionText = open < 0 ? t : t.mid(0, open);
        // This also cuts the format tag off questionText, so it has to come before the text is
        // taken.
        const TextFormat format = takeFormat(questionText);
        QString text = questionText.text().trimmed();
        if (open >= 0) {
            // The text after the braces is joined on before the conversion to HTML, so it is read
            // in the same format as the text before them.
            const QString after = t.mid(close + 1).text().trimmed();
            if (!after.isEmpty()) {
                // A gap in the sentence where the answer goes.
                text += QStringLiteral(" _____ ") + after;
            }
        }
        TextWithPictures content;
        if (auto error = takePictures(asHtml(text, format), TextFiles(), { questionLabel(q), q.line, 0 }, m_budget,
                                      m_report, content)) {
            return error;
        }
        // Comes after the conversion, so that the name is made of the visible words and not of
        // tags; simplified() makes it a single line before it is cut to length.
        if (q.name.isEmpty()) {
            q.name = htmlPlainText(content.html).simplified().left(UntitledNameLength);
        }
        const QString label = questionLabel(q);
        if (open < 0) {
            m_bank.holdDescription(content, q);
            return std::nullopt;
        }
        q.html = content.html;
        q.pictures = content.pictures;
        GiftText answers = t.mid(open + 1, close - open - 1);
        // General feedback goes first, because a "~" or "=" in it would start another choice, and
        // "{####Well done}" would look like a numerical question by its leading "#".
        if (const qsizetype general = answers.find(u"####"); general >= 0) {
            answers = answers.mid(0, general);
        }
        answers = answers.trimmed();
        if (auto error = readAnswers(answers, format, label, q)) {
            return error;
        }
        // readAnswers() returns no error for a kind it leaves out, so the empty list of choices is
        // the only sign of it.
        if (q.choices.isEmpty()) {
            return std::nullopt; // left out, with its line in the report
        }
        m_bank.addQuestion(q);
        return std::nullopt;
    }

    // Tells the kind of question by its markers, and the order of the tests matters: each one
    // relies on the earlier ones having failed. It fills q.single and q.choices, or notes the
    // question in the report and leaves the choices empty.
    std::optional<ExchangeError> readAnswers(const GiftText &answers, TextFormat format, const QString &label,
                                             BankQuestion &q)
    {
        const QString plain = answers.text().trimmed();
        const qsizetype hash = answers.find(u"#");
        // Only the part before the first "#" decides on true or false, so "{T#wrong#right}" still
        // counts as "T".
        const QString head = (hash < 0 ? answers : answers.mid(0, hash)).text().trimmed().toUpper();
        const auto leaveOut = [&](const char *kind) {
            m_report.note(QStringLiteral("%1: left out: Moodle's \"%2\" questions have no counterpart here, where "
                                         "answers are check boxes and radio buttons")
                              .arg(label, QLatin1String(kind)));
            return std::nullopt;
        };
        if (plain.isEmpty()) {
            return leaveOut("essay");
        }
        if (answers.isMarker(0, u'#')) {
            return leaveOut("numerical");
        }
        const bool choices = answers.find(u"~") >= 0;
        // Has to come before the short answers, which also have "=" and no "~" and would otherwise
        // claim "{=a -> b =c -> d}".
        if (!choices && answers.find(u"=") >= 0 && answers.find(u"->") >= 0) {
            return leaveOut("matching");
        }
        if (!choices
            && (head == QLatin1String("T") || head == QLatin1String("TRUE") || head == QLatin1String("F")
                || head == QLatin1String("FALSE"))) {
            const bool right = head.startsWith(u'T');
            q.single = true;
            q.choices = { { QStringLiteral("Верно"), right ? 100.0 : 0.0 },
                          { QStringLiteral("Неверно"), right ? 0.0 : 100.0 } };
            return std::nullopt;
        }
        if (!choices) {
            return leaveOut("shortanswer");
        }
        // One "=" anywhere makes radio buttons, as in "{=a ~b}". Without any, as in "{~%50%a
        // ~%50%b ~%-100%c}", the answers are check boxes.
        q.single = answers.find(u"=") >= 0;
        QList<qsizetype> starts;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            if (answers.isMarker(i, u'=') || answers.isMarker(i, u'~')) {
                starts.append(i);
            }
        }
        // The list holds at least one entry here, since an unescaped "~" was found above.
        if (starts.first() > 0 && !answers.mid(0, starts.first()).trimmed().text().isEmpty()) {
            return fail(q, QStringLiteral("text stands before its first answer"));
        }
        for (qsizetype k = 0; k < starts.size(); ++k) {
            const qsizetype from = starts[k] + 1;
            // A choice reaches up to the next "=" or "~", or to the end. Feedback is still part of
            // it at this point, so these characters have to be escaped there as well.
            const qsizetype to = k + 1 < starts.size() ? starts[k + 1] : answers.size();
            GiftText a = answers.mid(from, to - from).trimmed();
            BankChoice choice;
            // The marker gives the weight only until a written one replaces it: "=%50%a" counts
            // 50, not 100.
            choice.fraction = answers.isMarker(starts[k], u'=') ? 100 : 0;
            // "%50%" before the text is its weight; a "%" that starts no
            // number between two is text, as Moodle reads it.
            static const QRegularExpression weight(QStringLiteral("^%(-?[0-9]+(?:\\.[0-9]*)?)%"));
            if (const QRegularExpressionMatch m = weight.match(a.text()); m.hasMatch() && a.isMarker(0, u'%')) {
                choice.fraction = m.captured(1).toDouble();
                // The match starts at 0, so its length is what has to go: 4 characters for "%50%".
                a = a.mid(m.capturedLength());
            }
            if (const qsizetype feedback = a.find(u"#"); feedback >= 0) {
                a = a.mid(0, feedback);
            }
            const QString what = QStringLiteral("%1, choice %2").arg(label, QString::number(k + 1));
            choice.html = dropPictures(asHtml(a.text().trimmed(), format), what, m_report);
            q.choices.append(choice);
        }
        return std::nullopt;
    }

    // Takes the tag off the front of the text. A text without a known tag is left whole but for
    // its outer white space, and gets the Moodle format. The choices have no tag of their own and
    // use the question's format.
    static TextFormat takeFormat(GiftText &text)
    {
        static const std::pair<const char16_t *, TextFormat> formats[] = {
            { u"[html]", TextFormat::Html },
            { u"[moodle]", TextFormat::Moodle },
            { u"[plain]", TextFormat::Plain },
            { u"[markdown]", TextFormat::Markdown },
        };
        text = text.trimmed();
        for (const auto &[name, format] : formats) {
            const QStringView n(name);
            if (text.text().startsWith(n, Qt::CaseInsensitive)) {
                text = text.mid(n.size());
                return format;
            }
        }
        return TextFormat::Moodle;
    }

    std::optional<ExchangeError> fail(const BankQuestion &q, const QString &message)
    {
        // The message is filled in last, so that a "%1" in it is not taken for a placeholder.
        return ExchangeError { QStringLiteral("question %1: %2").arg(q.number).arg(message), q.line, 0 };
    }

    // A question without a title is named by the start of its text.
    static constexpr int UntitledNameLength = 40;

    ImportReport &m_report;
    BankCollector m_bank;
    int m_number = 0;
    // Handed to takePictures() for each question, so one budget spans the whole text.
    PictureBudget m_budget;
};

// Up to five decimals without the idle zeros: 33.33333 stays as it is, and 50 goes from "50.00000"
// over "50." to "50". The loop stops at the point, so 100 keeps its own zeros.
QString fractionText(double percent)
{
    QString text = QString::number(percent, 'f', 5);
    while (text.endsWith(u'0')) {
        text.chop(1);
    }
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    return text;
}

QString dataUrl(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

std::optional<ExchangeError> readGift(const QString &text, const QString &fallbackCategory, QuestionBank &bank,
                                      ImportReport &report)
{
    // The reading works on a bank and a report of its own, and the caller's are added to only
    // after it succeeded. An error therefore leaves both as they were.
    QuestionBank read;
    ImportReport notes;
    GiftReader reader(fallbackCategory, notes);
    if (std::optional<ExchangeError> error = reader.read(text, read)) {
        return error;
    }
    // Categories are appended to those already in the bank; none are merged by name here.
    bank.categories += read.categories;
    for (const QString &line : notes.lines()) {
        report.note(line);
    }
    return std::nullopt;
}

QString giftEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n') {
            out += QLatin1String("\\n");
        } else if (c.unicode() < 0x20 && c != u'\t') {
            continue; // a line break of another kind would end the question
        } else {
            // These are the same seven characters that GiftText::parse() takes after a backslash.
            // The backslash has to be among them: "C:\new" is written as "C\:\\new", or its "\n"
            // would be read as a line break.
            if (QStringView(u"\\:~=#{}").contains(c)) {
                out += u'\\';
            }
            out += c;
        }
    }
    return out;
}

QString writeGift(const QuestionBank &bank)
{
    QString out;
    for (const BankCategory &c : bank.categories) {
        QString path = categoryPathText({ QStringLiteral("$course$"), QStringLiteral("top"), c.name });
        // A line break in a category's name would end the line, and the rest would be read as a
        // question.
        path.removeIf([](QChar ch) { return ch.unicode() < 0x20; }); // the path is one line
        out += QStringLiteral("// question: 0  name: Switch category to %1\n").arg(path);
        out += QStringLiteral("$CATEGORY: %1\n\n").arg(path);
        for (const BankQuestion &q : c.questions) {
            QString html = htmlBody(q.html);
            // Pictures follow the question's text as paragraphs of their own, in the order of the
            // list.
            for (const QImage &p : q.pictures) {
                html += QStringLiteral("<p><img src=\"%1\" alt=\"\" width=\"%2\" height=\"%3\"></p>")
                            .arg(dataUrl(p))
                            .arg(p.width())
                            .arg(p.height());
            }
            QString comment = q.name;
            comment.removeIf([](QChar ch) { return ch.unicode() < 0x20; }); // a comment is one line
            out += QStringLiteral("// question: %1  name: %2\n").arg(q.number).arg(comment);
            // Both texts are filled in by one arg() call, so a "%2" inside the title is not
            // replaced by the question. Line breaks in the HTML are escaped too, since a blank
            // line would end the question.
            out += QStringLiteral("::%1::[html]%2{\n").arg(giftEscaped(q.name), giftEscaped(html));
            for (const BankChoice &choice : q.choices) {
                // A question with several right answers never gets "=", because readAnswers()
                // would take it for one with a single answer.
                const QString text = giftEscaped(htmlBody(choice.html));
                // A text that starts with "%" goes after a weight of its own.
                const QChar marker = q.single && choice.fraction == 100 ? u'=' : u'~';
                // The short form serves only where the marker alone says the weight. With check
                // boxes even a wrong choice has it written out, as "~%0%text".
                if (q.single && (choice.fraction == 100 || choice.fraction == 0) && !text.startsWith(u'%')) {
                    out += QStringLiteral("\t%1%2\n").arg(marker).arg(text);
                } else {
                    out += QStringLiteral("\t%1%%2%%3\n").arg(marker).arg(fractionText(choice.fraction), text);
                }
            }
            out += QStringLiteral("}\n\n");
        }
    }
    return out;
}

} // namespace zorvo
