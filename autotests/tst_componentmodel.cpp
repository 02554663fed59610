/*
 * Exercises the component model behind the question window: record defaults, list names, the links
 * between records and controls, pointer and key editing, inspector field rules and the RTF string
 * store. Data-driven tests come in pairs, where a slot ending in _data fills a table and its
 * namesake runs once per row, fetching inputs with QFETCH and comparing results with QTEST or
 * QCOMPARE. Tests of the links build their records and controls through a small helper that owns
 * the fake controls, while the link object holds plain pointers to them. Each test starts from
 * freshly built local objects, so no order between tests matters.
 */
#include "quiz/componentlinks.h"
#include "quiz/componentrules.h"
#include "quiz/inspectorrules.h"
#include "quiz/rtfstore.h"
#include "rtf/rtfcodec.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <vector>

using namespace zorvo;
using K = ComponentKind;

// QTest keeps table cells as metatype values, so a type used with addColumn and QFETCH needs a
// metatype. The macros have to stand at global scope and ahead of the first use of these types in
// a table.
Q_DECLARE_METATYPE(zorvo::ComponentKind)
Q_DECLARE_METATYPE(zorvo::EdgeZone)
Q_DECLARE_METATYPE(std::function<void(zorvo::ComponentRecord &)>)

namespace {

// Adds nothing to ComponentLink, so the links can be tested through the tag and recordIndex fields
// alone.
struct FakeControl : ComponentLink { };

// Records and fake controls linked as the question window links them.
struct LinkedWindow {
    // Holds bare pointers to the controls. A control handed back by takeComponent or takeControl
    // is still owned by the vector below, so a test must not delete it.
    ComponentLinks links;
    // Each control sits in its own heap allocation, so its address stays valid in links when this
    // vector grows.
    std::vector<std::unique_ptr<FakeControl>> owned;

    // Appends a record and attaches a control to it, and returns the record's index. The record
    // must go in first, because attachControl needs the index that appendRecord returns.
    int add(K kind, const QString &caption)
    {
        // The count is taken before the new control is attached, so the first control of a kind
        // gets number 0. That number only shapes the default caption, which the next line
        // replaces.
        ComponentRecord rec = newComponentRec(kind, 0, 0, links.controlCount(kind), questionWindowFontRecord());
        rec.caption.setText(caption);
        const int i = links.appendRecord(rec);
        owned.push_back(std::make_unique<FakeControl>());
        links.attachControl(i, owned.back().get());
        return i;
    }
    // Lists captions in record order, so a test can see which record moved into a deleted one's
    // place.
    QStringList captions() const
    {
        QStringList list;
        for (const ComponentRecord &r : links.records()) {
            list.append(r.caption.text());
        }
        return list;
    }
};

// A record at 10,20 with number 0 that belongs to no list yet; its controlIndex is still -1.
ComponentRecord recordOf(K kind)
{
    return newComponentRec(kind, 10, 20, 0, questionWindowFontRecord());
}

} // namespace

// QtTest finds the private slots through the meta-object and runs them in declaration order. The
// _data slots are not run as tests of their own; the name before the suffix must match the test
// exactly, or the table is not used.
class TestComponentModel : public QObject {
    Q_OBJECT

private slots:
    void newComponent_defaultsPerKind_data();
    void newComponent_defaultsPerKind();
    void listName_numbersWithinTheKind_data();
    void listName_numbersWithinTheKind();
    void captionIndex_namesOnlyListEntries_data();
    void captionIndex_namesOnlyListEntries();
    void radio_checkingOneClearsTheOthers();

    void sameDesign_everyStoredFieldButTheControlLink_data();
    void sameDesign_everyStoredFieldButTheControlLink();

    void links_deleteMovesTheLastRecordAndRepairsEveryLink_data();
    void links_deleteMovesTheLastRecordAndRepairsEveryLink();
    void links_removeControlOutOfRangeChangesNothing();
    void links_recordOfUnknownKindHasNoControl();

    void edgeZone_perKind_data();
    void edgeZone_perKind();
    void pointerMove_resizesDragsAndFreezes_data();
    void pointerMove_resizesDragsAndFreezes();
    void press_choosesResizeByThePointerShape();
    void keys_threeModifierStates_data();
    void keys_threeModifierStates();

    void inspector_fieldRules_data();
    void inspector_fieldRules();
    void inspector_refreshNormalisesTheRecord_data();
    void inspector_refreshNormalisesTheRecord();
    void inspector_loadAndApplyRoundTripUnchanged();

    void rtfStore_operations();
};

// The captions end in 2 because the test passes 2 as the number. Edit and label start with an
// empty caption and a white font colour, and an image starts with "-1", which names no picture in
// the list.
void TestComponentModel::newComponent_defaultsPerKind_data()
{
    QTest::addColumn<K>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("color");
    const int text = StoredColour::WindowText;
    QTest::newRow("button") << K::Button << QStringLiteral("Кнопка 2") << 75 << 25 << text;
    QTest::newRow("check box") << K::CheckBox << QStringLiteral("Чек бокс 2") << 97 << 17 << text;
    QTest::newRow("radio") << K::RadioButton << QStringLiteral("Радио кнопка 2") << 113 << 17 << text;
    QTest::newRow("edit") << K::Edit << QString() << 185 << 89 << StoredColour::White;
    QTest::newRow("label") << K::Label << QString() << 100 << 23 << StoredColour::White;
    QTest::newRow("image") << K::Image << QStringLiteral("-1") << 75 << 25 << text;
}

// The fields checked with QTEST vary by kind and come from the table; those checked with QCOMPARE
// are the same for each kind. The hover font is WindowText even for edit and label, whose normal
// font is white.
void TestComponentModel::newComponent_defaultsPerKind()
{
    QFETCH(K, kind);
    const ComponentRecord rec = newComponentRec(kind, 40, 60, 2, questionWindowFontRecord());
    QCOMPARE(rec.kind(), kind);
    QTEST(rec.caption.text(), "caption");
    QTEST(int(rec.width), "width");
    QTEST(int(rec.height), "height");
    QTEST(int(rec.font.color), "color");
    QCOMPARE(rec.left, 40);
    QCOMPARE(rec.top, 60);
    QCOMPARE(rec.hoverFont.color, StoredColour::WindowText);
    QCOMPARE(rec.font.name.text(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(rec.font.size, 8);
    QCOMPARE(rec.cursor, std::int16_t(0));
    QVERIFY(rec.hint.isEmpty());
    QVERIFY(rec.action.isEmpty());
    QCOMPARE(rec.checked, std::uint8_t(0));
    // A new record is not tied to a control; -1 marks that until it is attached.
    QCOMPARE(rec.controlIndex, -1);
}

// The name shows the position within the kind counted from 1, so controlIndex 4 gives № 5.
void TestComponentModel::listName_numbersWithinTheKind_data()
{
    QTest::addColumn<QByteArray>("kindName");
    QTest::addColumn<int>("controlIndex");
    QTest::addColumn<QString>("name");
    QTest::newRow("button") << QByteArray("TestButton") << 0 << QStringLiteral("Кнопка № 1");
    QTest::newRow("check box") << QByteArray("TestCheckBox") << 1 << QStringLiteral("Чек бокс № 2");
    QTest::newRow("radio") << QByteArray("TestRadioButton") << 2 << QStringLiteral("Радио Кнопка № 3");
    QTest::newRow("edit") << QByteArray("TestEdit") << 0 << QStringLiteral("Поле ввода № 1");
    QTest::newRow("label") << QByteArray("TestLabel") << 4 << QStringLiteral("Надпись № 5");
    QTest::newRow("image") << QByteArray("TestImage") << 0 << QStringLiteral("Рисунок № 1");
    // Differs from the known "TestCheckBox" only by a small b, so kind names are matched with
    // regard to case. An unmatched name is shown as it is stored, without a number.
    QTest::newRow("unknown kind") << QByteArray("TestCheckbox") << 0 << QStringLiteral("TestCheckbox");
}

// The kind name is stored as raw text rather than through setKind, since the table also holds a
// name that belongs to no kind.
void TestComponentModel::listName_numbersWithinTheKind()
{
    QFETCH(QByteArray, kindName);
    QFETCH(int, controlIndex);
    ComponentRecord rec;
    rec.kindName.setRawText(kindName);
    rec.controlIndex = controlIndex;
    QTEST(componentListName(rec), "name");
}

void TestComponentModel::captionIndex_namesOnlyListEntries_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index"); // -1: names none
    QTest::newRow("first") << QStringLiteral("0") << 3 << 0;
    QTest::newRow("last") << QStringLiteral("2") << 3 << 2;
    // Valid indexes run from 0 to count - 1, so with 3 entries the caption "3" is already one too
    // far.
    QTest::newRow("beyond") << QStringLiteral("3") << 3 << -1;
    QTest::newRow("empty") << QString() << 3 << -1;
    QTest::newRow("default picture") << QStringLiteral("-1") << 3 << -1;
    // The whole caption has to be a number; the leading 1 is not picked out.
    QTest::newRow("not a number") << QStringLiteral("1a") << 3 << -1;
    // Too large even for 64 bits. Overflow has to give no index, not a wrapped value that might
    // fall inside the list.
    QTest::newRow("huge") << QStringLiteral("99999999999999999999") << 3 << -1;
    QTest::newRow("empty list") << QStringLiteral("0") << 0 << -1;
}

void TestComponentModel::captionIndex_namesOnlyListEntries()
{
    QFETCH(QString, caption);
    QFETCH(int, count);
    QFETCH(int, index);
    const auto got = captionListIndex(ShortString::fromText(caption), count);
    // The result is an optional, and having no value is mapped to -1 to match the table.
    QCOMPARE(got.value_or(-1), index);
}

void TestComponentModel::radio_checkingOneClearsTheOthers()
{
    // Two radio buttons and a check box are checked at the start, so the test shows both that
    // another radio is cleared and that a different kind is left alone.
    ComponentRecords list { recordOf(K::RadioButton), recordOf(K::CheckBox), recordOf(K::RadioButton),
                            recordOf(K::RadioButton) };
    list[0].checked = 1;
    list[1].checked = 1;
    list[2].checked = 1;
    // The index is a position in the whole record list, not within the radio buttons: 2 is the
    // second radio here.
    clearOtherRadioChecks(list, 2);
    QCOMPARE(list[0].checked, std::uint8_t(0));
    QCOMPARE(list[1].checked, std::uint8_t(1)); // check boxes are not in the group
    QCOMPARE(list[2].checked, std::uint8_t(1));
    QCOMPARE(list[3].checked, std::uint8_t(0));
}

void TestComponentModel::links_deleteMovesTheLastRecordAndRepairsEveryLink_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("captions");
    // Captions in the order of the button list, which is separate from the record order. Deleting
    // record 0 leaves records b2 c0 b1 e0 but buttons b2 b1.
    QTest::addColumn<QStringList>("buttonCaptions");
    // b0 c0 b1 e0 b2: deleting moves the last record into the hole, and the
    // last button into the deleted button's place.
    QTest::newRow("first") << 0 << QStringList { "b2", "c0", "b1", "e0" } << QStringList { "b2", "b1" };
    // Record 2 is button 1. b2 takes over both places, so its record index goes from 4 to 2 and
    // its tag from 2 to 1.
    QTest::newRow("middle button") << 2 << QStringList { "b0", "c0", "b2", "e0" } << QStringList { "b0", "b2" };
    // The deleted record is an edit, so the button list keeps its order. Still, b2 moves from
    // record 4 to record 3, and its control has to learn the new index.
    QTest::newRow("other kind") << 3 << QStringList { "b0", "c0", "b1", "b2" } << QStringList { "b0", "b1", "b2" };
    // The deleted record is itself the last one, so nothing moves.
    QTest::newRow("last") << 4 << QStringList { "b0", "c0", "b1", "e0" } << QStringList { "b0", "b1" };
    // Five records have indexes 0 to 4, so 5 is the first invalid one and must leave both lists as
    // they were.
    QTest::newRow("out of range") << 5 << QStringList { "b0", "c0", "b1", "e0", "b2" }
                                  << QStringList { "b0", "b1", "b2" };
}

void TestComponentModel::links_deleteMovesTheLastRecordAndRepairsEveryLink()
{
    QFETCH(int, deleted);
    QFETCH(QStringList, buttonCaptions);
    LinkedWindow w;
    w.add(K::Button, "b0");
    w.add(K::CheckBox, "c0");
    w.add(K::Button, "b1");
    w.add(K::Edit, "e0");
    w.add(K::Button, "b2");
    // Fetched before the deletion, because afterwards the same index names the record that moved
    // in. In the out-of-range row the two calls must agree as well.
    ComponentLink *own = w.links.controlOf(deleted);

    ComponentLink *taken = w.links.takeComponent(deleted);

    QCOMPARE(taken, own);
    QVERIFY(w.links.consistent());
    QTEST(w.captions(), "captions");
    QStringList buttons;
    // Follows each link both ways: the tag must equal the control's place in its kind's list, and
    // recordIndex must lead to the record with the expected caption. A link left stale by the move
    // would show up here.
    for (int c = 0; c < w.links.controlCount(K::Button); ++c) {
        const ComponentLink *control = w.links.control(K::Button, c);
        QCOMPARE(control->tag, c);
        buttons.append(w.links.records().at(control->recordIndex).caption.text());
    }
    QCOMPARE(buttons, buttonCaptions);
}

// With one label, 1 is just past the end and -1 is below the start, and the unknown kind has no
// control to give. Each call returns null, and the count shows that the label stayed.
void TestComponentModel::links_removeControlOutOfRangeChangesNothing()
{
    LinkedWindow w;
    w.add(K::Label, "l0");
    QCOMPARE(w.links.takeControl(K::Label, 1), nullptr);
    QCOMPARE(w.links.takeControl(K::Label, -1), nullptr);
    QCOMPARE(w.links.takeControl(K::Unknown, 0), nullptr);
    QCOMPARE(w.links.controlCount(K::Label), 1);
    QVERIFY(w.links.consistent());
}

// A record whose kind name is not known can stand in the list without a control. The test puts one
// between two images, so deleting it also moves a linked record.
void TestComponentModel::links_recordOfUnknownKindHasNoControl()
{
    LinkedWindow w;
    w.add(K::Image, "i0");
    ComponentRecord odd = recordOf(K::Button);
    odd.kindName.setRawText("TestMemo");
    // The same index as the first image's control. A lookup that trusted controlIndex without
    // checking the kind could return or remove that control.
    odd.controlIndex = 0;
    const int i = w.links.appendRecord(odd);
    w.add(K::Image, "i1");
    QCOMPARE(w.links.controlOf(i), nullptr);
    QVERIFY(w.links.consistent());
    // Null here means there was no control to hand back, not that the call did nothing: the record
    // is gone, and i1 has moved from index 2 to 1.
    QCOMPARE(w.links.takeComponent(i), nullptr);
    QVERIFY(w.links.consistent());
    QCOMPARE(w.captions(), (QStringList { "i0", "i1" }));
}

using RecordChange = std::function<void(ComponentRecord &)>;

// Each row changes one thing in a copy of a record and says whether the two still count as the
// same design. A new stored field in ComponentRecord needs a row here, or nothing checks that it
// is compared.
void TestComponentModel::sameDesign_everyStoredFieldButTheControlLink_data()
{
    QTest::addColumn<RecordChange>("change");
    QTest::addColumn<bool>("same");
    // The parameter type turns each lambda into a RecordChange before it is streamed; a bare
    // lambda would have its own type and not fit the column.
    const auto row = [](const char *name, RecordChange change, bool same) { QTest::newRow(name) << change << same; };
    // controlIndex only ties a record to its control, so a difference there is no change to the
    // design.
    row(
        "the control link", [](ComponentRecord &r) { r.controlIndex = 7; }, true);
    // The caption is far shorter than 200 bytes, so this byte lies beyond its end. Texts must
    // therefore be compared by their content, not by their whole buffers.
    row(
        "bytes past a text's end", [](ComponentRecord &r) { r.caption.bytes[200] = 'x'; }, true);
    row(
        "kind", [](ComponentRecord &r) { r.setKind(K::Label); }, false);
    row(
        "caption", [](ComponentRecord &r) { r.caption.setText(QStringLiteral("нет")); }, false);
    row(
        "hint", [](ComponentRecord &r) { r.hint.setText(QStringLiteral("?")); }, false);
    row(
        "cursor", [](ComponentRecord &r) { r.cursor = -21; }, false);
    row(
        "left", [](ComponentRecord &r) { ++r.left; }, false);
    row(
        "top", [](ComponentRecord &r) { ++r.top; }, false);
    row(
        "width", [](ComponentRecord &r) { ++r.width; }, false);
    row(
        "height", [](ComponentRecord &r) { ++r.height; }, false);
    row(
        "font size", [](ComponentRecord &r) { ++r.font.size; }, false);
    row(
        "font colour", [](ComponentRecord &r) { r.font.color = 0xFF; }, false);
    row(
        "font face", [](ComponentRecord &r) { r.font.name.setText(QStringLiteral("Arial")); }, false);
    row(
        "font style", [](ComponentRecord &r) { r.font.style = 1; }, false);
    row(
        "font charset", [](ComponentRecord &r) { r.font.charset = 204; }, false);
    row(
        "hover font", [](ComponentRecord &r) { ++r.hoverFont.size; }, false);
    row(
        "action", [](ComponentRecord &r) { r.action.setText(QStringLiteral("NextQ")); }, false);
    row(
        "answer key", [](ComponentRecord &r) { r.checked = 1; }, false);
}

// The change is tried on a single record and then on the second entry of a list, which a
// comparison that stopped after the first entry would miss.
void TestComponentModel::sameDesign_everyStoredFieldButTheControlLink()
{
    QFETCH(RecordChange, change);
    QFETCH(bool, same);
    const ComponentRecord record = newComponentRec(K::CheckBox, 10, 20, 0, FontRecord());
    ComponentRecord other = record;
    change(other);
    QCOMPARE(sameDesign(record, other), same);
    QCOMPARE(sameDesign(ComponentRecords { record, record }, ComponentRecords { record, other }), same);
    // Lists differ by their length and their order too.
    QVERIFY(!sameDesign(ComponentRecords { record }, ComponentRecords { record, record }));
    // The same two records swapped: equal contents in another order are a different design.
    ComponentRecord label = newComponentRec(K::Label, 0, 0, 0, FontRecord());
    QVERIFY(!sameDesign(ComponentRecords { record, label }, ComponentRecords { label, record }));
}

void TestComponentModel::edgeZone_perKind_data()
{
    QTest::addColumn<K>("kind");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<EdgeZone>("zone");
    // Every bounds are 100 x 50.
    for (const K kind : { K::Button, K::CheckBox, K::RadioButton, K::Image }) {
        // The names array is indexed by the enum value, and the kind's name goes into the row name
        // to keep rows apart.
        const QByteArray name = ComponentKindNames[std::size_t(kind)];
        QTest::newRow(QByteArray(name + " last column").constData()) << kind << 99 << 10 << EdgeZone::Right;
        QTest::newRow(QByteArray(name + " last row").constData()) << kind << 10 << 49 << EdgeZone::Bottom;
        // The corner lies in both zones, and the right edge wins.
        QTest::newRow(QByteArray(name + " corner").constData()) << kind << 99 << 49 << EdgeZone::Right;
        QTest::newRow(QByteArray(name + " inside").constData()) << kind << 98 << 48 << EdgeZone::None;
    }
    // An edit's zone is not at its outermost pixels: it reacts at 93, which is 100 - 7, and at 43,
    // which is 50 - 7, but not in the last column, 99.
    QTest::newRow("edit right") << K::Edit << 93 << 10 << EdgeZone::Right;
    QTest::newRow("edit bottom") << K::Edit << 10 << 43 << EdgeZone::Bottom;
    QTest::newRow("edit last column") << K::Edit << 99 << 10 << EdgeZone::None;
    // A label's zone begins 3 pixels before the edge, at 97 and 47; one pixel further in, at 96
    // and 46, there is none.
    QTest::newRow("label right") << K::Label << 97 << 10 << EdgeZone::Right;
    QTest::newRow("label bottom") << K::Label << 10 << 47 << EdgeZone::Bottom;
    QTest::newRow("label inside") << K::Label << 96 << 46 << EdgeZone::None;
}

void TestComponentModel::edgeZone_perKind()
{
    QFETCH(K, kind);
    QFETCH(int, x);
    QFETCH(int, y);
    QTEST(edgeZoneAt(kind, x, y, { 0, 0, 100, 50 }), "zone");
}

// The drag start and flags set up the state as a press would leave it. Pointer positions are
// relative to the control: x 99 is the last column of a control that is 100 wide, although its
// left side is at 10.
void TestComponentModel::pointerMove_resizesDragsAndFreezes_data()
{
    QTest::addColumn<K>("kind");
    QTest::addColumn<int>("dragX");
    QTest::addColumn<int>("dragY");
    QTest::addColumn<bool>("resizingWidth");
    QTest::addColumn<bool>("resizingHeight");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("bounds"); // after the move, from 10,20 100x50
    QTest::addColumn<int>("cursor");
    const int own = -21; // the record's pointer shape
    // The new width is the pointer's x itself, 130. Adding the distance moved since the press, 130
    // - 99, to the old width would give 131.
    QTest::newRow("width") << K::Button << 99 << 5 << true << false << false << QPoint(130, 5) << QRect(10, 20, 130, 50)
                           << own;
    // The 7 pixels between an edit's zone and its edge are added back: 130 + 7 = 137.
    QTest::newRow("edit width") << K::Edit << 93 << 5 << true << false << false << QPoint(130, 5)
                                << QRect(10, 20, 137, 50) << own;
    // A label adds its 3 pixels in the same way: 60 + 3 = 63.
    QTest::newRow("label height") << K::Label << 5 << 47 << false << true << false << QPoint(5, 60)
                                  << QRect(10, 20, 100, 63) << own;
    QTest::newRow("frozen width") << K::Button << 99 << 5 << true << false << true << QPoint(130, 5)
                                  << QRect(10, 20, 100, 50) << own;
    // The control moves by the pointer's distance from the press point: 8 - 5 = 3 and 10 - 6 = 4,
    // so 10,20 becomes 13,24.
    QTest::newRow("drag") << K::CheckBox << 5 << 6 << false << false << false << QPoint(8, 10) << QRect(13, 24, 100, 50)
                          << own;
    QTest::newRow("frozen drag") << K::CheckBox << 5 << 6 << false << false << true << QPoint(8, 10)
                                 << QRect(10, 20, 100, 50) << own;
    // A start x of 0 does not drag, even though the start y is set.
    QTest::newRow("press at x 0") << K::Image << 0 << 6 << false << false << false << QPoint(8, 10)
                                  << QRect(10, 20, 100, 50) << own;
    // A key press with modifiers leaves the start at 0,0, so a pointer move at that time must not
    // shift the control.
    QTest::newRow("keyboard move") << K::Edit << 0 << 0 << false << false << false << QPoint(8, 10)
                                   << QRect(10, 20, 100, 50) << own;
    // A start of -1,-1 means that nothing is under way; moving over an edge then only changes the
    // pointer shape.
    QTest::newRow("hover right edge") << K::Button << -1 << -1 << false << false << false << QPoint(99, 10)
                                      << QRect(10, 20, 100, 50) << int(HSplitCursor);
    // Freeze blocks moving and resizing but not the splitter shape at the edge.
    QTest::newRow("frozen bottom edge") << K::Button << -1 << -1 << false << false << true << QPoint(10, 49)
                                        << QRect(10, 20, 100, 50) << int(VSplitCursor);
}

void TestComponentModel::pointerMove_resizesDragsAndFreezes()
{
    QFETCH(K, kind);
    QFETCH(int, dragX);
    QFETCH(int, dragY);
    QFETCH(bool, resizingWidth);
    QFETCH(bool, resizingHeight);
    QFETCH(bool, frozen);
    QFETCH(QPoint, pointer);
    QFETCH(QRect, bounds);
    ComponentEditState state;
    state.dragStartX = dragX;
    state.dragStartY = dragY;
    state.resizingWidth = resizingWidth;
    state.resizingHeight = resizingHeight;
    state.frozen = frozen;
    const PointerMoveOutcome out
        = editorPointerMove(state, kind, pointer.x(), pointer.y(), { 10, 20, 100, 50 }, -21, -21);
    QCOMPARE(QRect(out.bounds.left, out.bounds.top, out.bounds.width, out.bounds.height), bounds);
    QTEST(int(out.cursor), "cursor");
}

// editorLeftPress returns true when the press should select the component. One state object runs
// through the whole sequence, so each release has to bring it back to idle before the next press.
void TestComponentModel::press_choosesResizeByThePointerShape()
{
    ComponentEditState state;
    // In the edge zone with the splitter shown: a width resize, no selection.
    QVERIFY(!editorLeftPress(state, K::Button, 99, 5, { 0, 0, 100, 50 }, HSplitCursor));
    QVERIFY(state.resizingWidth);
    QCOMPARE(state.dragStartX, 99);
    editorLeftRelease(state);
    QVERIFY(state.idle());
    QVERIFY(!state.resizingWidth);
    // Inside: a selection and a move.
    QVERIFY(editorLeftPress(state, K::Button, 30, 5, { 0, 0, 100, 50 }, 0));
    QVERIFY(!state.resizingWidth && !state.resizingHeight);
    editorLeftRelease(state);
    // The shape decides, not the position.
    QVERIFY(editorLeftPress(state, K::Button, 30, 5, { 0, 0, 100, 50 }, VSplitCursor));
    QVERIFY(state.resizingHeight);
}

// Shift changes the size by 1 pixel, Ctrl moves by 1, and both together move by 5. Expected
// dragStart is 0 where the modifiers count as an editing state and -1 where they do not.
void TestComponentModel::keys_threeModifierStates_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QRect>("bounds"); // from 10,20 100x50
    QTest::addColumn<int>("dragStart");
    QTest::newRow("shift right") << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << QRect(10, 20, 101, 50) << 0;
    QTest::newRow("shift up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QRect(10, 20, 100, 49)
                              << 0;
    QTest::newRow("ctrl right") << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << QRect(11, 20, 100, 50) << 0;
    QTest::newRow("ctrl up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ControlModifier) << QRect(10, 19, 100, 50)
                             << 0;
    QTest::newRow("shift ctrl right") << int(Qt::Key_Right)
                                      << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
                                      << QRect(15, 20, 100, 50) << 0;
    QTest::newRow("shift ctrl down") << int(Qt::Key_Down)
                                     << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
                                     << QRect(10, 25, 100, 50) << 0;
    // Without modifiers the arrow key does nothing, and the state stays idle at -1.
    QTest::newRow("arrow alone") << int(Qt::Key_Right) << Qt::KeyboardModifiers() << QRect(10, 20, 100, 50) << -1;
    QTest::newRow("alt ctrl") << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ControlModifier)
                              << QRect(10, 20, 100, 50) << -1;
    // Qt adds KeypadModifier to keys from the keypad, so it has to be ignored when the modifiers
    // are compared; otherwise Ctrl with such an arrow would match no state.
    QTest::newRow("keypad arrow") << int(Qt::Key_Left)
                                  << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)
                                  << QRect(9, 20, 100, 50) << 0;
    // The modifiers alone set the drag start to 0; the key only decides whether the bounds change.
    QTest::newRow("other key") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier) << QRect(10, 20, 100, 50)
                               << 0;
}

void TestComponentModel::keys_threeModifierStates()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QRect, bounds);
    QFETCH(int, dragStart);
    ComponentEditState state;
    state.frozen = true; // the keyboard ignores Freeze
    editorKeyPress(state, modifiers);
    QCOMPARE(state.dragStartX, dragStart);
    // A value that neither outcome uses, so the checks below prove that the release sets both
    // coordinates itself and does not just keep what the press left.
    state.dragStartX = state.dragStartY = 7;
    const ComponentBounds b = editorKeyRelease(state, key, modifiers, { 10, 20, 100, 50 });
    QCOMPARE(QRect(b.left, b.top, b.width, b.height), bounds);
    QCOMPARE(state.dragStartX, dragStart);
    QCOMPARE(state.dragStartY, dragStart);
}

// Numeric fields drop everything but digits, and an empty result becomes 0. A caption is free text
// except for edit and label, where it is an index into the RTF strings.
void TestComponentModel::inspector_fieldRules_data()
{
    QTest::addColumn<int>("field"); // 0 numeric, 1 caption
    QTest::addColumn<K>("kind");
    QTest::addColumn<int>("rtfCount");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("pasted digit letter digit") << 0 << K::Button << 0 << QStringLiteral("1a2") << QStringLiteral("12");
    QTest::newRow("cleared number") << 0 << K::Button << 0 << QString() << QStringLiteral("0");
    QTest::newRow("minus sign") << 0 << K::Button << 0 << QStringLiteral("-12") << QStringLiteral("12");
    QTest::newRow("only letters") << 0 << K::Button << 0 << QStringLiteral("ab") << QStringLiteral("0");
    QTest::newRow("caption any text") << 1 << K::CheckBox << 0 << QStringLiteral("Да, 12!")
                                      << QStringLiteral("Да, 12!");
    // An image's caption is not filtered, so the minus sign survives here although a numeric field
    // would drop it.
    QTest::newRow("picture index kept") << 1 << K::Image << 0 << QStringLiteral("-1") << QStringLiteral("-1");
    QTest::newRow("rtf in range") << 1 << K::Edit << 3 << QStringLiteral("2") << QStringLiteral("2");
    // Three strings have indexes 0 to 2; an index beyond them clears the field instead of being
    // cut down to 2.
    QTest::newRow("rtf beyond") << 1 << K::Edit << 3 << QStringLiteral("5") << QString();
    QTest::newRow("rtf digits only") << 1 << K::Label << 3 << QStringLiteral("x1") << QStringLiteral("1");
    QTest::newRow("rtf with no strings") << 1 << K::Label << 0 << QStringLiteral("0") << QString();
    QTest::newRow("rtf empty stays") << 1 << K::Edit << 0 << QString() << QString();
    // Does not fit in 32 bits, and must be cleared like any other index out of range.
    QTest::newRow("rtf huge") << 1 << K::Edit << 3 << QStringLiteral("99999999999") << QString();
}

void TestComponentModel::inspector_fieldRules()
{
    QFETCH(int, field);
    QFETCH(K, kind);
    QFETCH(int, rtfCount);
    QFETCH(QString, typed);
    const QString kept = field == 0 ? numericFieldText(typed) : captionFieldText(typed, kind, rtfCount);
    QTEST(kept, "kept");
}

// Shows what a record looks like after passing through the inspector once. Plain literals can be
// used in the QString columns because QTest converts const char pointers to QString.
void TestComponentModel::inspector_refreshNormalisesTheRecord_data()
{
    QTest::addColumn<K>("kind");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("leftAfter");
    QTest::addColumn<QString>("captionAfter");
    QTest::addColumn<QString>("actionAfter");
    QTest::addColumn<int>("cursorAfter");
    // The minus sign is dropped by the digit filter, so -12 becomes 12 and not 0.
    QTest::newRow("negative left") << K::Button << -12 << "OK"
                                   << "NextQ" << -21 << 12 << "OK"
                                   << "NextQ" << -21;
    QTest::newRow("rtf beyond store") << K::Edit << 5 << "7"
                                      << "" << 0 << 5 << ""
                                      << "" << 0;
    QTest::newRow("rtf in store") << K::Label << 5 << "1"
                                  << "" << 0 << 5 << "1"
                                  << "" << 0;
    // "Next" is not a known action and is cleared, while "NextQ" and "Quit" in the other rows are
    // kept.
    QTest::newRow("unknown action") << K::Button << 5 << "OK"
                                    << "Next" << 0 << 5 << "OK"
                                    << "" << 0;
    // Unlike an unknown action, a cursor value that the inspector does not offer is kept.
    QTest::newRow("cursor not offered") << K::Image << 5 << "-1"
                                        << "" << -5 << 5 << "-1"
                                        << "" << -5;
    // The largest 32-bit int has to survive the trip through text without overflow.
    QTest::newRow("huge left") << K::Button << 2147483647 << "OK"
                               << "Quit" << 0 << 2147483647 << "OK"
                               << "Quit" << 0;
}

void TestComponentModel::inspector_refreshNormalisesTheRecord()
{
    QFETCH(K, kind);
    QFETCH(int, left);
    QFETCH(QString, caption);
    QFETCH(QString, action);
    QFETCH(int, cursor);
    ComponentRecord rec = recordOf(kind);
    rec.left = left;
    rec.caption.setText(caption);
    rec.action.setText(action);
    rec.cursor = std::int16_t(cursor);
    // Loads the fields as if the store held 2 RTF strings, so index 1 is valid and 7 is not, then
    // writes them back into the same record.
    applyInspectorFields(loadInspectorFields(rec, 2), rec);
    QTEST(int(rec.left), "leftAfter");
    QTEST(rec.caption.text(), "captionAfter");
    QTEST(rec.action.text(), "actionAfter");
    QTEST(int(rec.cursor), "cursorAfter");
}

// Opening a valid record in the inspector and applying it must change nothing. The string count of
// 0 does no harm, because a radio button's caption is not an RTF index.
void TestComponentModel::inspector_loadAndApplyRoundTripUnchanged()
{
    ComponentRecord rec = recordOf(K::RadioButton);
    rec.hint.setText(QStringLiteral("подсказка"));
    rec.cursor = -14;
    rec.checked = 1;
    rec.font.style = StyleBold | StyleUnderline;
    rec.hoverFont.color = StoredColour::fromRgb(255, 0, 0);
    ComponentRecord after = rec;
    applyInspectorFields(loadInspectorFields(rec, 0), after);
    // Compares raw memory, which is stricter than sameDesign: the control link and the bytes past
    // each text's end must be unchanged too.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&after), sizeof after),
             QByteArray(reinterpret_cast<const char *>(&rec), sizeof rec));
}

void TestComponentModel::rtfStore_operations()
{
    QList<RtfDocument> strings;
    // The store works directly on the caller's list, as the check that strings is empty after
    // clear shows. The list must outlive the store.
    RtfStore store(strings);
    QCOMPARE(store.count(), 0);
    QCOMPARE(store.append(), 0);
    QCOMPARE(store.append(), 1);
    QCOMPARE(store.count(), 2);

    QTextDocument written;
    QTextCursor cursor(&written);
    cursor.insertText(QStringLiteral("Столица "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Франции"), bold);
    // Writing replaces an existing entry only. Index 2 is one past the end, so that write fails
    // and the count stays at 2.
    QVERIFY(store.write(1, written));
    QVERIFY(!store.write(2, written));
    QCOMPARE(store.count(), 2);
    QVERIFY(store.entry(0)->isEmpty());
    QCOMPARE(rtfPlainText(*store.entry(1)), QStringLiteral("Столица Франции"));

    QTextDocument read;
    // Text that was there before, to show that a successful read replaces the content and does not
    // add to it.
    read.setPlainText(QStringLiteral("старое"));
    QVERIFY(store.read(1, read));
    QCOMPARE(read.toPlainText(), QStringLiteral("Столица Франции"));
    QTextCursor at(&read);
    // The first run, with its space, is 8 characters long, and charFormat describes the character
    // before the cursor. Position 10 therefore tests the second letter of the bold word.
    at.setPosition(10);
    QVERIFY(at.charFormat().fontWeight() >= QFont::Bold);
    QVERIFY(store.read(0, read)); // an empty document reads as empty
    QVERIFY(read.isEmpty());
    // A failed read must leave the target document alone, so it gets new text first and is
    // compared after both bad indexes.
    read.setPlainText(QStringLiteral("остаётся"));
    QVERIFY(!store.read(2, read));
    QVERIFY(!store.read(-1, read));
    QCOMPARE(read.toPlainText(), QStringLiteral("остаётся"));
    QCOMPARE(store.entry(2), nullptr);

    store.clear();
    QCOMPARE(store.count(), 0);
    QVERIFY(strings.isEmpty());
    // Numbering starts again at 0 after a clear.
    QCOMPARE(store.append(), 0);
}

// Supplies main, which runs the slots. The moc output is included below because a class with
// Q_OBJECT that is defined in a .cpp has its meta-object code compiled into that same unit.
QTEST_MAIN(TestComponentModel)
#include "tst_componentmodel.moc"
