/*
 * Reads and writes question banks as Moodle XML. On reading, MoodleReader pulls one child of
 * <quiz> at a time into an XmlNode tree, turns questions into BankQuestions and passes them to a
 * BankCollector, which fills the bank only after the whole file has been read. The first error
 * stops the reading and leaves the caller's bank and report as they were; questions of other types
 * are only noted and left out. On writing, each category becomes a pseudo-question followed by its
 * questions, written as multiple choice.
 */
#include "moodlexml.h"

#include "bankcollector.h"
#include "questiontext.h"
#include "textpictures.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace zorvo {

namespace {

// Moodle's questions nest five elements deep; anything far deeper is no
// question bank.
constexpr int MaxDepth = 64;
// Predefined entities and character references never expand a text; this
// bounds what the reader's own entity handling may give.
constexpr int EntityExpansionLimit = 1024;

// One element held in memory with everything below it. `text` joins the character data directly
// inside the element, not that of its children. `line` and `column` are where the reader stood
// once the start tag was read, kept for errors found later.
struct XmlNode {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    QList<XmlNode> children;
    qint64 line = 0;
    qint64 column = 0;

    // Gives the first child of that name; later ones are ignored. The pointer leads into
    // `children` and is valid only while this node lives unchanged.
    const XmlNode *child(QLatin1StringView childName) const
    {
        for (const XmlNode &c : children) {
            if (c.name == childName) {
                return &c;
            }
        }
        return nullptr;
    }
    // The text of child/text, when there is such a child.
    const XmlNode *textOf(QLatin1StringView childName) const
    {
        const XmlNode *c = child(childName);
        return c ? c->child(QLatin1StringView("text")) : nullptr;
    }
    // A missing attribute and an empty one both give an empty string.
    QString attribute(QLatin1StringView attributeName) const { return attributes.value(attributeName).toString(); }
};

// Moodle's text formats, as HTML.
QString textAsHtml(const QString &text, const QString &format)
{
    if (format == QLatin1String("plain_text")) {
        return plainTextToHtml(text);
    }
    if (format == QLatin1String("markdown")) {
        return markdownToHtml(text);
    }
    if (format == QLatin1String("moodle_auto_format")) {
        QString html = text;
        return html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    }
    // The "html" format, a missing one and an unknown one all leave the text as it is.
    return text;
}

// Keys each file by its path and name, with "/" assumed for a missing path and added where a path
// lacks it at the end: path "/img" and name "a.png" give "/img/a.png".
TextFiles filesOf(const XmlNode &textElement)
{
    TextFiles files;
    for (const XmlNode &f : textElement.children) {
        if (f.name != QLatin1String("file")) {
            continue;
        }
        QString path = f.attribute(QLatin1StringView("path"));
        if (path.isEmpty()) {
            path = QStringLiteral("/");
        }
        if (!path.endsWith(u'/')) {
            path += u'/';
        }
        QByteArray base64 = f.text.toLatin1();
        // The decoder stops at any character outside the base64 alphabet, and files often wrap the
        // data into lines. simplified() turns line breaks into spaces, which are then removed.
        base64 = base64.simplified().replace(' ', QByteArray());
        if (auto bytes = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors)) {
            files.insert(path + f.attribute(QLatin1StringView("name")), *bytes);
        } else {
            // Kept empty: a picture named by it then fails to decode.
            files.insert(path + f.attribute(QLatin1StringView("name")), QByteArray());
        }
    }
    return files;
}

// Control runs from read() to readQuiz(), then readNode() and question() for each child. An error
// is not passed up as a value: it is stored in m_error, which the loops test before they go on.
class MoodleReader {
public:
    MoodleReader(const QByteArray &file, const QString &fallbackCategory, ImportReport &report)
        : m_xml(file)
        , m_report(report)
        , m_bank(fallbackCategory, report)
    {
        m_xml.setEntityExpansionLimit(EntityExpansionLimit);
    }

    std::optional<ExchangeError> read(QuestionBank &bank)
    {
        bool rootSeen = false;
        while (!m_xml.atEnd() && !m_error) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            // A DTD without entity declarations is let through; one that declares any ends the
            // import before the root element is read.
            if (token == QXmlStreamReader::DTD && !m_xml.entityDeclarations().isEmpty()) {
                fail(QStringLiteral("the file declares entities, which Moodle XML files never do"));
            } else if (token == QXmlStreamReader::StartElement) {
                rootSeen = true;
                if (m_xml.name() != QLatin1String("quiz")) {
                    fail(QStringLiteral("the root element is <%1>, not <quiz>: not a Moodle XML file")
                             .arg(m_xml.name().toString()));
                    break;
                }
                // Returns at </quiz>, after which this loop runs on to the end of the file, so
                // that stray content after the root is still found as a parser error.
                readQuiz();
            }
        }
        // An error stored by fail() comes first. A parser error is picked up only here, which is
        // why readNode() may return false without storing one.
        if (!m_error && m_xml.hasError()) {
            m_error = ExchangeError { QStringLiteral("not well-formed XML: ") + m_xml.errorString(), m_xml.lineNumber(),
                                      m_xml.columnNumber() };
        }
        if (!m_error && !rootSeen) {
            m_error = ExchangeError { QStringLiteral("the file holds no XML element") };
        }
        if (m_error) {
            return m_error;
        }
        m_bank.finish(bank);
        return std::nullopt;
    }

private:
    void fail(const QString &message, qint64 line = -1, qint64 column = -1)
    {
        // Only the first error is kept. Without a position the reader's current one is used, which
        // suits errors found while parsing.
        if (!m_error) {
            m_error = ExchangeError { message, line < 0 ? m_xml.lineNumber() : line,
                                      column < 0 ? m_xml.columnNumber() : column };
        }
    }
    // For a node already read, the reader stands at its end tag, so the position saved in the node
    // is given instead.
    void fail(const XmlNode &at, const QString &message) { fail(message, at.line, at.column); }

    void readQuiz()
    {
        while (!m_xml.atEnd() && !m_error) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            // Can only be </quiz>: readNode() consumes every child up to and including its own end
            // tag.
            if (token == QXmlStreamReader::EndElement) {
                return;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            XmlNode node;
            if (!readNode(node, 1)) {
                return;
            }
            // Other children of <quiz> are read to their end and dropped without a note.
            if (node.name == QLatin1String("question")) {
                question(node);
            }
        }
    }

    // Reads the element the reader stands on, to its end.
    bool readNode(XmlNode &node, int depth)
    {
        node.name = m_xml.name().toString();
        node.attributes = m_xml.attributes();
        node.line = m_xml.lineNumber();
        node.column = m_xml.columnNumber();
        // Bounds the recursion, and with it the nesting of the XmlNode tree. A child of <quiz> is
        // depth 1, so depth 64 is still read and 65 fails.
        if (depth > MaxDepth) {
            fail(QStringLiteral("elements nest more than %1 deep").arg(MaxDepth));
            return false;
        }
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                XmlNode child;
                if (!readNode(child, depth + 1)) {
                    return false;
                }
                node.children.append(std::move(child));
                break;
            }
            case QXmlStreamReader::Characters:
                // Appended, since the text may come in several pieces, for example around a CDATA
                // section or a child element.
                node.text += m_xml.text();
                break;
            case QXmlStreamReader::EndElement:
                return true;
            default:
                break;
            }
        }
        // Reached when the file ends or breaks off inside the element; read() then reports the
        // parser's error.
        return false;
    }

    void question(const XmlNode &q)
    {
        const QString type = q.attribute(QLatin1StringView("type"));
        if (type == QLatin1String("category")) {
            const XmlNode *path = q.textOf(QLatin1StringView("category"));
            // A category entry holds no question: it names the category for the questions after
            // it. Without a path an empty name is passed on.
            m_bank.startCategory(path ? path->text : QString());
            return;
        }
        BankQuestion bq;
        // Every entry but a category takes a number, including descriptions and the types left
        // out, so the numbers in notes follow the order of the file.
        bq.number = ++m_number;
        bq.line = q.line;
        const XmlNode *name = q.textOf(QLatin1StringView("name"));
        // Tested before the type, so a missing name ends the import even for a question that would
        // have been left out.
        if (!name) {
            fail(q, QStringLiteral("question %1 has no <name> with a <text>").arg(bq.number));
            return;
        }
        bq.name = name->text.trimmed();
        const QString label = questionLabel(bq);
        const bool known = type == QLatin1String("multichoice") || type == QLatin1String("truefalse")
            || type == QLatin1String("description");
        // An unsupported type costs only that question: no error is set, and readQuiz() goes on
        // with the next one.
        if (!known) {
            m_report.note(QStringLiteral("%1: left out: Moodle's \"%2\" questions have no counterpart here, where "
                                         "answers are check boxes and radio buttons")
                              .arg(label, type.isEmpty() ? QStringLiteral("typeless") : type));
            return;
        }
        const XmlNode *textElement = q.child(QLatin1StringView("questiontext"));
        const XmlNode *text = textElement ? textElement->child(QLatin1StringView("text")) : nullptr;
        if (!text) {
            fail(textElement ? *textElement : q,
                 QStringLiteral("%1: <questiontext> with a <text> is missing").arg(label));
            return;
        }
        const QString html = textAsHtml(text->text, textElement->attribute(QLatin1StringView("format")));
        TextWithPictures content;
        // m_budget is a member, so all the questions of the file draw on the same one.
        if (auto error = takePictures(html, filesOf(*textElement), { label, text->line, text->column }, m_budget,
                                      m_report, content)) {
            m_error = error;
            return;
        }
        // A description has no choices, so it goes to the collector before any are looked for.
        if (type == QLatin1String("description")) {
            m_bank.holdDescription(content, bq);
            return;
        }
        bq.html = content.html;
        bq.pictures = content.pictures;
        if (type == QLatin1String("multichoice")) {
            const XmlNode *single = q.child(QLatin1StringView("single"));
            // A missing <single> counts as true, but one that is present and empty counts as
            // false, as do "false" and "0". Any other text gives a single choice.
            const QString s = single ? single->text.trimmed() : QStringLiteral("true");
            bq.single = !(s == QLatin1String("false") || s == QLatin1String("0") || s.isEmpty());
        } else {
            bq.single = true;
        }
        if (!readChoices(q, type == QLatin1String("truefalse"), label, bq)) {
            // The error is already stored by readChoices(), and readQuiz() stops on it.
            return;
        }
        m_bank.addQuestion(bq);
    }

    bool readChoices(const XmlNode &q, bool trueFalse, const QString &label, BankQuestion &bq)
    {
        for (const XmlNode &a : q.children) {
            if (a.name != QLatin1String("answer")) {
                continue;
            }
            BankChoice choice;
            const QString fraction = a.attribute(QLatin1StringView("fraction")).trimmed();
            // Without a fraction the choice keeps the default of BankChoice; an unreadable one
            // fails the whole import.
            if (!fraction.isEmpty()) {
                bool ok = false;
                choice.fraction = fraction.toDouble(&ok);
                if (!ok || !std::isfinite(choice.fraction)) {
                    fail(a,
                         QStringLiteral("%1: the fraction \"%2\" of an answer is not a number").arg(label, fraction));
                    return false;
                }
            }
            const XmlNode *text = a.child(QLatin1StringView("text"));
            const QString value = text ? text->text : QString();
            if (trueFalse) {
                // The words are compared without regard to case or outer spaces, so " True "
                // becomes "Верно". Any other answer is kept as plain text, escaped so that its
                // characters are not read as markup.
                const QString word = value.trimmed().toLower();
                choice.html = word == QLatin1String("true") ? QStringLiteral("Верно")
                    : word == QLatin1String("false")        ? QStringLiteral("Неверно")
                                                            : value.toHtmlEscaped();
            } else {
                // The choice is not appended yet, so the number in the notes is the size plus one:
                // the first choice is 1.
                const QString what = QStringLiteral("%1, choice %2").arg(label, QString::number(bq.choices.size() + 1));
                choice.html = dropPictures(textAsHtml(value, a.attribute(QLatin1StringView("format"))), what, m_report);
            }
            bq.choices.append(choice);
        }
        return true;
    }

    QXmlStreamReader m_xml;
    ImportReport &m_report;
    std::optional<ExchangeError> m_error;
    BankCollector m_bank;
    int m_number = 0;
    PictureBudget m_budget;
};

// Writes at most seven decimals and drops those not needed: 100 gives "100.0000000", then "100.",
// then "100". The point ends the first loop, so the zeros of 100 itself stay.
QString fractionText(double percent)
{
    QString text = QString::number(percent, 'f', 7);
    while (text.endsWith(u'0')) {
        text.chop(1);
    }
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    // A tiny negative value such as -0.00000001 rounds to "-0.0000000" and is cut to "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// The text without the characters XML 1.0 has no place for (controls but
// tab and line breaks, U+FFFE, U+FFFF, halves of surrogate pairs), which
// no reader of the file would take.
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A pair is copied whole and the index moved past its second half. A half on its own fails
        // both conditions and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate() && c != u'\uFFFE' && c != u'\uFFFF'
                   && (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')) {
            out += c;
        }
    }
    return out;
}

void writeText(QXmlStreamWriter &w, const QString &element, const QString &html)
{
    w.writeStartElement(element);
    w.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
    w.writeStartElement(QStringLiteral("text"));
    if (!html.isEmpty()) {
        // CDATA keeps the markup readable in the file. A "]]>" within the text is split by
        // QXmlStreamWriter over two sections.
        w.writeCDATA(xmlText(html));
    }
    w.writeEndElement();
}

void writeEmptyText(QXmlStreamWriter &w, const QString &element)
{
    writeText(w, element, QString());
    w.writeEndElement();
}

QByteArray pngBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

void writeQuestion(QXmlStreamWriter &w, const BankQuestion &q)
{
    w.writeComment(QStringLiteral(" question: %1  ").arg(q.number));
    w.writeStartElement(QStringLiteral("question"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
    w.writeStartElement(QStringLiteral("name"));
    w.writeTextElement(QStringLiteral("text"), xmlText(q.name));
    w.writeEndElement();

    QString html = htmlBody(q.html);
    QList<std::pair<QString, QByteArray>> files;
    for (qsizetype i = 0; i < q.pictures.size(); ++i) {
        // Names count from 1 and need to be unique only within the question, as its files are
        // written inside its own <questiontext>.
        const QString name = QStringLiteral("picture%1.png").arg(i + 1);
        html += QStringLiteral("<p><img src=\"@@PLUGINFILE@@/%1\" alt=\"\" width=\"%2\" height=\"%3\"></p>")
                    .arg(name)
                    .arg(q.pictures[i].width())
                    .arg(q.pictures[i].height());
        files.append({ name, pngBytes(q.pictures[i]) });
    }
    writeText(w, QStringLiteral("questiontext"), html);
    // <questiontext> is still open from writeText(), so the files become its children, which is
    // where filesOf() looks for them when reading.
    for (const auto &[name, bytes] : files) {
        w.writeStartElement(QStringLiteral("file"));
        w.writeAttribute(QStringLiteral("name"), name);
        w.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
        w.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
        w.writeCharacters(QString::fromLatin1(bytes.toBase64()));
        w.writeEndElement();
    }
    w.writeEndElement(); // questiontext
    writeEmptyText(w, QStringLiteral("generalfeedback"));
    w.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1.0000000"));
    w.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0.3333333"));
    w.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
    w.writeTextElement(QStringLiteral("idnumber"), QString());
    w.writeTextElement(QStringLiteral("single"), q.single ? QStringLiteral("true") : QStringLiteral("false"));
    // The choices stay in the order the author gave them.
    w.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
    w.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("none"));
    w.writeTextElement(QStringLiteral("showstandardinstruction"), QStringLiteral("0"));
    writeEmptyText(w, QStringLiteral("correctfeedback"));
    writeEmptyText(w, QStringLiteral("partiallycorrectfeedback"));
    writeEmptyText(w, QStringLiteral("incorrectfeedback"));
    w.writeEmptyElement(QStringLiteral("shownumcorrect"));
    for (const BankChoice &c : q.choices) {
        w.writeStartElement(QStringLiteral("answer"));
        w.writeAttribute(QStringLiteral("fraction"), fractionText(c.fraction));
        w.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
        w.writeStartElement(QStringLiteral("text"));
        // The text is written here directly and not by writeText(), because <answer> needs its
        // fraction attribute before any child is started.
        w.writeCDATA(xmlText(htmlBody(c.html)));
        w.writeEndElement();
        writeEmptyText(w, QStringLiteral("feedback"));
        w.writeEndElement(); // answer
    }
    w.writeEndElement(); // question
}

} // namespace

std::optional<ExchangeError> readMoodleXml(const QByteArray &file, const QString &fallbackCategory, QuestionBank &bank,
                                           ImportReport &report)
{
    // Reading goes into a local bank and local notes, moved to the caller's only on success.
    // Categories are appended to those already in `bank`, without merging equal names.
    QuestionBank read;
    ImportReport notes;
    MoodleReader reader(file, fallbackCategory, notes);
    if (std::optional<ExchangeError> error = reader.read(read)) {
        return error;
    }
    bank.categories += read.categories;
    for (const QString &line : notes.lines()) {
        report.note(line);
    }
    return std::nullopt;
}

void writeMoodleXml(const QuestionBank &bank, QIODevice &out)
{
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("quiz"));
    // The category entry must come before its questions, since a reader puts questions into the
    // category named last. A category without questions is still written.
    for (const BankCategory &c : bank.categories) {
        w.writeComment(QStringLiteral(" question: 0  "));
        w.writeStartElement(QStringLiteral("question"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
        w.writeStartElement(QStringLiteral("category"));
        w.writeTextElement(QStringLiteral("text"),
                           xmlText(categoryPathText({ QStringLiteral("$course$"), QStringLiteral("top"), c.name })));
        w.writeEndElement();
        writeEmptyText(w, QStringLiteral("info"));
        w.writeTextElement(QStringLiteral("idnumber"), QString());
        w.writeEndElement();
        for (const BankQuestion &q : c.questions) {
            writeQuestion(w, q);
        }
    }
    w.writeEndElement();
    w.writeEndDocument();
}

} // namespace zorvo
