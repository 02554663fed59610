/*
 * Drives the components of a question window with simulated mouse and keyboard events and checks
 * what becomes of them, both in the editor and during a test. A typical case builds a rig, places
 * a component, shows the window, sends the events, and then compares the live widget with its
 * stored record. The two are checked apart because a resize with the mouse reaches the record only
 * on release. Clearing session.editingTests switches an open window from editing to running, so
 * some cases check both modes on one rig.
 */
#include "modalhelper.h"
#include "questionfixture.h"

#include <QSignalSpy>

using namespace zorvo;
using namespace zorvo::testing;
using K = ComponentKind;

// Lets the kind serve as a column type in the test tables. The macro has to stand at global scope,
// outside any namespace.
Q_DECLARE_METATYPE(zorvo::ComponentKind)

namespace {

// Counts how often the window asks whether it may close and answers with allowClose. The count
// tells a close that the window refused by itself, where it stays the same, from one that this
// rule refused.
struct FakeRun : QuestionCloseRule {
    int closeRequests = 0;
    bool allowClose = true;
    bool questionWindowCloseRequested() override
    {
        ++closeRequests;
        return allowClose;
    }
};

Qt::CursorShape shapeOn(const TestComponent *c)
{
    return c->mouseSurface()->cursor().shape();
}

// Moves the pointer over the component with no button down.
void hover(TestComponent *c, QPoint p)
{
    QTest::mouseMove(c->mouseSurface(), p);
}

// Leaves the button down so that a test can look at the state in mid drag; the caller has to send
// the release. Both points are in the surface's own coordinates, which travel with the component.
void drag(TestComponent *c, QPoint from, QPoint to)
{
    QTest::mousePress(c->mouseSurface(), Qt::LeftButton, {}, from);
    QTest::mouseMove(c->mouseSurface(), to);
}

void addKindRows()
{
    QTest::addColumn<K>("kind");
    // The index serves both as the enum value and as the place in the name table, so the two must
    // keep the same order. A kind numbered 6 or above gets no row until this bound is raised.
    for (int k = 0; k < 6; ++k) {
        QTest::newRow(ComponentKindNames[std::size_t(k)]) << K(k);
    }
}

} // namespace

// Qt Test finds the private slots by introspection and takes the rows for a test from the slot of
// the same name plus _data, so the two must be renamed together.
class TestComponents : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    // Runs after each data row, also when the row has failed, so an answer still pending cannot
    // reach the next one.
    void cleanup() { cancelPendingAnswers(); }

    void edgeZones_showTheSplittersPerKind_data() { addKindRows(); }
    void edgeZones_showTheSplittersPerKind();
    void rightEdge_resizesTheWidthWithThePointer_data();
    void rightEdge_resizesTheWidthWithThePointer();
    void bottomEdge_resizesTheHeight();
    void drag_keepsTheGrabbedPointUnderThePointer_data() { addKindRows(); }
    void drag_keepsTheGrabbedPointUnderThePointer();
    void freeze_stopsTheMouseButNotTheKeyboard();
    void keys_threeModifierStates_data();
    void keys_threeModifierStates();
    void focusLock_keepsAComponentMovedByKeys_data();
    void focusLock_keepsAComponentMovedByKeys();
    void hoverFont_neverReachesTheRecord();
    void buttonActions_onlyDuringATest_data();
    void buttonActions_onlyDuringATest();
    void closeBox_refusedWhileEditing();
    void richText_duringATestTakesNoFocusNorText();
};

void TestComponents::edgeZones_showTheSplittersPerKind()
{
    QFETCH(K, kind);
    QuestionWindowRig w;
    TestComponent *c = w.place(kind, 30, 30);
    ComponentRecord r = w.rec(c);
    // The record is a copy, so the cursor takes effect only through applyComponentRecord. A cursor
    // of its own lets the test tell "no splitter" from a plain default arrow.
    r.cursor = -21; // the hand
    w.form->applyComponentRecord(c->recordIndex, r);
    QVERIFY(w.show());
    const int offset = c->traits().edgeOffset;

    hover(c, rightEdge(c, 4));
    QCOMPARE(shapeOn(c), Qt::SplitHCursor);
    hover(c, bottomEdge(c, 4));
    QCOMPARE(shapeOn(c), Qt::SplitVCursor);
    // This point lies in both zones, and the right edge wins over the bottom one.
    hover(c, QPoint(c->widget()->width() - offset, c->widget()->height() - offset)); // the corner
    QCOMPARE(shapeOn(c), Qt::SplitHCursor);
    // One pixel left of the zone, which starts at width - offset: with a width of 75 and an offset
    // of 5, x = 70 would show the splitter and x = 69 the hand.
    hover(c, QPoint(c->widget()->width() - offset - 1, 4));
    QCOMPARE(shapeOn(c), Qt::PointingHandCursor);
    // The splitters are only shown on the surface; the component's own cursor code must survive
    // them.
    QCOMPARE(c->cursorCode(), std::int16_t(-21));

    // During a test the edges are plain.
    w.state->session.editingTests = false;
    hover(c, rightEdge(c, 4));
    QCOMPARE(shapeOn(c), Qt::PointingHandCursor);
}

void TestComponents::rightEdge_resizesTheWidthWithThePointer_data()
{
    QTest::addColumn<K>("kind");
    QTest::newRow("button") << K::Button;
    QTest::newRow("edit") << K::Edit;
    QTest::newRow("label") << K::Label;
}

void TestComponents::rightEdge_resizesTheWidthWithThePointer()
{
    QFETCH(K, kind);
    QuestionWindowRig w;
    TestComponent *c = w.place(kind, 30, 30);
    QVERIFY(w.show());
    const int resize = c->traits().resizeOffset;
    const QPoint edge = rightEdge(c, 4);
    hover(c, edge);
    drag(c, edge, edge + QPoint(1, 0));
    // The width follows from the pointer's x plus the kind's resize offset. The left side stays
    // put, so x keeps its meaning while the component grows.
    QCOMPARE(c->widget()->width(), edge.x() + 1 + resize);
    // The 40 counts from the original edge, not from the last move, so the width ends at 40 past
    // it and not 41. The 3 pixels of vertical travel must not matter.
    QTest::mouseMove(c->mouseSurface(), edge + QPoint(40, 3));
    QCOMPARE(c->widget()->width(), edge.x() + 40 + resize);
    QCOMPARE(c->widget()->pos(), QPoint(30, 30)); // a resize does not move
    // In mid drag only the widget has changed; the release below writes the new width to the
    // record.
    QVERIFY(w.rec(c).width != c->widget()->width());
    QTest::mouseRelease(c->mouseSurface(), Qt::LeftButton, {}, edge + QPoint(40, 3));
    QCOMPARE(w.rec(c).width, edge.x() + 40 + resize);
    QVERIFY(w.form->editState().idle());
    QVERIFY(!w.form->editState().resizingWidth);
}

void TestComponents::bottomEdge_resizesTheHeight()
{
    QuestionWindowRig w;
    TestComponent *box = w.place(K::CheckBox, 30, 30);
    TestComponent *image = w.place(K::Image, 200, 30);
    QVERIFY(w.show());
    const QPoint edge = bottomEdge(box, 20);
    hover(box, edge);
    drag(box, edge, edge + QPoint(0, 25));
    QTest::mouseRelease(box->mouseSurface(), Qt::LeftButton, {}, edge + QPoint(0, 25));
    // The height is the pointer's y with no offset added, unlike the width.
    QCOMPARE(w.rec(box).height, edge.y() + 25);
    QCOMPARE(w.rec(box).width, 97);

    // A picture keeps its picture's size.
    const QPoint bottom = bottomEdge(image, 20);
    hover(image, bottom);
    drag(image, bottom, bottom + QPoint(0, 25));
    QTest::mouseRelease(image->mouseSurface(), Qt::LeftButton, {}, bottom + QPoint(0, 25));
    QCOMPARE(image->widget()->size(), QSize(105, 105));
    QCOMPARE(w.rec(image).height, 105);
}

void TestComponents::drag_keepsTheGrabbedPointUnderThePointer()
{
    QFETCH(K, kind);
    QuestionWindowRig w;
    TestComponent *c = w.place(kind, 50, 60);
    QVERIFY(w.show());
    hover(c, QPoint(10, 8));
    drag(c, QPoint(10, 8), QPoint(25, 20));
    // The travel is 15 by 12, so 50,60 becomes 65,72.
    QCOMPARE(c->widget()->pos(), QPoint(65, 72));
    QTest::mouseMove(c->mouseSurface(), QPoint(5, 9)); // relative to where it is now
    // The component stands at 65,72 and was grabbed at 10,8, so a pointer at 5,9 gives 65 + 5 - 10
    // = 60 and 72 + 9 - 8 = 73.
    QCOMPARE(c->widget()->pos(), QPoint(60, 73));
    QTest::mouseRelease(c->mouseSurface(), Qt::LeftButton, {}, QPoint(10, 8));
    QCOMPARE(QPoint(w.rec(c).left, w.rec(c).top), QPoint(60, 73));

    // A press at x = 0 selects without moving.
    drag(c, QPoint(0, 8), QPoint(20, 20));
    QTest::mouseRelease(c->mouseSurface(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(QPoint(w.rec(c).left, w.rec(c).top), QPoint(60, 73));
}

void TestComponents::freeze_stopsTheMouseButNotTheKeyboard()
{
    QuestionWindowRig w;
    TestComponent *c = w.place(K::Button, 50, 60);
    QVERIFY(w.show());
    w.form->setFrozen(true);

    drag(c, QPoint(10, 8), QPoint(25, 20));
    QTest::mouseRelease(c->widget(), Qt::LeftButton, {}, QPoint(25, 20));
    QCOMPARE(c->widget()->geometry(), QRect(50, 60, 75, 25));

    const QPoint edge = rightEdge(c, 4);
    hover(c, edge);
    // Freezing leaves the splitter cursor in place; only the drag that follows has no effect.
    QCOMPARE(shapeOn(c), Qt::SplitHCursor);
    drag(c, edge, edge + QPoint(30, 0));
    QTest::mouseRelease(c->widget(), Qt::LeftButton, {}, edge + QPoint(30, 0));
    QCOMPARE(c->widget()->geometry(), QRect(50, 60, 75, 25));

    c->widget()->setFocus();
    QTest::keyClick(c->widget(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(w.rec(c).left, 51);
}

void TestComponents::keys_threeModifierStates_data()
{
    QTest::addColumn<K>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QRect>("geometry"); // placed at 50,60
    // Qt Test checks that each streamed value has exactly the column's type, hence the casts to
    // KeyboardModifiers and int throughout the table.
    const auto shiftCtrl = Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier);
    // Ctrl moves by one pixel, Shift resizes by one, and both together move by five: here 50
    // becomes 55, while in the next row the height of 17 becomes 16. Without either key the
    // geometry stays as placed.
    QTest::newRow("shift ctrl right") << K::Button << int(Qt::Key_Right) << shiftCtrl << QRect(55, 60, 75, 25);
    QTest::newRow("shift up") << K::CheckBox << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                              << QRect(50, 60, 97, 16);
    QTest::newRow("shift right") << K::Edit << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << QRect(50, 60, 186, 89);
    QTest::newRow("ctrl down") << K::RadioButton << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << QRect(50, 61, 113, 17);
    QTest::newRow("ctrl left") << K::Edit << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << QRect(49, 60, 185, 89);
    QTest::newRow("arrow alone") << K::Button << int(Qt::Key_Right) << Qt::KeyboardModifiers() << QRect(50, 60, 75, 25);
    QTest::newRow("alt") << K::Button << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::AltModifier)
                         << QRect(50, 60, 75, 25);
}

void TestComponents::keys_threeModifierStates()
{
    QFETCH(K, kind);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QRect, geometry);
    QuestionWindowRig w;
    TestComponent *c = w.place(kind, 50, 60);
    QVERIFY(w.show());
    c->widget()->setFocus();
    QVERIFY(c->widget()->hasFocus());
    QTest::keyClick(c->widget(), Qt::Key(key), modifiers);
    QCOMPARE(c->widget()->geometry(), geometry);
    const ComponentRecord &r = w.rec(c);
    // Key steps are stored at once; there is no release to wait for as with the mouse.
    QCOMPARE(QRect(r.left, r.top, r.width, r.height), geometry);
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        QVERIFY(c->widget()->hasFocus());
    }
}

void TestComponents::focusLock_keepsAComponentMovedByKeys_data()
{
    QTest::addColumn<K>("kind");
    QTest::addColumn<bool>("shift");
    for (const K kind : { K::Button, K::CheckBox, K::RadioButton, K::Edit }) {
        const QByteArray name = ComponentKindNames[std::size_t(kind)];
        // Qt Test copies the row name, so the temporary byte array may die at the end of the
        // statement.
        QTest::newRow(QByteArray(name + " shift tab").constData()) << kind << true;
        QTest::newRow(QByteArray(name + " tab").constData()) << kind << false;
    }
}

void TestComponents::focusLock_keepsAComponentMovedByKeys()
{
    QFETCH(K, kind);
    QFETCH(bool, shift);
    QuestionWindowRig w;
    TestComponent *c = w.place(kind, 10, 10);
    TestComponent *other = w.place(K::Button, 10, 150);
    QVERIFY(w.show());
    QTest::mouseClick(c->mouseSurface(), Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY(c->widget()->hasFocus());
    QVERIFY(w.form->editState().idle());
    // Shift down starts a keyboard move; the focus stays while it lasts.
    QTest::keyClick(c->widget(), Qt::Key_Tab, shift ? Qt::ShiftModifier : Qt::NoModifier);
    if (shift) {
        QVERIFY(c->widget()->hasFocus());
        QTest::keyClick(c->widget(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(w.rec(c).width, c->traits().defaultWidth + 1);
    } else {
        QTRY_VERIFY(other->widget()->hasFocus());
    }
}

void TestComponents::hoverFont_neverReachesTheRecord()
{
    QuestionWindowRig w;
    TestComponent *c = w.place(K::Button, 30, 30);
    TestComponent *label = w.place(K::Label, 30, 100);
    for (TestComponent *target : { c, label }) {
        ComponentRecord r = w.rec(target);
        r.hoverFont.style = StyleBold;
        r.hoverFont.color = StoredColour::fromRgb(255, 0, 0);
        w.form->applyComponentRecord(target->recordIndex, r);
    }
    QVERIFY(w.show());

    hover(c, QPoint(10, 10));
    QTRY_VERIFY(c->widget()->font().bold());
    QCOMPARE(c->widget()->palette().color(QPalette::ButtonText), QColor(Qt::red));
    // The press must put the normal font back at once, without a wait, and the record is read both
    // before and after the release to catch a hover font being stored.
    QTest::mousePress(c->widget(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!c->widget()->font().bold());
    QCOMPARE(w.rec(c).font.style, std::uint8_t(0));
    QTest::mouseRelease(c->widget(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(w.rec(c).font.style, std::uint8_t(0));

    hover(c, QPoint(10, 10) + QPoint(0, 200)); // onto the window
    hover(label, QPoint(10, 5));
    QTRY_VERIFY(!c->widget()->font().bold());
    QVERIFY(!label->widget()->font().bold()); // rich text has no hover font

    // The same during a test.
    w.state->session.editingTests = false;
    hover(c, QPoint(12, 12));
    QTRY_VERIFY(c->widget()->font().bold());
}

void TestComponents::buttonActions_onlyDuringATest_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("nextQuestions");
    QTest::addColumn<int>("closeRequests");
    // Each row gives the mode, the action, and the expected number of next-question signals and
    // close requests. The editor ignores both actions, and "nextq" shows that case counts.
    QTest::newRow("editor next") << true << "NextQ" << 0 << 0;
    QTest::newRow("editor quit") << true << "Quit" << 0 << 0;
    QTest::newRow("test next") << false << "NextQ" << 1 << 0;
    QTest::newRow("test quit") << false << "Quit" << 0 << 1;
    QTest::newRow("test none") << false << "" << 0 << 0;
    QTest::newRow("test other") << false << "nextq" << 0 << 0;
}

void TestComponents::buttonActions_onlyDuringATest()
{
    QFETCH(bool, editing);
    QFETCH(QString, action);
    QuestionWindowRig w(editing);
    FakeRun run;
    w.form->setCloseRule(&run);
    QSignalSpy nextQuestions(w.form.get(), &QuestionWindow::nextQuestionClicked);
    ComponentRecord button = recordOfKind(K::Button);
    button.action.setText(action);
    // Parking the record first makes restoreComponents build the button with its action already
    // set.
    w.form->parkedComponents = { button };
    w.form->restoreComponents();
    QVERIFY(w.show());
    QTest::mouseClick(w.form->testButtons().first(), Qt::LeftButton, {}, QPoint(10, 10));
    // QTEST compares with the column of that name; the cast matches the column's int type.
    QTEST(int(nextQuestions.count()), "nextQuestions");
    QTEST(run.closeRequests, "closeRequests");
    QCOMPARE(w.form->isVisible(), run.closeRequests == 0);
}

void TestComponents::closeBox_refusedWhileEditing()
{
    QuestionWindowRig w(true);
    FakeRun run;
    w.form->setCloseRule(&run);
    QVERIFY(w.show());
    QVERIFY(!w.form->close());
    QVERIFY(w.form->isVisible());
    QCOMPARE(run.closeRequests, 0);
    w.state->session.editingTests = false;
    run.allowClose = false; // the run keeps it open, a password for one
    QVERIFY(!w.form->close());
    run.allowClose = true;
    QVERIFY(w.form->close());
    // One refused and one allowed request; the attempt while editing never got as far as the rule.
    QCOMPARE(run.closeRequests, 2);
}

void TestComponents::richText_duringATestTakesNoFocusNorText()
{
    QuestionWindowRig w(false);
    w.addRtf(QStringLiteral("Текст вопроса"));
    ComponentRecord edit = recordOfKind(K::Edit);
    edit.caption.setText(QStringLiteral("0"));
    w.form->parkedComponents = { edit, recordOfKind(K::Button, 20, 200) };
    w.form->restoreComponents();
    QVERIFY(w.show());
    TestEdit *box = w.form->testEdits().first();

    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(!box->hasFocus());
    QTRY_VERIFY(box->isEnabled());
    box->setFocus();
    // Taking the focus disables the box, and Qt lets no disabled widget keep the focus. It is
    // enabled again later from the event loop, hence the wait below.
    QVERIFY(!box->isEnabled()); // at once
    QVERIFY(!box->hasFocus());
    QTRY_VERIFY(box->isEnabled());
    // The keys go straight to the box, focus or not. It has to be enabled by now, since a disabled
    // widget would drop them and the check would prove nothing.
    QTest::keyClicks(box, QStringLiteral("abc"));
    QCOMPARE(box->toPlainText(), QStringLiteral("Текст вопроса"));
    QCOMPARE(box->textCursor().selectedText(), QString());
}

QTEST_MAIN(TestComponents)
#include "tst_components.moc"
