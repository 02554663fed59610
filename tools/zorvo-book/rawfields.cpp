/*
 * Describes each stored record as a table of named byte ranges and uses the tables in two
 * directions. rawDifference() compares a stored record with one rebuilt from its readable fields
 * and writes out the bytes that differ as base64. RawPatch::read() checks such an object against
 * the same table, and applyTo() puts the bytes back over a record that the readable fields have
 * already filled. Patch entries point into the table they were read with, so a layout has to
 * outlive its patches; the layouts defined here are function statics and do.
 */
#include "rawfields.h"

#include "quiz/testrecords.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zorvo::booktool {

namespace {

// One length byte followed by the character area, which is how applyTo() and rawDifference()
// address a text field.
constexpr int StringSize = int(sizeof(ShortString));

// Adds the members of a font embedded in a larger record. `at` is the font's offset in that
// record, so prefix "font" yields "font.color" at `at` plus the colour's own offset. The padding
// is listed too, or coversRecord() would find bytes without an owner.
void addFont(std::vector<RawField> &fields, const QString &prefix, int at)
{
    const QString p = prefix + QLatin1Char('.');
    fields.push_back({ p + QLatin1String("charset"), at + int(offsetof(FontRecord, charset)), 1, false });
    fields.push_back({ p + QLatin1String("padding1"), at + int(offsetof(FontRecord, padding1)), 3, false });
    fields.push_back({ p + QLatin1String("color"), at + int(offsetof(FontRecord, color)), 4, false });
    fields.push_back({ p + QLatin1String("name"), at + int(offsetof(FontRecord, name)), StringSize, true });
    fields.push_back({ p + QLatin1String("size"), at + int(offsetof(FontRecord, size)), 4, false });
    fields.push_back({ p + QLatin1String("style"), at + int(offsetof(FontRecord, style)), 1, false });
    fields.push_back({ p + QLatin1String("padding2"), at + int(offsetof(FontRecord, padding2)), 3, false });
}

// A text field spans the whole fixed string, not just the part in use, so that leftovers after a
// shorter text are compared as well.
RawField text(const char *name, std::size_t offset)
{
    return { QLatin1String(name), int(offset), StringSize, true };
}
// Plain bytes are compared and restored as one block; `size` has to match the member, since
// applyTo() clears and fills exactly that many bytes.
RawField bytes(const char *name, std::size_t offset, std::size_t size)
{
    return { QLatin1String(name), int(offset), int(size), false };
}

// Shortens the base64. The dropped zeros come back because applyTo() clears the target before
// copying: 00 05 00 is kept as 00 05, which encodes to "AAU=". Bytes that are all zero give an
// empty array, whose key still means "clear this field".
QByteArray withoutTrailingZeros(const char *data, qsizetype size)
{
    while (size > 0 && data[size - 1] == 0) {
        --size;
    }
    return QByteArray(data, size);
}

} // namespace

// Takes the table as given; coversRecord() is the separate check that it fits the record.
RawLayout::RawLayout(int recordSize, std::vector<RawField> fields)
    : m_recordSize(recordSize)
    , m_fields(std::move(fields))
{
}

// Exact, case-sensitive match; null when there is none. The pointer leads into m_fields and lives
// as long as the layout, which is what lets RawPatch keep it.
const RawField *RawLayout::find(const QString &name) const
{
    for (const RawField &f : m_fields) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

// Counts the owners of each byte. In a record of four bytes, two fields of size 2 at offsets 0 and
// 1 give 1, 2, 1, 0: the 2 is an overlap, the 0 a gap, and either makes the result false.
bool RawLayout::coversRecord() const
{
    std::vector<int> owners(std::size_t(m_recordSize), 0);
    for (const RawField &f : m_fields) {
        // Has to come before the counting, which would otherwise index outside `owners`.
        if (f.offset < 0 || f.size <= 0 || f.offset + f.size > m_recordSize) {
            return false;
        }
        for (int i = f.offset; i < f.offset + f.size; ++i) {
            ++owners[std::size_t(i)];
        }
    }
    return std::all_of(owners.begin(), owners.end(), [](int n) { return n == 1; });
}

// padding1, padding2 and reservedBytes have no readable key in the settings table of records.cpp,
// so a value there reaches the manifest only under these names.
const RawLayout &settingsLayout()
{
    using S = BookSettings;
    static const RawLayout layout(int(sizeof(S)),
                                  {
                                      text("bookName", offsetof(S, bookName)),
                                      bytes("testButtonShown", offsetof(S, testButtonShown), 1),
                                      text("testButtonHint", offsetof(S, testButtonHint)),
                                      bytes("helpButtonShown", offsetof(S, helpButtonShown), 1),
                                      text("helpButtonHint", offsetof(S, helpButtonHint)),
                                      bytes("minimizeButtonShown", offsetof(S, minimizeButtonShown), 1),
                                      text("minimizeButtonHint", offsetof(S, minimizeButtonHint)),
                                      bytes("closeButtonShown", offsetof(S, closeButtonShown), 1),
                                      text("closeButtonHint", offsetof(S, closeButtonHint)),
                                      bytes("topHideButtonShown", offsetof(S, topHideButtonShown), 1),
                                      text("topHideHintOpen", offsetof(S, topHideHintOpen)),
                                      text("topHideHintHidden", offsetof(S, topHideHintHidden)),
                                      bytes("treeHideButtonShown", offsetof(S, treeHideButtonShown), 1),
                                      text("treeHideHintOpen", offsetof(S, treeHideHintOpen)),
                                      text("treeHideHintHidden", offsetof(S, treeHideHintHidden)),
                                      bytes("padding1", offsetof(S, padding1), 2),
                                      bytes("navButtonsColor", offsetof(S, navButtonsColor), 4),
                                      text("navButtonsHint", offsetof(S, navButtonsHint)),
                                      bytes("showSplash", offsetof(S, showSplash), 1),
                                      text("bookPassword", offsetof(S, bookPassword)),
                                      text("reservedString", offsetof(S, reservedString)),
                                      bytes("reservedBytes", offsetof(S, reservedBytes), sizeof S::reservedBytes),
                                      bytes("reservedInt1", offsetof(S, reservedInt1), 4),
                                      bytes("reservedInt2", offsetof(S, reservedInt2), 4),
                                      bytes("reservedByte1", offsetof(S, reservedByte1), 1),
                                      bytes("reservedByte2", offsetof(S, reservedByte2), 1),
                                      bytes("padding2", offsetof(S, padding2), 2),
                                  });
    return layout;
}

// `next` and `first` are listed so that the whole record is covered, although linkItem() normally
// sets them from the position in the tree.
const RawLayout &treeItemLayout()
{
    using T = TreeItem;
    // The lambda allows addFont() to append to the vector, which a braced list alone could not do;
    // as the initializer of a static it runs once.
    static const RawLayout layout = [] {
        std::vector<RawField> f = {
            text("page", offsetof(T, page)),
            text("caption", offsetof(T, caption)),
            text("helpCopy", offsetof(T, helpCopy)),
            bytes("next", offsetof(T, next), 4),
            bytes("first", offsetof(T, first), 4),
            bytes("kind", offsetof(T, kind), 4),
            bytes("leafPicture", offsetof(T, leafPicture), 4),
            bytes("openPicture", offsetof(T, openPicture), 4),
            bytes("closedPicture", offsetof(T, closedPicture), 4),
            bytes("state", offsetof(T, state), 4),
            bytes("open", offsetof(T, open), 1),
            bytes("padding1", offsetof(T, padding1), 3),
        };
        // The prefix keeps the two fonts apart: "normalFont.size" and "hoverFont.size" are
        // different keys.
        addFont(f, QStringLiteral("normalFont"), int(offsetof(T, normalFont)));
        addFont(f, QStringLiteral("hoverFont"), int(offsetof(T, hoverFont)));
        f.push_back(bytes("normalColor", offsetof(T, normalColor), 4));
        f.push_back(bytes("selectedColor", offsetof(T, selectedColor), 4));
        f.push_back(bytes("cursor", offsetof(T, cursor), 2));
        f.push_back(bytes("padding2", offsetof(T, padding2), 2));
        f.push_back(bytes("testLink", offsetof(T, testLink), 4));
        return RawLayout(int(sizeof(T)), std::move(f));
    }();
    return layout;
}

// The pictures are named by their decimal index, the same keys that packLook() and unpackLook()
// use for the readable values.
const RawLayout &lookLayout()
{
    static const RawLayout layout = [] {
        std::vector<RawField> f = { bytes("count", offsetof(LookAssignments, count), 4) };
        for (int i = 0; i < LookElementCount; ++i) {
            // Four bytes an element, so the field "3" starts 12 bytes into `pictures`.
            f.push_back({ QString::number(i), int(offsetof(LookAssignments, pictures)) + 4 * i, 4, false });
        }
        return RawLayout(int(sizeof(LookAssignments)), std::move(f));
    }();
    return layout;
}

// Only `padding` lacks a readable key here. The two reserved flags still need their entries,
// because a value above 1 cannot be written as true or false.
const RawLayout &packageHeaderLayout()
{
    using H = PackageHeader;
    static const RawLayout layout(int(sizeof(H)),
                                  {
                                      text("packagePassword", offsetof(H, packagePassword)),
                                      text("reserved1", offsetof(H, reserved1)),
                                      text("reserved2", offsetof(H, reserved2)),
                                      bytes("reservedInt1", offsetof(H, reservedInt1), 4),
                                      bytes("reservedInt2", offsetof(H, reservedInt2), 4),
                                      bytes("reservedBool1", offsetof(H, reservedBool1), 1),
                                      bytes("reservedBool2", offsetof(H, reservedBool2), 1),
                                      bytes("padding", offsetof(H, padding), 2),
                                  });
    return layout;
}

// The reserved blocks and the padding travel only through this table, and so does a timeMode that
// has no name in the manifest.
const RawLayout &testLayout()
{
    using T = TestRecord;
    static const RawLayout layout(int(sizeof(T)),
                                  {
                                      text("name", offsetof(T, name)),
                                      text("password", offsetof(T, password)),
                                      bytes("reserved1", offsetof(T, reserved1), sizeof T::reserved1),
                                      bytes("testTime", offsetof(T, testTime), 4),
                                      bytes("timeMode", offsetof(T, timeMode), 4),
                                      bytes("reserved2", offsetof(T, reserved2), sizeof T::reserved2),
                                      bytes("randomOrder", offsetof(T, randomOrder), 1),
                                      bytes("padding", offsetof(T, padding), 3),
                                  });
    return layout;
}

// The two reserved blocks have no readable key; the other fields are listed for values that their
// readable form does not give back.
const RawLayout &questionLayout()
{
    using Q = QuestionRecord;
    static const RawLayout layout(int(sizeof(Q)),
                                  {
                                      text("name", offsetof(Q, name)),
                                      bytes("reserved1", offsetof(Q, reserved1), sizeof Q::reserved1),
                                      bytes("formWidth", offsetof(Q, formWidth), 4),
                                      bytes("formHeight", offsetof(Q, formHeight), 4),
                                      bytes("answerTime", offsetof(Q, answerTime), 4),
                                      bytes("reserved2", offsetof(Q, reserved2), sizeof Q::reserved2),
                                  });
    return layout;
}

// The names follow the manifest, not the members: kindName is "kind" and hoverFont is
// "fontOnEnter". Renaming one here would make "raw" objects that use the old key fail in
// RawPatch::read().
const RawLayout &componentLayout()
{
    using C = ComponentRecord;
    static const RawLayout layout = [] {
        std::vector<RawField> f = {
            text("kind", offsetof(C, kindName)),
            text("caption", offsetof(C, caption)),
            text("hint", offsetof(C, hint)),
            bytes("cursor", offsetof(C, cursor), 2),
            bytes("padding1", offsetof(C, padding1), 2),
            bytes("left", offsetof(C, left), 4),
            bytes("top", offsetof(C, top), 4),
            bytes("height", offsetof(C, height), 4),
            bytes("width", offsetof(C, width), 4),
        };
        addFont(f, QStringLiteral("font"), int(offsetof(C, font)));
        addFont(f, QStringLiteral("fontOnEnter"), int(offsetof(C, hoverFont)));
        f.push_back(text("action", offsetof(C, action)));
        f.push_back(bytes("checked", offsetof(C, checked), 1));
        f.push_back(bytes("padding2", offsetof(C, padding2), 3));
        f.push_back(bytes("controlIndex", offsetof(C, controlIndex), 4));
        f.push_back(bytes("reserved", offsetof(C, reserved), 4));
        return RawLayout(int(sizeof(C)), std::move(f));
    }();
    return layout;
}

// Turns each key into a field pointer and decoded bytes, and checks everything that applyTo() then
// takes for granted. The code after each check relies on fail() not returning; `field`, for one,
// is used without another null test.
RawPatch RawPatch::read(JsonObject &record, const RawLayout &layout)
{
    RawPatch patch;
    const QJsonValue value = record.take(QStringLiteral("raw"));
    if (value.isUndefined()) {
        return patch;
    }
    JsonObject raw(record.diagnostics(), value, record.pathOf(QStringLiteral("raw")));
    const QStringList keys = value.toObject().keys();
    for (const QString &key : keys) {
        const QJsonValue v = raw.take(key);
        const bool textBytes = key.endsWith(QLatin1String(".text"));
        // Drops the five characters of ".text", so "caption.text" looks up "caption".
        const RawField *field = layout.find(textBytes ? key.chopped(5) : key);
        // The suffix makes sense only on a text field; "cursor.text" is refused even though
        // "cursor" exists.
        if (!field || (textBytes && !field->text)) {
            raw.fail(key, QStringLiteral("no such field in the record"));
        }
        if (!v.isString()) {
            raw.fail(key, QStringLiteral("expected base64 text, got %1").arg(jsonTypeName(v)));
        }
        // Without this option Qt skips characters outside the base64 alphabet, and a typing error
        // would quietly yield other bytes.
        auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            raw.fail(key, QStringLiteral("not valid base64"));
        }
        // Neither form of a text key includes the length byte, so the limit is MaxLength rather
        // than the field's size. Fewer bytes than the limit are fine, since applyTo() works out
        // the rest.
        const qsizetype room = field->text ? ShortString::MaxLength : field->size;
        if (decoded.decoded.size() > room) {
            raw.fail(key, QStringLiteral("%1 bytes do not fit the field's %2").arg(decoded.decoded.size()).arg(room));
        }
        patch.m_entries.push_back({ field, textBytes, std::move(decoded.decoded) });
    }
    // A text's own bytes first, then what follows them, then the rest.
    std::stable_sort(patch.m_entries.begin(), patch.m_entries.end(), [](const Entry &a, const Entry &b) {
        // The bytes after a text start where its length byte says, so the ".text" entry must have
        // set that byte first. If a text grows from 3 to 5 characters, the tail begins at byte 6
        // instead of byte 4.
        return (a.textBytes ? 0 : a.field->text ? 1 : 2) < (b.textBytes ? 0 : b.field->text ? 1 : 2);
    });
    return patch;
}

// `record` must be of the type the patch's layout describes and already hold its readable values:
// a tail without a ".text" entry is placed by the length found there.
void RawPatch::applyTo(void *record) const
{
    auto *base = static_cast<char *>(record);
    for (const Entry &e : m_entries) {
        char *field = base + e.field->offset;
        if (e.textBytes) {
            // read() has limited the size to MaxLength, so it fits the length byte. Bytes beyond
            // the new text stay as they are; a tail entry takes care of them.
            field[0] = char(std::uint8_t(e.bytes.size()));
            std::memcpy(field + 1, e.bytes.constData(), std::size_t(e.bytes.size()));
        } else if (e.field->text) {
            // Read as unsigned, because plain char may be signed and a length of 200 would come
            // out as -56.
            const int length = std::uint8_t(field[0]);
            char *tail = field + 1 + length;
            const qsizetype room = ShortString::MaxLength - length;
            // Brings back the zeros that rawDifference() trimmed and removes whatever the readable
            // text left behind.
            std::memset(tail, 0, std::size_t(room));
            // read() could only check against the longest possible tail. With a text of 250
            // characters just 5 bytes remain, and a longer value is cut there instead of running
            // into the next field.
            std::memcpy(tail, e.bytes.constData(), std::size_t(std::min(room, e.bytes.size())));
        } else {
            // A trimmed value covers only the front of the field, so the remainder must be zero
            // before the copy.
            std::memset(field, 0, std::size_t(e.field->size));
            std::memcpy(field, e.bytes.constData(), std::size_t(e.bytes.size()));
        }
    }
}

// Not symmetric: the result holds bytes of `stored`, meant to be applied over `packed`. Both must
// point to recordSize() bytes.
QJsonObject rawDifference(const RawLayout &layout, const void *stored, const void *packed)
{
    QJsonObject raw;
    const auto *s = static_cast<const char *>(stored);
    const auto *p = static_cast<const char *>(packed);
    // Records that the readable fields reproduce exactly end here, without a walk through the
    // fields.
    if (std::memcmp(s, p, std::size_t(layout.recordSize())) == 0) {
        return raw;
    }
    auto base64 = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); };
    for (const RawField &f : layout.fields()) {
        const char *sf = s + f.offset;
        const char *pf = p + f.offset;
        if (std::memcmp(sf, pf, std::size_t(f.size)) == 0) {
            continue;
        }
        if (!f.text) {
            raw.insert(f.name, base64(withoutTrailingZeros(sf, f.size)));
            continue;
        }
        const int length = std::uint8_t(sf[0]);
        // The lengths are compared first, so memcmp() only runs over texts of equal length. The
        // text is not trimmed, because the number of its bytes becomes the length byte again.
        if (length != std::uint8_t(pf[0]) || std::memcmp(sf + 1, pf + 1, std::size_t(length)) != 0) {
            raw.insert(f.name + QLatin1String(".text"), base64(QByteArray(sf + 1, length)));
        }
        // Measured by the stored length, since the ".text" entry will have set it by the time the
        // tail is applied. With "ab" stored over a packed "abcd", the tail at byte 3 differs from
        // the leftover "cd", and its key makes applyTo() clear them.
        const int tail = 1 + length;
        if (std::memcmp(sf + tail, pf + tail, std::size_t(StringSize - tail)) != 0) {
            raw.insert(f.name, base64(withoutTrailingZeros(sf + tail, StringSize - tail)));
        }
    }
    return raw;
}

} // namespace zorvo::booktool
