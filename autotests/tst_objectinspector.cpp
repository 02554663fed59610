/*
 * Checks that the object inspector, the question window's live components and their stored records
 * stay in step. A case builds its own QuestionWindowRig, places or restores components and then
 * works the inspector with keys and clicks as a user would. The result is looked for in the
 * inspector's field, in the ComponentRecord and, where it shows, in the component's widget.
 * FakeChoosers takes the place of the picture and string choosers, and the font dialog is answered
 * by a handler armed before the click that opens it.
 */
#include "modalhelper.h"
#include "questionfixture.h"

#include <QClipboard>
#include <QFontDialog>
#include <QLabel>
#include <QToolButton>

using namespace zorvo;
using namespace zorvo::testing;
using K = ComponentKind;
using Row = ObjectInspector::Row;

// Both types are used as test data columns, which go through QVariant. The macro has to stand at
// global scope, hence the full names.
Q_DECLARE_METATYPE(zorvo::ComponentKind)
Q_DECLARE_METATYPE(zorvo::ObjectInspector::Row)

namespace {

// Notes what the inspector asks for and, given an answer, writes it into the field without opening
// a dialog.
struct FakeChoosers : InspectorChoosers {
    // The index handed over at each opening, in order, so a case can check the number of openings
    // as well as the values.
    QList<int> pictureOpenings;
    QList<int> stringTags;
    QString answer; // written into the field; empty: cancelled
    void chooseTestPicture(CaptionField &field, int current) override
    {
        pictureOpenings.append(current);
        // Without an answer the current index is written back, so the field gets the text it
        // already had.
        field.setText(answer.isEmpty() ? QString::number(current) : answer);
    }
    void editString(CaptionField &field, int tag) override
    {
        // With an empty answer nothing but the tag is noted and the field is left alone, unlike in
        // chooseTestPicture.
        stringTags.append(tag);
        if (!answer.isEmpty()) {
            field.setText(QString());
            field.setText(answer);
        }
    }
};

// Replaces the field's text as a person does: select all, then type or paste.
void enter(QLineEdit *field, const QString &text, bool paste)
{
    // The key events below act on the selection and the cursor of the focused field, so callers
    // show and activate the inspector first.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Typing nothing would leave the selected text in place, so clearing takes a key of its own.
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Delete);
    } else if (paste) {
        // A pasted text arrives as one change. The field has to sort out a mixed text like "1a2"
        // as a whole, where typing lets it deal with one character at a time.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else {
        typeText(field, text);
    }
}

} // namespace

// The cases share no members: the rig is a local variable, so components, records and inspector go
// away with it.
class TestObjectInspector : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    // Runs after each data row too, so that an answer no dialog took up cannot meet a dialog of
    // the next row.
    void cleanup() { cancelPendingAnswers(); }

    void rows_tenInTheirOrderDisabledWithoutComponents();
    void names_numberedPerKindInPlacementOrder();
    void compname_choiceLoadsTheRecordAndChangesNothing();
    void typedInput_rules_data();
    void typedInput_rules();
    void caption_richTextIndexWithinTheStore();
    void combos_actionAndCursor();
    void captionClick_opensTheChooserOfTheKind_data();
    void captionClick_opensTheChooserOfTheKind();
    void pictureCaption_readOnlyAndCancelKeepsTheIndex();
    void fontRow_dialogConfirmsOrCancels_data();
    void fontRow_dialogConfirmsOrCancels();
};

void TestObjectInspector::rows_tenInTheirOrderDisabledWithoutComponents()
{
    QuestionWindowRig w;
    ObjectInspector &insp = w.form->objectInspector();
    QCOMPARE(insp.windowTitle(), QStringLiteral("ObjectInspector"));
    // The rows are not there from the start; the first refresh makes them, so the row accessors
    // are used after that point.
    QVERIFY(!insp.rowsCreated());
    w.form->deleteComponent(0); // nothing to delete; the inspector is refreshed
    QVERIFY(insp.rowsCreated());
    const QStringList names { "Action", "Caption/Image", "Cursor", "Font", "FontOnEnter",
                              "Height", "Hint",          "Left",   "Top",  "Width" };
    // The names stand in the order of the Row values, since r serves as index for both. Rows are
    // 21 pixels apart, so "Hint", number 6, starts at 126.
    for (int r = 0; r < ObjectInspector::RowCount; ++r) {
        QCOMPARE(insp.rowName(Row(r))->text(), names.at(r));
        QCOMPARE(insp.rowName(Row(r))->geometry().top(), 21 * r);
        QCOMPARE(insp.rowEditor(Row(r))->height(), 21);
        QVERIFY(!insp.rowEditor(Row(r))->isEnabled());
    }
    QCOMPARE(insp.componentList()->count(), 0);

    // One component is enough to enable the rows, and deleting it must disable them again and
    // empty the list.
    w.place(K::Button);
    QVERIFY(insp.leftEdit()->isEnabled());
    QCOMPARE(insp.cursorCombo()->count(), 21);
    QCOMPARE(insp.fontButton()->field()->text(), QStringLiteral("Шрифт"));
    w.form->deleteComponent(0);
    QVERIFY(!insp.leftEdit()->isEnabled());
    QCOMPARE(insp.componentList()->count(), 0);
}

// The number in a name counts the components of that kind in array order. It is not fixed at
// placing, so deleting one can renumber others.
void TestObjectInspector::names_numberedPerKindInPlacementOrder()
{
    QuestionWindowRig w;
    w.place(K::Button);
    w.place(K::CheckBox);
    w.place(K::Button);
    QComboBox *names = w.form->objectInspector().componentList();
    QCOMPARE(names->count(), 3);
    QCOMPARE(names->itemText(0), QStringLiteral("Кнопка № 1"));
    QCOMPARE(names->itemText(1), QStringLiteral("Чек бокс № 1"));
    // Third in the array but the second button, so it gets number 2.
    QCOMPARE(names->itemText(2), QStringLiteral("Кнопка № 2"));
    // The component placed last is the one being inspected.
    QCOMPARE(names->currentIndex(), 2);
    // The second button takes the first one's place in the array.
    w.form->deleteComponent(0);
    QCOMPARE(names->count(), 2);
    // The remaining button is now the first of its kind and is listed as number 1, though it was
    // number 2 before the deletion.
    QCOMPARE(names->itemText(0), QStringLiteral("Кнопка № 1"));
    QCOMPARE(names->itemText(1), QStringLiteral("Чек бокс № 1"));
    // Index 2 no longer exists with two entries left; the choice ends up on the last entry.
    QCOMPARE(names->currentIndex(), 1);
}

// Choosing a name fills the rows, and filling them must not count as input. Otherwise the values
// of one component could be written to another while the choice changes.
void TestObjectInspector::compname_choiceLoadsTheRecordAndChangesNothing()
{
    QuestionWindowRig w;
    w.place(K::Button, 11, 12);
    w.place(K::RadioButton, 31, 32);
    w.place(K::Label, 51, 52);
    // A copy taken before any choice is made, to compare the records with at the end.
    const ComponentRecords before = w.form->liveComponents();
    ObjectInspector &insp = w.form->objectInspector();
    insp.show();
    QVERIFY(QTest::qWaitForWindowExposed(&insp));
    QCOMPARE(insp.leftEdit()->text(), QStringLiteral("51"));
    insp.componentList()->setFocus();
    // Keys are used instead of setCurrentIndex, so the change reaches the inspector as a user's
    // choice. Two steps up lead from index 2 to 0.
    QTest::keyClick(insp.componentList(), Qt::Key_Up);
    QTest::keyClick(insp.componentList(), Qt::Key_Up);
    QCOMPARE(insp.inspectedIndex(), 0);
    QCOMPARE(insp.leftEdit()->text(), QStringLiteral("11"));
    QCOMPARE(insp.captionField()->text(), QStringLiteral("Кнопка 0"));
    QTest::keyClick(insp.componentList(), Qt::Key_Down);
    QCOMPARE(insp.inspectedIndex(), 1);
    QCOMPARE(insp.topEdit()->text(), QStringLiteral("32"));
    for (int i = 0; i < 3; ++i) {
        // Compares the raw bytes of the records, so a change in a field not named here is noticed
        // as well.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&w.rec(i)), sizeof(ComponentRecord)),
                 QByteArray(reinterpret_cast<const char *>(&before.at(i)), sizeof(ComponentRecord)));
    }
}

void TestObjectInspector::typedInput_rules_data()
{
    QTest::addColumn<K>("kind");
    QTest::addColumn<Row>("row");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QRect>("geometry"); // of the control, placed at 20,20
    // The letter is dropped and the digits close up, giving 12, and the control moves to x 12.
    QTest::newRow("left pasted 1a2") << K::Button << Row::LeftRow << "1a2" << true << "12" << QRect(12, 20, 75, 25);
    // The minus replaces the old text and, with no digit left, turns into "0". The 7 is then added
    // behind it, so the field reads "07" and the control goes to y 7.
    QTest::newRow("top typed with minus") << K::Button << Row::TopRow << "-7" << false << "07" << QRect(20, 7, 75, 25);
    // An emptied number field shows "0" and the value is applied at once, which makes the control
    // 0 wide.
    QTest::newRow("width cleared") << K::Button << Row::WidthRow << "" << false << "0" << QRect(20, 20, 0, 25);
    QTest::newRow("height typed") << K::Edit << Row::HeightRow << "40" << false << "40" << QRect(20, 20, 185, 40);
    // Nothing remains of "ab", so it ends like a cleared field, with the control at x 0.
    QTest::newRow("letters only") << K::CheckBox << Row::LeftRow << "ab" << true << "0" << QRect(0, 20, 97, 17);
    QTest::newRow("caption text") << K::Button << Row::CaptionRow << "Далее, 2!" << false << "Далее, 2!"
                                  << QRect(20, 20, 75, 25);
    QTest::newRow("hint") << K::RadioButton << Row::HintRow << "Подсказка" << false << "Подсказка"
                          << QRect(20, 20, 113, 17);
}

// Enters one text in one row and follows it to three places: the field after filtering, the
// geometry of the widget and that in the record. The caption and hint rows expect an unchanged
// geometry.
void TestObjectInspector::typedInput_rules()
{
    QFETCH(K, kind);
    QFETCH(Row, row);
    QFETCH(QString, input);
    QFETCH(bool, paste);
    QFETCH(QString, field);
    QFETCH(QRect, geometry);
    QuestionWindowRig w;
    TestComponent *c = w.place(kind, 20, 20);
    ObjectInspector &insp = w.form->objectInspector();
    insp.show();
    // An active window is needed, not just a visible one, for the field to get the keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&insp));
    // rowEditor returns different kinds of widget depending on the row; the cast makes sure that
    // the row under test is a text field.
    auto *edit = qobject_cast<QLineEdit *>(insp.rowEditor(row));
    QVERIFY(edit);
    enter(edit, input, paste);
    QCOMPARE(edit->text(), field);
    QCOMPARE(c->widget()->geometry(), geometry);
    const ComponentRecord &r = w.rec(c);
    QCOMPARE(QRect(r.left, r.top, r.width, r.height), geometry);
    if (row == Row::CaptionRow) {
        QCOMPARE(r.caption.text(), field);
        QCOMPARE(c->captionText(), field);
    }
    if (row == Row::HintRow) {
        QCOMPARE(r.hint.text(), field);
        QCOMPARE(c->widget()->toolTip(), field);
    }
}

// For edits and labels the caption holds the index of a rich text. With three texts stored, 0 to 2
// are valid; another number is cleared from the field and from the record.
void TestObjectInspector::caption_richTextIndexWithinTheStore()
{
    QuestionWindowRig w;
    w.addRtf(QStringLiteral("первая"));
    w.addRtf(QStringLiteral("вторая"));
    w.addRtf(QStringLiteral("третья"));
    ComponentRecord edit = recordOfKind(K::Edit);
    edit.caption.setText(QStringLiteral("0"));
    // Restoring a parked record gives an edit that already has caption "0" when the inspector
    // first loads it.
    w.form->parkedComponents = { edit };
    w.form->restoreComponents();
    TestEdit *box = w.form->testEdits().first();
    ObjectInspector &insp = w.form->objectInspector();
    insp.show();
    QVERIFY(QTest::qWaitForWindowActive(&insp));
    QCOMPARE(box->toPlainText(), QStringLiteral("первая"));

    // 5 lies beyond the last index, 2, so the caption becomes empty.
    enter(insp.captionField(), QStringLiteral("5"), false);
    QCOMPARE(insp.captionField()->text(), QString());
    QVERIFY(w.rec(0).caption.isEmpty());
    QCOMPARE(box->toPlainText(), QStringLiteral("первая")); // keeps what it showed

    enter(insp.captionField(), QStringLiteral("2"), false);
    QCOMPARE(w.rec(0).caption.text(), QStringLiteral("2"));
    QCOMPARE(box->toPlainText(), QStringLiteral("третья"));

    // The letter goes first, as in the number fields, and what is left is then checked as an
    // index: "x1" becomes 1, which is valid.
    enter(insp.captionField(), QStringLiteral("x1"), true);
    QCOMPARE(insp.captionField()->text(), QStringLiteral("1"));
    QCOMPARE(box->toPlainText(), QStringLiteral("вторая"));

    // With no strings at all, every number is cleared.
    w.state->tests.rtfDocuments.clear();
    // The new label is now the inspected component and its record has index 1, so the checks below
    // look at rec(1).
    w.place(K::Label);
    // Even 0 is out of range when the store is empty.
    enter(insp.captionField(), QStringLiteral("0"), false);
    QCOMPARE(insp.captionField()->text(), QString());
    QVERIFY(w.rec(1).caption.isEmpty());
}

void TestObjectInspector::combos_actionAndCursor()
{
    QuestionWindowRig w;
    TestComponent *c = w.place(K::Button);
    ObjectInspector &insp = w.form->objectInspector();
    insp.show();
    QVERIFY(QTest::qWaitForWindowActive(&insp));
    QCOMPARE(insp.actionCombo()->count(), 3);
    QCOMPARE(insp.actionCombo()->currentIndex(), 0);
    insp.actionCombo()->setFocus();
    // The arrow key changes the choice without opening the list, and the record must follow at
    // each step, not when the focus leaves.
    QTest::keyClick(insp.actionCombo(), Qt::Key_Down);
    QCOMPARE(w.rec(c).action.text(), QStringLiteral("NextQ"));
    QTest::keyClick(insp.actionCombo(), Qt::Key_Down);
    QCOMPARE(w.rec(c).action.text(), QStringLiteral("Quit"));

    insp.cursorCombo()->setFocus();
    // The record stores negative cursor numbers: the last entry gives -22 and the one above it
    // -21. The widget's own cursor has to change along with the record.
    QTest::keyClick(insp.cursorCombo(), Qt::Key_End); // the last name: crSizeAll
    QCOMPARE(w.rec(c).cursor, std::int16_t(-22));
    QCOMPARE(c->widget()->cursor().shape(), Qt::SizeAllCursor);
    QTest::keyClick(insp.cursorCombo(), Qt::Key_Up);
    QCOMPARE(w.rec(c).cursor, std::int16_t(-21));
    QCOMPARE(c->widget()->cursor().shape(), Qt::PointingHandCursor);
}

void TestObjectInspector::captionClick_opensTheChooserOfTheKind_data()
{
    QTest::addColumn<K>("kind");
    QTest::addColumn<QString>("caption");
    // -2 goes with kinds whose caption is plain text and -1 with a rich text not chosen yet. From
    // 0 on, it is the index held in the caption.
    QTest::addColumn<int>("tag"); // of the string editor; picture: the index it opens with
    QTest::newRow("button caption") << K::Button << "Кнопка 0" << -2;
    QTest::newRow("radio caption") << K::RadioButton << "Радио кнопка 0" << -2;
    QTest::newRow("edit without string") << K::Edit << "" << -1;
    QTest::newRow("label with string 1") << K::Label << "1" << 1;
    QTest::newRow("default picture") << K::Image << "-1" << -1;
    QTest::newRow("picture 0") << K::Image << "0" << 0;
}

// The kind decides which chooser a click on the caption opens, and the caption decides the number
// handed to it. The other chooser must not be asked.
void TestObjectInspector::captionClick_opensTheChooserOfTheKind()
{
    QFETCH(K, kind);
    QFETCH(QString, caption);
    QFETCH(int, tag);
    QuestionWindowRig w;
    // Two texts and one picture, so that the captions "1" and "0" of the rows are within their
    // stores.
    w.addRtf(QStringLiteral("а"));
    w.addRtf(QStringLiteral("б"));
    w.state->tests.pictures.append(QImage(10, 10, QImage::Format_RGB32));
    FakeChoosers choosers;
    w.form->objectInspector().setChoosers(&choosers);
    ComponentRecord rec = recordOfKind(kind);
    rec.caption.setText(caption);
    w.form->parkedComponents = { rec };
    w.form->restoreComponents();
    ObjectInspector &insp = w.form->objectInspector();
    insp.show();
    QVERIFY(QTest::qWaitForWindowActive(&insp));
    QTest::mouseClick(insp.captionField(), Qt::LeftButton);
    if (kind == K::Image) {
        // The whole list is compared, so a second opening from the same click would be noticed
        // too.
        QCOMPARE(choosers.pictureOpenings, QList<int> { tag });
        QVERIFY(choosers.stringTags.isEmpty());
    } else {
        QCOMPARE(choosers.stringTags, QList<int> { tag });
        QVERIFY(choosers.pictureOpenings.isEmpty());
    }
}

// A picture's caption is an index that comes from the chooser, not from the keyboard. Goes through
// typing, a cancelled choice and a confirmed one with the same component.
void TestObjectInspector::pictureCaption_readOnlyAndCancelKeepsTheIndex()
{
    QuestionWindowRig w;
    QImage blue(16, 12, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    w.state->tests.pictures.append(blue);
    FakeChoosers choosers;
    ObjectInspector &insp = w.form->objectInspector();
    insp.setChoosers(&choosers);
    TestComponent *c = w.place(K::Image);
    insp.show();
    QVERIFY(QTest::qWaitForWindowActive(&insp));
    QVERIFY(insp.captionField()->isReadOnly());
    insp.captionField()->setFocus();
    // The keys must have no effect on the read-only field, which keeps -1.
    typeText(insp.captionField(), QStringLiteral("0"));
    QCOMPARE(insp.captionField()->text(), QStringLiteral("-1"));

    QTest::mouseClick(insp.captionField(), Qt::LeftButton); // cancelled
    QCOMPARE(insp.captionField()->text(), QStringLiteral("-1"));
    QCOMPARE(w.rec(c).caption.text(), QStringLiteral("-1"));

    choosers.answer = QStringLiteral("0");
    QTest::mouseClick(insp.captionField(), Qt::LeftButton);
    // The second opening got -1 again, so the cancelled one before it left the index as it was.
    QCOMPARE(choosers.pictureOpenings, (QList<int> { -1, -1 }));
    QCOMPARE(w.rec(c).caption.text(), QStringLiteral("0"));
    QCOMPARE(static_cast<TestImage *>(c)->picture(), blue);
    // The widget takes the size of the chosen picture.
    QCOMPARE(c->widget()->size(), QSize(16, 12));
}

void TestObjectInspector::fontRow_dialogConfirmsOrCancels_data()
{
    QTest::addColumn<K>("kind");
    QTest::addColumn<bool>("onEnter");
    QTest::addColumn<bool>("confirm");
    // Enter or Escape in a part of the chooser, or the dialog's buttons.
    QTest::addColumn<QString>("keyIn");
    QTest::newRow("button font") << K::Button << false << true << QString();
    QTest::newRow("button font cancelled") << K::Button << false << false << QString();
    QTest::newRow("check box hover font") << K::CheckBox << true << true << QString();
    QTest::newRow("edit background") << K::Edit << false << true << QString();
    QTest::newRow("Enter in the face field") << K::Button << false << true << QStringLiteral("QLineEdit");
    QTest::newRow("Escape in the face field") << K::Button << false << false << QStringLiteral("QLineEdit");
    QTest::newRow("Enter in the face list") << K::Button << false << true << QStringLiteral("QListView");
    QTest::newRow("Escape in the face list") << K::Button << false << false << QStringLiteral("QListView");
}

// Picks bold and red in the font dialog, ends it in the way the row asks for and then checks that
// just the font of that row has changed, or none if it was cancelled.
void TestObjectInspector::fontRow_dialogConfirmsOrCancels()
{
    QFETCH(K, kind);
    QFETCH(bool, onEnter);
    QFETCH(bool, confirm);
    QFETCH(QString, keyIn);
    QuestionWindowRig w;
    TestComponent *c = w.place(kind);
    // A copy, because the record itself is changed in place.
    const ComponentRecord before = w.rec(c);
    ObjectInspector &insp = w.form->objectInspector();
    insp.show();
    QVERIFY(QTest::qWaitForWindowActive(&insp));
    // Armed before the click on the row's button, since that click opens the dialog.
    answerNext<InspectorFontDialog>([confirm, keyIn](InspectorFontDialog *dialog) {
        QFont bold = dialog->fontChooser()->currentFont();
        QVERIFY(!bold.bold() && !bold.italic());
        // A style name takes precedence over the weight when Qt matches a font, so it is cleared
        // for the bold setting to count.
        bold.setStyleName(QString());
        bold.setBold(true);
        dialog->fontChooser()->setCurrentFont(bold);
        dialog->colorChooser()->setCurrentIndex(dialog->colorChooser()->findText(QStringLiteral("Красный")));
        if (!keyIn.isEmpty()) {
            QWidget *face = nullptr;
            for (QWidget *part : dialog->fontChooser()->findChildren<QWidget *>()) {
                // Hidden parts are passed over because they cannot take the focus. inherits also
                // accepts subclasses of the named class.
                if (!face && part->inherits(keyIn.toLatin1().constData()) && part->isVisible()) {
                    face = part; // the first is the face's
                }
            }
            QVERIFY(face);
            face->setFocus();
            // The key goes to a part deep inside the chooser and still has to end the inspector's
            // dialog as a whole, not just the chooser within it.
            QTest::keyClick(face, confirm ? Qt::Key_Return : Qt::Key_Escape);
        } else {
            confirm ? dialog->accept() : dialog->reject();
        }
    });
    FontField *row = onEnter ? insp.fontOnEnterButton() : insp.fontButton();
    QTest::mouseClick(row->button(), Qt::LeftButton);
    // The whole dialog went, the chooser inside it whole for the next time.
    InspectorFontDialog *dialog = insp.fontDialog();
    QVERIFY(!dialog->isVisible());
    // isVisible would be false here in any case, as the dialog is closed. isVisibleTo asks whether
    // the chooser would appear with the dialog, which fails if a key had hidden the chooser by
    // itself.
    QVERIFY(dialog->fontChooser()->isVisibleTo(dialog));

    const FontRecord &changed = onEnter ? w.rec(c).hoverFont : w.rec(c).font;
    const FontRecord &kept = onEnter ? w.rec(c).font : w.rec(c).hoverFont;
    // Confirming one of the two fonts must leave the colour of the other alone.
    QCOMPARE(kept.color, (onEnter ? before.font : before.hoverFont).color);
    if (!confirm) {
        // The cancelled rows all use the normal font, so the earlier value is taken from
        // before.font.
        QCOMPARE(changed.color, before.font.color);
        QCOMPARE(changed.style, std::uint8_t(0));
        return;
    }
    QCOMPARE(changed.color, StoredColour::fromRgb(255, 0, 0));
    QCOMPARE(changed.style, std::uint8_t(StyleBold));
    // The name in the record stays the requested one, even where the system shows another face in
    // its place.
    QCOMPARE(changed.name.text(), QStringLiteral("MS Sans Serif")); // the face was kept
    QCOMPARE(changed.charset, before.font.charset);
    // The row's field is drawn in the chosen font, as a preview.
    QVERIFY(row->field()->font().bold());
    if (kind == K::Edit) {
        // For an edit the chosen colour is its background, so it is not looked for in the
        // palette's text colour.
        QCOMPARE(static_cast<TestRichText *>(c)->backgroundColor(), QColor(Qt::red));
    } else if (!onEnter) {
        QVERIFY(c->widget()->font().bold());
        QCOMPARE(c->widget()->palette().color(QPalette::ButtonText), QColor(Qt::red));
    }
}

QTEST_MAIN(TestObjectInspector)
#include "tst_objectinspector.moc"
