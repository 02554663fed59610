/*
 * Turns the JSON values of a manifest into fields of the book's records, and writes colours,
 * cursors and fonts back as JSON. A caller wraps a value in JsonObject, calls the typed readers
 * for the keys it knows and calls finish() last, since a key not taken by then counts as unknown.
 * The readers fetch through take(), which remembers the key, and leave text, colours and cursors
 * to the free functions below. Faults go to the shared Diagnostics with the path of the field;
 * fail() does not return, so code after a check can rely on it, while a warning lets reading go
 * on.
 */
#include "jsonreader.h"

#include "cp1251.h"

#include "quiz/componentrecord.h"

#include <array>
#include <cmath>

namespace zorvo::booktool {

namespace {

// Names of the system colours by their number; 25 has none.
constexpr std::array<const char *, 31> SystemColorNames = {
    "scrollBar",
    "desktop",
    "activeCaption",
    "inactiveCaption",
    "menu",
    "window",
    "windowFrame",
    "menuText",
    "windowText",
    "captionText",
    "activeBorder",
    "inactiveBorder",
    "appWorkspace",
    "highlight",
    "highlightText",
    "buttonFace",
    "buttonShadow",
    "grayText",
    "buttonText",
    "inactiveCaptionText",
    "buttonHighlight",
    "darkShadow3d",
    "light3d",
    "infoText",
    "infoBackground",
    "",
    "hotLight",
    "activeCaptionGradient",
    "inactiveCaptionGradient",
    "menuHighlight",
    "menuBar",
};

// Ties a bit of a font's style to its word in the manifest. font() searches the table by word and
// fontToJson() walks it by bit, so the order here is also the order of words in a written "style"
// array.
struct StyleName {
    std::uint8_t bit;
    const char *name;
};
constexpr std::array<StyleName, 4> StyleNames = { { { StyleBold, "bold" },
                                                    { StyleItalic, "italic" },
                                                    { StyleUnderline, "underline" },
                                                    { StyleStrikeOut, "strikeout" } } };

// The short string of a text, as the model's setText makes it.
ShortString encodeText(const QString &text, bool &cut, bool &substituted)
{
    // Length is counted in UTF-16 units before encoding. A text of 300 units sets cut, and an
    // unsupported character at place 280 does not set substituted, because only the first 255 are
    // encoded.
    cut = text.size() > ShortString::MaxLength;
    QByteArray bytes;
    substituted = !encodeCp1251(QStringView(text).left(ShortString::MaxLength), bytes);
    ShortString stored;
    stored.setRawText(bytes);
    return stored;
}

} // namespace

// The phrases carry their article because they end messages of the form "expected ..., got ...".
// An undefined value, as an absent key gives, comes out as "nothing".
QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("nothing");
    }
}

JsonObject::JsonObject(Diagnostics &diagnostics, const QJsonValue &value, QString path)
    : m_diagnostics(&diagnostics)
    , m_path(std::move(path))
{
    if (!value.isObject()) {
        diagnostics.fail(m_path, QStringLiteral("expected an object, got %1").arg(jsonTypeName(value)));
    }
    m_object = value.toObject();
}

QJsonValue JsonObject::take(QStringView key)
{
    const QJsonValue value = m_object.value(key);
    if (!value.isUndefined()) {
        // Only a key that is present is recorded, and once however often it is taken, so m_read
        // cannot outgrow m_object. finish() relies on both.
        const std::size_t h = qHash(key);
        if (std::find(m_read.begin(), m_read.end(), h) == m_read.end()) {
            m_read.append(h);
        }
    }
    return value;
}

void JsonObject::finish() const
{
    // Equal counts mean that no key was left unread, which spares a fully read object the search
    // below.
    if (m_read.size() == m_object.size()) {
        return;
    }
    for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it) {
        if (std::find(m_read.begin(), m_read.end(), qHash(it.key())) == m_read.end()) {
            fail(it.key(), QStringLiteral("unknown key"));
        }
    }
}

bool JsonObject::text(QStringView key, ShortString &out)
{
    QString value;
    if (!string(key, value)) {
        return false;
    }
    // This first encoding needs no path. If it shows something to report, storedText() does the
    // work again with the path and gives the warnings or the failure.
    bool cut = false, substituted = false;
    out = encodeText(value, cut, substituted);
    // The path is built only when there is something to say of the text.
    if (cut || substituted || hasControlCharacters(value, LineBreaks::Keep)
        || ((value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) && key != u"caption")) {
        out = storedText(*m_diagnostics, pathOf(key), value);
    }
    return true;
}

bool JsonObject::string(QStringView key, QString &out)
{
    const QJsonValue value = take(key);
    if (value.isUndefined()) {
        return false;
    }
    if (!value.isString()) {
        fail(key, QStringLiteral("expected a string, got %1").arg(jsonTypeName(value)));
    }
    out = value.toString();
    return true;
}

bool JsonObject::flag(QStringView key, std::uint8_t &out)
{
    const QJsonValue value = take(key);
    if (value.isUndefined()) {
        return false;
    }
    if (!value.isBool()) {
        fail(key, QStringLiteral("expected true or false, got %1").arg(jsonTypeName(value)));
    }
    out = value.toBool() ? 1 : 0;
    return true;
}

bool JsonObject::integer(QStringView key, std::int32_t &out, qint64 min, qint64 max)
{
    const QJsonValue value = take(key);
    if (value.isUndefined()) {
        return false;
    }
    const double d = value.toDouble();
    if (!value.isDouble() || std::floor(d) != d) {
        fail(key,
             QStringLiteral("expected a whole number, got %1")
                 .arg(value.isDouble() ? QString::number(d) : jsonTypeName(value)));
    }
    if (d < double(min) || d > double(max)) {
        fail(key, QStringLiteral("%1 is out of range (%2 to %3)").arg(qint64(d)).arg(min).arg(max));
    }
    out = std::int32_t(qint64(d));
    return true;
}

bool JsonObject::color(QStringView key, std::int32_t &out)
{
    const QJsonValue value = take(key);
    if (value.isUndefined()) {
        return false;
    }
    out = colorFromJson(*this, key, value);
    return true;
}

bool JsonObject::cursor(QStringView key, std::int16_t &out)
{
    const QJsonValue value = take(key);
    if (value.isUndefined()) {
        return false;
    }
    out = cursorFromJson(*this, key, value);
    return true;
}

// Fields that the manifest leaves out keep what out held, so the caller must fill it with the
// default font first. That matches fontToJson(), which writes only differences from the defaults.
bool JsonObject::font(QStringView key, FontRecord &out)
{
    const QJsonValue value = take(key);
    if (value.isUndefined()) {
        return false;
    }
    JsonObject font(*m_diagnostics, value, pathOf(key));
    font.text(QStringLiteral("name"), out.name);
    font.integer(QStringLiteral("size"), out.size);
    // integer() needs a 32-bit target while the record holds a byte; the range 0 to 255 makes the
    // narrowing below exact.
    std::int32_t charset = out.charset;
    if (font.integer(QStringLiteral("charset"), charset, 0, 255)) {
        out.charset = std::uint8_t(charset);
    }
    font.color(QStringLiteral("color"), out.color);
    QJsonArray style;
    if (font.array(QStringLiteral("style"), style)) {
        // A style array replaces the old bits as a whole: [] clears a bold that came from the
        // defaults, and ["bold", "italic"] leaves just those two bits.
        std::uint8_t bits = 0;
        for (qsizetype i = 0; i < style.size(); ++i) {
            const QString name = style.at(i).toString();
            const auto it = std::find_if(StyleNames.begin(), StyleNames.end(),
                                         [&](const StyleName &s) { return name == QLatin1String(s.name); });
            // The failure must come before it->bit is read, as the iterator may stand at the end
            // of the table.
            if (!style.at(i).isString() || it == StyleNames.end()) {
                m_diagnostics->fail(elementPath(font.pathOf(QStringLiteral("style")), i),
                                    QStringLiteral("expected \"bold\", \"italic\", \"underline\" or \"strikeout\""));
            }
            bits |= it->bit;
        }
        out.style = bits;
    }
    // The nested object keeps its own list of read keys, so it needs its own finish(); the outer
    // object knows only the key of the font.
    font.finish();
    return true;
}

bool JsonObject::array(QStringView key, QJsonArray &out)
{
    const QJsonValue value = take(key);
    if (value.isUndefined()) {
        return false;
    }
    if (!value.isArray()) {
        fail(key, QStringLiteral("expected an array, got %1").arg(jsonTypeName(value)));
    }
    out = value.toArray();
    return true;
}

ShortString storedText(Diagnostics &diagnostics, const QString &path, const QString &text)
{
    // Control characters have no place in a name, a caption or a hint (U+0000
    // cannot even reach the class's server); a tree caption may break lines.
    const bool treeCaption = path.startsWith(QLatin1String("tree")) && path.endsWith(QLatin1String("caption"));
    if (hasControlCharacters(text, treeCaption ? LineBreaks::Keep : LineBreaks::Replace)) {
        diagnostics.fail(path,
                         treeCaption ? QStringLiteral("control characters other than line breaks are refused")
                                     : QStringLiteral("control characters are refused"));
    }
    // Both conditions are mere warnings and can occur together; the shortened text with its
    // substitutes is still returned.
    bool cut = false, substituted = false;
    const ShortString stored = encodeText(text, cut, substituted);
    if (cut) {
        diagnostics.warn(
            path, QStringLiteral("text of %1 characters cut to %2").arg(text.size()).arg(ShortString::MaxLength));
    }
    if (substituted) {
        diagnostics.warn(path, QStringLiteral("characters that Windows-1251 does not hold are stored as substitutes"));
    }
    return stored;
}

// Accepts the forms that colorToJson() writes. A malformed string falls through to the single
// failure at the end, as does a value that is not a string.
std::int32_t colorFromJson(const JsonObject &object, QStringView key, const QJsonValue &value)
{
    const QString text = value.toString();
    if (value.isString()) {
        bool ok = false;
        if (text.size() == 7 && text.startsWith(QLatin1Char('#'))) {
            const uint rgb = text.mid(1).toUInt(&ok, 16);
            if (ok) {
                return StoredColour::fromRgb(int(rgb >> 16), int(rgb >> 8), int(rgb));
            }
        } else if (text.startsWith(QLatin1String("system:"))) {
            const uint index = text.mid(7).toUInt(&ok, 10);
            if (ok && index <= 0xFF) {
                return StoredColour::system(int(index));
            }
        } else if (text.startsWith(QLatin1String("0x")) && text.size() <= 10) {
            // Ten characters are "0x" and eight digits, the most that 32 bits hold. The bits are
            // kept as they are, so "0x80000008" becomes a negative number in the signed result.
            const uint stored = text.mid(2).toUInt(&ok, 16);
            if (ok) {
                return std::int32_t(stored);
            }
        } else {
            // The position in the table is the colour's number, so "windowText" gives 8. Upper and
            // lower case must match.
            for (std::size_t i = 0; i < SystemColorNames.size(); ++i) {
                if (*SystemColorNames[i] && text == QLatin1String(SystemColorNames[i])) {
                    return StoredColour::system(int(i));
                }
            }
        }
    }
    object.fail(key,
                QStringLiteral("expected a colour: \"#rrggbb\", a system colour name such as "
                               "\"windowText\", \"system:N\" or \"0x\" and 8 hex digits"));
}

QJsonValue colorToJson(std::int32_t color)
{
    const auto v = std::uint32_t(color);
    // With a top byte of 0 the lowest byte is red, the reverse of the order in the text:
    // 0x00FF8000 holds red 00, green 80 and blue FF and gives "#0080ff".
    if ((v & 0xFF000000u) == 0) {
        return QString::asprintf("#%02x%02x%02x", v & 0xFFu, (v >> 8) & 0xFFu, (v >> 16) & 0xFFu);
    }
    // The low byte is the number of a system colour: 0x80000008 gives "windowText", while
    // 0x80000040 gives "system:64" because the names end at 30. A value of neither kind, such as
    // 0x02000000, is written as its eight hex digits.
    if ((v & 0xFFFFFF00u) == 0x80000000u) {
        const uint index = v & 0xFFu;
        if (index < SystemColorNames.size() && *SystemColorNames[index]) {
            return QLatin1String(SystemColorNames[index]);
        }
        return QStringLiteral("system:%1").arg(index);
    }
    return QString::asprintf("0x%08x", v);
}

std::int16_t cursorFromJson(const JsonObject &object, QStringView key, const QJsonValue &value)
{
    if (value.isString()) {
        for (const CursorCode &c : CursorCodes) {
            if (value.toString() == QLatin1String(c.name)) {
                return c.code;
            }
        }
        object.fail(key, QStringLiteral("unknown cursor \"%1\"").arg(value.toString()));
    }
    const double d = value.toDouble();
    // The bounds are tested on the double, before the cast, because converting a double that does
    // not fit is undefined.
    if (!value.isDouble() || std::floor(d) != d || d < INT16_MIN || d > INT16_MAX) {
        object.fail(key, QStringLiteral("expected a cursor name such as \"crHandPoint\" or a whole number"));
    }
    return std::int16_t(d);
}

QJsonValue cursorToJson(std::int16_t cursor)
{
    // A code without a name is written as a number, which cursorFromJson() takes as well.
    for (const CursorCode &c : CursorCodes) {
        if (c.code == cursor) {
            return QLatin1String(c.name);
        }
    }
    return int(cursor);
}

QJsonObject fontToJson(const FontRecord &font, const FontRecord &defaults)
{
    QJsonObject out;
    if (!(font.name == defaults.name)) {
        out.insert(QStringLiteral("name"), textOf(font.name));
    }
    if (font.size != defaults.size) {
        out.insert(QStringLiteral("size"), font.size);
    }
    // A difference outside the four low bits writes nothing. When a plain font stands against a
    // bold default the array is empty but still written, since font() needs it to clear the bit.
    if ((font.style & 0x0F) != (defaults.style & 0x0F)) {
        QJsonArray style;
        for (const StyleName &s : StyleNames) {
            if (font.style & s.bit) {
                style.append(QLatin1String(s.name));
            }
        }
        out.insert(QStringLiteral("style"), style);
    }
    if (font.color != defaults.color) {
        out.insert(QStringLiteral("color"), colorToJson(font.color));
    }
    if (font.charset != defaults.charset) {
        out.insert(QStringLiteral("charset"), font.charset);
    }
    return out;
}

} // namespace zorvo::booktool
