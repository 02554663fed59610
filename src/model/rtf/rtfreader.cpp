// The RTF reader: one pass over the bytes, groups kept on an explicit stack,
// text going into the document through a cursor as it comes. Word processors
// put paragraph, table and list properties before or around the text they
// govern, so a paragraph is opened only when something goes into it, a
// table only when the first text of a cell arrives, and the numbers that a
// list item carries as text wait until the paragraph says whether it is a
// list item.

#include "records/hexdigit.h"
#include "rtfshared.h"

#include <QColor>
#include <QFont>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorvo::rtf {
namespace {

constexpr int DefaultCodePage = 1251;
// Groups nested deeper than this are read as skipped: their braces are
// counted, nothing else.
constexpr std::size_t MaxDepth = 1000;
// Control words are at most 32 letters; longer ones are unknown.
constexpr int MaxWordLength = 32;
// The largest size editors offer, 1638 pt, in half-points.
constexpr int MaxHalfPoints = 3276;
// Numeric parameters saturate here instead of overflowing.
constexpr std::int64_t ParameterLimit = 1'000'000'000;
// Indents and spacing beyond 22 inches, wider than any page.
constexpr int MaxTwips = 31680;
// Cell padding beyond an inch.
constexpr int MaxPaddingTwips = 1440;
// Word processors make tables of at most 63 columns; further cells of a row
// go into its last one. A table is at most MaxTableTwips wide.
constexpr int MaxTableColumns = 63;
// A table holds at most this many cells; further rows go into its last
// one. Each new row costs time in proportion to the table's size, so this
// keeps a hostile file from costing time quadratic in its own.
constexpr int MaxTableCells = 10000;
// A cell that names no edge of its own is this wide.
constexpr int DefaultCellTwips = MaxTableTwips / MaxTableColumns;
// Lists a list table may define; every list has up to nine levels.
constexpr std::size_t MaxLists = 1000;
// Text that a list level or a list item's number carries: a few characters
// in practice.
constexpr qsizetype MaxCapturedText = 255;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ---------------------------------------------------------------------------
// Control words the reader acts on.

enum class Word : std::uint8_t {
    Unknown,
    CodePage,
    Mac,
    Pc,
    Pca,
    DefaultFont,
    FontTable,
    ColorTable,
    StyleSheet,
    Style,
    OtherStyle,
    DefaultChars,
    Font,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Down,
    Foreground,
    Background,
    Plain,
    Pard,
    Par,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    SpaceBefore,
    SpaceAfter,
    LeftIndent,
    RightIndent,
    FirstIndent,
    InTable,
    TableDepth,
    Cell,
    Row,
    NestedRow,
    NestedTableProperties,
    RowDefaults,
    RowLeft,
    CellPadding,
    CellEdge,
    CellMergeFirst,
    CellMerge,
    CellVerticalMergeFirst,
    CellVerticalMerge,
    CellBorder,
    RowBorder,
    ParagraphBorder,
    BorderStyle,
    BorderNone,
    ListTable,
    List,
    ListLevel,
    LevelFormat,
    LevelText,
    ListId,
    ListOverrideTable,
    ListOverride,
    ListNumber,
    ListLevelNumber,
    ListText,
    OldList,
    OldListLevel,
    OldListBody,
    OldListBullet,
    OldListContinue,
    OldListFormat,
    OldListBefore,
    OldListAfter,
    Character,
    Unicode,
    UnicodeSkip,
    Bin,
    SkipDestination,
};

struct WordInfo {
    Word word = Word::Unknown;
    char16_t value = 0; // the character of Word::Character, the number format of Word::OldListFormat
};

// Calls f with each of the space-separated names.
template<typename F> void forEachName(std::string_view names, F f)
{
    while (!names.empty()) {
        const std::size_t end = std::min(names.find(' '), names.size());
        if (end > 0) {
            f(names.substr(0, end));
        }
        names.remove_prefix(std::min(end + 1, names.size()));
    }
}

const std::unordered_map<std::string_view, WordInfo> &controlWords()
{
    static const std::unordered_map<std::string_view, WordInfo> words = [] {
        std::unordered_map<std::string_view, WordInfo> w {
            { "ansicpg", { Word::CodePage } },
            { "mac", { Word::Mac } },
            { "pc", { Word::Pc } },
            { "pca", { Word::Pca } },
            { "deff", { Word::DefaultFont } },
            { "fonttbl", { Word::FontTable } },
            { "colortbl", { Word::ColorTable } },
            { "stylesheet", { Word::StyleSheet } },
            { "s", { Word::Style } },
            { "cs", { Word::OtherStyle } },
            { "ds", { Word::OtherStyle } },
            { "ts", { Word::OtherStyle } },
            { "defchp", { Word::DefaultChars } },
            { "f", { Word::Font } },
            { "fcharset", { Word::FontCharset } },
            { "cpg", { Word::FontCodePage } },
            { "red", { Word::Red } },
            { "green", { Word::Green } },
            { "blue", { Word::Blue } },
            { "fs", { Word::FontSize } },
            { "b", { Word::Bold } },
            { "i", { Word::Italic } },
            { "ulnone", { Word::UnderlineNone } },
            { "strike", { Word::Strike } },
            { "striked", { Word::Strike } },
            { "v", { Word::Hidden } },
            { "super", { Word::Super } },
            { "sub", { Word::Sub } },
            { "nosupersub", { Word::NoSuperSub } },
            { "up", { Word::Up } },
            { "dn", { Word::Down } },
            { "cf", { Word::Foreground } },
            { "highlight", { Word::Background } },
            { "cb", { Word::Background } },
            { "chcbpat", { Word::Background } },
            { "plain", { Word::Plain } },
            { "pard", { Word::Pard } },
            { "par", { Word::Par } },
            { "nestrow", { Word::NestedRow } },
            { "nesttableprops", { Word::NestedTableProperties } },
            { "page", { Word::Par } },
            { "sect", { Word::Par } },
            { "ql", { Word::AlignLeft } },
            { "qr", { Word::AlignRight } },
            { "qc", { Word::AlignCenter } },
            { "qj", { Word::AlignJustify } },
            { "sb", { Word::SpaceBefore } },
            { "sa", { Word::SpaceAfter } },
            { "li", { Word::LeftIndent } },
            { "ri", { Word::RightIndent } },
            { "fi", { Word::FirstIndent } },
            { "intbl", { Word::InTable } },
            { "itap", { Word::TableDepth } },
            { "cell", { Word::Cell } },
            { "row", { Word::Row } },
            { "trowd", { Word::RowDefaults } },
            { "trleft", { Word::RowLeft } },
            { "trgaph", { Word::CellPadding } },
            { "trpaddl", { Word::CellPadding } },
            { "clpadl", { Word::CellPadding } },
            { "cellx", { Word::CellEdge } },
            { "clmgf", { Word::CellMergeFirst } },
            { "clmrg", { Word::CellMerge } },
            { "clvmgf", { Word::CellVerticalMergeFirst } },
            { "clvmrg", { Word::CellVerticalMerge } },
            { "brdrnone", { Word::BorderNone } },
            { "brdrtbl", { Word::BorderNone } },
            { "listtable", { Word::ListTable } },
            { "list", { Word::List } },
            { "listlevel", { Word::ListLevel } },
            { "levelnfc", { Word::LevelFormat } },
            { "levelnfcn", { Word::LevelFormat } },
            { "leveltext", { Word::LevelText } },
            { "listid", { Word::ListId } },
            { "listoverridetable", { Word::ListOverrideTable } },
            { "listoverride", { Word::ListOverride } },
            { "ls", { Word::ListNumber } },
            { "ilvl", { Word::ListLevelNumber } },
            { "listtext", { Word::ListText } },
            { "pntext", { Word::ListText } },
            { "pn", { Word::OldList } },
            { "pnlvl", { Word::OldListLevel } },
            { "pnlvlbody", { Word::OldListBody } },
            { "pnlvlblt", { Word::OldListBullet } },
            { "pnlvlcont", { Word::OldListContinue } },
            { "pndec", { Word::OldListFormat, NumberDecimal } },
            { "pnucrm", { Word::OldListFormat, NumberUpperRoman } },
            { "pnlcrm", { Word::OldListFormat, NumberLowerRoman } },
            { "pnucltr", { Word::OldListFormat, NumberUpperLetter } },
            { "pnlcltr", { Word::OldListFormat, NumberLowerLetter } },
            { "pntxtb", { Word::OldListBefore } },
            { "pntxta", { Word::OldListAfter } },
            { "line", { Word::Character, u'\u2028' } },
            { "tab", { Word::Character, u'\t' } },
            { "nestcell", { Word::Character, u'\t' } },
            { "emdash", { Word::Character, u'\u2014' } },
            { "endash", { Word::Character, u'\u2013' } },
            { "bullet", { Word::Character, u'\u2022' } },
            { "lquote", { Word::Character, u'\u2018' } },
            { "rquote", { Word::Character, u'\u2019' } },
            { "ldblquote", { Word::Character, u'\u201C' } },
            { "rdblquote", { Word::Character, u'\u201D' } },
            { "emspace", { Word::Character, u'\u2003' } },
            { "enspace", { Word::Character, u'\u2002' } },
            { "qmspace", { Word::Character, u'\u2005' } },
            { "zwj", { Word::Character, u'\u200D' } },
            { "zwnj", { Word::Character, u'\u200C' } },
            { "ltrmark", { Word::Character, u'\u200E' } },
            { "rtlmark", { Word::Character, u'\u200F' } },
            { "u", { Word::Unicode } },
            { "uc", { Word::UnicodeSkip } },
            { "bin", { Word::Bin } },
        };
        // Every underline style reads as plain underline.
        forEachName("ul uld uldash uldashd uldashdd uldb ulhwave ulldash ulth ulthd ulthdash ulthdashd "
                    "ulthdashdd ulthldash ululdbwave ulw ulwave",
                    [&](std::string_view name) { w.emplace(name, WordInfo { Word::Underline }); });
        // Which border the border words after these describe.
        forEachName("clbrdrt clbrdrl clbrdrb clbrdrr",
                    [&](std::string_view name) { w.emplace(name, WordInfo { Word::CellBorder }); });
        forEachName("trbrdrt trbrdrl trbrdrb trbrdrr trbrdrh trbrdrv",
                    [&](std::string_view name) { w.emplace(name, WordInfo { Word::RowBorder }); });
        forEachName("brdrt brdrb brdrl brdrr brdrbtw brdrbar box",
                    [&](std::string_view name) { w.emplace(name, WordInfo { Word::ParagraphBorder }); });
        // A border that shows; any of them gives a table its lines.
        forEachName("brdrs brdrth brdrsh brdrdb brdrdot brdrdash brdrhair brdrdashsm brdrdashd brdrdashdd "
                    "brdrinset brdroutset brdrtriple brdrtnthsg brdrthtnsg brdrtnthtnsg brdrtnthmg brdrthtnmg "
                    "brdrtnthtnmg brdrtnthlg brdrthtnlg brdrtnthtnlg brdrwavy brdrwavydb brdrdashdotstr "
                    "brdremboss brdrengrave brdrframe",
                    [&](std::string_view name) { w.emplace(name, WordInfo { Word::BorderStyle }); });
        // Destinations whose content is not text of the document. The text
        // meant for readers that do not know nested tables is among them:
        // the nested tables' own text is read in their place.
        forEachName("aftncn aftnsep aftnsepc annotation atnauthor atnid author background bkmkend bkmkstart "
                    "buptim category colorschememapping comment company creatim datafield datastore doccomm "
                    "docvar fchars filetbl fldinst fontemb fontfile footer footerf footerl footerr footnote "
                    "ftncn ftnsep ftnsepc generator header headerf headerl headerr hlinkbase info keywords "
                    "latentstyles lchars levelnumbers lfolevel listname listpicture manager mmathPr "
                    "nonesttables nonshppict object objdata operator passwordhash pgdsctbl pict pnseclvl printim "
                    "private revtbl revtim rsidtbl shp shpinst subject tc template themedata title txe userprops "
                    "wgrffmtfilter xe xmlnstbl",
                    [&](std::string_view name) { w.emplace(name, WordInfo { Word::SkipDestination }); });
        return w;
    }();
    return words;
}

// The code page of a font's \fcharset; 0 for the document's own.
int charsetCodePage(int charset)
{
    // Pairs of charset and code page.
    static constexpr int codePages[][2] = {
        { 0, 1252 },   { 2, 1252 },   { 77, 10000 }, { 128, 932 },  { 129, 949 },  { 130, 1361 },
        { 134, 936 },  { 136, 950 },  { 161, 1253 }, { 162, 1254 }, { 163, 1258 }, { 177, 1255 },
        { 178, 1256 }, { 186, 1257 }, { 204, 1251 }, { 222, 874 },  { 238, 1250 }, { 255, 437 },
    };
    for (const auto &[set, codePage] : codePages) {
        if (set == charset) {
            return codePage;
        }
    }
    return 0;
}

std::unique_ptr<QStringDecoder> makeDecoder(int codePage)
{
    QList<QByteArray> names;
    if (codePage == 10000) {
        names.append("macintosh");
    } else if (codePage == 65001) {
        names.append("UTF-8");
    } else if (codePage > 0 && codePage <= 65535) {
        const QByteArray number = QByteArray::number(codePage);
        names = { "windows-" + number, "IBM" + number, "cp" + number };
    }
    for (const QByteArray &name : names) {
        auto decoder = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Default);
        if (decoder->isValid()) {
            return decoder;
        }
    }
    return std::make_unique<QStringDecoder>("windows-1251", QStringConverter::Flag::Default);
}

// Text as it may go into a document: no control characters but the tab, no
// characters the document keeps for its own structure, no lone surrogates.
QString cleanText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                clean.append(text[i]);
                clean.append(text[++i]);
            } else {
                clean.append(QChar::ReplacementCharacter);
            }
        } else if (QChar::isLowSurrogate(c)) {
            clean.append(QChar::ReplacementCharacter);
        } else if ((c < 0x20 && c != u'\t') || c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter
                   || c == 0xFDD0 || c == 0xFDD1) {
            continue;
        } else {
            clean.append(text[i]);
        }
    }
    return clean;
}

double pixels(int twips)
{
    return double(twips) / TwipsPerPixel;
}

// Sets a length of a block format, or clears it when it is zero, so that a
// paragraph without indents has a format without them.
void setLength(QTextBlockFormat &format, QTextFormat::Property property, double value)
{
    if (value != 0) {
        format.setProperty(property, value);
    } else {
        format.clearProperty(property);
    }
}

// ---------------------------------------------------------------------------
// The reader's state.

enum class Destination : std::uint8_t {
    Text,
    FontTable,
    ColorTable,
    StyleSheet,
    DefaultChars,
    ListTable,
    LevelText,
    ListOverrideTable,
    ListText,
    OldList,
    OldListBefore,
    OldListAfter,
    NestedTableProperties,
    Skip,
};

// The destinations whose text is collected rather than shown.
bool captures(Destination d)
{
    return d == Destination::LevelText || d == Destination::ListText || d == Destination::OldListBefore
        || d == Destination::OldListAfter;
}

struct CharState {
    int font = -1; // font number; -1 for the document's default
    int halfPoints = 0; // 0: not given
    int foreground = 0; // colour table indexes; 0 is the automatic colour
    int background = 0;
    std::int8_t script = 0; // 1 superscript, -1 subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;

    bool operator==(const CharState &) const = default;
};

// A list item in the form of the first RTF versions: the paragraph carries
// its numbering in a \pn group of its own.
struct OldListState {
    enum Kind : std::int8_t { None, Numbered, Bulleted };
    Kind kind = None;
    std::int8_t level = 0;
    int format = NumberDecimal;
    QString before; // text before the number, or the bullet
    QString after;

    bool operator==(const OldListState &) const = default;
};

struct ParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0; // twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    int listNumber = 0; // \ls; 0: not a list item
    int listLevel = 0;
    OldListState oldList;
    bool inTable = false;

    bool operator==(const ParaState &) const = default;
};

struct GroupState {
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
    int style = 0; // in the style sheet: the entry's paragraph style; -1 for other kinds of style
};

struct FontEntry {
    QString name;
    QByteArray nameBytes; // not yet decoded
    int charset = 1;
    int codePage = 0;
};

// The font and size of runs that name none.
struct DefaultChars {
    int font = -1;
    int halfPoints = 0;
};

struct LevelDefinition {
    int format = NumberDecimal;
    QString text; // \leveltext: its length, then its characters; codes below 9 stand for level numbers
};

struct ListDefinition {
    int id = 0;
    std::vector<LevelDefinition> levels;
};

// What a list item's paragraph is part of.
struct ListItemFormat {
    std::pair<int, int> key; // list and level; lists of \pn groups have negative numbers
    QTextListFormat format;
    int level = 0;
};

struct CellDefinition {
    int right = 0; // the cell's right edge, twips
    std::int8_t verticalMerge = 0; // 1 first of a merge down, 2 merged into the cell above
    bool mergedLeft = false; // merged into the cell before it
};

struct RowDefinition {
    int left = 0;
    int padding = -1; // twips; -1: not given
    bool bordered = false;
    std::vector<CellDefinition> cells;
};

// A cell of the row being read, where it went in the table.
struct PlacedCell {
    int column = 0;
    int span = 1;
    CellDefinition definition;
    bool overflow = false; // a cell beyond the table's limits, read into one that was there
};

enum class BorderOwner : std::uint8_t { None, Paragraph, Row, Cell };
enum class TablePlace : std::uint8_t { InCell, AfterCell, AfterRow };

class Reader {
public:
    Reader(const QByteArray &rtf, QTextDocument &document)
        : m_data(rtf.constData())
        , m_size(rtf.size())
        , m_document(document)
        , m_cursor(&document)
    {
        m_stack.reserve(64);
        m_stack.emplace_back();
    }

    void read()
    {
        QTextCursor edit(&m_document);
        edit.beginEditBlock();
        while (m_pos < m_size) {
            const char c = m_data[m_pos++];
            if (c == '{') {
                openGroup();
            } else if (c == '}') {
                if (closeGroup()) {
                    break;
                }
            } else if (c == '\\') {
                control();
            } else if (c != '\r' && c != '\n' && !consumeFallback()) {
                rawByte(static_cast<unsigned char>(c));
            }
        }
        closeFontEntry(); // a font table cut short still names its fonts
        flushRun();
        if (m_table) {
            setColumnWidths();
        }
        edit.endEditBlock();
    }

private:
    GroupState &state() { return m_stack.back(); }
    bool skipping() const { return m_excess > 0 || m_stack.back().destination == Destination::Skip; }
    bool inText() const { return !skipping() && m_stack.back().destination == Destination::Text; }
    // The destination of the group around the current one.
    Destination outerDestination() const
    {
        return m_stack.size() > 1 ? m_stack[m_stack.size() - 2].destination : Destination::Text;
    }

    // The characters after \uN that stand in for it in readers without
    // Unicode: each byte, \'hh, control word or symbol counts as one.
    bool consumeFallback()
    {
        if (m_fallback > 0) {
            --m_fallback;
            return true;
        }
        return false;
    }

    void openGroup()
    {
        m_fallback = 0;
        m_starredDepth = 0;
        if (m_excess > 0 || m_stack.size() >= MaxDepth) {
            ++m_excess;
            return;
        }
        m_stack.push_back(m_stack.back());
    }

    // True when the outermost group has closed: the document ends there.
    bool closeGroup()
    {
        m_fallback = 0;
        m_starredDepth = 0;
        if (m_excess > 0) {
            --m_excess;
            return false;
        }
        if (m_stack.size() == 1) {
            return false; // a stray '}'
        }
        if (m_entry && m_stack.size() <= m_entryDepth) {
            closeFontEntry(); // its group ends without ';'
        } else if (state().destination == Destination::ColorTable && m_colourGiven) {
            addColour();
        }
        if (state().destination != outerDestination()) {
            endDestination();
        } else if (state().destination == Destination::StyleSheet) {
            closeStyle(); // an entry without its ';'
        }
        m_stack.pop_back();
        return m_stack.size() == 1;
    }

    // The group that began a destination closes: what it collected is kept.
    void endDestination()
    {
        const GroupState &s = state();
        switch (s.destination) {
        case Destination::DefaultChars:
            m_documentDefaults = { s.chars.font, s.chars.halfPoints };
            break;
        case Destination::LevelText:
            if (LevelDefinition *level = currentLevel()) {
                level->text = m_capture;
            }
            break;
        case Destination::ListText:
            m_listText = m_capture;
            m_listTextChars = m_captureChars;
            break;
        case Destination::OldList:
            m_stack[m_stack.size() - 2].para.oldList = m_oldList;
            break;
        case Destination::OldListBefore:
            m_oldList.before = m_capture;
            break;
        case Destination::OldListAfter:
            m_oldList.after = m_capture;
            break;
        default:
            break;
        }
    }

    void beginCapture(GroupState &s, Destination destination)
    {
        s.destination = destination;
        m_capture.clear();
    }

    void control()
    {
        if (m_pos >= m_size) {
            return;
        }
        const char c = m_data[m_pos];
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++m_pos;
        if (c == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && m_pos < m_size && hexDigitValue(m_data[m_pos]) >= 0) {
                value = value * 16 + hexDigitValue(m_data[m_pos++]);
                ++digits;
            }
            if (!consumeFallback() && digits > 0) {
                textByte(static_cast<unsigned char>(value));
            }
            return;
        }
        if (consumeFallback() || skipping()) {
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            textByte(static_cast<unsigned char>(c));
            break;
        case '~':
            textChar(QChar::Nbsp);
            break;
        case '-':
            textChar(QChar::SoftHyphen);
            break;
        case '_':
            textChar(u'\u2011');
            break;
        case '*':
            // The group is passed over unless its first word names a
            // destination this reader knows.
            if (m_stack.size() > 1) {
                m_starredDepth = m_stack.size();
                m_beforeStar = state().destination;
                state().destination = Destination::Skip;
            }
            break;
        case '\r':
        case '\n':
            paragraph();
            break;
        default:
            break;
        }
    }

    void controlWord()
    {
        std::array<char, MaxWordLength> name {};
        int length = 0;
        bool tooLong = false;
        while (m_pos < m_size && isLetter(m_data[m_pos])) {
            if (length < MaxWordLength) {
                name[std::size_t(length++)] = m_data[m_pos];
            } else {
                tooLong = true;
            }
            ++m_pos;
        }
        bool negative = false;
        if (m_pos + 1 < m_size && m_data[m_pos] == '-' && isDigit(m_data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        bool hasParameter = false;
        std::int64_t value = 0;
        while (m_pos < m_size && isDigit(m_data[m_pos])) {
            hasParameter = true;
            value = std::min<std::int64_t>(value * 10 + (m_data[m_pos] - '0'), ParameterLimit);
            ++m_pos;
        }
        if (m_pos < m_size && m_data[m_pos] == ' ') {
            ++m_pos;
        }
        const int parameter = static_cast<int>(negative ? -value : value);

        WordInfo info;
        if (!tooLong) {
            const auto &words = controlWords();
            if (const auto it = words.find(std::string_view(name.data(), std::size_t(length))); it != words.end()) {
                info = it->second;
            }
        }
        if (info.word == Word::Bin) {
            // Binary data is passed over in every destination, fallback included.
            const qsizetype count = hasParameter && parameter > 0 ? parameter : 0;
            m_pos += std::min(count, m_size - m_pos);
            consumeFallback();
            m_starredDepth = 0;
            return;
        }
        const bool starred = m_starredDepth > 0 && m_starredDepth == m_stack.size() && m_excess == 0;
        m_starredDepth = 0;
        if (starred && readsStarred(info.word)) {
            state().destination = m_beforeStar;
        }
        if (consumeFallback() || skipping()) {
            return;
        }
        word(info, hasParameter, parameter);
    }

    // The destinations marked as optional with \* that are read all the same.
    static bool readsStarred(Word w)
    {
        return w == Word::DefaultChars || w == Word::ListTable || w == Word::ListOverrideTable || w == Word::OldList
            || w == Word::NestedTableProperties;
    }

    void word(const WordInfo &info, bool hasParameter, int parameter)
    {
        GroupState &s = state();
        const bool on = !hasParameter || parameter != 0;
        switch (info.word) {
        case Word::Unknown:
        case Word::Bin:
            break;
        case Word::CodePage:
            if (parameter > 0) {
                m_codePage = parameter;
            }
            break;
        case Word::Mac:
            m_codePage = 10000;
            break;
        case Word::Pc:
            m_codePage = 437;
            break;
        case Word::Pca:
            m_codePage = 850;
            break;
        case Word::DefaultFont:
            m_defaultFont = parameter;
            break;
        case Word::FontTable:
            s.destination = Destination::FontTable;
            break;
        case Word::ColorTable:
            s.destination = Destination::ColorTable;
            m_red = m_green = m_blue = 0;
            m_colourGiven = false;
            break;
        case Word::StyleSheet:
            if (m_stack.size() > 1) {
                s.destination = Destination::StyleSheet;
                s.chars = CharState {};
                m_styleSheetDepth = m_stack.size();
            }
            break;
        case Word::Style:
            s.style = std::max(parameter, 0);
            break;
        case Word::OtherStyle:
            s.style = -1;
            break;
        case Word::DefaultChars:
            if (m_stack.size() > 1) {
                s.destination = Destination::DefaultChars;
                s.chars = CharState {};
            }
            break;
        case Word::Font:
            if (s.destination == Destination::FontTable) {
                openFontEntry(parameter);
            } else {
                s.chars.font = std::max(parameter, 0);
            }
            break;
        case Word::FontCharset:
            if (m_entry) {
                m_entry->charset = parameter;
            }
            break;
        case Word::FontCodePage:
            if (m_entry) {
                m_entry->codePage = std::max(parameter, 0);
            }
            break;
        case Word::Red:
        case Word::Green:
        case Word::Blue:
            if (s.destination == Destination::ColorTable) {
                const int component = std::clamp(parameter, 0, 255);
                (info.word == Word::Red ? m_red : info.word == Word::Green ? m_green : m_blue) = component;
                m_colourGiven = true;
            }
            break;
        case Word::FontSize:
            s.chars.halfPoints = hasParameter ? std::clamp(parameter, 0, MaxHalfPoints) : 24;
            break;
        case Word::Bold:
            s.chars.bold = on;
            break;
        case Word::Italic:
            s.chars.italic = on;
            break;
        case Word::Underline:
            s.chars.underline = on;
            break;
        case Word::UnderlineNone:
            s.chars.underline = false;
            break;
        case Word::Strike:
            s.chars.strike = on;
            break;
        case Word::Hidden:
            s.chars.hidden = on;
            break;
        case Word::Super:
            s.chars.script = 1;
            break;
        case Word::Sub:
            s.chars.script = -1;
            break;
        case Word::NoSuperSub:
            s.chars.script = 0;
            break;
        case Word::Up:
        case Word::Down:
            // A raised or lowered run, by half-points (6 when not given).
            if (!hasParameter || parameter > 0) {
                s.chars.script = info.word == Word::Up ? 1 : -1;
            } else if (parameter == 0) {
                s.chars.script = 0;
            }
            break;
        case Word::Foreground:
            s.chars.foreground = std::max(parameter, 0);
            break;
        case Word::Background:
            s.chars.background = std::max(parameter, 0);
            break;
        case Word::Plain:
            s.chars = CharState {};
            break;
        case Word::Pard:
            s.para = ParaState {};
            break;
        case Word::Par:
            paragraph();
            break;
        case Word::AlignLeft:
            s.para.alignment = Qt::AlignLeft;
            break;
        case Word::AlignRight:
            s.para.alignment = Qt::AlignRight;
            break;
        case Word::AlignCenter:
            s.para.alignment = Qt::AlignHCenter;
            break;
        case Word::AlignJustify:
            s.para.alignment = Qt::AlignJustify;
            break;
        case Word::SpaceBefore:
            s.para.before = std::clamp(parameter, 0, MaxTwips);
            break;
        case Word::SpaceAfter:
            s.para.after = std::clamp(parameter, 0, MaxTwips);
            break;
        case Word::LeftIndent:
            s.para.left = std::clamp(parameter, 0, MaxTwips);
            break;
        case Word::RightIndent:
            s.para.right = std::clamp(parameter, 0, MaxTwips);
            break;
        case Word::FirstIndent:
            s.para.first = std::clamp(parameter, -MaxTwips, MaxTwips);
            break;
        case Word::InTable:
            s.para.inTable = true;
            break;
        case Word::TableDepth:
            // Tables nested in cells are read into the cell that holds them.
            s.para.inTable = parameter > 0;
            break;
        case Word::Cell:
            cell();
            break;
        case Word::Row:
            row();
            break;
        case Word::NestedRow:
            // Word puts the end of a nested row in the nested table's
            // properties; the row reads as a paragraph of its cell.
            if (s.destination == Destination::Text || s.destination == Destination::NestedTableProperties) {
                endParagraph();
            }
            break;
        case Word::NestedTableProperties:
            if (s.destination == Destination::Text && m_stack.size() > 1) {
                s.destination = Destination::NestedTableProperties;
            }
            break;
        case Word::RowDefaults:
            if (s.destination != Destination::Text) {
                break;
            }
            m_rowDefinition = RowDefinition {};
            m_nextCell = CellDefinition {};
            m_borderOwner = BorderOwner::None;
            break;
        case Word::RowLeft:
            if (s.destination != Destination::Text) {
                break;
            }
            m_rowDefinition.left = std::clamp(parameter, -MaxTableTwips, MaxTableTwips);
            break;
        case Word::CellPadding:
            if (s.destination != Destination::Text) {
                break;
            }
            m_rowDefinition.padding = std::clamp(parameter, 0, MaxPaddingTwips);
            break;
        case Word::CellEdge:
            if (s.destination != Destination::Text) {
                break;
            }
            m_nextCell.right = std::clamp(parameter, -MaxTableTwips, MaxTableTwips);
            if (m_rowDefinition.cells.size() < std::size_t(MaxTableColumns)) {
                m_rowDefinition.cells.push_back(m_nextCell);
            }
            m_nextCell = CellDefinition {};
            m_borderOwner = BorderOwner::None;
            break;
        case Word::CellMergeFirst:
            if (s.destination != Destination::Text) {
                break;
            }
            m_nextCell.mergedLeft = false;
            break;
        case Word::CellMerge:
            if (s.destination != Destination::Text) {
                break;
            }
            m_nextCell.mergedLeft = true;
            break;
        case Word::CellVerticalMergeFirst:
            if (s.destination != Destination::Text) {
                break;
            }
            m_nextCell.verticalMerge = 1;
            break;
        case Word::CellVerticalMerge:
            if (s.destination != Destination::Text) {
                break;
            }
            m_nextCell.verticalMerge = 2;
            break;
        case Word::CellBorder:
            if (s.destination != Destination::Text) {
                break;
            }
            m_borderOwner = BorderOwner::Cell;
            break;
        case Word::RowBorder:
            if (s.destination != Destination::Text) {
                break;
            }
            m_borderOwner = BorderOwner::Row;
            break;
        case Word::ParagraphBorder:
            if (s.destination != Destination::Text) {
                break;
            }
            m_borderOwner = BorderOwner::Paragraph;
            break;
        case Word::BorderStyle:
            if (s.destination != Destination::Text) {
                break;
            }
            if (m_borderOwner == BorderOwner::Cell || m_borderOwner == BorderOwner::Row) {
                m_rowDefinition.bordered = true;
            }
            break;
        case Word::BorderNone:
            break;
        case Word::ListTable:
            if (m_stack.size() > 1) {
                s.destination = Destination::ListTable;
            }
            break;
        case Word::List:
            if (s.destination == Destination::ListTable && m_lists.size() < MaxLists) {
                m_lists.emplace_back();
                m_listOpen = true;
            } else if (s.destination == Destination::ListTable) {
                m_listOpen = false;
            }
            break;
        case Word::ListLevel:
            if (s.destination == Destination::ListTable && m_listOpen) {
                std::vector<LevelDefinition> &levels = m_lists.back().levels;
                m_levelOpen = levels.size() < std::size_t(ListLevels);
                if (m_levelOpen) {
                    levels.emplace_back();
                }
            }
            break;
        case Word::LevelFormat:
            if (s.destination == Destination::ListTable) {
                if (LevelDefinition *level = currentLevel()) {
                    level->format = parameter;
                }
            }
            break;
        case Word::LevelText:
            if (s.destination == Destination::ListTable) {
                beginCapture(s, Destination::LevelText);
            }
            break;
        case Word::ListId:
            if (s.destination == Destination::ListTable && m_listOpen) {
                m_lists.back().id = parameter;
                m_listIndexes.emplace(parameter, m_lists.size() - 1);
            } else if (s.destination == Destination::ListOverrideTable) {
                m_override.first = parameter;
                addOverride();
            }
            break;
        case Word::ListOverrideTable:
            if (m_stack.size() > 1) {
                s.destination = Destination::ListOverrideTable;
            }
            break;
        case Word::ListOverride:
            m_override = { -1, -1 };
            break;
        case Word::ListNumber:
            if (s.destination == Destination::ListOverrideTable) {
                m_override.second = parameter;
                addOverride();
            } else {
                s.para.listNumber = std::max(parameter, 0);
            }
            break;
        case Word::ListLevelNumber:
            s.para.listLevel = std::clamp(parameter, 0, ListLevels - 1);
            break;
        case Word::ListText:
            if (s.destination == Destination::Text && m_stack.size() > 1) {
                beginCapture(s, Destination::ListText);
            }
            break;
        case Word::OldList:
            if (s.destination == Destination::Text && m_stack.size() > 1) {
                s.destination = Destination::OldList;
                m_oldList = OldListState {};
                m_oldList.kind = OldListState::Numbered;
            }
            break;
        case Word::OldListLevel:
            if (s.destination == Destination::OldList) {
                m_oldList.level = std::int8_t(std::clamp(parameter, 1, ListLevels) - 1);
            }
            break;
        case Word::OldListBody:
            if (s.destination == Destination::OldList) {
                m_oldList.kind = OldListState::Numbered;
                m_oldList.level = 0;
            }
            break;
        case Word::OldListBullet:
            if (s.destination == Destination::OldList) {
                m_oldList.kind = OldListState::Bulleted;
                m_oldList.level = 0;
            }
            break;
        case Word::OldListContinue:
            if (s.destination == Destination::OldList) {
                m_oldList.kind = OldListState::None;
            }
            break;
        case Word::OldListFormat:
            if (s.destination == Destination::OldList) {
                m_oldList.format = info.value;
            }
            break;
        case Word::OldListBefore:
        case Word::OldListAfter:
            if (s.destination == Destination::OldList) {
                beginCapture(s,
                             info.word == Word::OldListBefore ? Destination::OldListBefore : Destination::OldListAfter);
            }
            break;
        case Word::Character:
            textChar(info.value);
            break;
        case Word::Unicode:
            if (hasParameter) {
                const int code = parameter < 0 ? parameter + 65536 : parameter;
                textChar(code >= 0 && code <= 0xFFFF ? char16_t(code) : char16_t(QChar::ReplacementCharacter));
                m_fallback = s.unicodeSkip;
            }
            break;
        case Word::UnicodeSkip:
            s.unicodeSkip = std::clamp(parameter, 0, 65535);
            break;
        case Word::SkipDestination:
            if (m_stack.size() > 1) {
                s.destination = Destination::Skip;
            }
            break;
        }
    }

    // A byte of text outside a control word; ';' ends a font, a colour or a
    // style sheet entry.
    void rawByte(unsigned char byte)
    {
        if (skipping()) {
            return;
        }
        const Destination destination = state().destination;
        if (byte == ';' && destination == Destination::FontTable) {
            closeFontEntry();
        } else if (byte == ';' && destination == Destination::ColorTable) {
            addColour();
        } else if (byte == ';' && destination == Destination::StyleSheet) {
            closeStyle();
        } else if (byte == '\t') {
            textChar(u'\t');
        } else if (byte >= 0x20) {
            textByte(byte);
        }
    }

    // A byte of the current code page.
    void textByte(unsigned char byte)
    {
        if (skipping()) {
            return;
        }
        const GroupState &s = m_stack.back();
        if (s.destination == Destination::Text && !s.chars.hidden) {
            prepareRun();
            const int codePage = currentCodePage();
            if (codePage != m_bytesCodePage) {
                flushBytes();
                m_bytesCodePage = codePage;
            }
            m_bytes.append(char(byte));
        } else if (s.destination == Destination::FontTable && m_entry) {
            m_entry->nameBytes.append(char(byte));
        } else if (captures(s.destination)) {
            // Codes below 0x80 stand for themselves, the level numbers of a
            // list level's text among them.
            const int font = s.chars.font >= 0 ? s.chars.font : m_defaultFont;
            const auto it = m_fonts.find(font);
            const int codePage = it != m_fonts.end() ? fontCodePage(it->second) : m_codePage;
            const char c = char(byte);
            QStringDecoder &d = decoder(codePage);
            d.resetState();
            capture(byte < 0x80 ? QString(QChar(byte)) : QString(d.decode(QByteArrayView(&c, 1))));
        }
    }

    void textChar(char16_t c)
    {
        if (skipping()) {
            return;
        }
        const GroupState &s = m_stack.back();
        if (s.destination == Destination::Text && !s.chars.hidden) {
            prepareRun();
            flushBytes();
            m_runText.append(QChar(c));
        } else if (s.destination == Destination::FontTable && m_entry) {
            decodeFontName();
            m_entry->name.append(QChar(c));
        } else if (captures(s.destination)) {
            capture(QString(QChar(c)));
        }
    }

    void capture(const QString &text)
    {
        if (m_capture.isEmpty()) {
            m_captureChars = state().chars;
        }
        if (m_capture.size() < MaxCapturedText) {
            m_capture.append(text);
        }
    }

    // ---------------------------------------------------------------------
    // Document defaults.

    // ';' ends a style sheet entry; the first paragraph style 0 names the
    // document's default font and size.
    void closeStyle()
    {
        const GroupState &s = state();
        if (m_stack.size() == m_styleSheetDepth + 1 && s.style == 0 && !m_styleRead) {
            m_styleDefaults = { s.chars.font, s.chars.halfPoints };
            m_styleRead = true;
        }
    }

    int defaultFontNumber() const
    {
        if (m_styleDefaults.font >= 0) {
            return m_styleDefaults.font;
        }
        if (m_documentDefaults.font >= 0) {
            return m_documentDefaults.font;
        }
        return std::max(m_defaultFont, 0);
    }

    int defaultHalfPoints() const
    {
        return m_styleDefaults.halfPoints > 0 ? m_styleDefaults.halfPoints : m_documentDefaults.halfPoints;
    }

    // ---------------------------------------------------------------------
    // Paragraphs and runs.

    // \par: ends the paragraph with the properties in force. The next one is
    // opened only when something goes into it, so the \par that closes the
    // last paragraph of a document adds no empty one after it.
    void paragraph()
    {
        if (inText()) {
            endParagraph();
        }
    }

    void endParagraph()
    {
        placeCursor();
        if (m_paragraphPending) {
            openParagraph();
        }
        finishBlock();
        m_paragraphPending = true;
    }

    void openParagraph()
    {
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        m_paragraphPending = false;
        m_blockStarted = false;
    }

    // The end of a paragraph: what is still to go into it goes in, and it
    // takes the paragraph properties in force.
    void finishBlock()
    {
        if (!m_blockStarted) {
            beginBlock();
        }
        flushRun();
        applyParagraph(state().para);
        // The paragraph mark has the font of the paragraph's first run, or
        // of its end when it has none: an empty paragraph is as high as its
        // font, and a list item's number looks like its text. Only the font
        // is merged in: the mark of a cell's first paragraph also holds the
        // cell's own format, its background and alignment among them.
        const QTextBlock block = m_cursor.block();
        const QTextCharFormat text
            = block.begin().atEnd() ? format(resolved(state().chars)) : block.begin().fragment().charFormat();
        QTextCharFormat mark;
        for (const int property : { QTextFormat::FontFamilies, QTextFormat::FontPointSize, QTextFormat::FontWeight,
                                    QTextFormat::FontItalic }) {
            if (text.hasProperty(property)) {
                mark.setProperty(property, text.property(property));
            }
        }
        QTextCharFormat merged = m_cursor.blockCharFormat();
        merged.merge(mark);
        if (merged != m_cursor.blockCharFormat()) {
            m_cursor.mergeBlockCharFormat(mark);
        }
    }

    // The first content of a block, or its end when it has none: now the
    // paragraph has said whether it is a list item. A list item's number
    // is drawn by its list, a list level without numbers shows none, and
    // any other paragraph shows the text that stood for a number.
    void beginBlock()
    {
        m_blockStarted = true;
        const std::optional<ListItemFormat> item = listItem(state().para);
        if (item) {
            // An item ends the lists of the levels below its own, so that
            // their numbers start again under it.
            const std::pair<int, int> key = item->key;
            std::erase_if(m_textLists, [&](const auto &entry) {
                return entry.first.first == key.first && entry.first.second > key.second;
            });
        } else {
            std::erase_if(m_textLists, [](const auto &entry) { return entry.first.first < 0; });
            if (!m_listText.isEmpty() && !listDefinition(state().para.listNumber)) {
                flushRun();
                m_runChars = resolved(m_listTextChars);
                m_runPara = state().para;
                m_runText = m_listText;
                flushRun();
            }
        }
        m_listText.clear();
    }

    CharState resolved(CharState chars) const
    {
        if (chars.font < 0) {
            chars.font = defaultFontNumber();
        }
        if (chars.halfPoints == 0) {
            chars.halfPoints = defaultHalfPoints();
        }
        return chars;
    }

    // Before text goes in: the cursor in the right block, and a new run when
    // the character formatting has changed.
    void prepareRun()
    {
        placeCursor();
        if (m_paragraphPending) {
            openParagraph();
        }
        if (!m_blockStarted) {
            beginBlock();
        }
        const CharState chars = resolved(state().chars);
        if (!(chars == m_runChars)) {
            flushRun();
            m_runChars = chars;
        }
        m_runPara = state().para;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty()) {
            return;
        }
        QStringDecoder &d = decoder(m_bytesCodePage);
        d.resetState();
        m_runText.append(d.decode(m_bytes));
        m_bytes.clear();
    }

    void flushRun()
    {
        flushBytes();
        if (m_runText.isEmpty()) {
            return;
        }
        const QString text = cleanText(m_runText);
        m_runText.clear();
        if (!text.isEmpty()) {
            m_cursor.insertText(text, format(m_runChars));
            applyParagraph(m_runPara);
        }
    }

    void applyParagraph(const ParaState &para)
    {
        const std::optional<ListItemFormat> item = listItem(para);
        const QTextBlockFormat current = m_cursor.blockFormat();
        QTextBlockFormat wanted = current;
        wanted.setAlignment(para.alignment);
        if (item) {
            // The list indents its items and hangs their numbers; what a
            // paragraph is indented beyond that is its own.
            const int levelIndent = ListLevelTwips * (item->level + 1);
            setLength(wanted, QTextFormat::BlockLeftMargin, pixels(std::max(para.left - levelIndent, 0)));
            wanted.clearProperty(QTextFormat::TextIndent);
        } else {
            setLength(wanted, QTextFormat::BlockLeftMargin, pixels(para.left));
            setLength(wanted, QTextFormat::TextIndent, pixels(para.first));
        }
        setLength(wanted, QTextFormat::BlockRightMargin, pixels(para.right));
        setLength(wanted, QTextFormat::BlockTopMargin, pixels(para.before));
        setLength(wanted, QTextFormat::BlockBottomMargin, pixels(para.after));
        if (!(wanted == current)) {
            m_cursor.setBlockFormat(wanted);
        }

        QTextList *inList = m_cursor.block().textList();
        QTextList *wantedList = item ? textList(item->key) : nullptr;
        if (inList && inList != wantedList) {
            leaveList(inList);
        }
        if (item && !wantedList) {
            m_textLists[item->key] = m_cursor.createList(item->format)->objectIndex();
        } else if (wantedList && wantedList != inList) {
            wantedList->add(m_cursor.block());
        }
    }

    // The document's list for a list and level, while it has items.
    QTextList *textList(std::pair<int, int> key)
    {
        const auto it = m_textLists.find(key);
        if (it == m_textLists.end()) {
            return nullptr;
        }
        // A list that has lost its last item is gone from the document.
        QTextList *list = qobject_cast<QTextList *>(m_document.object(it->second));
        if (!list) {
            m_textLists.erase(it);
        }
        return list;
    }

    // Takes the cursor's block out of its list, without the indent that the
    // list leaves behind. A list left without items goes from the document.
    void leaveList(QTextList *list)
    {
        list->remove(m_cursor.block());
        QTextBlockFormat block = m_cursor.blockFormat();
        block.clearProperty(QTextFormat::BlockIndent);
        m_cursor.setBlockFormat(block);
    }

    QTextCharFormat format(const CharState &chars) const
    {
        QTextCharFormat f;
        if (const auto it = m_fonts.find(chars.font); it != m_fonts.end() && !it->second.name.isEmpty()) {
            f.setFontFamilies({ it->second.name });
        }
        if (chars.halfPoints > 0) {
            f.setFontPointSize(chars.halfPoints / 2.0);
        }
        if (chars.bold) {
            f.setFontWeight(QFont::Bold);
        }
        if (chars.italic) {
            f.setFontItalic(true);
        }
        if (chars.underline) {
            f.setFontUnderline(true);
        }
        if (chars.strike) {
            f.setFontStrikeOut(true);
        }
        if (chars.script != 0) {
            f.setVerticalAlignment(chars.script > 0 ? QTextCharFormat::AlignSuperScript
                                                    : QTextCharFormat::AlignSubScript);
        }
        if (const std::optional<QRgb> colour = colourAt(chars.foreground)) {
            f.setForeground(QColor(*colour));
        }
        if (const std::optional<QRgb> colour = colourAt(chars.background)) {
            f.setBackground(QColor(*colour));
        }
        return f;
    }

    // ---------------------------------------------------------------------
    // Lists.

    LevelDefinition *currentLevel()
    {
        if (!m_listOpen || !m_levelOpen || m_lists.back().levels.empty()) {
            return nullptr;
        }
        return &m_lists.back().levels.back();
    }

    void addOverride()
    {
        if (m_override.first >= 0 && m_override.second > 0) {
            m_overrides.emplace(m_override.second, m_override.first);
        }
    }

    // The list that a paragraph's \ls names, when the list table has it.
    const ListDefinition *listDefinition(int listNumber) const
    {
        if (listNumber <= 0) {
            return nullptr;
        }
        const auto override = m_overrides.find(listNumber);
        if (override == m_overrides.end()) {
            return nullptr;
        }
        const auto index = m_listIndexes.find(override->second);
        if (index == m_listIndexes.end() || m_lists[index->second].levels.empty()) {
            return nullptr;
        }
        return &m_lists[index->second];
    }

    // The list a paragraph is an item of, or none.
    std::optional<ListItemFormat> listItem(const ParaState &para) const
    {
        if (para.listNumber > 0) {
            const ListDefinition *list = listDefinition(para.listNumber);
            if (!list) {
                return std::nullopt;
            }
            const std::vector<LevelDefinition> &levels = list->levels;
            const int level = std::min(para.listLevel, int(levels.size()) - 1);
            return levelItem(levels[std::size_t(level)], { para.listNumber, level });
        }
        const OldListState &old = para.oldList;
        if (old.kind == OldListState::None) {
            return std::nullopt;
        }
        ListItemFormat item;
        item.key = { old.kind == OldListState::Numbered ? -1 : -2, old.level };
        item.level = old.level;
        item.format.setIndent(old.level + 1);
        if (old.kind == OldListState::Bulleted) {
            item.format.setStyle(bulletStyle(old.before));
            item.format.setNumberPrefix(QString());
            item.format.setNumberSuffix(QString());
        } else {
            item.format.setStyle(numberStyle(old.format));
            item.format.setNumberPrefix(numberText(old.before));
            item.format.setNumberSuffix(numberText(old.after));
        }
        return item;
    }

    static std::optional<ListItemFormat> levelItem(const LevelDefinition &definition, std::pair<int, int> key)
    {
        if (definition.format == NumberNone) {
            return std::nullopt;
        }
        // The level's text: its length, then characters where codes below 9
        // stand for the numbers of the levels.
        const QString &text = definition.text;
        const QString body = text.isEmpty() ? QString() : text.mid(1, text.at(0).unicode());
        ListItemFormat item;
        item.key = key;
        item.level = key.second;
        item.format.setIndent(key.second + 1);
        if (definition.format == NumberBullet) {
            item.format.setStyle(bulletStyle(body));
            item.format.setNumberPrefix(QString());
            item.format.setNumberSuffix(QString());
            return item;
        }
        item.format.setStyle(numberStyle(definition.format));
        qsizetype first = -1;
        qsizetype last = -1;
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body.at(i).unicode() < ListLevels) {
                last = i;
                if (first < 0) {
                    first = i;
                }
            }
        }
        item.format.setNumberPrefix(first < 0 ? QString() : numberText(body.left(first)));
        item.format.setNumberSuffix(first < 0 ? QString() : numberText(body.mid(last + 1)));
        return item;
    }

    static QString numberText(const QString &text) { return cleanText(text).remove(u'\t'); }

    static QTextListFormat::Style numberStyle(int format)
    {
        switch (format) {
        case NumberUpperRoman:
            return QTextListFormat::ListUpperRoman;
        case NumberLowerRoman:
            return QTextListFormat::ListLowerRoman;
        case NumberUpperLetter:
            return QTextListFormat::ListUpperAlpha;
        case NumberLowerLetter:
            return QTextListFormat::ListLowerAlpha;
        default:
            return QTextListFormat::ListDecimal;
        }
    }

    // The bullet style nearest to the character a word processor draws,
    // in its own font or a symbol font.
    static QTextListFormat::Style bulletStyle(const QString &text)
    {
        const char16_t c = text.isEmpty() ? DiscBullet : text.at(0).unicode();
        switch (c) {
        case CircleBullet:
        case u'o':
        case u'\u25CB':
        case u'\uF06F':
            return QTextListFormat::ListCircle;
        case SquareBullet:
        case u'\u25A0':
        case u'\u25FE':
        case u'\uF06E':
        case u'\uF0A7':
        case u'\uF0A8':
            return QTextListFormat::ListSquare;
        default:
            return QTextListFormat::ListDisc;
        }
    }

    // ---------------------------------------------------------------------
    // Tables. Cells are placed on a grid of column edges, taken from the
    // first row and refined by later rows: a cell whose edges span several
    // columns is merged across them, and an edge between two columns'
    // edges splits a column.

    // The cursor where the paragraph in force puts its text: in a cell of
    // the table, or after it.
    void placeCursor()
    {
        if (state().para.inTable) {
            enterCell();
        } else if (m_table) {
            leaveTable();
        }
    }

    void enterCell()
    {
        if (!m_table) {
            startTable();
        } else if (m_tablePlace == TablePlace::AfterRow) {
            startRow();
        } else if (m_tablePlace == TablePlace::AfterCell) {
            ++m_cellIndex;
            placeCell();
        }
    }

    void cell()
    {
        if (!inText()) {
            return;
        }
        if (!m_table && !state().para.inTable) {
            textChar(u'\t'); // a cell outside any table, as readers without tables show it
            return;
        }
        enterCell();
        finishCell();
    }

    void row()
    {
        if (!inText()) {
            return;
        }
        if (!m_table) {
            paragraph();
            return;
        }
        if (m_tablePlace == TablePlace::InCell) {
            finishCell();
        }
        finishRow();
    }

    void startTable()
    {
        flushRun();
        const RowDefinition &definition = m_rowDefinition;
        QTextTableFormat format;
        format.setCellSpacing(0);
        format.setCellPadding(pixels(definition.padding >= 0 ? definition.padding : 0));
        format.setBorder(definition.bordered ? 1 : 0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);

        m_gridLeft = definition.left;
        m_grid.clear();
        m_gridValid = true;
        int previous = m_gridLeft;
        for (const CellDefinition &cell : definition.cells) {
            if (cell.right <= previous || cell.right - m_gridLeft > MaxTableTwips) {
                m_gridValid = false;
                break;
            }
            m_grid.push_back(cell.right);
            previous = cell.right;
        }
        const int columns = m_gridValid && !m_grid.empty() ? int(m_grid.size()) : 1;
        if (!m_gridValid || m_grid.empty()) {
            m_grid = { m_gridLeft + DefaultCellTwips };
        }

        m_table = m_cursor.insertTable(1, columns, format);
        m_row = 0;
        m_cellIndex = 0;
        m_nextColumn = 0;
        m_rowOverflow = false;
        m_rowCells.clear();
        placeCell();
    }

    void startRow()
    {
        flushRun();
        m_rowOverflow = (m_table->rows() + 1) * m_table->columns() > MaxTableCells;
        if (!m_rowOverflow) {
            m_table->appendRows(1);
            m_row = m_table->rows() - 1;
        }
        m_cellIndex = 0;
        m_nextColumn = 0;
        m_rowCells.clear();
        placeCell();
    }

    // Puts the cursor into the cell that the next cell of the row goes to.
    void placeCell()
    {
        flushRun();
        m_tablePlace = TablePlace::InCell;
        const CellDefinition definition = std::size_t(m_cellIndex) < m_rowDefinition.cells.size()
            ? m_rowDefinition.cells[std::size_t(m_cellIndex)]
            : CellDefinition {};
        const bool defined = std::size_t(m_cellIndex) < m_rowDefinition.cells.size();
        int column = m_nextColumn;
        int span = 1;
        bool overflow = m_rowOverflow;
        if (!overflow && m_gridValid && defined) {
            const int left = column > 0 ? m_grid[std::size_t(column - 1)] : m_gridLeft;
            if (definition.right <= left || definition.right - m_gridLeft > MaxTableTwips) {
                m_gridValid = false;
            } else {
                int last
                    = int(std::lower_bound(m_grid.begin() + column, m_grid.end(), definition.right) - m_grid.begin());
                if (last == int(m_grid.size())) {
                    if (canAddColumn()) {
                        m_table->appendColumns(1);
                        m_grid.push_back(definition.right);
                    } else {
                        m_gridValid = false;
                    }
                } else if (m_grid[std::size_t(last)] != definition.right) {
                    if (canAddColumn()) {
                        splitColumn(last, definition.right);
                    } else {
                        m_gridValid = false;
                    }
                }
                span = last - column + 1;
            }
        }
        if (!overflow && (!m_gridValid || !defined)) {
            span = 1;
            if (column >= m_table->columns()) {
                if (canAddColumn()) {
                    m_table->appendColumns(1);
                    m_grid.push_back(m_grid.back() + DefaultCellTwips);
                    m_gridValid = m_gridValid && m_grid.back() - m_gridLeft <= MaxTableTwips;
                } else {
                    overflow = true;
                }
            }
        }

        if (overflow) {
            // Beyond the table's limits: the cell's text goes on in the
            // last cell there is.
            column = std::min(column, m_table->columns() - 1);
            m_cursor = m_table->cellAt(m_row, column).lastCursorPosition();
            m_paragraphPending = true;
            m_blockStarted = true;
        } else {
            if (span > 1) {
                mergeIfWhole(m_row, column, 1, span);
            }
            m_cursor = m_table->cellAt(m_row, column).firstCursorPosition();
            m_paragraphPending = false;
            m_blockStarted = false;
        }
        m_rowCells.push_back({ column, span, definition, overflow });
        m_nextColumn = column + (overflow ? 1 : span);
    }

    bool canAddColumn() const
    {
        return m_table->columns() < MaxTableColumns && m_table->rows() * (m_table->columns() + 1) <= MaxTableCells;
    }

    // Column c is split at the edge: the new column c + 1 takes its right
    // part, and the cells of earlier rows that ended at c now span both.
    void splitColumn(int c, int edge)
    {
        m_table->insertColumns(c + 1, 1);
        m_grid.insert(m_grid.begin() + c, edge);
        for (int r = 0; r < m_row; ++r) {
            const QTextTableCell cell = m_table->cellAt(r, c);
            if (cell.row() == r && cell.column() + cell.columnSpan() - 1 == c) {
                mergeIfWhole(cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan() + 1);
            }
        }
    }

    void finishCell()
    {
        if (m_paragraphPending) {
            openParagraph();
        }
        finishBlock();
        m_tablePlace = TablePlace::AfterCell;
    }

    // The row is complete: cells merged into the one before them or the one
    // above them are merged, as long as they hold nothing of their own.
    void finishRow()
    {
        flushRun();
        if (!m_rowOverflow) {
            for (std::size_t i = 1; i < m_rowCells.size(); ++i) {
                const PlacedCell &placed = m_rowCells[i];
                if (!placed.definition.mergedLeft || placed.overflow || !cellIsEmpty(m_row, placed.column)) {
                    continue;
                }
                const QTextTableCell before = m_table->cellAt(m_row, m_rowCells[i - 1].column);
                if (before.row() == m_row && before.column() + before.columnSpan() == placed.column) {
                    mergeIfWhole(m_row, before.column(), 1, before.columnSpan() + placed.span);
                }
            }
            for (const PlacedCell &placed : m_rowCells) {
                if (placed.definition.verticalMerge != 2 || placed.overflow || m_row == 0) {
                    continue;
                }
                const QTextTableCell here = m_table->cellAt(m_row, placed.column);
                const QTextTableCell above = m_table->cellAt(m_row - 1, placed.column);
                if (here.row() == m_row && here.column() == placed.column && above.column() == placed.column
                    && above.columnSpan() == here.columnSpan() && cellIsEmpty(m_row, placed.column)) {
                    mergeIfWhole(above.row(), placed.column, m_row - above.row() + 1, here.columnSpan());
                }
            }
        }
        m_rowCells.clear();
        m_tablePlace = TablePlace::AfterRow;
    }

    bool cellIsEmpty(int row, int column) const
    {
        const QTextTableCell cell = m_table->cellAt(row, column);
        return cell.firstCursorPosition().position() == cell.lastCursorPosition().position();
    }

    // Merges the cells of the area when no cell reaches out of it.
    void mergeIfWhole(int row, int column, int rows, int columns)
    {
        for (int r = row; r < row + rows; ++r) {
            for (int c = column; c < column + columns; ++c) {
                const QTextTableCell cell = m_table->cellAt(r, c);
                if (!cell.isValid() || cell.row() < row || cell.column() < column
                    || cell.row() + cell.rowSpan() > row + rows
                    || cell.column() + cell.columnSpan() > column + columns) {
                    return;
                }
            }
        }
        m_table->mergeCells(row, column, rows, columns);
    }

    void leaveTable()
    {
        flushRun();
        setColumnWidths();
        m_cursor = QTextCursor(&m_document);
        m_cursor.setPosition(m_table->lastPosition() + 1);
        m_table = nullptr;
        m_paragraphPending = false;
        m_blockStarted = false;
    }

    // The columns as shares of the table, and the table as a share of the
    // page, so that it keeps its proportions in a field of any width.
    void setColumnWidths()
    {
        QTextTableFormat format = m_table->format();
        const int total = m_grid.empty() ? 0 : m_grid.back() - m_gridLeft;
        if (m_gridValid && int(m_grid.size()) == m_table->columns() && total > 0) {
            QList<QTextLength> widths;
            int previous = m_gridLeft;
            for (const int edge : m_grid) {
                widths.append(QTextLength(QTextLength::PercentageLength, (edge - previous) * 100.0 / total));
                previous = edge;
            }
            format.setColumnWidthConstraints(widths);
            format.setWidth(QTextLength(QTextLength::PercentageLength, total * 100.0 / PageWidthTwips));
        } else {
            format.clearColumnWidthConstraints();
            format.clearProperty(QTextFormat::FrameWidth);
        }
        m_table->setFormat(format);
    }

    // ---------------------------------------------------------------------
    // Tables of fonts and colours.

    std::optional<QRgb> colourAt(int index) const
    {
        if (index <= 0 || std::size_t(index) >= m_colours.size()) {
            return std::nullopt;
        }
        return m_colours[std::size_t(index)];
    }

    void addColour()
    {
        m_colours.push_back(m_colourGiven ? std::optional<QRgb>(qRgb(m_red, m_green, m_blue)) : std::nullopt);
        m_red = m_green = m_blue = 0;
        m_colourGiven = false;
    }

    void openFontEntry(int number)
    {
        closeFontEntry();
        m_entry = &m_fonts[number];
        *m_entry = FontEntry {};
        m_entryDepth = m_stack.size();
    }

    void decodeFontName()
    {
        if (m_entry && !m_entry->nameBytes.isEmpty()) {
            QStringDecoder &d = decoder(fontCodePage(*m_entry));
            d.resetState();
            m_entry->name.append(d.decode(m_entry->nameBytes));
            m_entry->nameBytes.clear();
        }
    }

    void closeFontEntry()
    {
        if (!m_entry) {
            return;
        }
        decodeFontName();
        m_entry->name = cleanText(m_entry->name).remove(u'\t').trimmed();
        m_entry = nullptr;
    }

    int fontCodePage(const FontEntry &font) const
    {
        if (font.codePage > 0) {
            return font.codePage;
        }
        const int codePage = charsetCodePage(font.charset);
        return codePage > 0 ? codePage : m_codePage;
    }

    int currentCodePage() const
    {
        const auto it = m_fonts.find(m_runChars.font);
        return it != m_fonts.end() ? fontCodePage(it->second) : m_codePage;
    }

    QStringDecoder &decoder(int codePage)
    {
        auto it = m_decoders.find(codePage);
        if (it == m_decoders.end()) {
            it = m_decoders.emplace(codePage, makeDecoder(codePage)).first;
        }
        return *it->second;
    }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    QTextDocument &m_document;
    QTextCursor m_cursor;

    std::vector<GroupState> m_stack;
    qsizetype m_excess = 0; // groups open beyond MaxDepth
    int m_fallback = 0; // fallback characters still to pass over
    std::size_t m_starredDepth = 0; // the depth of a group just marked with \*
    Destination m_beforeStar = Destination::Text;

    int m_codePage = DefaultCodePage;
    int m_defaultFont = 0;
    std::map<int, FontEntry> m_fonts;
    FontEntry *m_entry = nullptr; // the font table entry being read
    std::size_t m_entryDepth = 0; // the depth of the group it began in
    std::vector<std::optional<QRgb>> m_colours;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourGiven = false;
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;

    DefaultChars m_styleDefaults; // of the style sheet's default style
    bool m_styleRead = false;
    std::size_t m_styleSheetDepth = 0; // the depth of the style sheet's group; its entries are one deeper
    DefaultChars m_documentDefaults; // of \defchp

    // Text collected by a destination that is not shown as it comes.
    QString m_capture;
    CharState m_captureChars;

    std::vector<ListDefinition> m_lists;
    std::map<int, std::size_t> m_listIndexes; // by \listid
    std::map<int, int> m_overrides; // \ls number to \listid
    std::pair<int, int> m_override { -1, -1 }; // the \listid and \ls of the override being read
    bool m_listOpen = false;
    bool m_levelOpen = false;
    OldListState m_oldList; // the \pn group being read
    std::map<std::pair<int, int>, int> m_textLists; // the object indexes of the document's lists by list and level
    QString m_listText; // a number written as text, until its paragraph shows whether it is a list item
    CharState m_listTextChars;

    RowDefinition m_rowDefinition;
    CellDefinition m_nextCell; // the properties of the cell whose edge is still to come
    BorderOwner m_borderOwner = BorderOwner::None;
    QTextTable *m_table = nullptr; // the table being read
    TablePlace m_tablePlace = TablePlace::InCell;
    int m_row = 0;
    int m_cellIndex = 0; // of the cell in its row
    int m_nextColumn = 0;
    bool m_rowOverflow = false;
    std::vector<PlacedCell> m_rowCells;
    std::vector<int> m_grid; // the right edges of the columns, twips
    int m_gridLeft = 0;
    bool m_gridValid = true; // the edges grow from left to right; when not, cells go by their place in the row

    // The run being collected: bytes not yet decoded, then decoded text.
    CharState m_runChars;
    ParaState m_runPara;
    QByteArray m_bytes;
    int m_bytesCodePage = DefaultCodePage;
    QString m_runText;
    bool m_paragraphPending = false;
    bool m_blockStarted = false;
};

} // namespace

void read(const QByteArray &rtf, QTextDocument &document)
{
    Reader(rtf, document).read();
}

} // namespace zorvo::rtf
