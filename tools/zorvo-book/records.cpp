/*
 * Converts the fixed-size records to manifest objects and back. Packing lays the keys that are
 * present over a record of defaults and then applies the "raw" bytes; unpacking writes only what
 * differs from the same defaults. Each unpacker then rebuilds the record from its own output and
 * compares it with the stored one, so that values the readable keys cannot express end up in
 * "raw". The defaults, the key tables and the order of steps therefore have to agree in both
 * directions. Tree items take an extra step: their links, state and raw bytes are settled after
 * the fields have been read.
 */
#include "records.h"

#include "cp1251.h"

#include <array>
#include <cstring>
#include <span>

namespace zorvo::booktool {

namespace {

// A readable field that maps one to one onto record bytes.
enum class Simple { Text, Flag, Int32, Byte, Color, Cursor };
// One row serves both packing and unpacking. The kind decides how many bytes are moved at
// `offset`: a whole ShortString for Text, one for Flag and Byte, two for Cursor, four for Int32
// and Color. It has to match the member's width.
struct SimpleField {
    const char16_t *key;
    std::size_t offset;
    Simple kind;
};

// Copies instead of casting the pointer, which avoids alignment and aliasing trouble. The size
// comes from T, not from the member at that offset.
template<typename T> T fieldAt(const void *record, std::size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char *>(record) + offset, sizeof value);
    return value;
}
// Writes sizeof(T) bytes, so the type of the argument decides how far the write reaches.
template<typename T> void setFieldAt(void *record, std::size_t offset, const T &value)
{
    std::memcpy(static_cast<char *>(record) + offset, &value, sizeof value);
}

// A field is written only when its reader returns true; otherwise the record keeps what the caller
// put there. That is why callers start from a default record.
void packSimple(JsonObject &object, void *record, std::span<const SimpleField> fields)
{
    for (const SimpleField &f : fields) {
        const QStringView key(f.key);
        switch (f.kind) {
        case Simple::Text: {
            ShortString s;
            if (object.text(key, s)) {
                setFieldAt(record, f.offset, s);
            }
            break;
        }
        case Simple::Flag: {
            std::uint8_t v = 0;
            if (object.flag(key, v)) {
                setFieldAt(record, f.offset, v);
            }
            break;
        }
        case Simple::Int32:
        case Simple::Color: {
            std::int32_t v = 0;
            if (f.kind == Simple::Int32 ? object.integer(key, v) : object.color(key, v)) {
                setFieldAt(record, f.offset, v);
            }
            break;
        }
        case Simple::Byte: {
            std::int32_t v = 0;
            if (object.integer(key, v, 0, 255)) {
                // The cast matters: with the 32-bit variable setFieldAt() would write four bytes
                // and overwrite the three after this one.
                setFieldAt(record, f.offset, std::uint8_t(v));
            }
            break;
        }
        case Simple::Cursor: {
            std::int16_t v = 0;
            if (object.cursor(key, v)) {
                setFieldAt(record, f.offset, v);
            }
            break;
        }
        }
    }
}

// Leaves out a field that equals its default, so a missing key means "the default" to
// packSimple(). `defaults` has to be the record that packing starts from.
void unpackSimple(QJsonObject &out, const void *record, const void *defaults, std::span<const SimpleField> fields)
{
    for (const SimpleField &f : fields) {
        const QStringView key(f.key);
        switch (f.kind) {
        case Simple::Text: {
            const auto s = fieldAt<ShortString>(record, f.offset);
            if (!(s == fieldAt<ShortString>(defaults, f.offset))) {
                out.insert(key, textOf(s));
            }
            break;
        }
        case Simple::Flag: {
            const auto v = fieldAt<std::uint8_t>(record, f.offset);
            // A stored flag of 7 is neither true nor false and gets no key. The rebuilt record
            // then holds the default, the two bytes differ, and rawDifference() keeps the 7.
            if (v <= 1 && v != fieldAt<std::uint8_t>(defaults, f.offset)) {
                out.insert(key, v == 1);
            }
            break;
        }
        case Simple::Int32:
        case Simple::Color: {
            const auto v = fieldAt<std::int32_t>(record, f.offset);
            if (v != fieldAt<std::int32_t>(defaults, f.offset)) {
                out.insert(key, f.kind == Simple::Int32 ? QJsonValue(v) : colorToJson(v));
            }
            break;
        }
        case Simple::Byte: {
            const auto v = fieldAt<std::uint8_t>(record, f.offset);
            if (v != fieldAt<std::uint8_t>(defaults, f.offset)) {
                out.insert(key, int(v));
            }
            break;
        }
        case Simple::Cursor: {
            const auto v = fieldAt<std::int16_t>(record, f.offset);
            if (v != fieldAt<std::int16_t>(defaults, f.offset)) {
                out.insert(key, cursorToJson(v));
            }
            break;
        }
        }
    }
}

// Readers of the unpacked objects again, so that the writers can find what
// the readable fields do not give back. The objects come from the writers
// themselves, so nothing here fails or warns that matters.
Diagnostics &scratch()
{
    // One for each thread, so that unpacking on several threads does not share a collector.
    static thread_local Diagnostics diagnostics { QString() };
    return diagnostics;
}

// Called last, when `packed` has been rebuilt from the finished readable keys; a key added to the
// object afterwards would not be accounted for in the difference.
void attachRaw(QJsonObject &object, const RawLayout &layout, const void *stored, const void *packed)
{
    const QJsonObject raw = rawDifference(layout, stored, packed);
    if (!raw.isEmpty()) {
        object.insert(QStringLiteral("raw"), raw);
    }
}

// The font of the item dialog and of the question window.
const FontRecord &dialogFont()
{
    // The default items and components copy this font, and fontToJson() compares stored fonts with
    // those defaults. A change here therefore changes what a manifest without a font key means.
    static const FontRecord font = [] {
        FontRecord f;
        f.charset = 1;
        f.color = StoredColour::WindowText;
        f.name = ShortString::fromText(QStringLiteral("MS Sans Serif"));
        f.size = 8;
        f.style = 0;
        return f;
    }();
    return font;
}

using S = BookSettings;
// Shared by packSettings() and both passes of unpackSettings(). The padding and reservedBytes have
// no row and are carried by "raw".
constexpr SimpleField SettingsFields[] = {
    { u"bookName", offsetof(S, bookName), Simple::Text },
    { u"testButtonShown", offsetof(S, testButtonShown), Simple::Flag },
    { u"testButtonHint", offsetof(S, testButtonHint), Simple::Text },
    { u"helpButtonShown", offsetof(S, helpButtonShown), Simple::Flag },
    { u"helpButtonHint", offsetof(S, helpButtonHint), Simple::Text },
    { u"minimizeButtonShown", offsetof(S, minimizeButtonShown), Simple::Flag },
    { u"minimizeButtonHint", offsetof(S, minimizeButtonHint), Simple::Text },
    { u"closeButtonShown", offsetof(S, closeButtonShown), Simple::Flag },
    { u"closeButtonHint", offsetof(S, closeButtonHint), Simple::Text },
    { u"topHideButtonShown", offsetof(S, topHideButtonShown), Simple::Flag },
    { u"topHideHintOpen", offsetof(S, topHideHintOpen), Simple::Text },
    { u"topHideHintHidden", offsetof(S, topHideHintHidden), Simple::Text },
    { u"treeHideButtonShown", offsetof(S, treeHideButtonShown), Simple::Flag },
    { u"treeHideHintOpen", offsetof(S, treeHideHintOpen), Simple::Text },
    { u"treeHideHintHidden", offsetof(S, treeHideHintHidden), Simple::Text },
    { u"navButtonsColor", offsetof(S, navButtonsColor), Simple::Color },
    { u"navButtonsHint", offsetof(S, navButtonsHint), Simple::Text },
    { u"showSplash", offsetof(S, showSplash), Simple::Flag },
    { u"bookPassword", offsetof(S, bookPassword), Simple::Text },
    { u"reservedString", offsetof(S, reservedString), Simple::Text },
    { u"reservedInt1", offsetof(S, reservedInt1), Simple::Int32 },
    { u"reservedInt2", offsetof(S, reservedInt2), Simple::Int32 },
    { u"reservedByte1", offsetof(S, reservedByte1), Simple::Byte },
    { u"reservedByte2", offsetof(S, reservedByte2), Simple::Byte },
};

// Only the fields that need no context. Pictures and test links are checked against counts, kinds
// and states go by name, and the links come from the tree, so these are handled in
// packItemFields() and unpackItemFields().
constexpr SimpleField ItemFields[] = {
    { u"caption", offsetof(TreeItem, caption), Simple::Text },
    { u"page", offsetof(TreeItem, page), Simple::Text },
    { u"normalColor", offsetof(TreeItem, normalColor), Simple::Color },
    { u"selectedColor", offsetof(TreeItem, selectedColor), Simple::Color },
    { u"cursor", offsetof(TreeItem, cursor), Simple::Cursor },
    { u"helpCopy", offsetof(TreeItem, helpCopy), Simple::Text },
};

using H = PackageHeader;
// unpackPackageHeader() merges these keys into an object that the caller owns, so they must not
// clash with the caller's own keys.
constexpr SimpleField HeaderFields[] = {
    { u"packagePassword", offsetof(H, packagePassword), Simple::Text },
    { u"reserved1", offsetof(H, reserved1), Simple::Text },
    { u"reserved2", offsetof(H, reserved2), Simple::Text },
    { u"reservedInt1", offsetof(H, reservedInt1), Simple::Int32 },
    { u"reservedInt2", offsetof(H, reservedInt2), Simple::Int32 },
    { u"reservedBool1", offsetof(H, reservedBool1), Simple::Flag },
    { u"reservedBool2", offsetof(H, reservedBool2), Simple::Flag },
};

// timeMode is missing because it is written as a name; packTest() and unpackTest() treat it
// separately.
constexpr SimpleField TestFields[] = {
    { u"name", offsetof(TestRecord, name), Simple::Text },
    { u"password", offsetof(TestRecord, password), Simple::Text },
    { u"testTime", offsetof(TestRecord, testTime), Simple::Int32 },
    { u"randomOrder", offsetof(TestRecord, randomOrder), Simple::Flag },
};

// All plain values, so neither direction needs a step of its own beyond this table and "raw".
constexpr SimpleField QuestionFields[] = {
    { u"name", offsetof(QuestionRecord, name), Simple::Text },
    { u"formWidth", offsetof(QuestionRecord, formWidth), Simple::Int32 },
    { u"formHeight", offsetof(QuestionRecord, formHeight), Simple::Int32 },
    { u"answerTime", offsetof(QuestionRecord, answerTime), Simple::Int32 },
};

using C = ComponentRecord;
// Kind, caption, fonts and action are absent: the caption's meaning and default depend on the
// kind, and an action must be one of a fixed set.
constexpr SimpleField ComponentFields[] = {
    { u"hint", offsetof(C, hint), Simple::Text },       { u"cursor", offsetof(C, cursor), Simple::Cursor },
    { u"left", offsetof(C, left), Simple::Int32 },      { u"top", offsetof(C, top), Simple::Int32 },
    { u"width", offsetof(C, width), Simple::Int32 },    { u"height", offsetof(C, height), Simple::Int32 },
    { u"checked", offsetof(C, checked), Simple::Flag }, { u"controlIndex", offsetof(C, controlIndex), Simple::Int32 },
};

// A record value and its spelling in the manifest.
struct Named {
    std::int32_t value;
    const char *name;
};
// KindContainer has no name here, since a container's kind follows from its role and is never read
// from a key.
constexpr Named KindNames[]
    = { { KindItem, "item" }, { KindSeparator, "separator" }, { KindPictureRow, "pictureRow" } };
// An explicit "none" is a value like the others; a missing key instead leaves the state to
// linkItem().
constexpr Named StateNames[]
    = { { StateNone, "none" }, { StateClosed, "closed" }, { StateLeaf, "leaf" }, { StateOpen, "open" } };
constexpr Named TimeModeNames[]
    = { { TimeWholeTest, "wholeTest" }, { TimePerQuestion, "perQuestion" }, { TimeUnlimited, "unlimited" } };

// Null for a value without a name. Callers then write no key, and the value survives as raw bytes.
template<std::size_t N> const char *nameOf(const Named (&names)[N], std::int32_t value)
{
    for (const Named &n : names) {
        if (n.value == value) {
            return n.name;
        }
    }
    return nullptr;
}

// An absent key returns false and leaves `out` alone, so the default stays. The spelling must
// match exactly, and an unknown one fails with the accepted names listed. There is no return after
// fail() because it does not come back.
template<std::size_t N> bool readNamed(JsonObject &object, QStringView key, const Named (&names)[N], std::int32_t &out)
{
    QString text;
    if (!object.string(key, text)) {
        return false;
    }
    for (const Named &n : names) {
        if (text == QLatin1String(n.name)) {
            out = n.value;
            return true;
        }
    }
    QStringList allowed;
    for (const Named &n : names) {
        allowed.append(QLatin1Char('"') + QLatin1String(n.name) + QLatin1Char('"'));
    }
    object.fail(key, QStringLiteral("unknown value \"%1\" (%2)").arg(text, allowed.join(QLatin1String(", "))));
}

// DefaultPicture is accepted along with the real indexes; with 5 pictures the highest is 4.
bool validPicture(std::int32_t index, int count)
{
    return index >= DefaultPicture && index < count;
}
// The lower end is NoTestLink. unpackItemFields() checks this range before it looks for the named
// links, so it relies on AllTestsLink passing here too.
bool validTestLink(std::int32_t link, int count)
{
    return link >= NoTestLink && link < count;
}

// Reads into a local first, so `out` changes only once the index has been found valid; without the
// key it keeps its default.
void readPicture(JsonObject &object, QStringView key, std::int32_t &out, const Counts &counts)
{
    std::int32_t index = 0;
    if (!object.integer(key, index)) {
        return;
    }
    if (!validPicture(index, counts.pictures)) {
        object.fail(key,
                    QStringLiteral("index %1 out of range (%2)").arg(index).arg(counted(counts.pictures, "picture")));
    }
    out = index;
}

// Takes the raw JSON value because the key may hold either a word or a number. An absent key
// leaves `out` as it was.
void readTestLink(JsonObject &object, std::int32_t &out, const Counts &counts)
{
    const QString key = QStringLiteral("testLink");
    const QJsonValue value = object.take(key);
    if (value.isUndefined()) {
        return;
    }
    if (value.isString() && value.toString() == QLatin1String("all")) {
        out = AllTestsLink;
        return;
    }
    if (value.isString() && value.toString() == QLatin1String("none")) {
        out = NoTestLink;
        return;
    }
    const double d = value.toDouble();
    if (!value.isDouble() || d != std::int32_t(d)) {
        object.fail(key, QStringLiteral("expected a test number or \"all\", got %1").arg(jsonTypeName(value)));
    }
    if (!validTestLink(std::int32_t(d), counts.tests)) {
        object.fail(
            key, QStringLiteral("test %1 out of range (%2)").arg(std::int32_t(d)).arg(counted(counts.tests, "test")));
    }
    out = std::int32_t(d);
}

// Decimal digits as the program writes a number: no sign, no leading zero.
bool canonicalNumber(const QString &text, int &value)
{
    // Nine digits reach at most 999999999, which fits an int, so the sum below cannot overflow.
    // "0" passes, "07" does not.
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == u'0')) {
        return false;
    }
    value = 0;
    for (const QChar c : text) {
        // Compares with the ASCII digits only; QChar::isDigit() would also accept digits of other
        // scripts. `value` may hold a partial number when false is returned.
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return true;
}

// For these two kinds the caption is not shown text but the number of an RTF string, or empty.
bool hasRichText(ComponentKind kind)
{
    return kind == ComponentKind::Edit || kind == ComponentKind::Label;
}

} // namespace

// Built once and handed out as a copy, which packing code can fill and unpackSettings() can use
// both as the reference and as the start of the rebuilt record.
BookSettings defaultSettings()
{
    static const BookSettings defaults = [] {
        BookSettings s {};
        setSettingsDefaults(s);
        return s;
    }();
    return defaults;
}

// Depends on the help text, so it is made anew on each call. Packing and unpacking need the same
// text, or helpCopy would appear as a difference. The text is cut to MaxLength characters before
// it is converted.
TreeItem defaultRoot(const QString &helpText)
{
    TreeItem root = TreeItem::newRoot();
    root.helpCopy = ShortString::fromText(helpText.left(ShortString::MaxLength));
    return root;
}

// What an item has when its manifest object has no keys. The links of -1 mean no next item and no
// sub-items, which fits StateLeaf; linkItem() replaces them later.
TreeItem defaultItem()
{
    static const TreeItem defaults = [] {
        TreeItem item {};
        item.next = -1;
        item.first = -1;
        item.kind = KindItem;
        item.leafPicture = DefaultPicture;
        item.openPicture = DefaultPicture;
        item.closedPicture = DefaultPicture;
        item.state = StateLeaf;
        item.normalFont = dialogFont();
        item.hoverFont = dialogFont();
        // The hover font is the normal one in another colour, so the colour must be set after the
        // copy.
        item.hoverFont.color = StoredColour::fromRgb(0x80, 0x00, 0x80);
        item.normalColor = StoredColour::White;
        item.selectedColor = StoredColour::fromRgb(0xF7, 0xF7, 0xF7);
        item.cursor = -21;
        item.testLink = NoTestLink;
        return item;
    }();
    return defaults;
}

// A container takes its look from its first sub-item, so fonts, colours and pictures they share
// need no keys; a null pointer falls back to defaultItem(). Both directions have to pass the same
// sub-item, or the same manifest would stand for different bytes.
TreeItem defaultContainer(const TreeItem *firstSubItem)
{
    TreeItem container = firstSubItem ? *firstSubItem : defaultItem();
    container.kind = KindContainer;
    // These values belong to the sub-item itself and must not be inherited, including its padding,
    // which would otherwise count as the container's default.
    container.helpCopy = ShortString();
    container.state = StateNone;
    container.open = 0;
    std::memset(container.padding1, 0, sizeof container.padding1);
    std::memset(container.padding2, 0, sizeof container.padding2);
    return container;
}

// Value-initialized throughout, so a key appears only for a header field that holds something
// else.
PackageHeader defaultPackageHeader()
{
    return PackageHeader {};
}

// These values are what missing keys stand for. testTime keeps its 300 even though the default
// mode is unlimited, so a test that only sets "timeMode" gets that time.
TestRecord defaultTest()
{
    TestRecord t {};
    t.testTime = 300;
    t.timeMode = TimeUnlimited;
    t.randomOrder = 1;
    return t;
}

// As with the other defaults, a changed number here would alter every manifest question that
// leaves the key out.
QuestionRecord defaultQuestion()
{
    QuestionRecord q {};
    q.formWidth = 423;
    q.formHeight = 332;
    q.answerTime = DefaultAnswerTime;
    return q;
}

// `sameKindBefore` is the count of earlier components of this kind and goes into the default
// caption of the numbered kinds. The first button is "Кнопка 0", and a check box that follows one
// other is "Чек бокс 1".
ComponentRecord defaultComponent(ComponentKind kind, int sameKindBefore)
{
    struct Shape {
        const char16_t *caption; // followed by the number, when it has one
        bool numbered;
        int height;
        int width;
    };
    // Indexed by the numeric value of ComponentKind, so the rows must stay in the order of that
    // enumeration.
    static const Shape shapes[] = {
        { u"Кнопка ", true, 25, 75 }, { u"Чек бокс ", true, 17, 97 }, { u"Радио кнопка ", true, 17, 113 },
        { u"", false, 89, 185 },      { u"", false, 23, 100 },        { u"-1", false, 25, 75 },
    };
    // The records of each kind, built once: a large package places many.
    static const std::array<ComponentRecord, 6> records = [] {
        std::array<ComponentRecord, 6> r {};
        for (int k = 0; k < 6; ++k) {
            ComponentRecord &c = r[std::size_t(k)];
            c.setKind(ComponentKind(k));
            c.caption = ShortString::fromText(QString::fromUtf16(shapes[k].caption));
            c.height = shapes[k].height;
            c.width = shapes[k].width;
            c.font = dialogFont();
            c.hoverFont = dialogFont();
            if (hasRichText(ComponentKind(k))) {
                c.font.color = StoredColour::White;
            }
            c.controlIndex = -1;
        }
        return r;
    }();
    // An unknown kind uses the button's row, in agreement with readableKind(), instead of indexing
    // the tables with its own value.
    const int k = kind == ComponentKind::Unknown ? 0 : int(kind);
    // Works on a copy, as the cached record is shared by all later calls. Only the numbered
    // caption has to be made anew.
    ComponentRecord c = records[std::size_t(k)];
    if (shapes[k].numbered) {
        QByteArray bytes;
        encodeCp1251(QString(QString::fromUtf16(shapes[k].caption) + QString::number(sameKindBefore)), bytes);
        c.caption.setRawText(bytes);
    }
    return c;
}

// The raw bytes come after the readable fields because they correct them, and finish() comes last,
// once every key known here has been read. `settings` should hold the defaults on entry.
void packSettings(JsonObject &object, BookSettings &settings)
{
    packSimple(object, &settings, SettingsFields);
    RawPatch::read(object, settingsLayout()).applyTo(&settings);
    object.finish();
}

// Warns about nothing: a value that has no readable form goes into "raw" without a message.
QJsonObject unpackSettings(const BookSettings &settings)
{
    const BookSettings defaults = defaultSettings();
    QJsonObject out;
    unpackSimple(out, &settings, &defaults, SettingsFields);
    // Repeats what packSettings() would do with `out`. If the stored bookName is "Ab" with "cd"
    // left behind it, the readable key gives back "Ab" alone, and the two leftover bytes go into
    // "raw".
    BookSettings packed = defaults;
    JsonObject again(scratch(), out, QString());
    packSimple(again, &packed, SettingsFields);
    attachRaw(out, settingsLayout(), &settings, &packed);
    return out;
}

// Sets every picture itself, so unlike packSettings() it does not depend on what `look` held
// before.
void packLook(JsonObject &object, LookAssignments &look, const Counts &counts)
{
    std::fill(std::begin(look.pictures), std::end(look.pictures), DefaultPicture);
    for (int i = 0; i < LookElementCount; ++i) {
        readPicture(object, QString::number(i), look.pictures[i], counts);
    }
    // The count is computed first so that a "count" key can replace it; without the key the
    // computed number stays. It is taken before the raw bytes are applied, as in unpackLook().
    look.count = look.assignedCount();
    object.integer(QStringLiteral("count"), look.count);
    RawPatch::read(object, lookLayout()).applyTo(&look);
    object.finish();
}

// Fills `packed` alongside `out` instead of reading `out` again, since every readable value is
// copied unchanged.
QJsonObject unpackLook(const LookAssignments &look, const Counts &counts, Diagnostics &diagnostics, const QString &path)
{
    QJsonObject out;
    LookAssignments packed {};
    std::fill(std::begin(packed.pictures), std::end(packed.pictures), DefaultPicture);
    for (int i = 0; i < LookElementCount; ++i) {
        const std::int32_t index = look.pictures[i];
        if (index == DefaultPicture) {
            continue;
        }
        if (validPicture(index, counts.pictures)) {
            out.insert(QString::number(i), index);
            packed.pictures[i] = index;
        } else {
            // `packed` keeps DefaultPicture at this index, so the stored number shows up as a
            // difference. With 10 pictures, a stored 12 gets this warning and lands in "raw" under
            // its element number.
            diagnostics.warn(childPath(path, QString::number(i)),
                             QStringLiteral("picture %1 out of range (%2); kept as raw bytes")
                                 .arg(index)
                                 .arg(counted(counts.pictures, "picture")));
        }
    }
    packed.count = packed.assignedCount();
    // Written only when it is not what packLook() would compute. `packed` takes it over as well,
    // or "raw" would repeat the same four bytes.
    if (look.count != packed.count) {
        out.insert(QStringLiteral("count"), look.count);
        packed.count = look.count;
    }
    attachRaw(out, lookLayout(), &look, &packed);
    return out;
}

// First of three steps for an item: this one reads the keys, linkItem() sets the links and state,
// and the caller then applies extras.raw. State, open and index go into `extras` because they are
// needed only once the item's place in the tree is known.
void packItemFields(JsonObject &object, TreeItem &item, ItemRole role, const Counts &counts, ItemExtras &extras)
{
    packSimple(object, &item, ItemFields);
    // A container keeps the kind from its default record; a "kind" key in its object is left
    // unread.
    if (role != ItemRole::Container) {
        readNamed(object, QStringLiteral("kind"), KindNames, item.kind);
    }
    readPicture(object, u"leafPicture", item.leafPicture, counts);
    readPicture(object, u"openPicture", item.openPicture, counts);
    readPicture(object, u"closedPicture", item.closedPicture, counts);
    readTestLink(object, item.testLink, counts);
    object.font(QStringLiteral("normalFont"), item.normalFont);
    object.font(QStringLiteral("hoverFont"), item.hoverFont);
    std::int32_t state = 0;
    // `extras.state` stays empty without the key, which lets linkItem() tell a given "none" from
    // no state at all.
    if (readNamed(object, QStringLiteral("state"), StateNames, state)) {
        extras.state = state;
    }
    std::uint8_t open = 0;
    if (object.flag(QStringLiteral("open"), open)) {
        extras.open = open;
    }
    std::int32_t index = 0;
    // The root has no index, so the key is not even read there. For other items it starts at 1,
    // and the path is kept so that a later message can name the place.
    if (role != ItemRole::Root && object.integer(QStringLiteral("index"), index, 1)) {
        extras.index = index;
        extras.indexPath = object.pathOf(QStringLiteral("index"));
    }
    // Only stored here. Applied now, its bytes for next, first, state or open would be overwritten
    // by linkItem().
    extras.raw = RawPatch::read(object, treeItemLayout());
}

// Call it after packItemFields() and before the raw bytes are applied. A `first` of -1 means that
// the item has no sub-items.
void linkItem(TreeItem &item, std::int32_t next, std::int32_t first, const ItemExtras &extras)
{
    item.next = next;
    item.first = first;
    // What the themes tree gives every record when it is built: a closed
    // list where there are sub-items, a leaf elsewhere.
    item.state = first == -1 ? StateLeaf : StateClosed;
    item.open = 0;
    // Values given in the manifest win over the computed ones.
    if (extras.state) {
        item.state = *extras.state;
    }
    if (extras.open) {
        item.open = *extras.open;
    }
}

// Does not add "raw" itself. It returns in `packed` the record that the keys give back, links
// included, for the caller to compare with `stored`. `role` and `defaults` must be those that
// packing will use.
QJsonObject unpackItemFields(const TreeItem &stored, const TreeItem &defaults, ItemRole role, const Counts &counts,
                             Diagnostics &diagnostics, const QString &path, TreeItem &packed)
{
    QJsonObject out;
    unpackSimple(out, &stored, &defaults, ItemFields);
    if (role != ItemRole::Container && stored.kind != defaults.kind) {
        // A kind without a name gets no key; `packed` then keeps the default kind, and the
        // comparison shows the difference.
        if (const char *name = nameOf(KindNames, stored.kind)) {
            out.insert(QStringLiteral("kind"), QLatin1String(name));
        }
    }
    auto picture = [&](const char *key, std::int32_t value, std::int32_t fallback) {
        if (value == fallback) {
            return;
        }
        // packItemFields() fails on an index outside the range, so such a value must not be
        // written as a key.
        if (validPicture(value, counts.pictures)) {
            out.insert(QLatin1String(key), value);
        } else {
            diagnostics.warn(childPath(path, QLatin1String(key)),
                             QStringLiteral("picture %1 out of range (%2); kept as raw bytes")
                                 .arg(value)
                                 .arg(counted(counts.pictures, "picture")));
        }
    };
    picture("leafPicture", stored.leafPicture, defaults.leafPicture);
    picture("openPicture", stored.openPicture, defaults.openPicture);
    picture("closedPicture", stored.closedPicture, defaults.closedPicture);
    if (stored.testLink != defaults.testLink) {
        if (!validTestLink(stored.testLink, counts.tests)) {
            diagnostics.warn(childPath(path, QStringLiteral("testLink")),
                             QStringLiteral("test %1 out of range (%2); kept as raw bytes")
                                 .arg(stored.testLink)
                                 .arg(counted(counts.tests, "test")));
        } else if (stored.testLink == AllTestsLink) {
            out.insert(QStringLiteral("testLink"), QStringLiteral("all"));
        } else if (stored.testLink == NoTestLink) {
            out.insert(QStringLiteral("testLink"), QStringLiteral("none"));
        } else {
            out.insert(QStringLiteral("testLink"), stored.testLink);
        }
    }
    // The tuples hold pointers, so the fonts are not copied for the loop.
    for (const auto &[key, font, fallback] : { std::tuple { "normalFont", &stored.normalFont, &defaults.normalFont },
                                               std::tuple { "hoverFont", &stored.hoverFont, &defaults.hoverFont } }) {
        const QJsonObject f = fontToJson(*font, *fallback);
        if (!f.isEmpty()) {
            out.insert(QLatin1String(key), f);
        }
    }
    // The same rule as in linkItem(); the two have to change together, or a state that was left
    // out would come back different.
    const std::int32_t computedState = stored.first == -1 ? StateLeaf : StateClosed;
    if (stored.state != computedState) {
        if (const char *name = nameOf(StateNames, stored.state)) {
            out.insert(QStringLiteral("state"), QLatin1String(name));
        }
    }
    // Compared with the 0 that linkItem() sets, not with `defaults`. A value above 1 gets no key
    // and differs from `packed`.
    if (stored.open == 1) {
        out.insert(QStringLiteral("open"), true);
    }

    packed = defaults;
    ItemExtras extras;
    JsonObject again(scratch(), out, QString());
    packItemFields(again, packed, role, counts, extras);
    // Uses the stored links, so `next` and `first` never count as differences; the tree structure
    // gives them back.
    linkItem(packed, stored.next, stored.first, extras);
    return out;
}

// Leaves finish() to the caller, who can go on reading other keys from the same object.
void packPackageHeader(JsonObject &object, PackageHeader &header)
{
    packSimple(object, &header, HeaderFields);
    RawPatch::read(object, packageHeaderLayout()).applyTo(&header);
}

// Collects the header keys in an object of their own first, so that the second read and the "raw"
// difference see nothing but the header.
void unpackPackageHeader(const PackageHeader &header, QJsonObject &into)
{
    const PackageHeader defaults = defaultPackageHeader();
    QJsonObject out;
    unpackSimple(out, &header, &defaults, HeaderFields);
    PackageHeader packed = defaults;
    JsonObject again(scratch(), out, QString());
    packSimple(again, &packed, HeaderFields);
    attachRaw(out, packageHeaderLayout(), &header, &packed);
    for (auto it = out.constBegin(); it != out.constEnd(); ++it) {
        // Replaces a key of the same name that is already in `into`, "raw" included.
        into.insert(it.key(), it.value());
    }
}

// The name lookup for timeMode has to come before the raw bytes, which may hold a mode that has no
// name. finish() is left to the caller.
void packTest(JsonObject &object, TestRecord &test)
{
    packSimple(object, &test, TestFields);
    readNamed(object, QStringLiteral("timeMode"), TimeModeNames, test.timeMode);
    RawPatch::read(object, testLayout()).applyTo(&test);
}

QJsonObject unpackTest(const TestRecord &test, Diagnostics &diagnostics, const QString &path)
{
    const TestRecord defaults = defaultTest();
    QJsonObject out;
    unpackSimple(out, &test, &defaults, TestFields);
    if (test.timeMode != defaults.timeMode) {
        if (const char *name = nameOf(TimeModeNames, test.timeMode)) {
            out.insert(QStringLiteral("timeMode"), QLatin1String(name));
        } else {
            // Without a key the rebuilt record keeps the default mode, so the four stored bytes
            // differ and are written to "raw".
            diagnostics.warn(childPath(path, QStringLiteral("timeMode")),
                             QStringLiteral("unknown time mode %1; kept as raw bytes").arg(test.timeMode));
        }
    }
    TestRecord packed = defaults;
    JsonObject again(scratch(), out, QString());
    packSimple(again, &packed, TestFields);
    // The same two reading steps as in packTest(). The result can be ignored, because an absent
    // key leaves the default mode in place.
    readNamed(again, QStringLiteral("timeMode"), TimeModeNames, packed.timeMode);
    attachRaw(out, testLayout(), &test, &packed);
    return out;
}

// Expects `question` to hold defaultQuestion() or other starting values, and does not finish the
// object.
void packQuestion(JsonObject &object, QuestionRecord &question)
{
    packSimple(object, &question, QuestionFields);
    RawPatch::read(object, questionLayout()).applyTo(&question);
}

QJsonObject unpackQuestion(const QuestionRecord &question)
{
    const QuestionRecord defaults = defaultQuestion();
    QJsonObject out;
    unpackSimple(out, &question, &defaults, QuestionFields);
    // Both the reference and this rebuilt record start from the same defaults, so what remains is
    // just what the table cannot express, such as the reserved blocks.
    QuestionRecord packed = defaults;
    JsonObject again(scratch(), out, QString());
    packSimple(again, &packed, QuestionFields);
    attachRaw(out, questionLayout(), &question, &packed);
    return out;
}

// Checks a caption that refers to something else in the package and returns the complaint, or
// nothing when it is fine. Used in both directions: packing fails with the text, unpacking warns
// with it. With 3 test pictures an image accepts "-1" and "0" to "2", but neither "3" nor "02".
// Captions of buttons and boxes are free text and always pass.
std::optional<QString> captionFault(ComponentKind kind, const QString &caption, const Counts &counts)
{
    int index = 0;
    if (kind == ComponentKind::Image) {
        if (caption == QLatin1String("-1")) {
            return std::nullopt;
        }
        if (!canonicalNumber(caption, index)) {
            return QStringLiteral("\"%1\" is not a picture number (or -1 for the default picture)").arg(caption);
        }
        if (index >= counts.testPictures) {
            return QStringLiteral("picture %1 out of range (%2)")
                .arg(index)
                .arg(counted(counts.testPictures, "picture"));
        }
    } else if (hasRichText(kind) && !caption.isEmpty()) {
        if (!canonicalNumber(caption, index)) {
            return QStringLiteral("\"%1\" is not an RTF string number").arg(caption);
        }
        if (index >= counts.rtfStrings) {
            return QStringLiteral("RTF string %1 out of range (%2)")
                .arg(index)
                .arg(counted(counts.rtfStrings, "string"));
        }
    }
    return std::nullopt;
}

// packComponent() assumes a button when there is no "kind" key, so an unknown kind is treated as
// one here too. Earlier kinds collected through this function then give the same caption numbers
// as packing does.
ComponentKind readableKind(const ComponentRecord &component)
{
    const ComponentKind kind = component.kind();
    return kind == ComponentKind::Unknown ? ComponentKind::Button : kind;
}

// The kind has to be read first, since the default record, the meaning of the caption and its
// number all depend on it. `earlierKinds` lists the components before this one, without it.
ComponentRecord packComponent(JsonObject &object, const QList<ComponentKind> &earlierKinds, const Counts &counts)
{
    ComponentKind kind = ComponentKind::Button;
    QString kindName;
    if (object.string(QStringLiteral("kind"), kindName)) {
        const auto it = std::find_if(ComponentKindNames.begin(), ComponentKindNames.end(),
                                     [&](const char *name) { return kindName == QLatin1String(name); });
        if (it == ComponentKindNames.end()) {
            object.fail(QStringLiteral("kind"),
                        QStringLiteral("unknown component kind \"%1\" (TestButton, TestCheckBox, TestRadioButton, "
                                       "TestEdit, TestLabel or TestImage)")
                            .arg(kindName));
        }
        // The position in ComponentKindNames is taken as the enumeration value, so both must keep
        // the same order.
        kind = ComponentKind(int(it - ComponentKindNames.begin()));
    }
    // Only earlier components of the same kind count: after two buttons and a label, the next
    // button starts as "Кнопка 2".
    ComponentRecord c = defaultComponent(kind, int(earlierKinds.count(kind)));

    const QString captionKey = QStringLiteral("caption");
    const QJsonValue caption = object.take(captionKey);
    if (!caption.isUndefined()) {
        QString text;
        // For these kinds a caption of 4 and one of "4" give the same bytes. toInt() returns 0 for
        // a fraction, so 4.5 does not compare equal and is refused.
        const bool numbered = kind == ComponentKind::Image || hasRichText(kind);
        if (caption.isString()) {
            text = caption.toString();
        } else if (numbered && caption.isDouble() && caption.toDouble() == caption.toInt()) {
            text = QString::number(caption.toInt());
        } else {
            object.fail(captionKey,
                        QStringLiteral("expected %1, got %2")
                            .arg(numbered ? QStringLiteral("a number or a string") : QStringLiteral("a string"),
                                 jsonTypeName(caption)));
        }
        // Checked only when the key is present; a default caption goes in unchecked.
        if (const auto fault = captionFault(kind, text, counts)) {
            object.fail(captionKey, *fault);
        }
        c.caption = storedText(object.diagnostics(), object.pathOf(captionKey), text);
    }
    packSimple(object, &c, ComponentFields);
    object.font(QStringLiteral("font"), c.font);
    object.font(QStringLiteral("fontOnEnter"), c.hoverFont);
    QString action;
    if (object.string(QStringLiteral("action"), action)) {
        // An explicit "" is allowed and stands for no action.
        if (!action.isEmpty() && action != QLatin1String("NextQ") && action != QLatin1String("Quit")) {
            object.fail(QStringLiteral("action"),
                        QStringLiteral("unknown action \"%1\" (\"NextQ\", \"Quit\" or \"\")").arg(action));
        }
        c.action = ShortString::fromText(action);
    }
    // Comes after kind, caption and action, because for an unknown kind, an invalid caption or an
    // unknown action it holds the bytes that replace them.
    RawPatch::read(object, componentLayout()).applyTo(&c);
    object.finish();
    return c;
}

QJsonObject unpackComponent(const ComponentRecord &component, const QList<ComponentKind> &earlierKinds,
                            const Counts &counts, Diagnostics &diagnostics, const QString &path)
{
    const ComponentKind stored = component.kind();
    const ComponentKind kind = readableKind(component);
    // Must be the record that packComponent() will start from, so it uses the same kind and the
    // same count of earlier ones.
    const ComponentRecord defaults = defaultComponent(kind, int(earlierKinds.count(kind)));
    QJsonObject out;
    // With no "kind" key packing makes a button, and "kind.text" in the raw object then puts the
    // stored name back.
    if (stored == ComponentKind::Unknown) {
        diagnostics.warn(
            childPath(path, QStringLiteral("kind")),
            QStringLiteral("unknown component kind \"%1\"; kept as raw bytes").arg(component.kindName.text()));
    } else {
        out.insert(QStringLiteral("kind"), QLatin1String(ComponentKindNames[std::size_t(kind)]));
    }
    if (!(component.caption == defaults.caption)) {
        const QString caption = textOf(component.caption);
        // packComponent() fails on such a caption, and it is run on `out` further down, so the key
        // has to be left out here.
        if (const auto fault = captionFault(kind, caption, counts)) {
            diagnostics.warn(childPath(path, QStringLiteral("caption")),
                             *fault + QStringLiteral("; kept as raw bytes"));
        } else {
            out.insert(QStringLiteral("caption"), caption);
        }
    }
    unpackSimple(out, &component, &defaults, ComponentFields);
    for (const auto &[key, font, fallback] :
         { std::tuple { "font", &component.font, &defaults.font },
           std::tuple { "fontOnEnter", &component.hoverFont, &defaults.hoverFont } }) {
        const QJsonObject f = fontToJson(*font, *fallback);
        if (!f.isEmpty()) {
            out.insert(QLatin1String(key), f);
        }
    }
    if (!(component.action == defaults.action)) {
        const QString action = textOf(component.action);
        // Only the words that packComponent() accepts are written; any other differing action is
        // kept as bytes.
        if (action == QLatin1String("NextQ") || action == QLatin1String("Quit")) {
            out.insert(QStringLiteral("action"), action);
        } else {
            diagnostics.warn(childPath(path, QStringLiteral("action")),
                             QStringLiteral("unknown action \"%1\"; kept as raw bytes").arg(action));
        }
    }
    JsonObject again(scratch(), out, QString());
    // Runs the complete packing code, checks included, so each key written above must be one that
    // it accepts.
    const ComponentRecord packed = packComponent(again, earlierKinds, counts);
    attachRaw(out, componentLayout(), &component, &packed);
    return out;
}

} // namespace zorvo::booktool
