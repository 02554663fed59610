/*
 * Lays out a JSON value as text whose line structure stays stable when records are added.
 * writePretty() walks the value and first tries to put an object or array on one line through
 * writeCompact(); if that grows too long, or the value holds one of the big lists, it spreads the
 * members over lines and calls itself for each. Both take the keys of an object from
 * orderedKeys(), so the order is the same in either layout. The output is appended to one byte
 * array that is passed down the recursion.
 */
#include "jsonwriter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace zorvo::booktool {

namespace {

// The width covers the indentation and the value, but not the key before it or the comma after it:
// at an indent of 4 a value may take 106 characters.
constexpr int LineLimit = 110;

// Keys of manifest objects in the order they are written.
const QHash<QString, int> &keyRanks()
{
    // Built on the first call and kept. A rank is the place in this list, with "settings" at 0 and
    // "helpText" at 1. A new manifest key belongs here too, or it is written after the known ones.
    static const QHash<QString, int> ranks = [] {
        const char *order[] = { // the book
                                "settings", "helpText", "pictures", "look", "tree", "tests",
                                // settings
                                "bookName", "testButtonShown", "testButtonHint", "helpButtonShown", "helpButtonHint",
                                "minimizeButtonShown", "minimizeButtonHint", "closeButtonShown", "closeButtonHint",
                                "topHideButtonShown", "topHideHintOpen", "topHideHintHidden", "treeHideButtonShown",
                                "treeHideHintOpen", "treeHideHintHidden", "navButtonsColor", "navButtonsHint",
                                "showSplash", "bookPassword", "reservedString",
                                // tree items
                                "index", "kind", "caption", "page", "testLink", "leafPicture", "openPicture",
                                "closedPicture", "normalFont", "hoverFont", "normalColor", "selectedColor",
                                // package header, tests, questions
                                "packagePassword", "reserved1", "reserved2", "name", "password", "timeMode", "testTime",
                                "randomOrder", "formWidth", "formHeight", "answerTime",
                                // components and fonts
                                "hint", "cursor", "left", "top", "width", "height", "font", "fontOnEnter", "action",
                                "checked", "controlIndex", "size", "style", "color", "charset",
                                // what few records need, then the lists
                                "state", "open", "helpCopy", "count", "reservedInt1", "reservedInt2", "reservedByte1",
                                "reservedByte2", "reservedBool1", "reservedBool2", "container", "raw",
                                "hiddenContainer", "hiddenItems", "rtfStrings", "questions", "components", "items"
        };
        QHash<QString, int> r;
        int rank = 0;
        for (const char *key : order) {
            if (!r.contains(QLatin1String(key))) {
                r.insert(QLatin1String(key), rank++);
            }
        }
        return r;
    }();
    return ranks;
}

// Numbers (look elements) first, then the known keys in their order, then the rest.
std::pair<int, int> keyPlace(const QString &key)
{
    // Numeric keys compare as numbers, so "9" comes before "10", which sorting as text would
    // reverse. Unknown keys share the place { 2, 0 }.
    bool number = false;
    const int n = key.toInt(&number);
    if (number) {
        return { 0, n };
    }
    const int rank = keyRanks().value(key, -1);
    return rank >= 0 ? std::pair { 1, rank } : std::pair { 2, 0 };
}

QStringList orderedKeys(const QJsonObject &object)
{
    struct Placed {
        std::pair<int, int> place;
        QString key;
    };
    std::vector<Placed> placed;
    placed.reserve(std::size_t(object.size()));
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        placed.push_back({ keyPlace(it.key()), it.key() });
    }
    // Keys with equal places are ordered by their text. Without that the unknown ones could come
    // out in varying order, as std::sort does not keep the order of equal elements.
    std::sort(placed.begin(), placed.end(),
              [](const Placed &a, const Placed &b) { return a.place != b.place ? a.place < b.place : a.key < b.key; });
    QStringList keys;
    keys.reserve(qsizetype(placed.size()));
    for (const Placed &p : placed) {
        keys.append(p.key);
    }
    return keys;
}

void writeString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeNumber(QByteArray &out, double value)
{
    // Whole numbers are written without a fraction or exponent. The bound lies just below 2^53, up
    // to which a double holds each whole number exactly. Other values get 17 significant digits,
    // enough to read back the same double, so 0.1 appears as 0.10000000000000001.
    if (std::floor(value) == value && std::abs(value) < 9.0e15) {
        out += QByteArray::number(static_cast<long long>(value));
    } else {
        out += QByteArray::number(value, 'g', 17);
    }
}

// The value on one line; stops early (returning false) once it is longer
// than `budget` characters.
bool writeCompact(QByteArray &out, const QJsonValue &value, qsizetype budget, qsizetype start)
{
    // Characters, not bytes, count; a line within budget in bytes is within it in characters.
    auto over = [&] {
        // The byte count is tested first because it is cheap; the text is decoded only when the
        // bytes exceed the budget. A negative budget means no limit.
        const qsizetype bytes = out.size() - start;
        return budget >= 0 && bytes > budget && QString::fromUtf8(out.constData() + start, bytes).size() > budget;
    };
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        out += '{';
        bool firstKey = true;
        for (const QString &key : orderedKeys(object)) {
            out += firstKey ? " " : ", ";
            firstKey = false;
            writeString(out, key);
            out += ": ";
            // Nested values get the same budget and start, so the limit applies to the whole line
            // and not to each part. After a false result out holds an unfinished piece that the
            // caller must throw away.
            if (!writeCompact(out, object.value(key), budget, start) || over()) {
                return false;
            }
        }
        // An empty object becomes {} and a filled one has spaces inside its braces, whereas arrays
        // have none.
        out += firstKey ? "}" : " }";
        break;
    }
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        out += '[';
        bool firstElement = true;
        for (const QJsonValue &element : array) {
            if (!firstElement) {
                out += ", ";
            }
            firstElement = false;
            if (!writeCompact(out, element, budget, start) || over()) {
                return false;
            }
        }
        out += ']';
        break;
    }
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Double:
        writeNumber(out, value.toDouble());
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    default:
        out += "null";
        break;
    }
    return !over();
}

bool holdsList(const QJsonValue &value)
{
    // The big lists always go one element per line.
    if (!value.isObject()) {
        return false;
    }
    const QJsonObject object = value.toObject();
    // The presence of a key is enough, even with an empty list, and only the object's own keys
    // count, not those of nested objects.
    for (const char *key : { "items", "questions", "components", "tests", "settings", "tree" }) {
        if (object.contains(QLatin1String(key))) {
            return true;
        }
    }
    return false;
}

// The lists of records: one element per line, so that adding one changes
// only its own lines.
bool isRecordList(const QString &key)
{
    for (const char *list : { "items", "questions", "components", "tests" }) {
        if (key == QLatin1String(list)) {
            return true;
        }
    }
    return false;
}

void writePretty(QByteArray &out, const QJsonValue &value, int indent, bool expand = false)
{
    if (!value.isObject() && !value.isArray()) {
        writeCompact(out, value, -1, 0);
        return;
    }
    if (!expand && !holdsList(value)) {
        // The attempt goes to a buffer of its own, so that a line given up halfway leaves no trace
        // in out.
        QByteArray line;
        if (writeCompact(line, value, LineLimit - indent, 0)) {
            out += line;
            return;
        }
    }
    const QByteArray inner(indent + 2, ' ');
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        out += "{\n";
        const QStringList keys = orderedKeys(object);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            out += inner;
            writeString(out, keys[i]);
            out += ": ";
            // A record list is spread even when it would fit on one line, but its elements may
            // still be compact: two short items take two lines. An empty list is not forced open,
            // so it stays [] on the line of its key.
            writePretty(out, object.value(keys[i]), indent + 2,
                        isRecordList(keys[i]) && !object.value(keys[i]).toArray().isEmpty());
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        out += QByteArray(indent, ' ') + '}';
    } else {
        const QJsonArray array = value.toArray();
        out += "[\n";
        for (qsizetype i = 0; i < array.size(); ++i) {
            out += inner;
            writePretty(out, array.at(i), indent + 2);
            out += i + 1 < array.size() ? ",\n" : "\n";
        }
        out += QByteArray(indent, ' ') + ']';
    }
}

} // namespace

QByteArray writeManifestJson(const QJsonValue &value)
{
    QByteArray out;
    writePretty(out, value, 0);
    out += '\n';
    return out;
}

} // namespace zorvo::booktool
