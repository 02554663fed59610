/*
 * Exercises the RTF functions readRtf, writeRtf and rtfPlainText through Qt Test. Input comes from
 * documents built in code, from RTF strings in the data slots and from files on disk. Because two
 * QTextDocument objects can't be compared directly, helpers flatten a document into strings:
 * summary for spans of formatting, layout for paragraph structure, tableShapes for table sizes.
 * The usual path is read, compare with the expected strings, then write, read again and compare
 * once more, with the second writing required to give the same bytes as the first. The tests share
 * no state, as each one makes its own documents.
 */
#include "rtf/rtfcodec.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

using namespace zorvo;

namespace {

// A run of text in one format. Qt joins neighbouring runs whose formats are equal, so two such
// pieces come back as one fragment.
struct Piece {
    QString text;
    QTextCharFormat format;
};

// The defaults make Paragraph {} an empty left-aligned paragraph, which the data rows use for
// blank lines.
struct Paragraph {
    Qt::Alignment alignment = Qt::AlignLeft;
    QList<Piece> pieces;
};

using DocumentSpec = QList<Paragraph>;

// A character format: family and size when given, flags from "b" bold,
// "i" italic, "u" underline, "s" strike-out, "^" superscript, "_" subscript.
QTextCharFormat format(const QString &family = {}, double points = 0, const QString &flags = {},
                       const QColor &foreground = {}, const QColor &background = {})
{
    // Family, size, weight, vertical alignment and colours are set only when asked for, so a
    // format() without arguments leaves the font to the document. The summary then fills in the
    // document's default font for it.
    QTextCharFormat f;
    if (!family.isEmpty()) {
        f.setFontFamilies({ family });
    }
    if (points > 0) {
        f.setFontPointSize(points);
    }
    if (flags.contains(u'b')) {
        f.setFontWeight(QFont::Bold);
    }
    // These three are set even when the flag is absent, to false. The getters used in summary
    // return false for a missing property too, so the two cases compare as equal there.
    f.setFontItalic(flags.contains(u'i'));
    f.setFontUnderline(flags.contains(u'u'));
    f.setFontStrikeOut(flags.contains(u's'));
    // Superscript wins when both "^" and "_" are given, as a format holds just one vertical
    // alignment.
    if (flags.contains(u'^')) {
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (flags.contains(u'_')) {
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    }
    // A default-constructed QColor is invalid, which here means "no colour named" and not black.
    if (foreground.isValid()) {
        f.setForeground(foreground);
    }
    if (background.isValid()) {
        f.setBackground(background);
    }
    return f;
}

// Fills a document through one cursor that moves forward as it inserts. It expects an empty
// document: text already there would end up mixed with the first paragraph.
void build(QTextDocument &document, const DocumentSpec &spec)
{
    QTextCursor cursor(&document);
    for (qsizetype p = 0; p < spec.size(); ++p) {
        // A new QTextDocument already has one block, and the first paragraph uses it. Three
        // paragraphs thus need two insertBlock calls; one more would leave an extra empty line
        // that toPlainText shows.
        if (p > 0) {
            cursor.insertBlock();
        }
        // A new block inherits the format of the one before it, so the alignment is set afresh for
        // each paragraph, the left-aligned ones included.
        QTextBlockFormat block;
        block.setAlignment(spec[p].alignment);
        cursor.setBlockFormat(block);
        for (const Piece &piece : spec[p].pieces) {
            cursor.insertText(piece.text, piece.format);
        }
    }
}

// The document as text and the formatting in effect for each span of it:
// one line per paragraph, "[alignment]" then "{format}text" per span.
QStringList summary(const QTextDocument &document)
{
    // Stands in for a family or size that a fragment doesn't name, so a run without a font and a
    // run that names the default font look the same here.
    const QFont base = document.defaultFont();
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The mask drops the vertical bits. Left shows as 1, right as 2, centre as 4 and justify
        // as 8, the numbers in the expected strings of formatting_data.
        QString line = u'[' + QString::number(int(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask)) + u']';
        // Starting empty for each paragraph makes its first span show a format even when that
        // equals the last one of the paragraph above. A paragraph without text gives just its
        // alignment, such as "[1]".
        QString last;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            QString flags = u"----"_qs;
            // DemiBold and heavier weights count as bold, so the exact weight isn't compared.
            if (f.fontWeight() >= QFont::DemiBold) {
                flags[0] = u'b';
            }
            if (f.fontItalic()) {
                flags[1] = u'i';
            }
            if (f.fontUnderline()) {
                flags[2] = u'u';
            }
            if (f.fontStrikeOut()) {
                flags[3] = u's';
            }
            // Bold Arial at 10 points without colours gives "{Arial 10 b--- 0 - -}". The number
            // after the flags is the vertical alignment: 0 normal, 1 superscript, 2 subscript. A
            // missing brush becomes "-", which keeps "no colour" apart from black, "#000000".
            const QString desc
                = QStringLiteral("{%1 %2 %3 %4 %5 %6}")
                      .arg(families.isEmpty() ? base.family() : families.first())
                      .arg(f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF())
                      .arg(flags)
                      .arg(int(f.verticalAlignment()))
                      .arg(f.foreground().style() == Qt::NoBrush ? u"-"_qs : f.foreground().color().name())
                      .arg(f.background().style() == Qt::NoBrush ? u"-"_qs : f.background().color().name());
            // Qt splits fragments on a difference in any property, including ones not shown here.
            // Writing the format only when it changes joins such fragments, so the strings don't
            // depend on how the text was inserted.
            if (desc != last) {
                line += desc;
                last = desc;
            }
            line += it.fragment().text();
        }
        lines.append(line);
    }
    return lines;
}

// Reads into a fresh document, so nothing from an earlier read can show in the result.
QStringList readSummary(const QByteArray &rtf)
{
    QTextDocument document;
    readRtf(rtf, document);
    return summary(document);
}

// An unreadable file gives an empty array and no error, so callers must check for that before they
// trust a comparison. The directory macro has to be a string literal, since the compiler joins it
// to the literal after it.
QByteArray sampleFile(const QString &name)
{
    QFile file(QStringLiteral(ZORVO_SAMPLE_DIR "/tests/rtf/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Works like sampleFile but on the test's own data. Here wordProcessorFiles notices a missing file
// because an empty array fails its check for the RTF header.
QByteArray dataFile(const QString &name)
{
    QFile file(QStringLiteral(ZORVO_TEST_DATA_DIR "/rtf/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns Qt's pixel lengths into RTF's units at 96 pixels to the inch: 1440 / 96 = 15. An RTF
// indent of 567 twips is 37.8 pixels in the document, and rounding brings back 567 without
// floating-point noise.
int twips(double pixels)
{
    return qRound(pixels * 15);
}

// Gives stable names for the expected strings. A style outside the eight listed shows as its
// number, so it turns up in a failed comparison.
QString listStyleName(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDisc:
        return u"disc"_qs;
    case QTextListFormat::ListCircle:
        return u"circle"_qs;
    case QTextListFormat::ListSquare:
        return u"square"_qs;
    case QTextListFormat::ListDecimal:
        return u"decimal"_qs;
    case QTextListFormat::ListLowerAlpha:
        return u"loweralpha"_qs;
    case QTextListFormat::ListUpperAlpha:
        return u"upperalpha"_qs;
    case QTextListFormat::ListLowerRoman:
        return u"lowerroman"_qs;
    case QTextListFormat::ListUpperRoman:
        return u"upperroman"_qs;
    default:
        return QString::number(int(style));
    }
}

// The structure of a document, one line per paragraph: "|row,column|" for
// the paragraphs of a table cell ("|row,column rowsxcolumns|" for a merged
// one), "#style<indent> number" for a list item, the alignment when it is
// not left, the indents and spacing in twips, then the text with *bold*,
// /italic/, ^{superscript} and _{subscript}.
QStringList layout(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QStringList parts;
        // currentTable is null outside a table, and then the line gets no cell prefix. For a
        // merged cell, cellAt returns the row and column of its top left corner whichever
        // paragraph of the cell is asked about.
        if (const QTextTable *table = QTextCursor(block).currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            QString where = QStringLiteral("|%1,%2").arg(cell.row()).arg(cell.column());
            // Rows come before columns: "|1,0 1x2|" is the cell at row 1, column 0 that covers one
            // row and two columns.
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1) {
                where += QStringLiteral(" %1x%2").arg(cell.rowSpan()).arg(cell.columnSpan());
            }
            parts << where + u'|';
        }
        if (const QTextList *list = block.textList()) {
            const QTextListFormat::Style style = list->format().style();
            parts << u'#' + listStyleName(style) + QString::number(list->format().indent());
            // Qt's style values are negative and fall from disc, -1, to upper roman, -8. With
            // ListDecimal at -4, "less than or equal" picks the numbered styles and leaves out the
            // three bullets. itemText also holds the prefix and suffix, as in "(ii)".
            if (style <= QTextListFormat::ListDecimal) {
                parts << list->itemText(block); // numbers; bullets have none
            }
        }
        // The format is the paragraph's own, so a list item shows only the indents it has beyond
        // those of its list.
        const QTextBlockFormat f = block.blockFormat();
        const Qt::Alignment alignment = f.alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignJustify) {
            parts << u"justify"_qs;
        } else if (alignment & Qt::AlignHCenter) {
            parts << u"center"_qs;
        } else if (alignment & Qt::AlignRight) {
            parts << u"right"_qs;
        }
        // The short names are the RTF control words for the same lengths, which lets an expected
        // string be checked directly against the RTF in its data row.
        const std::pair<const char *, double> lengths[] = { { "li", f.leftMargin() },
                                                            { "ri", f.rightMargin() },
                                                            { "fi", f.textIndent() },
                                                            { "sb", f.topMargin() },
                                                            { "sa", f.bottomMargin() } };
        for (const auto &[name, value] : lengths) {
            // The test is on the rounded value, so a residue below half a twip doesn't appear as
            // "li0". Negative lengths do appear: a first line hanging out by 283 twips gives
            // "fi-283".
            if (twips(value) != 0) {
                parts << QLatin1String(name) + QString::number(twips(value));
            }
        }
        QString text;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat c = it.fragment().charFormat();
            QString piece = it.fragment().text();
            if (c.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
                piece = u"^{"_qs + piece + u'}';
            } else if (c.verticalAlignment() == QTextCharFormat::AlignSubScript) {
                piece = u"_{"_qs + piece + u'}';
            }
            if (c.fontItalic()) {
                piece = u'/' + piece + u'/';
            }
            if (c.fontWeight() >= QFont::DemiBold) {
                piece = u'*' + piece + u'*';
            }
            text += piece;
        }
        // The text is added even when empty. An empty cell therefore ends in a space, "|1,1| ",
        // and an empty plain paragraph gives an empty line, which is why QString() appears among
        // the expected lines.
        parts << text;
        lines << parts.join(u' ');
    }
    return lines;
}

// Each table: rows x columns, lines or none, padding in twips, its width as
// a share of the page and the columns' shares of the table, in percent.
QStringList tableShapes(const QTextDocument &document)
{
    QStringList shapes;
    // Every paragraph in a table's cells leads to the same QTextTable object, so the pointers
    // already met keep a table to one line. They belong to the document and are only compared.
    QList<const QTextTable *> seen;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextTable *table = QTextCursor(block).currentTable();
        if (!table || seen.contains(table)) {
            continue;
        }
        seen << table;
        const QTextTableFormat f = table->format();
        // The widths are raw values taken to be percentages and shown to one decimal: three equal
        // columns appear as "33.3 33.3 33.3". A table without column widths ends after its own
        // width.
        QString shape = QStringLiteral("%1x%2 %3 padding%4 width%5")
                            .arg(table->rows())
                            .arg(table->columns())
                            .arg(f.border() > 0 ? u"lines"_qs : u"plain"_qs)
                            .arg(twips(f.cellPadding()))
                            .arg(f.width().rawValue(), 0, 'f', 1);
        for (const QTextLength &width : f.columnWidthConstraints()) {
            shape += u' ' + QString::number(width.rawValue(), 'f', 1);
        }
        shapes << shape;
    }
    return shapes;
}

// Read, written and read again, the document has the same text, formats,
// structure and tables, and writes the same bytes again.
void checkRoundTrip(const QTextDocument &document)
{
    // Callers run this as their last step: a failed QCOMPARE returns from this function alone, so
    // code after the call would still run, though the test is already marked as failed.
    const QByteArray written = writeRtf(document);
    QTextDocument again;
    readRtf(written, again);
    // Plain text comes first because its failure message is the easiest to read. The comparisons
    // after it cover formats, paragraph structure and table sizes in turn, each seeing what the
    // others leave out.
    QCOMPARE(again.toPlainText(), document.toPlainText());
    QCOMPARE(summary(again), summary(document));
    QCOMPARE(layout(again), layout(document));
    QCOMPARE(tableShapes(again), tableShapes(document));
    // Equal bytes mean that the writer's output depends on nothing the reader fails to restore,
    // including details none of the three helpers show.
    QCOMPARE(writeRtf(again), written);
}

} // namespace

// Qt Test stores column values in QVariant, and addColumn needs the type declared for that. The
// macro must stand at global scope, outside the namespace above, and before roundTrip_data uses
// the type.
Q_DECLARE_METATYPE(DocumentSpec)

class TestRtfCodec : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared. For a slot X it first calls X_data, if
    // there is one, and then X once per row, so the two names must stay in step. The column names
    // in addColumn and QFETCH are tied in the same way.
    void roundTrip_data();
    void roundTrip();
    void writerEncoding_data();
    void writerEncoding();
    void writerListsEachFontOnce();
    void plainText_data();
    void plainText();
    void formatting_data();
    void formatting();
    void sampleFiles_data();
    void sampleFiles();
    void sampleFilesReadBackUnchanged();
    void wordProcessorFiles_data();
    void wordProcessorFiles();
    void tables_data();
    void tables();
    void tableLimits();
    void lists_data();
    void lists();
    void builtDocuments();
    void awkwardInput_data();
    void awkwardInput();
};

void TestRtfCodec::roundTrip_data()
{
    QTest::addColumn<DocumentSpec>("spec");

    // The components are uneven, so a mix-up of red, green and blue would change the colour names
    // in the summary.
    const QColor red(200, 10, 20), blue(0, 40, 250), yellow(255, 240, 0);
    QTest::newRow("empty") << DocumentSpec { Paragraph {} };
    QTest::newRow("ascii and escapes") << DocumentSpec { { Qt::AlignLeft, { { u"a\\b {c} d; 50% ?"_qs, format() } } } };
    QTest::newRow("cyrillic") << DocumentSpec {
        { Qt::AlignLeft, { { u"Съешь же ещё этих мягких французских булок — «Ёж» №1 €"_qs, format(u"Arial"_qs, 11) } } }
    };
    // Mixes scripts that 1251 lacks, and an emoji that takes two UTF-16 units, with characters it
    // has, such as the per mille sign. The last three, no-break space, soft hyphen and
    // non-breaking hyphen, are easily lost as they look like common characters.
    QTest::newRow("beyond 1251") << DocumentSpec {
        { Qt::AlignLeft, { { u"Ωμέγα 中文 \U0001F600 ½ ‰ \u00a0\u00ad\u2011"_qs, format(u"Times New Roman"_qs, 12) } } }
    };
    // RTF counts font sizes in half points, so 14.5 is stored exactly as 29. The runs go from one
    // flag to the next, which also checks that a flag is switched off again.
    QTest::newRow("character formats") << DocumentSpec { { Qt::AlignLeft,
                                                           { { u"bold "_qs, format(u"Arial"_qs, 10, u"b"_qs) },
                                                             { u"italic "_qs, format(u"Arial"_qs, 10, u"i"_qs) },
                                                             { u"underline "_qs, format(u"Arial"_qs, 10, u"u"_qs) },
                                                             { u"strike "_qs, format(u"Arial"_qs, 10, u"s"_qs) },
                                                             { u"all"_qs, format(u"Courier New"_qs, 14.5, u"bius"_qs) },
                                                             { u" x"_qs, format(u"Arial"_qs, 10) },
                                                             { u"2"_qs, format(u"Arial"_qs, 10, u"^"_qs) },
                                                             { u"i"_qs, format(u"Arial"_qs, 10, u"_"_qs) } } } };
    // Covers foreground alone, background alone, both and neither. The last run would show a
    // colour that wasn't reset after the run before it.
    QTest::newRow("colours") << DocumentSpec { { Qt::AlignLeft,
                                                 { { u"red "_qs, format(u"Arial"_qs, 9, {}, red) },
                                                   { u"on yellow "_qs, format(u"Arial"_qs, 9, {}, {}, yellow) },
                                                   { u"blue on red"_qs, format(u"Arial"_qs, 9, u"b"_qs, blue, red) },
                                                   { u" plain"_qs, format(u"Arial"_qs, 9) } } } };
    // Has an empty paragraph in the middle and ends with a centred one without text, whose
    // alignment can only survive if the writer stores it apart from any run.
    QTest::newRow("paragraphs") << DocumentSpec {
        { Qt::AlignLeft, { { u"left"_qs, format(u"Arial"_qs, 10) } } },
        { Qt::AlignHCenter, { { u"центр"_qs, format(u"Arial"_qs, 16, u"b"_qs) } } },
        Paragraph {},
        { Qt::AlignRight, { { u"right"_qs, format(u"Arial"_qs, 8) } } },
        { Qt::AlignJustify, { { u"justified text"_qs, format(u"Arial"_qs, 10) } } },
        { Qt::AlignHCenter, {} }
    };
    // U+2028 breaks a line inside a paragraph, so this document has two blocks and not five. One
    // break ends its paragraph, where it could be taken for the paragraph's own end.
    QTest::newRow("line breaks and tabs")
        << DocumentSpec { { Qt::AlignLeft, { { u"one\u2028two\tthree\u2028"_qs, format(u"Arial"_qs, 10) } } },
                          { Qt::AlignLeft, { { u"\ttab first"_qs, format(u"Arial"_qs, 10, u"i"_qs) } } } };
    // The summary shows the default font on both sides, so it can't tell an unnamed font from a
    // named default. The comparison of the bytes written is the stricter check for this row.
    QTest::newRow("default font") << DocumentSpec { { Qt::AlignLeft, { { u"no family, no size"_qs, format() } } } };
}

void TestRtfCodec::roundTrip()
{
    QFETCH(DocumentSpec, spec);
    QTextDocument original;
    build(original, spec);
    const QByteArray rtf = writeRtf(original);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0"));
    // The cast matters where char is signed: a byte such as 0xCF would be negative there and pass
    // the test.
    for (const char c : rtf) {
        QVERIFY2(uchar(c) < 0x80, rtf.constData()); // all of it 7-bit
    }

    QTextDocument read;
    readRtf(rtf, read);
    // Compared before the plain text because it keeps the characters as stored, while toPlainText
    // turns no-break spaces into ordinary ones and would hide their loss.
    QCOMPARE(summary(read), summary(original));
    QCOMPARE(read.toPlainText(), original.toPlainText());
    // A second pass writes the same bytes.
    QCOMPARE(writeRtf(read), rtf);
}

void TestRtfCodec::writerEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");

    // In code page 1251 the two letters are the bytes 0xDF and 0xB8, written as hex to keep the
    // file 7-bit.
    QTest::newRow("cyrillic as hex") << u"Яё"_qs << QByteArray("\\'df\\'b8");
    QTest::newRow("outside 1251 as unicode") << u"Ω"_qs << QByteArray("\\u937?");
    QTest::newRow("above 32767 negative") << u"\uff01"_qs << QByteArray("\\u-255?");
    // Each half of the pair is written on its own: 0xD83D is 55357 - 65536 = -10179 and 0xDE00 is
    // 56832 - 65536 = -8704. Each has its own "?".
    QTest::newRow("surrogate pair") << u"\U0001F600"_qs << QByteArray("\\u-10179?\\u-8704?");
    QTest::newRow("escapes") << u"a{b}\\c"_qs << QByteArray("a\\{b\\}\\\\c");
    // The space after \tab and \line ends the control word and isn't text. Without it, "\tab" and
    // "b" would run together into the word "\tabb".
    QTest::newRow("tab and line") << u"a\tb\u2028c"_qs << QByteArray("a\\tab b\\line c");
}

void TestRtfCodec::writerEncoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    const QByteArray rtf = writeRtf(document);
    // Looks for the fragment anywhere in the output, since the header and font table around it
    // aren't the subject here. The whole output is printed on failure.
    QVERIFY2(rtf.contains(written), rtf.constData());
    // A line separator comes back from rtfPlainText as a newline, so the expected text is changed
    // to match.
    QCOMPARE(rtfPlainText(rtf), QString(text).replace(QChar::LineSeparator, u'\n'));
}

void TestRtfCodec::writerListsEachFontOnce()
{
    // Four runs share two families but differ in size and weight, so a font table keyed on more
    // than the family would list one of them twice.
    QTextDocument document;
    build(document,
          { { Qt::AlignLeft,
              { { u"a"_qs, format(u"Arial"_qs, 10) },
                { u"b"_qs, format(u"Times New Roman"_qs, 10, u"b"_qs) },
                { u"c"_qs, format(u"Arial"_qs, 12) } } },
            { Qt::AlignLeft, { { u"d"_qs, format(u"Times New Roman"_qs, 10) } } } });
    const QByteArray rtf = writeRtf(document);
    // The leading space and closing semicolon match the way a font table entry ends.
    QCOMPARE(rtf.count(" Arial;"), 1);
    QCOMPARE(rtf.count(" Times New Roman;"), 1);
    // "{\f" also matches the start of {\fonttbl, hence the 1 taken off. What remains is the number
    // of entries, each of which must name charset 204.
    QCOMPARE(rtf.count("\\fcharset204"), rtf.count("{\\f") - 1); // all but {\fonttbl
    // Two paragraphs give two \par, so the last paragraph is closed as well. The reader matches
    // this by not starting another paragraph for a final \par; otherwise each round trip would add
    // an empty line.
    QCOMPARE(rtf.count("\\par\r\n"), 2);
}

void TestRtfCodec::plainText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("hex in 1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 "
                                               "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
                                 << u"Привет"_qs;
    // Has no \ansicpg and no font table, yet the bytes read as Cyrillic: 1251 is the code page
    // when none is named.
    QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1\\ansi \xcf\xf0\xe8}") << u"При"_qs;
    QTest::newRow("1252 code page") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}") << u"café"_qs;
    // A code page that can't be used falls back to 1251, where 0xCF is a Cyrillic letter.
    QTest::newRow("unknown code page") << QByteArray("{\\rtf1\\ansi\\ansicpg99999 \\'cf}") << u"П"_qs;
    // The same byte, 0xE8, is read through six fonts, and the charset of the current font decides
    // the letter. Charset 1 stands for the default and gives the same letter as 204 here, since
    // the document's code page is 1251.
    QTest::newRow("font charsets") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}"
        "{\\f2\\fcharset238 C;}{\\f3\\fcharset161 D;}{\\f4\\fcharset1 E;}{\\f5\\fcharset186 F;}}"
        "\\f0\\'e8\\f1\\'e8\\f2\\'e8\\f3\\'e8\\f4\\'e8\\f5\\'e8}")
                                   << u"èиčθиč"_qs;
    QTest::newRow("unicode") << QByteArray("{\\rtf1\\uc1 \\u1055?\\u1088?\\u1080? \\u-10179?\\u-8704?}")
                             << u"При \U0001F600"_qs;
    QTest::newRow("uc2 counts hex as one") << QByteArray("{\\rtf1\\uc2\\u1055\\'cf\\'cf x}") << u"П x"_qs;
    QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0\\u1055 A}") << u"ПA"_qs;
    QTest::newRow("uc scoped to group") << QByteArray("{\\rtf1{\\uc2\\u1055 ab}\\u1056 cd}") << u"ПРd"_qs;
    // Three characters are due to be skipped but the group ends after one. The skipping stops
    // there, or "bc" would vanish too.
    QTest::newRow("fallback ends with group") << QByteArray("{\\rtf1\\uc3{\\u1055 a}bc}") << u"Пbc"_qs;
    QTest::newRow("symbols") << QByteArray("{\\rtf1 \\{\\}\\\\\\~\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote"
                                           "\\rdblquote\\_\\-}")
                             << u"{}\\ —–•‘’“”\u2011\u00ad"_qs;
    // The \r\n after the last \par is layout of the file and not text. \line and \par both become
    // a newline in plain text.
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 A\\par B\\line C\\tab D\\par\r\n}") << u"A\nB\nC\tD"_qs;
    // The first \par ends "A", the second ends an empty paragraph, and no third paragraph follows:
    // the result has one newline, not two.
    QTest::newRow("empty last paragraph") << QByteArray("{\\rtf1 A\\par\\par}") << u"A\n"_qs;
    // Groups holding data about the document are dropped, as is an unknown one marked \*. Of a
    // field only the result shows, so "link" is kept and the instruction isn't, and hidden text
    // leaves no trace.
    QTest::newRow("skipped destinations")
        << QByteArray("{\\rtf1{\\*\\generator Riched20;}{\\info{\\title X}}{\\stylesheet{\\s0 Normal;}}"
                      "{\\pict\\pngblip 0011}{\\header H}{\\footer F}{\\object{\\*\\objdata 00}}Text"
                      "{\\*\\unknown zz}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}{\\v hidden}}")
        << u"Textlink"_qs;
    // The three bytes after "\bin3 " are "}{}" and are data. Read as syntax, they would upset the
    // group nesting; the next brace closes the picture and "b" is text again.
    QTest::newRow("binary data") << QByteArray("{\\rtf1 a{\\pict\\bin3 }{}}b}") << u"ab"_qs;
    // An unknown word is dropped with its number and the one space that ends it, which is why no
    // space remains between x and y.
    QTest::newRow("unknown words ignored") << QByteArray("{\\rtf1\\foo\\bar12 x\\baz-3 y}") << u"xy"_qs;
    // The document ends with the brace that closes its outermost group, and what follows isn't
    // read.
    QTest::newRow("text after the document") << QByteArray("{\\rtf1 A}B") << u"A"_qs;
}

void TestRtfCodec::plainText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    // A \~ in the RTF comes out of rtfPlainText as an ordinary space, so no-break spaces in the
    // expected text are changed to match.
    QCOMPARE(rtfPlainText(rtf), text.replace(QChar::Nbsp, u' '));
}

void TestRtfCodec::formatting_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("expected"); // %1, %2: the default size and family

    // \fs28 is 14 points. \plain drops the formatting and returns to the \deff0 font, Arial. \pard
    // resets only the paragraph, so the underline and blue background set for V still hold for U.
    // Colour 9 isn't in the table and counts as none. Entry 0 is the empty one before the first
    // semicolon, which makes red 1 and blue 2.
    QTest::newRow("character and paragraph formats")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1 Times New Roman;}}"
                      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                      "\\pard\\qc\\f1\\fs28\\b\\i\\ul\\strike\\cf1\\highlight2 X\\plain Y{\\b\\chcbpat1 Z}\\ulnone W"
                      "\\par\\pard\\qr\\cb2\\ul\\strike0 V\\par\\pard\\qj\\cf9\\super U}")
        << QStringList { u"[4]{Times New Roman 14 bius 0 #ff0000 #0000ff}X{Arial %1 ---- 0 - -}Y"
                         "{Arial %1 b--- 0 - #ff0000}Z{Arial %1 ---- 0 - -}W"_qs,
                         u"[2]{Arial %1 --u- 0 - #0000ff}V"_qs, u"[8]{Arial %1 --u- 1 - #0000ff}U"_qs };
    QTest::newRow("font table forms")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0{\\*\\panose 0204}{\\fcharset204} \\'c0\\'f0;}\\f1 Courier\\u8364?;"
                      "{\\f2 Broken}}\\f0 A{\\f1 B}\\f2 C\\f7 D}")
        << QStringList {
               u"[1]{Ар %1 ---- 0 - -}A{Courier€ %1 ---- 0 - -}B{Broken %1 ---- 0 - -}C{%2 %1 ---- 0 - -}D"_qs
           };
    // A document's default font and size, named in its style sheet's
    // default style or in \defchp, go to runs that name none; a document
    // that names neither leaves them to the field's font (%1, %2 above).
    QTest::newRow("style sheet default")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Georgia;}}{\\stylesheet{\\s0\\f1\\fs30 Normal;}"
                      "{\\s1\\f0\\fs40 Heading;}}\\pard\\plain\\s0 A{\\fs20 B}{\\f0 C}\\par\\pard\\plain\\s1 D}")
        << QStringList { u"[1]{Georgia 15 ---- 0 - -}A{Georgia 10 ---- 0 - -}B{Arial 15 ---- 0 - -}C"_qs,
                         u"[1]{Georgia 15 ---- 0 - -}D"_qs };
    // The entry with neither \s nor \cs is style 0, so its \fs28 gives 14 points. The two
    // character styles before it and the heading after it mustn't supply the default.
    QTest::newRow("style 0 without its number")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\*\\cs10\\fs60 Strong;}{\\cs11\\fs50 Old;}"
                      "{\\fs28 Normal;}{\\s1\\fs40 Heading;}}A}")
        << QStringList { u"[1]{Arial 14 ---- 0 - -}A"_qs };
    // The Normal style names no font here, so \defchp decides: Calibri at 22 half points, which is
    // 11. B names both values itself and keeps them.
    QTest::newRow("document defaults") << QByteArray(
        "{\\rtf1\\ansi\\deff0\\deflang1049{\\fonttbl{\\f0 Times New Roman;}{\\f31506 Calibri;}}"
        "{\\*\\defchp \\f31506\\fs22\\lang1049}{\\*\\defpap \\ql\\sa200}{\\stylesheet{\\ql\\snext0 Normal;}}"
        "\\pard\\plain A\\par\\pard\\plain\\f0\\fs24 B}")
                                       << QStringList { u"[1]{Calibri 11 ---- 0 - -}A"_qs,
                                                        u"[1]{Times New Roman 12 ---- 0 - -}B"_qs };
    // Where both places name a font and size, the default style wins: B at 26 / 2 = 13 points, not
    // A at 10.
    QTest::newRow("style sheet over document defaults") << QByteArray(
        "{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}{\\*\\defchp\\f0\\fs20}{\\stylesheet{\\s0\\f1\\fs26 Normal;}}X}")
                                                        << QStringList { u"[1]{B 13 ---- 0 - -}X"_qs };
    // Raised and lowered text, as LibreOffice writes explicit positions.
    QTest::newRow("raised and lowered") << QByteArray(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 x{\\up6 2}H{\\dn 2}O{\\up0 n}\\up4 u\\nosupersub v\\dn3 w\\up0 z}")
                                        << QStringList {
                                               u"[1]{Arial %1 ---- 0 - -}x{Arial %1 ---- 1 - -}2{Arial %1 ---- 0 - -}H"
                                               "{Arial %1 ---- 2 - -}2{Arial %1 ---- 0 - -}On{Arial %1 ---- 1 - -}u"
                                               "{Arial %1 ---- 0 - -}v{Arial %1 ---- 2 - -}w{Arial %1 ---- 0 - -}z"_qs
                                           };
}

void TestRtfCodec::formatting()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);
    // The default font differs between systems, so the expected strings carry placeholders that
    // are filled in when the test runs.
    const QFont base = QTextDocument().defaultFont();
    for (QString &line : expected) {
        line.replace(u"%1"_qs, QString::number(base.pointSizeF())).replace(u"%2"_qs, base.family());
    }
    QCOMPARE(readSummary(rtf), expected);
}

void TestRtfCodec::sampleFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("boldWord");
    QTest::addColumn<QString>("hint");

    QTest::newRow("t1-q1") << u"t1-q1.rtf"_qs << u"топология"_qs << u"Выберите один ответ."_qs;
    QTest::newRow("t1-q4") << u"t1-q4.rtf"_qs << u"объединение компьютеров в сеть"_qs
                           << u"Отметьте все верные ответы."_qs;
    QTest::newRow("t2-q6") << u"t2-q6.rtf"_qs << u"DNS"_qs << u"Выберите один ответ."_qs;
}

void TestRtfCodec::sampleFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, boldWord);
    QFETCH(QString, hint);
    const QByteArray rtf = sampleFile(file);
    // sampleFile returns an empty array for a missing file; stopping here gives a clearer failure
    // than the block count below.
    QVERIFY(!rtf.isEmpty());

    QTextDocument document;
    readRtf(rtf, document);
    QCOMPARE(document.blockCount(), 2);
    QCOMPARE(document.lastBlock().text(), hint);

    // The bold run is the key word, in Arial 11 pt.
    QString bold;
    for (auto it = document.firstBlock().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        QCOMPARE(f.fontFamilies().toStringList(), QStringList { u"Arial"_qs });
        QCOMPARE(f.fontPointSize(), 11.0);
        // Stricter than the summary, which counts DemiBold as bold: the weight must be exactly
        // Bold. The text is gathered over several fragments, as the phrase may be split.
        if (f.fontWeight() == QFont::Bold) {
            bold += it.fragment().text();
        }
    }
    QCOMPARE(bold.trimmed(), boldWord);
    // The first fragment stands for the whole hint paragraph. Its text was compared above, so the
    // paragraph isn't empty and the fragment exists.
    const QTextCharFormat hintFormat = document.lastBlock().begin().fragment().charFormat();
    QVERIFY(hintFormat.fontItalic());
    QCOMPARE(hintFormat.fontPointSize(), 10.0);
    QCOMPARE(hintFormat.foreground().color(), QColor(110, 110, 110));

    // Goes through writeRtf and back once. sampleFilesReadBackUnchanged makes the fuller
    // comparison for the whole directory.
    QCOMPARE(readSummary(writeRtf(document)), summary(document));
}

void TestRtfCodec::sampleFilesReadBackUnchanged()
{
    // The program's own documents name no default font or size: their runs
    // keep the sizes they name, and what they read writes and reads back
    // the same.
    const QStringList files = QDir(QStringLiteral(ZORVO_SAMPLE_DIR "/tests/rtf")).entryList({ u"*.rtf"_qs });
    // A wrong path gives an empty list, and the loop below would then pass without checking a
    // file.
    QVERIFY(files.size() >= 10);
    for (const QString &file : files) {
        QTextDocument document;
        readRtf(sampleFile(file), document);
        QVERIFY2(!document.isEmpty(), qPrintable(file));
        // These documents have neither tables nor lists, so finding one would mean that the reader
        // took plain text for structure.
        QVERIFY(tableShapes(document).isEmpty());
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QVERIFY(!block.textList());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                // A size that isn't named reads as 0, so this shows that each run has a size of
                // its own and doesn't lean on the default font.
                QVERIFY2(it.fragment().charFormat().fontPointSize() > 0, qPrintable(file));
            }
        }
        checkRoundTrip(document);
    }
}

void TestRtfCodec::wordProcessorFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    // Holds the lines that layout gives, while "tables" holds those of tableShapes and is empty
    // for a file without tables.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("tables");

    QTest::newRow("cyrillic") << u"cyrillic.rtf"_qs << u"Times New Roman"_qs << 14.0
                              << QStringList { u"Компьютерная сеть — это *объединение* компьютеров."_qs,
                                               u"Съешь же ещё этих мягких французских булок, да выпей /чаю/."_qs }
                              << QStringList {};
    QTest::newRow("formulas") << u"formulas.rtf"_qs << u"Arial"_qs << 12.0
                              << QStringList { u"Вода H_{2}O, площадь x^{2}."_qs,
                                               u"Углекислый газ CO_{2}, объём a^{3}."_qs }
                              << QStringList {};
    // The two lines for cell 1,1 are one cell with two paragraphs. The padding is in twips and the
    // widths are percentages, the columns' being shares of the table.
    QTest::newRow("table") << u"table.rtf"_qs << u"Arial"_qs << 11.0
                           << QStringList { u"Протоколы:"_qs,    u"|0,0| *Уровень*"_qs,  u"|0,1| *Протокол*"_qs,
                                            u"|0,2| *Порт*"_qs,  u"|1,0| Прикладной"_qs, u"|1,1| HTTP"_qs,
                                            u"|1,1| и HTTPS"_qs, u"|1,2| 80"_qs,         u"После таблицы."_qs }
                           << QStringList { u"2x3 lines padding57 width100.0 33.3 33.3 33.3"_qs };
    // The sublist is numbered on its own and the outer list goes on after it, from 2 to 3. The
    // bullets show no number after the style.
    QTest::newRow("lists") << u"lists.rtf"_qs << u"Arial"_qs << 12.0
                           << QStringList { u"Уровни модели:"_qs,
                                            u"#decimal1 1. Физический"_qs,
                                            u"#decimal1 2. Канальный"_qs,
                                            u"#loweralpha2 a) Ethernet"_qs,
                                            u"#loweralpha2 b) Wi-Fi"_qs,
                                            u"#decimal1 3. Сетевой"_qs,
                                            u"Устройства:"_qs,
                                            u"#disc1 концентратор"_qs,
                                            u"#disc1 коммутатор"_qs }
                           << QStringList {};
    // The lengths are in twips, so 567 is about one centimetre. The last paragraph shows no
    // lengths, which proves that those of the paragraphs before it were reset.
    QTest::newRow("indents")
        << u"indents.rtf"_qs << u"Arial"_qs << 12.0
        << QStringList { u"li567 ri283 fi425 sb113 sa227 Первый абзац с отступами слева и справа, красной строкой и "
                         "интервалами до и после."_qs,
                         u"center li1134 fi-283 sa142 Второй абзац с выступом, по центру."_qs, u"Обычный абзац."_qs }
        << QStringList {};
}

void TestRtfCodec::wordProcessorFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, tables);
    const QByteArray rtf = dataFile(file);
    QVERIFY(rtf.startsWith("{\\rtf1"));

    QTextDocument document;
    readRtf(rtf, document);
    // Structure is compared before fonts, so a paragraph that is missing or split shows up as such
    // and not as a wrong font.
    QCOMPARE(layout(document), expected);
    QCOMPARE(tableShapes(document), tables);
    // Every run in the document's font and size, and so every paragraph
    // mark, which gives list items their numbers' font.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.charFormat().fontPointSize(), points);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QCOMPARE(f.fontFamilies().toStringList(), QStringList { family });
            QCOMPARE(f.fontPointSize(), points);
        }
    }
    checkRoundTrip(document);
}

void TestRtfCodec::tables_data()
{
    // The table widths follow from the \cellx edges. A 3000-twip table shows as 31.1 percent and a
    // 1000-twip one as 10.4, so the full width is about 9640 twips. In "word rows" the edges run
    // from -108 to 4000: the first column is 2108 / 4108 = 51.3 percent.
    QTest::addColumn<QByteArray>("rtf");
    // A QTextDocument keeps a paragraph before and after a table. RTF that opens with a table
    // therefore gives an empty first line, and one that ends with a table an empty last line.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("tables");

    // Word writes each row's definition before its cells and again in a
    // group before \row, and a table at the start of a document.
    QTest::newRow("word rows") << QByteArray(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}{\\colortbl;\\red255\\green255\\blue0;}"
        "\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10 \\cellx2000\\clbrdrt\\brdrs\\brdrw10 \\cellx4000"
        "\\pard\\plain\\intbl\\itap1 {\\b\\highlight1 "
        "a\\cell}{b\\cell}\\pard\\plain\\intbl{\\trowd\\trgaph108\\trleft-108"
        "\\cellx2000\\cellx4000\\row}\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000"
        "\\pard\\plain\\intbl\\qc c\\cell d\\par e\\cell\\pard\\plain\\intbl{\\trowd\\trgaph108\\trleft-108"
        "\\cellx2000\\cellx4000\\row}\\pard\\plain\\itap0 after\\par}")
                               << QStringList { QString(),
                                                u"|0,0| *a*"_qs,
                                                u"|0,1| b"_qs,
                                                u"|1,0| center c"_qs,
                                                u"|1,1| center d"_qs,
                                                u"|1,1| center e"_qs,
                                                u"after"_qs }
                               << QStringList { u"2x2 lines padding108 width42.6 51.3 48.7"_qs };
    // A cell whose edges span columns is merged across them; \clvmrg
    // merges a cell into the one above.
    QTest::newRow("merged cells") << QByteArray(
        "{\\rtf1 before\\par"
        "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell B\\cell "
        "C\\cell\\row\\trowd\\cellx2000\\cellx3000\\pard\\intbl D\\cell "
        "E\\cell\\row\\trowd\\clvmgf\\cellx1000\\cellx3000\\pard\\intbl F\\cell "
        "G\\cell\\row\\trowd\\clvmrg\\cellx1000\\cellx3000\\pard\\intbl\\cell "
        "H\\cell\\row\\pard after\\par}")
                                  << QStringList { u"before"_qs,      u"|0,0| A"_qs,     u"|0,1| B"_qs,
                                                   u"|0,2| C"_qs,     u"|1,0 1x2| D"_qs, u"|1,2| E"_qs,
                                                   u"|2,0 2x1| F"_qs, u"|2,1 1x2| G"_qs, u"|3,1 1x2| H"_qs,
                                                   u"after"_qs }
                                  << QStringList { u"4x3 plain padding0 width31.1 33.3 33.3 33.3"_qs };
    // The older horizontal merge: \\clmrg merges an empty cell into the one
    // before it; a cell with text of its own stays.
    QTest::newRow("cells merged left") << QByteArray(
        "{\\rtf1\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000"
        "\\pard\\intbl A\\cell\\cell B\\cell\\row\\trowd\\clmgf\\cellx1000"
        "\\clmrg\\cellx2000\\cellx3000\\pard\\intbl C\\cell D\\cell E\\cell"
        "\\row\\pard\\par}") << QStringList { QString(),     u"|0,0 1x2| A"_qs, u"|0,2| B"_qs, u"|1,0| C"_qs,
                                              u"|1,1| D"_qs, u"|1,2| E"_qs,     QString() }
                                       << QStringList { u"2x3 plain padding0 width31.1 33.3 33.3 33.3"_qs };
    // An edge between two of the first row's edges splits a column; the
    // cell of the first row spans both parts.
    QTest::newRow("edges of later rows") << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx3000\\pard\\intbl A\\cell "
                                                       "B\\cell\\row\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard"
                                                       "\\intbl C\\cell D\\cell E\\cell\\row\\pard\\par}")
                                         << QStringList { QString(),     u"|0,0| A"_qs, u"|0,1 1x2| B"_qs,
                                                          u"|1,0| C"_qs, u"|1,1| D"_qs, u"|1,2| E"_qs,
                                                          QString() }
                                         << QStringList { u"2x3 plain padding0 width31.1 33.3 33.3 33.3"_qs };
    // Without \cellx edges a column gets 1440 twips: three make 4320, or 44.8 percent of the
    // width. The second row has one cell, and the two it lacks are added empty to keep the grid
    // full.
    QTest::newRow("no row definition") << QByteArray(
        "{\\rtf1\\pard\\intbl a\\cell b\\cell c\\cell\\row\\pard\\intbl d\\cell\\row}")
                                       << QStringList { QString(),     u"|0,0| a"_qs, u"|0,1| b"_qs, u"|0,2| c"_qs,
                                                        u"|1,0| d"_qs, u"|1,1| "_qs,  u"|1,2| "_qs,  QString() }
                                       << QStringList { u"2x3 plain padding0 width44.8 33.3 33.3 33.3"_qs };
    // A nested table's cells read as text of the cell that holds it; the
    // text for readers without nested tables is passed over.
    QTest::newRow("nested table") << QByteArray(
        "{\\rtf1\\trowd\\cellx3000\\cellx6000\\pard\\intbl outer\\cell\\pard\\intbl\\itap2 n1\\nestcell n2\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
        "\\pard\\intbl\\itap1 tail\\cell\\row\\pard\\par}")
                                  << QStringList { QString(), u"|0,0| outer"_qs, u"|0,1| n1\tn2\t"_qs, u"|0,1| tail"_qs,
                                                   QString() }
                                  << QStringList { u"1x2 plain padding0 width62.3 50.0 50.0"_qs };
    // The paragraph between the rows ends the first table, so the second starts again at row 0 and
    // has its own width.
    QTest::newRow("two tables") << QByteArray("{\\rtf1\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\pard between\\par"
                                              "\\trowd\\cellx2000\\pard\\intbl B\\cell\\row\\pard end\\par}")
                                << QStringList { QString(), u"|0,0| A"_qs, u"between"_qs, u"|0,0| B"_qs, u"end"_qs }
                                << QStringList { u"1x1 plain padding0 width10.4 100.0"_qs,
                                                 u"1x1 plain padding0 width20.8 100.0"_qs };
    // A \cell outside any table is a tab, as readers without tables show it;
    // a cell cut short before its row ends keeps its text.
    QTest::newRow("cell outside a table")
        << QByteArray("{\\rtf1 a\\cell b}") << QStringList { u"a\tb"_qs } << QStringList {};
    // The input stops before the second \cell, the \row and the closing brace. The text read so
    // far still goes into its cell.
    QTest::newRow("cut short") << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl x\\cell y")
                               << QStringList { QString(), u"|0,0| x"_qs, u"|0,1| y"_qs, QString() }
                               << QStringList { u"1x2 plain padding0 width20.8 50.0 50.0"_qs };
}

void TestRtfCodec::tables()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, tables);
    QTextDocument document;
    readRtf(rtf, document);
    QCOMPARE(layout(document), expected);
    QCOMPARE(tableShapes(document), tables);
    // The cells take no background from the text in them.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // In "word rows" the first cell's text is highlighted, and that colour must stay on the
        // characters. Paragraphs outside a table are passed over.
        if (const QTextTable *table = QTextCursor(block).currentTable()) {
            QCOMPARE(table->cellAt(block.position()).format().background().style(), Qt::NoBrush);
        }
    }
    checkRoundTrip(document);
}

void TestRtfCodec::tableLimits()
{
    // More cells than a word processor's 63 columns, and more rows than
    // the reader keeps of so wide a table: the rest goes into the last cell
    // and the last row.
    QByteArray rtf = "{\\rtf1";
    // The first row has 70 cells and sets the table's width, while the others have two, which
    // keeps the input small. Each text is "row.column", so it tells where a cell came from after
    // it has been moved.
    for (int r = 0; r < 1100; ++r) {
        rtf += "\\trowd\\pard\\intbl ";
        for (int c = 0; c < (r == 0 ? 70 : 2); ++c) {
            rtf += QByteArray::number(r) + '.' + QByteArray::number(c) + "\\cell ";
        }
        rtf += "\\row\r\n";
    }
    rtf += "\\pard end\\par}";
    QTextDocument document;
    readRtf(rtf, document);
    // The RTF opens with the table, so the first block is the empty paragraph before it and the
    // next one lies in cell 0,0.
    const QTextTable *table = QTextCursor(document.begin().next()).currentTable();
    QVERIFY(table);
    QCOMPARE(table->columns(), 63);
    // The reader keeps at most 10000 cells: 10000 / 63 is 158 in whole numbers, so the last row is
    // row 157.
    QCOMPARE(table->rows(), 10000 / 63);
    // Cell 62 is the last one kept. It holds its own text first and then that of cells 63 to 69,
    // each in a paragraph of its own, so it ends with "0.69".
    QCOMPARE(table->cellAt(0, 62).firstCursorPosition().block().text(), u"0.62"_qs);
    QCOMPARE(table->cellAt(0, 62).lastCursorPosition().block().text(), u"0.69"_qs);
    // Rows 157 to 1099 share the last row, and the text of the final one stands at the end of its
    // first cell.
    QCOMPARE(table->cellAt(table->rows() - 1, 0).lastCursorPosition().block().text(), u"1099.0"_qs);
    // Text after the table must leave the table, even though rows were folded together.
    QCOMPARE(document.lastBlock().text(), u"end"_qs);
    checkRoundTrip(document);
}

void TestRtfCodec::lists_data()
{
    // In rows with a list table, \ls leads to a \listoverride, whose \listid names the list, and
    // \ilvl picks the level, 0 when absent. \levelnfc gives the style: 0 decimal, 2 lower roman, 4
    // lower alpha, 23 bullet, 255 none. \leveltext supplies the characters around the number.
    QTest::addColumn<QByteArray>("rtf");
    // The indent a list level brings isn't repeated as "li": items at \li720 on the first level
    // show none, while one at \li1080 shows the remaining 360 twips.
    QTest::addColumn<QStringList>("expected");

    // Word writes an item's number before the paragraph's \pard; an item
    // of a higher level restarts the numbers of the levels below it.
    QTest::newRow("word lists") << QByteArray(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}{\\f1 Symbol;}}"
        "{\\*\\listtable{\\list\\listtemplateid1\\listhybrid{\\listlevel\\levelnfc0\\levelnfcn0\\leveljc0"
        "\\levelstartat1{\\leveltext\\leveltemplateid67698703\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
        "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}\\fi-360\\li1440}"
        "{\\listname ;}\\listid42}{\\list\\listtemplateid2{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}"
        "{\\levelnumbers;}\\f1\\fi-360\\li720}\\listid43}}{\\*\\listoverridetable{\\listoverride\\listid42"
        "\\listoverridecount0\\ls1}{\\listoverride\\listid43\\listoverridecount0\\ls2}}"
        "\\pard intro\\par{\\listtext\\pard\\plain\\f0 1.\\tab}\\pard\\fi-360\\li720\\ls1 one\\par"
        "{\\listtext\\pard\\plain\\f0 a)\\tab}\\pard\\fi-360\\li1440\\ls1\\ilvl1 sub\\par"
        "{\\listtext\\pard\\plain\\f0 2.\\tab}\\pard\\fi-360\\li720\\ls1 two\\par"
        "{\\listtext\\pard\\plain\\f0 a)\\tab}\\pard\\fi-360\\li1440\\ls1\\ilvl1 again\\par"
        "{\\listtext\\pard\\plain\\f1 \\'b7\\tab}\\pard\\fi-360\\li1080\\ls2 dot\\par\\pard outro\\par}")
                                << QStringList { u"intro"_qs,
                                                 u"#decimal1 1. one"_qs,
                                                 u"#loweralpha2 a) sub"_qs,
                                                 u"#decimal1 2. two"_qs,
                                                 u"#loweralpha2 a) again"_qs,
                                                 u"#disc1 li360 dot"_qs,
                                                 u"outro"_qs };
    // The numbering of the first RTF versions, as WordPad writes it: the
    // paragraphs after the first inherit its \pn.
    QTest::newRow("paragraph numbering") << QByteArray(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}"
        "{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li720 "
        "one\\par"
        "{\\pntext\\f0 2.\\tab}two\\par\\pard plain\\par"
        "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720 dot\\par"
        "{\\pntext\\f0 I)\\tab}{\\*\\pn\\pnlvlbody\\pnucrm{\\pntxta )}}roman\\par}")
                                         << QStringList { u"#decimal1 1. one"_qs, u"#decimal1 2. two"_qs, u"plain"_qs,
                                                          u"#disc1 dot"_qs, u"#upperroman1 I) roman"_qs };
    // Without a list table to say what it is, a number stays text; a list
    // level without numbers shows none.
    QTest::newRow("number without a list")
        << QByteArray("{\\rtf1{\\listtext 1.\\tab}\\pard\\ls1 one\\par}") << QStringList { u"1.\tone"_qs };
    // \levelnfc255 means a level without a number, so the paragraph is read as an ordinary one and
    // the tab in its \listtext is dropped.
    QTest::newRow("level without numbers")
        << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc255{\\leveltext\\'00;}}\\listid5}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount0\\ls3}}"
                      "{\\listtext\\tab}\\pard\\ls3 heading\\par}")
        << QStringList { u"heading"_qs };
    // A paragraph that changes its list leaves a list without items, which
    // goes from the document; the next item starts the list again.
    QTest::newRow("item changing its list")
        << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid1}"
                      "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\'95;}}\\listid2}}{\\*\\listoverridetable"
                      "{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
                      "\\pard\\ls1 a{\\b\\ls2 b}\\par\\pard\\ls1 c\\par}")
        << QStringList { u"#decimal1 1. a*b*"_qs, u"#decimal1 2. c"_qs };
    // The list goes on from x to y although the first paragraph ends with \par and the second with
    // \cell. The parentheses come from \leveltext, one on each side of the number, and z is in no
    // list.
    QTest::newRow("items in a table") << QByteArray(
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc2{\\leveltext\\'03(\\'00);}}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}\\trowd\\cellx2000\\cellx4000"
        "\\pard\\intbl\\ls1 x\\par\\pard\\intbl\\ls1 y\\cell\\pard\\intbl z\\cell\\row\\pard\\par}")
                                      << QStringList { QString(), u"|0,0| #lowerroman1 (i) x"_qs,
                                                       u"|0,0| #lowerroman1 (ii) y"_qs, u"|0,1| z"_qs, QString() };
}

void TestRtfCodec::lists()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);
    QTextDocument document;
    readRtf(rtf, document);
    QCOMPARE(layout(document), expected);
    checkRoundTrip(document);
}

void TestRtfCodec::builtDocuments()
{
    // Documents an editor builds: a table with merged cells of variable
    // widths, lists of every style, indents. They write as word processors
    // read them, and read back with the same structure.
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(u"Таблица"_qs);
    QTextTable *table = cursor.insertTable(3, 3);
    // The merges cover both directions: the first cell spans two rows and the cell at 2,1 spans
    // two columns.
    table->mergeCells(0, 0, 2, 1);
    table->mergeCells(2, 1, 1, 2);
    // Nine grid squares less the two hidden by the merges leave seven cells, one text for each.
    const QStringList texts { u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs, u"F"_qs, u"G"_qs };
    int next = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns the same merged cell for each square it covers. Only the top left
            // square passes this test, so no cell is filled twice and next never runs past the
            // seven texts.
            if (cell.row() == r && cell.column() == c) {
                cell.firstCursorPosition().insertText(texts.at(next++));
            }
        }
    }
    // insertTable leaves the cursor in the first cell. Without this move the lists would be built
    // inside the table.
    cursor.movePosition(QTextCursor::End);
    const QTextListFormat::Style styles[]
        = { QTextListFormat::ListDisc,       QTextListFormat::ListCircle,     QTextListFormat::ListSquare,
            QTextListFormat::ListDecimal,    QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperAlpha,
            QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman };
    for (const QTextListFormat::Style style : styles) {
        QTextListFormat list;
        list.setStyle(style);
        // One style gets a deeper indent, so that the level is checked as well as the style.
        list.setIndent(style == QTextListFormat::ListCircle ? 2 : 1);
        // insertList starts a new paragraph as the list's first item, and the insertBlock below it
        // continues the list with a second.
        cursor.insertList(list);
        cursor.insertText(listStyleName(style));
        cursor.insertBlock();
        cursor.insertText(listStyleName(style) + u'2');
        // A plain block format belongs to no list, so this paragraph ends the list. The next
        // insertList starts another block, which leaves an empty paragraph between two lists, and
        // the one after the last list takes the indents below.
        cursor.insertBlock(QTextBlockFormat());
    }
    QTextBlockFormat indented;
    // The lengths are in pixels and come to whole twips: 30 pixels are 450 twips and -15 are -225,
    // so rounding can't blur the comparison.
    indented.setLeftMargin(30);
    indented.setRightMargin(10);
    indented.setTextIndent(-15);
    indented.setTopMargin(4);
    indented.setBottomMargin(8);
    cursor.setBlockFormat(indented);
    cursor.insertText(u"отступы"_qs);

    QTextDocument read;
    readRtf(writeRtf(document), read);
    QCOMPARE(read.toPlainText(), document.toPlainText());
    QCOMPARE(layout(read), layout(document));
    // Only the read document's table is looked at, and just its size and lines: the original was
    // inserted without widths, so its shape would differ. checkRoundTrip then holds the widths the
    // reader chose to a second pass.
    const QStringList shapes = tableShapes(read);
    QCOMPARE(shapes.size(), 1);
    QVERIFY2(shapes.first().startsWith(u"3x3 lines"_qs), qPrintable(shapes.first()));
    checkRoundTrip(read);
}

void TestRtfCodec::awkwardInput_data()
{
    // There is no column for an expected result, as what comes out of broken input isn't laid
    // down. The test asks only that it can be read, written and read again without change.
    QTest::addColumn<QByteArray>("rtf");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no rtf1") << QByteArray("just text, \\b bold");
    QTest::newRow("only a backslash") << QByteArray("\\");
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1{{{\\b x{\\i y");
    QTest::newRow("too many closings") << QByteArray("}}}{\\rtf1 a}}}}b}}");
    // The count is the largest 32-bit signed integer and far exceeds the bytes that follow, so
    // adding it to a position in an int would overflow.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 a\\bin2147483647 xyz}");
    QTest::newRow("bin with 30 digits") << QByteArray("{\\rtf1\\bin123456789012345678901234567890 x}");
    // 100000 nested groups would be a severe test for a reader that calls itself once per group.
    // The next row leaves them open and stops inside a hex escape.
    QTest::newRow("deep nesting") << QByteArray(100000, '{') + "x" + QByteArray(100000, '}');
    QTest::newRow("deep nesting unclosed") << QByteArray("{\\rtf1 a") + QByteArray(100000, '{') + "\\'";
    // This row and the next two cover a hex escape with no digits, with one digit and with letters
    // that aren't hex digits.
    QTest::newRow("unterminated hex") << QByteArray("{\\rtf1 a\\'");
    QTest::newRow("half hex") << QByteArray("{\\rtf1 a\\'4");
    QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zz}");
    // The numbers fit neither 32 nor 64 bits and reach three different uses: a font size, a
    // character and a colour index.
    QTest::newRow("30-digit number") << QByteArray("{\\rtf1\\fs123456789012345678901234567890 x"
                                                   "\\u-123456789012345678901234567890 y\\cf99999999999999999999 z}");
    QTest::newRow("long control word") << QByteArray("{\\rtf1\\") + QByteArray(5000, 'a') + "12 x}";
    // A skip count of this size must end with the group and mustn't be added to a position
    // unchecked.
    QTest::newRow("huge uc") << QByteArray("{\\rtf1\\uc2147483647\\u1055 abc}");
    // Combines a negative charset, a font number at the integer limit, colours out of range and a
    // font group left open when the input ends.
    QTest::newRow("broken tables") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset-5\\'ff;\\f2147483647;{\\f1 x"
                                                 "}{\\colortbl\\red9999;;\\green-1\\cf3\\b\\'ff\\par");
    // Kept as an array so that sizeof gives its full length. A QByteArray made from a plain char
    // pointer would end at the first NUL.
    static constexpr char withNul[] = "{\\rtf1 a\0b\0\\'00c}";
    QTest::newRow("text before a cut-short font table") << QByteArray("{\\rtf1 x{\\fonttbl{\\f0 Arial\\~");
    // The 1 taken off is the terminating NUL; those inside the text stay.
    QTest::newRow("nul bytes") << QByteArray(withNul, sizeof withNul - 1);

    // The fixed seed gives the same four inputs on each run, so a failure can be repeated.
    QRandomGenerator random(20240229);
    for (int i = 0; i < 4; ++i) {
        QByteArray bytes(4096, '\0');
        for (char &c : bytes) {
            // Mostly RTF syntax, so the noise gets past the first byte.
            static constexpr char syntax[] = "{}\\\\'*;0123456789abcfiuv- ";
            // One draw serves twice: the lowest bit chooses between the syntax list and an
            // arbitrary byte, and higher bits pick the character. With r = 5 the bit is set and
            // index 2 is a backslash, which is listed twice and so comes up twice as often. Taking
            // 1 off sizeof leaves out the terminating NUL.
            const quint32 r = random.generate();
            c = (r & 1) ? syntax[(r >> 1) % (sizeof syntax - 1)] : char(r >> 8);
        }
        QTest::addRow("random %d", i) << bytes;
    }
}

void TestRtfCodec::awkwardInput()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    // Nothing is asserted about this first result. Getting past the call shows that the reader
    // came to an end on the input.
    readRtf(rtf, document);
    // Whatever was read writes and reads back the same.
    const QByteArray written = writeRtf(document);
    QTextDocument again;
    readRtf(written, again);
    // The first read may drop or repair whatever it likes, but once the document is written out in
    // good form, reading must be exact and a second writing must give the same bytes.
    QCOMPARE(summary(again), summary(document));
    QCOMPARE(writeRtf(again), written);
}

// Supplies main with the application object that Qt's fonts and documents rely on. The moc include
// after it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestRtfCodec)
#include "tst_rtfcodec.moc"
