#include "rtfcodec.h"

#include "records/shortstring.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorvo {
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

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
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
    Foreground,
    Background,
    Plain,
    Pard,
    Par,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    Character,
    Unicode,
    UnicodeSkip,
    Bin,
    SkipDestination,
};

struct WordInfo {
    Word word = Word::Unknown;
    char16_t character = 0; // for Word::Character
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
            { "cf", { Word::Foreground } },
            { "highlight", { Word::Background } },
            { "cb", { Word::Background } },
            { "chcbpat", { Word::Background } },
            { "plain", { Word::Plain } },
            { "pard", { Word::Pard } },
            { "par", { Word::Par } },
            { "row", { Word::Par } },
            { "nestrow", { Word::Par } },
            { "page", { Word::Par } },
            { "sect", { Word::Par } },
            { "ql", { Word::AlignLeft } },
            { "qr", { Word::AlignRight } },
            { "qc", { Word::AlignCenter } },
            { "qj", { Word::AlignJustify } },
            { "line", { Word::Character, u'\u2028' } },
            { "tab", { Word::Character, u'\t' } },
            { "cell", { Word::Character, u'\t' } },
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
        // Destinations whose content is not text of the document.
        forEachName("aftncn aftnsep aftnsepc annotation atnauthor atnid author background bkmkend bkmkstart "
                    "buptim category colorschememapping comment company creatim datafield datastore doccomm "
                    "docvar fchars filetbl fldinst fontemb fontfile footer footerf footerl footerr footnote "
                    "ftncn ftnsep ftnsepc generator header headerf headerl headerr hlinkbase info keywords "
                    "latentstyles lchars listoverridetable listpicture listtable manager mmathPr nonshppict "
                    "object objdata operator passwordhash pgdsctbl pict pn pntxta pntxtb printim private "
                    "revtbl revtim rsidtbl shp shpinst stylesheet subject tc template themedata title txe "
                    "userprops wgrffmtfilter xe xmlnstbl",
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

// ---------------------------------------------------------------------------
// The reader.

enum class Destination : std::uint8_t { Text, FontTable, ColorTable, Skip };

struct CharState {
    int font = -1; // font number; -1 for \deff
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

struct GroupState {
    CharState chars;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

struct FontEntry {
    QString name;
    QByteArray nameBytes; // not yet decoded
    int charset = 1;
    int codePage = 0;
};

class Reader {
public:
    Reader(const QByteArray &rtf, QTextDocument &document)
        : m_data(rtf.constData())
        , m_size(rtf.size())
        , m_cursor(&document)
    {
        m_stack.reserve(64);
        m_stack.emplace_back();
    }

    void read()
    {
        m_cursor.beginEditBlock();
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
        m_cursor.endEditBlock();
    }

private:
    GroupState &state() { return m_stack.back(); }
    bool skipping() const { return m_excess > 0 || m_stack.back().destination == Destination::Skip; }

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
        m_stack.pop_back();
        return m_stack.size() == 1;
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
            while (digits < 2 && m_pos < m_size && hexValue(m_data[m_pos]) >= 0) {
                value = value * 16 + hexValue(m_data[m_pos++]);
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
            if (m_stack.size() > 1) {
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
            return;
        }
        if (consumeFallback() || skipping()) {
            return;
        }
        word(info, hasParameter, parameter);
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
            s.alignment = Qt::AlignLeft;
            break;
        case Word::Par:
            paragraph();
            break;
        case Word::AlignLeft:
            s.alignment = Qt::AlignLeft;
            break;
        case Word::AlignRight:
            s.alignment = Qt::AlignRight;
            break;
        case Word::AlignCenter:
            s.alignment = Qt::AlignHCenter;
            break;
        case Word::AlignJustify:
            s.alignment = Qt::AlignJustify;
            break;
        case Word::Character:
            textChar(info.character);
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

    // A byte of text outside a control word; ';' ends a font or a colour.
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
        }
    }

    // \par: ends the paragraph with the alignment in force. The next one is
    // opened only when something goes into it, so the \par that closes the
    // last paragraph of a document adds no empty one after it.
    void paragraph()
    {
        if (skipping() || state().destination != Destination::Text) {
            return;
        }
        if (m_paragraphPending) {
            openParagraph();
        }
        flushRun();
        setAlignment(state().alignment);
        m_paragraphPending = true;
    }

    void openParagraph()
    {
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        m_paragraphPending = false;
    }

    // Starts a new run when the character formatting has changed.
    void prepareRun()
    {
        if (m_paragraphPending) {
            openParagraph();
        }
        CharState chars = state().chars;
        if (chars.font < 0) {
            chars.font = std::max(m_defaultFont, 0);
        }
        if (!(chars == m_runChars)) {
            flushRun();
            m_runChars = chars;
        }
        m_runAlignment = state().alignment;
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
            setAlignment(m_runAlignment);
        }
    }

    void setAlignment(Qt::Alignment alignment)
    {
        QTextBlockFormat block = m_cursor.blockFormat();
        if (block.alignment() != alignment) {
            block.setAlignment(alignment);
            m_cursor.setBlockFormat(block);
        }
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
    QTextCursor m_cursor;

    std::vector<GroupState> m_stack;
    qsizetype m_excess = 0; // groups open beyond MaxDepth
    int m_fallback = 0; // fallback characters still to pass over

    int m_codePage = DefaultCodePage;
    int m_defaultFont = 0;
    std::map<int, FontEntry> m_fonts;
    FontEntry *m_entry = nullptr; // the font table entry being read
    std::size_t m_entryDepth = 0; // the depth of the group it began in
    std::vector<std::optional<QRgb>> m_colours;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourGiven = false;
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;

    // The run being collected: bytes not yet decoded, then decoded text.
    CharState m_runChars;
    Qt::Alignment m_runAlignment = Qt::AlignLeft;
    QByteArray m_bytes;
    int m_bytesCodePage = DefaultCodePage;
    QString m_runText;
    bool m_paragraphPending = false;
};

// ---------------------------------------------------------------------------
// The writer.

// Windows-1251 bytes 0x80..0xFF by the character they stand for.
const QHash<char16_t, unsigned char> &cp1251Bytes()
{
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

class Writer {
public:
    explicit Writer(const QTextDocument &document)
        : m_document(document)
        , m_defaultFont(document.defaultFont())
    {
        const qreal points = m_defaultFont.pointSizeF();
        m_defaultHalfPoints = points > 0 ? std::clamp(qRound(points * 2), 1, MaxHalfPoints) : 0;
    }

    QByteArray write()
    {
        // The body first: it finds the fonts and colours the tables list, in
        // the order of first use, so that the first run's font is \deff0.
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            paragraph(block);
        }
        const QByteArray body = m_out;
        m_out.clear();
        if (m_fonts.isEmpty()) {
            fontIndex(m_defaultFont.family()); // \deff0 names a font even in an empty document
        }

        m_out += "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl";
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            m_out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
            m_delimiter = false;
            text(m_fonts[i], true);
            m_out += ";}";
        }
        m_out += "}\r\n{\\colortbl ;";
        for (const QRgb colour : std::as_const(m_colours)) {
            m_out += "\\red" + QByteArray::number(qRed(colour)) + "\\green" + QByteArray::number(qGreen(colour))
                + "\\blue" + QByteArray::number(qBlue(colour)) + ';';
        }
        m_out += "}\r\n\\viewkind4\\uc1";
        m_out += body;
        m_out += "}\r\n";
        return m_out;
    }

private:
    void paragraph(const QTextBlock &block)
    {
        word("pard");
        const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignJustify) {
            word("qj");
        } else if (alignment & Qt::AlignHCenter) {
            word("qc");
        } else if (alignment & Qt::AlignRight) {
            word("qr");
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().isImageFormat()) {
                continue;
            }
            setFormat(runFormat(fragment.charFormat()));
            text(fragment.text(), false);
        }
        word("par");
        m_out += "\r\n";
        m_delimiter = false;
    }

    RunFormat runFormat(const QTextCharFormat &f)
    {
        RunFormat run;
        QString family;
        for (const QString &name : f.fontFamilies().toStringList()) {
            if (!name.isEmpty()) {
                family = name;
                break;
            }
        }
        run.font = fontIndex(family.isEmpty() ? m_defaultFont.family() : family);
        const qreal points = f.fontPointSize();
        run.halfPoints = points > 0 ? std::clamp(qRound(points * 2), 1, MaxHalfPoints) : m_defaultHalfPoints;
        const int weight = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : int(m_defaultFont.weight());
        run.bold = weight >= QFont::DemiBold;
        run.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : m_defaultFont.italic();
        if (f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline)) {
            const QTextCharFormat::UnderlineStyle style = f.underlineStyle();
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
        if (f.foreground().style() != Qt::NoBrush) {
            run.foreground = colourIndex(f.foreground().color().rgb());
        }
        if (f.background().style() != Qt::NoBrush) {
            run.background = colourIndex(f.background().color().rgb());
        }
        return run;
    }

    void setFormat(const RunFormat &f)
    {
        if (f.halfPoints == 0 && m_state.halfPoints != 0) {
            // A size cannot be taken back but with everything else.
            word("plain");
            m_state = RunFormat {};
        }
        if (f.font != m_state.font) {
            word("f", f.font);
        }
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

    void word(const char *name, std::optional<int> parameter = std::nullopt)
    {
        m_out += '\\';
        m_out += name;
        if (parameter) {
            m_out += QByteArray::number(*parameter);
        }
        m_delimiter = true;
    }

    void text(const QString &s, bool fontName)
    {
        const QHash<char16_t, unsigned char> &bytes = cp1251Bytes();
        for (const QChar ch : s) {
            const char16_t c = ch.unicode();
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
    RunFormat m_state;
    QByteArray m_out;
    bool m_delimiter = false; // the last thing written was a control word
};

} // namespace

void ReadRtf(const QByteArray &rtf, QTextDocument &document)
{
    // Reading is not an edit the user could undo.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    Reader(rtf, document).read();
    document.setUndoRedoEnabled(undo);
}

QByteArray WriteRtf(const QTextDocument &document)
{
    return Writer(document).write();
}

QString RtfPlainText(const QByteArray &rtf)
{
    QTextDocument document;
    ReadRtf(rtf, document);
    return document.toPlainText();
}

} // namespace zorvo
