// The RTF writer: the body first, which finds the fonts, colours and lists
// that the header then lists. Paragraphs carry their own properties after
// \pard, runs only the character properties that change, tables and lists
// the words word processors read, with the numbers of list items also as
// text for readers without lists.

#include "rtfshared.h"

#include "records/shortstring.h"

#include <QFont>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorvo::rtf {
namespace {

// The largest size editors offer, 1638 pt, in half-points.
constexpr int MaxHalfPoints = 3276;

// Windows-1251 bytes 0x80..0xFF by the character they stand for.
const QHash<char16_t, unsigned char> &cp1251Bytes()
{
    // Built once, on the first call, and shared by later ones. Going through fromCp1251 keeps this
    // table the exact inverse of the decoder it uses.
    static const QHash<char16_t, unsigned char> bytes = [] {
        QHash<char16_t, unsigned char> map;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            const QString decoded = fromCp1251(&byte, 1);
            if (decoded.size() == 1 && decoded[0] != QChar::ReplacementCharacter && decoded[0].unicode() >= 0x80) {
                map.insert(decoded[0].unicode(), static_cast<unsigned char>(b));
            }
        }
        return map;
    }();
    return bytes;
}

int twips(double pixels)
{
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. NaN and infinity give 0, which lengthWord() then leaves out.
    return std::isfinite(pixels) ? int(std::clamp(std::round(pixels * TwipsPerPixel), -1e6, 1e6)) : 0;
}

// The character properties of a run as RTF sees them. The colours are colour table indexes with 0
// for automatic, the font is a font table index, and script is 1 for superscript, -1 for
// subscript. The default values double as the state of a reader before the first run and after
// \plain.
struct RunFormat {
    int font = 0;
    int halfPoints = 0; // 0: none
    int foreground = 0;
    int background = 0;
    std::int8_t script = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

// What a list is written as: its number format and the text around the
// number, or its bullet.
struct ListEntry {
    // The format decides which other fields count: the bullet for NumberBullet, the prefix and
    // suffix for the rest.
    int format = NumberDecimal;
    QString prefix;
    QString suffix;
    char16_t bullet = DiscBullet;
};

ListEntry listEntry(const QTextListFormat &format)
{
    ListEntry entry;
    switch (format.style()) {
    case QTextListFormat::ListDecimal:
        entry.format = NumberDecimal;
        break;
    case QTextListFormat::ListLowerAlpha:
        entry.format = NumberLowerLetter;
        break;
    case QTextListFormat::ListUpperAlpha:
        entry.format = NumberUpperLetter;
        break;
    case QTextListFormat::ListLowerRoman:
        entry.format = NumberLowerRoman;
        break;
    case QTextListFormat::ListUpperRoman:
        entry.format = NumberUpperRoman;
        break;
    case QTextListFormat::ListCircle:
        entry.format = NumberBullet;
        entry.bullet = CircleBullet;
        break;
    case QTextListFormat::ListSquare:
        entry.format = NumberBullet;
        entry.bullet = SquareBullet;
        break;
    default:
        // Discs and styles without a case of their own end here and keep the DiscBullet default of
        // the entry.
        entry.format = NumberBullet;
        break;
    }
    if (entry.format != NumberBullet) {
        // A number is followed by a full stop unless the list says otherwise.
        entry.prefix = format.hasProperty(QTextFormat::ListNumberPrefix) ? format.numberPrefix() : QString();
        entry.suffix = format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : u"."_qs;
    }
    return entry;
}

// The list level a list is written at.
int listLevel(const QTextList &list)
{
    // Qt counts indents from 1 and RTF counts levels from 0: indent 3 gives level 2. An indent of
    // 0 gives level 0, and one beyond ListLevels gives the last level.
    return std::clamp(list.format().indent(), 1, ListLevels) - 1;
}

// Turns one document into RTF. An object serves a single call of write(), since the buffer, the
// tables and the run state are not reset afterwards. It holds a reference to the document, which
// must outlive it and stay unchanged while it is written.
class Writer {
public:
    explicit Writer(const QTextDocument &document)
        : m_document(document)
        , m_defaultFont(document.defaultFont())
    {
        const qreal points = m_defaultFont.pointSizeF();
        // A font sized in pixels reports a point size of -1, which gives 0, so no size is written.
        // Otherwise 10.5 pt gives 21, and the lower limit of 1 keeps a tiny size from turning into
        // the 0 that means none.
        m_defaultHalfPoints = points > 0 ? std::clamp(qRound(points * 2), 1, MaxHalfPoints) : 0;
    }

    QByteArray write()
    {
        // The body first: it finds the fonts and colours the tables list, in
        // the order of first use, so that the first run's font is \deff0.
        frame(*m_document.rootFrame());
        const QByteArray body = m_out;
        // The header is built with the same helpers, which append to m_out, so the body is set
        // aside and the buffer emptied first.
        m_out.clear();
        if (m_fonts.isEmpty()) {
            fontIndex(m_defaultFont.family()); // \deff0 names a font even in an empty document
        }

        m_out += "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl";
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            m_out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
            // The literal above already ends in the space that closes \fcharset204. A second one
            // from text() would become part of the font name.
            m_delimiter = false;
            text(m_fonts[i], true);
            m_out += ";}";
        }
        // The lone semicolon is entry 0, the automatic colour, so the colours that follow start at
        // 1, as colourIndex() numbers them.
        m_out += "}\r\n{\\colortbl ;";
        for (const QRgb colour : std::as_const(m_colours)) {
            m_out += "\\red" + QByteArray::number(qRed(colour)) + "\\green" + QByteArray::number(qGreen(colour))
                + "\\blue" + QByteArray::number(qBlue(colour)) + ';';
        }
        m_out += "}\r\n";
        listTables();
        m_out += "\\viewkind4\\uc1";
        m_out += body;
        m_out += "}\r\n";
        return m_out;
    }

private:
    // The blocks and tables of a frame in document order; frames that are
    // not tables only group what they hold.
    void frame(const QTextFrame &f)
    {
        // A position of the iterator holds either a child frame or a block, so each is tested in
        // turn.
        for (auto it = f.begin(); !it.atEnd(); ++it) {
            if (const QTextFrame *child = it.currentFrame()) {
                if (const auto *t = qobject_cast<const QTextTable *>(child)) {
                    table(*t);
                } else {
                    frame(*child);
                }
            } else if (it.currentBlock().isValid()) {
                paragraph(it.currentBlock(), false, false);
            }
        }
    }

    // Every block of a frame, those of the frames within it included.
    static void collectBlocks(const QTextFrame::iterator &begin, std::vector<QTextBlock> &blocks)
    {
        // A table nested in a cell is flattened here: its blocks join those of the outer cell as
        // plain paragraphs, in document order.
        for (auto it = begin; !it.atEnd(); ++it) {
            if (const QTextFrame *child = it.currentFrame()) {
                collectBlocks(child->begin(), blocks);
            } else if (it.currentBlock().isValid()) {
                blocks.push_back(it.currentBlock());
            }
        }
    }

    // Each row is written in two passes: first the cell definitions, each closed by \cellx, then
    // the contents, each closed by \cell. Both passes must step over the columns alike, or
    // contents and definitions no longer match.
    void table(const QTextTable &t)
    {
        const QTextTableFormat format = t.format();
        const std::vector<int> edges = columnEdges(t);
        // At most 1440 twips, which is one inch.
        const int padding = std::clamp(twips(format.cellPadding()), 0, 1440);
        const bool bordered = format.border() > 0 && format.borderStyle() != QTextFrameFormat::BorderStyle_None;
        for (int r = 0; r < t.rows(); ++r) {
            word("trowd");
            word("trgaph", padding);
            word("trleft", 0);
            for (int c = 0; c < t.columns();) {
                const QTextTableCell cell = t.cellAt(r, c);
                const int span = std::max(cell.columnSpan(), 1);
                if (cell.rowSpan() > 1) {
                    // cellAt() returns the same cell for each grid position it covers, so a cell
                    // whose own row is not r continues from above. The first row of a merge gets
                    // \clvmgf, the following ones \clvmrg.
                    word(cell.row() == r ? "clvmgf" : "clvmrg");
                }
                if (bordered) {
                    for (const char *side : { "clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr" }) {
                        word(side);
                        word("brdrs");
                        word("brdrw", 15);
                    }
                }
                // A cell spanning columns is defined once, by its right edge. With three columns
                // and a first cell spanning two, c goes from 0 to 2 and \cellx takes edges[1]; the
                // next cell takes edges[2].
                c = std::min(c + span, t.columns());
                word("cellx", edges[std::size_t(c - 1)]);
            }
            m_out += "\r\n";
            for (int c = 0; c < t.columns();) {
                const QTextTableCell cell = t.cellAt(r, c);
                if (cell.row() == r) {
                    std::vector<QTextBlock> blocks;
                    collectBlocks(cell.begin(), blocks);
                    for (std::size_t i = 0; i < blocks.size(); ++i) {
                        // The last block is told apart because \cell ends it in place of \par.
                        paragraph(blocks[i], true, i + 1 == blocks.size());
                    }
                    // A cell without blocks still needs its \cell, or the contents after it would
                    // move one cell to the left.
                    if (blocks.empty()) {
                        word("pard");
                        word("intbl");
                        word("cell");
                    }
                } else {
                    // Covered by the cell above it, which holds the text.
                    word("pard");
                    word("intbl");
                    word("cell");
                }
                c += std::max(cell.columnSpan(), 1);
            }
            word("row");
            m_out += "\r\n";
            m_delimiter = false;
        }
    }

    // The right edges of the columns in twips, growing from left to right.
    static std::vector<int> columnEdges(const QTextTable &t)
    {
        const QTextTableFormat format = t.format();
        const QTextLength width = format.width();
        // A width of variable type leaves the table as wide as the page.
        double total = PageWidthTwips;
        if (width.type() == QTextLength::PercentageLength) {
            total = width.rawValue() * PageWidthTwips / 100.0;
        } else if (width.type() == QTextLength::FixedLength) {
            total = width.rawValue() * TwipsPerPixel;
        }
        const QList<QTextLength> constraints = format.columnWidthConstraints();
        const int columns = t.columns();
        // Equal shares are the fallback, replaced below when there is one usable constraint for
        // each column.
        std::vector<double> shares(std::size_t(columns), 1.0 / columns);
        if (constraints.size() == columns) {
            const auto type = constraints.first().type();
            double sum = 0;
            for (const QTextLength &length : constraints) {
                // Constraints are used as a whole or not at all: a mixed type, a negative or a
                // non-finite value sets the sum to 0 and keeps the equal shares.
                if (length.type() != type || !std::isfinite(length.rawValue()) || length.rawValue() < 0) {
                    sum = 0;
                    break;
                }
                sum += length.rawValue();
            }
            // Fixed column widths override the width of the table. Columns of 100 and 300 pixels
            // make it 400 pixels wide, with shares of 0.25 and 0.75.
            if (type == QTextLength::FixedLength && sum > 0) {
                total = sum * TwipsPerPixel;
            }
            if (type != QTextLength::VariableLength && sum > 0) {
                for (int c = 0; c < columns; ++c) {
                    shares[std::size_t(c)] = constraints[c].rawValue() / sum;
                }
            }
        }
        // Also catches NaN, which would pass a plain comparison with 0.
        if (!std::isfinite(total) || total <= 0) {
            total = PageWidthTwips;
        }
        total = std::min(total, double(MaxTableTwips));
        std::vector<int> edges;
        double share = 0;
        int previous = 0;
        for (int c = 0; c < columns; ++c) {
            // Shares are summed before rounding so that rounding errors do not pile up: three
            // equal columns of 1000 twips end at 333, 667 and 1000.
            share += shares[std::size_t(c)];
            // Keeps the edges strictly growing even for a column of no width: shares 0 and 1 of
            // 1000 twips give the edges 1 and 1000.
            const int edge = std::max(int(std::round(share * total)), previous + 1);
            edges.push_back(edge);
            previous = edge;
        }
        return edges;
    }

    // \pard resets paragraph properties, so those at their defaults need no word. It leaves
    // character properties alone, which is why m_state carries over from one paragraph to the
    // next.
    void paragraph(const QTextBlock &block, bool inCell, bool lastInCell)
    {
        const QTextBlockFormat format = block.blockFormat();
        word("pard");
        if (inCell) {
            word("intbl");
        }
        // Left alignment is the default after \pard and gets no word.
        const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignJustify) {
            word("qj");
        } else if (alignment & Qt::AlignHCenter) {
            word("qc");
        } else if (alignment & Qt::AlignRight) {
            word("qr");
        }
        int left = twips(format.leftMargin());
        int first = twips(format.textIndent());
        const QTextList *list = block.textList();
        if (list) {
            // Indented by its level, its number hanging.
            const int level = listLevel(*list);
            // The first item of a list enters it in m_lists here, so listTables() must run after
            // the whole body.
            word("ls", listNumber(*list));
            word("ilvl", level);
            left += ListLevelTwips * (level + 1);
            // The negative first-line indent pulls the number out to the left of the text. It
            // replaces the block's own text indent, while the block's left margin is kept and
            // added to the level's indent.
            first = -ListHangTwips;
        }
        lengthWord("li", left);
        lengthWord("ri", twips(format.rightMargin()));
        lengthWord("fi", first);
        lengthWord("sb", twips(format.topMargin()));
        lengthWord("sa", twips(format.bottomMargin()));
        if (list) {
            numberText(*list, block);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Images are skipped and leave nothing in the output.
            if (!fragment.isValid() || fragment.charFormat().isImageFormat()) {
                continue;
            }
            // runFormat() enters the fonts and colours in their tables, so runs must pass through
            // here in document order for the numbering to follow first use.
            setFormat(runFormat(fragment.charFormat()));
            text(fragment.text(), false);
        }
        // \cell ends the paragraph as well as the cell; a \par before it would add an empty
        // paragraph.
        if (lastInCell) {
            word("cell");
        } else {
            word("par");
            m_out += "\r\n";
            // The line break has already ended \par, so no space is owed to following text.
            m_delimiter = false;
        }
    }

    void lengthWord(const char *name, int value)
    {
        if (value != 0) {
            word(name, value);
        }
    }

    // The item's number as text, for readers that do not know lists.
    void numberText(const QTextList &list, const QTextBlock &block)
    {
        const ListEntry entry = listEntry(list.format());
        // Readers that know lists skip a \listtext group and number the item from the list tables.
        // The braces also keep it apart from the item's own text.
        m_out += '{';
        word("listtext");
        text(entry.format == NumberBullet ? QString(QChar(entry.bullet)) : list.itemText(block), false);
        word("tab");
        m_out += '}';
        m_delimiter = false;
    }

    // The number of a list in the list tables, from 1 in the order of first use.
    int listNumber(const QTextList &list)
    {
        // Lists are told apart by the address of their QTextList, so blocks of the same list share
        // a number and are counted on together.
        const auto it = m_listNumbers.constFind(&list);
        if (it != m_listNumbers.cend()) {
            return *it;
        }
        m_lists.append(listEntry(list.format()));
        // Taken after the append, so list number n sits at m_lists[n - 1]. listTables() relies on
        // this when it writes n + 1.
        const int number = int(m_lists.size());
        m_listNumbers.insert(&list, number);
        return number;
    }

    // Every list has nine levels of its own format; its items are at one.
    void listTables()
    {
        if (m_lists.isEmpty()) {
            return;
        }
        m_out += "{\\*\\listtable";
        for (qsizetype n = 0; n < m_lists.size(); ++n) {
            const ListEntry &entry = m_lists[n];
            m_out += "\r\n{";
            word("list");
            word("listtemplateid", int(n + 1));
            for (int level = 0; level < ListLevels; ++level) {
                m_out += '{';
                word("listlevel");
                word("levelnfc", entry.format);
                word("leveljc", 0);
                word("levelfollow", 0);
                word("levelstartat", 1);
                m_out += '{';
                word("leveltext");
                if (entry.format == NumberBullet) {
                    // The level's text starts with its length, here one character: the bullet.
                    m_out += "\\'01";
                    m_delimiter = false;
                    text(QString(QChar(entry.bullet)), true);
                } else {
                    // The length counts the prefix, one place for the number and the suffix. For
                    // "(" and ")" at level 0 the text becomes \'03(\'00) with 3 as its length.
                    levelCount(entry.prefix.size() + 1 + entry.suffix.size());
                    text(entry.prefix, true);
                    // This byte is a placeholder: it names the level whose current number the
                    // reader puts there.
                    levelCount(level);
                    text(entry.suffix, true);
                }
                m_out += ";}{";
                word("levelnumbers");
                if (entry.format != NumberBullet) {
                    // The position of the placeholder in the level's text, where the length byte
                    // is position 0. With the prefix "(" it is 2, without a prefix 1.
                    levelCount(entry.prefix.size() + 1);
                }
                m_out += ";}";
                // The same hanging indent and level step that paragraph() writes for the items;
                // change them together.
                word("fi", -ListHangTwips);
                word("li", ListLevelTwips * (level + 1));
                m_out += '}';
                m_delimiter = false;
            }
            word("listid", int(n + 1));
            m_out += '}';
            m_delimiter = false;
        }
        m_out += "}\r\n{\\*\\listoverridetable";
        // \ls in a paragraph names an override, not a list. Each list gets one override under its
        // own number that changes nothing, so a single number serves for both.
        for (qsizetype n = 0; n < m_lists.size(); ++n) {
            m_out += '{';
            word("listoverride");
            word("listid", int(n + 1));
            word("listoverridecount", 0);
            word("ls", int(n + 1));
            m_out += '}';
            m_delimiter = false;
        }
        m_out += "}\r\n";
    }

    // A count or level number in a list level's text, as a byte.
    void levelCount(qsizetype value)
    {
        static constexpr char hex[] = "0123456789abcdef";
        // Exactly two hex digits are written, so the value must fit a byte: 10 becomes \'0a.
        const int byte = int(std::clamp<qsizetype>(value, 0, 255));
        m_out += "\\'";
        m_out += hex[byte >> 4];
        m_out += hex[byte & 0xF];
        m_delimiter = false;
    }

    // Resolves a fragment's format against the default font of the document. It also enters the
    // font and colours it meets in their tables, so calling it changes the header.
    RunFormat runFormat(const QTextCharFormat &f)
    {
        RunFormat run;
        QString family;
        // The first family with a name is used, since \f names a single font.
        for (const QString &name : f.fontFamilies().toStringList()) {
            if (!name.isEmpty()) {
                family = name;
                break;
            }
        }
        run.font = fontIndex(family.isEmpty() ? m_defaultFont.family() : family);
        const qreal points = f.fontPointSize();
        run.halfPoints = points > 0 ? std::clamp(qRound(points * 2), 1, MaxHalfPoints) : m_defaultHalfPoints;
        // Unset properties are asked for with hasProperty() because the getters would return Qt's
        // general defaults, not those of the document's font.
        const int weight = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : int(m_defaultFont.weight());
        // RTF bold is on or off, so weights from DemiBold up count as bold and lighter ones as
        // normal.
        run.bold = weight >= QFont::DemiBold;
        run.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : m_defaultFont.italic();
        if (f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline)) {
            const QTextCharFormat::UnderlineStyle style = f.underlineStyle();
            // The wavy line of the spelling checker is not formatting and is left out; other
            // styles, dotted or dashed, become a plain underline.
            run.underline = f.fontUnderline()
                || (style != QTextCharFormat::NoUnderline && style != QTextCharFormat::SpellCheckUnderline);
        } else {
            run.underline = m_defaultFont.underline();
        }
        run.strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : m_defaultFont.strikeOut();
        const QTextCharFormat::VerticalAlignment vertical = f.verticalAlignment();
        run.script = vertical == QTextCharFormat::AlignSuperScript ? 1
            : vertical == QTextCharFormat::AlignSubScript          ? -1
                                                                   : 0;
        // Without a brush the index stays 0, automatic. A brush explicitly set to black gets an
        // entry of its own.
        if (f.foreground().style() != Qt::NoBrush) {
            run.foreground = colourIndex(f.foreground().color().rgb());
        }
        if (f.background().style() != Qt::NoBrush) {
            run.background = colourIndex(f.background().color().rgb());
        }
        return run;
    }

    // Writes the difference between m_state and the new format, then makes that format the state.
    // Character properties written past this method would leave m_state wrong for the runs that
    // follow.
    void setFormat(const RunFormat &f)
    {
        if (f.halfPoints == 0 && m_state.halfPoints != 0) {
            // A size cannot be taken back but with everything else.
            word("plain");
            // \plain also drops the font, bold and the rest. With the state reset, the comparisons
            // below write again what the new run still needs: from bold 12 pt to bold without a
            // size gives \plain\b.
            m_state = RunFormat {};
        }
        if (f.font != m_state.font) {
            word("f", f.font);
        }
        // A size of 0 cannot get here as a difference, because the branch above has already
        // brought the state to 0.
        if (f.halfPoints != m_state.halfPoints) {
            word("fs", f.halfPoints);
        }
        if (f.bold != m_state.bold) {
            word(f.bold ? "b" : "b0");
        }
        if (f.italic != m_state.italic) {
            word(f.italic ? "i" : "i0");
        }
        if (f.underline != m_state.underline) {
            word(f.underline ? "ul" : "ulnone");
        }
        if (f.strike != m_state.strike) {
            word(f.strike ? "strike" : "strike0");
        }
        if (f.script != m_state.script) {
            word(f.script > 0 ? "super" : f.script < 0 ? "sub" : "nosupersub");
        }
        if (f.foreground != m_state.foreground) {
            word("cf", f.foreground);
        }
        if (f.background != m_state.background) {
            word("highlight", f.background);
        }
        m_state = f;
    }

    // The parameter is optional rather than 0 by default because \cf0 and \trleft0 must be written
    // with their zero.
    void word(const char *name, std::optional<int> parameter = std::nullopt)
    {
        m_out += '\\';
        m_out += name;
        if (parameter) {
            m_out += QByteArray::number(*parameter);
        }
        // No space is written yet, since a following backslash or brace ends the word by itself.
        // Code that appends such characters directly to m_out has to clear the flag if plain text
        // may follow.
        m_delimiter = true;
    }

    // Goes through the string by UTF-16 units. fontName is set for text in the header tables,
    // where a bare semicolon would end the entry.
    void text(const QString &s, bool fontName)
    {
        const QHash<char16_t, unsigned char> &bytes = cp1251Bytes();
        for (const QChar ch : s) {
            const char16_t c = ch.unicode();
            // Must come before the test for control characters below, which would drop the tab.
            if (c == u'\t') {
                word("tab");
            } else if (c == QChar::LineSeparator) {
                word("line");
            } else if (c == u'\\' || c == u'{' || c == u'}') {
                m_out += '\\';
                m_out += char(c);
                m_delimiter = false;
            } else if (fontName && c == u';') {
                m_out += "\\'3b";
                m_delimiter = false;
            } else if (c >= 0x20 && c < 0x7F) {
                // One space ends the control word and is swallowed by the reader: \b and "cat"
                // must become "\b cat", not "\bcat". A space belonging to the text itself is
                // written after it.
                if (m_delimiter) {
                    m_out += ' ';
                    m_delimiter = false;
                }
                m_out += char(c);
            } else if (c < 0x20 || c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter
                       || c == 0xFDD0 || c == 0xFDD1) {
                continue; // structure of the document, not text
            } else if (const auto it = bytes.constFind(c); it != bytes.cend()) {
                static constexpr char hex[] = "0123456789abcdef";
                m_out += "\\'";
                m_out += hex[*it >> 4];
                m_out += hex[*it & 0xF];
                m_delimiter = false;
            } else {
                m_out += "\\u" + QByteArray::number(int(std::int16_t(c))) + '?';
                m_delimiter = false;
            }
        }
    }

    int fontIndex(const QString &family)
    {
        const auto it = m_fontIndexes.constFind(family);
        if (it != m_fontIndexes.cend()) {
            return *it;
        }
        // Taken before the append, so the index is the position in m_fonts, which write() uses as
        // the number after \f.
        const int index = int(m_fonts.size());
        m_fonts.append(family);
        m_fontIndexes.insert(family, index);
        return index;
    }

    int colourIndex(QRgb colour)
    {
        const auto it = m_colourIndexes.constFind(colour);
        if (it != m_colourIndexes.cend()) {
            return *it;
        }
        m_colours.append(colour);
        const int index = int(m_colours.size()); // 0 is the automatic colour
        m_colourIndexes.insert(colour, index);
        return index;
    }

    const QTextDocument &m_document;
    const QFont m_defaultFont;
    int m_defaultHalfPoints = 0;
    QList<QString> m_fonts;
    QHash<QString, int> m_fontIndexes;
    QList<QRgb> m_colours;
    QHash<QRgb, int> m_colourIndexes;
    QList<ListEntry> m_lists; // in the order of their numbers
    QHash<const QTextList *, int> m_listNumbers;
    // The character properties in force for a reader at the end of what has been written;
    // setFormat() keeps it in step.
    RunFormat m_state;
    // Holds the body at first, then the header with the body added behind it.
    QByteArray m_out;
    bool m_delimiter = false; // the last thing written was a control word
};

} // namespace

QByteArray write(const QTextDocument &document)
{
    // A fresh Writer for each call. The result is plain 7-bit ASCII, since text() escapes
    // everything else.
    return Writer(document).write();
}

} // namespace zorvo::rtf
