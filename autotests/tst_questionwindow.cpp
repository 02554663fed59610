/*
 * Tests a question's design form, checking that the controls on the window and the TComponentRec
 * records behind them stay in step. Most tests build a QuestionWindow, place controls or restore
 * them from records, act on them through calls or simulated clicks, and then compare records,
 * indexes and widgets. Records sit in one of two lists: the live one, which has controls, and
 * ParkedComponents, from which RestoreComponents() builds controls again. Several tests turn
 * session.TestEditMode off, since the same form must act differently while a test is taken.
 */
#include "modalhelper.h"
#include "questionfixture.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <cstring>
#include <optional>
#include <utility>

using namespace zorvo;
using namespace zorvo::testing;
using K = ComponentKind;

// Lets the enum travel through the test data as a column type. It stands outside the unnamed
// namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(zorvo::ComponentKind)

namespace {

// Gives the captions in list order, so one comparison checks both the texts and which record sits
// where.
QStringList Captions(const Tcomponents &list)
{
    QStringList captions;
    for (const TComponentRec &r : list) {
        captions.append(r.Caption.text());
    }
    return captions;
}

// Records compare as stored: every field, the unused bytes of short strings
// and the run-time link left out. A picture's control takes its picture's
// size whatever its record says, so its record's size is left out too.
bool SameStored(const TComponentRec &a, const TComponentRec &b)
{
    // Asking only a for its kind is enough, because the Kind comparison below fails first when the
    // two differ.
    const bool sized = a.kind() != ComponentKind::Image;
    // The fonts are compared byte for byte, so a record must carry both structs over unchanged to
    // count as the same.
    return a.Kind == b.Kind && a.Caption == b.Caption && a.Hint == b.Hint && a.Cursor == b.Cursor && a.Left == b.Left
        && a.Top == b.Top && (!sized || (a.Height == b.Height && a.Width == b.Width))
        && std::memcmp(&a.Font, &b.Font, sizeof a.Font) == 0
        && std::memcmp(&a.FontOnEnter, &b.FontOnEnter, sizeof a.FontOnEnter) == 0 && a.Action == b.Action
        && a.Checked == b.Checked;
}

// The cast goes from QWidget across to TestComponent and gives null for other widgets on the form,
// which are passed over. Counting widgets instead of records reveals a control left behind after
// its record has gone.
int ComponentChildren(const QWidget *form)
{
    int n = 0;
    for (QWidget *w : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        n += dynamic_cast<TestComponent *>(w) ? 1 : 0;
    }
    return n;
}

// Plays the editor's part: a test sets the two optionals, and the form asks for them when it is
// clicked or told to dock.
struct FakeEditor : DesignFormEditor {
    std::optional<ComponentKind> paletteKind;
    std::optional<QPoint> dock;
    // Hands out the choice and clears it in one step, so a second click finds no kind unless the
    // test sets one again.
    std::optional<ComponentKind> TakePaletteKind() override { return std::exchange(paletteKind, std::nullopt); }
    std::optional<QPoint> DockPosition() const override { return dock; }
};

} // namespace

class TestDesignForm : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any window is built, so that all the tests measure text with the same
    // substitutions.
    void initTestCase() { InstallFontSubstitutions(); }
    // Runs after each test function and each data row, also after a failed check, so an answer
    // still waiting can't reach the next one.
    void cleanup() { cancelPendingAnswers(); }

    void window_hasItsLookMenuAndTimeStrip();
    void editor_placesDocksAndSizesTheWindow();
    void placeNew_takesTheDefaultsOfItsKind_data();
    void placeNew_takesTheDefaultsOfItsKind();
    void placeNew_numbersCaptionsByTheControlsOnTheWindow();
    void delete_movesTheLastRecordAndRepairsEveryLink();
    void delete_fromThePopupMenuOfARightClick();
    void parkAndRestore_roundTrip();
    void checkStates_editorRunAndAnalysis_data();
    void checkStates_editorRunAndAnalysis();
    void radioButtons_oneCheckedInTheRecords();
    void label_whiteBackgroundRule_data();
    void label_whiteBackgroundRule();
    void content_onlyWhatTheListsHold();
};

void TestDesignForm::window_hasItsLookMenuAndTimeStrip()
{
    QuestionWindow w;
    Tdesignform &f = *w.form;
    QCOMPARE(f.windowTitle(), QStringLiteral("TestForm"));
    QCOMPARE(f.size(), QSize(423, 332));
    QCOMPARE(f.windowColor(), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(f.font().family(), QStringLiteral("MS Sans Serif"));
    // A font set in points would report a pixel size of -1, so this also proves that the size was
    // given in pixels.
    QCOMPARE(f.font().pixelSize(), 11);
    QCOMPARE(f.PopupMenu1()->actions(), QList<QAction *> { f.N1() });
    QCOMPARE(f.N1()->text(), QStringLiteral("удалить"));
    // The window has not been shown, so isVisible() would be false for any child. isHidden() tells
    // whether the panel itself was hidden.
    QVERIFY(f.TimePanel()->isHidden());
    QCOMPARE(f.TimePanel()->height(), 16);
    QVERIFY(f.Label1()->font().bold());
    QVERIFY(!f.findChild<QTimer *>()); // nothing runs while the window waits
    QCOMPARE(f.defaultPicture().size(), QSize(105, 105));
}

void TestDesignForm::editor_placesDocksAndSizesTheWindow()
{
    QuestionWindow w;
    FakeEditor editor;
    w.form->setEditor(&editor);
    oneq question;
    question.FormWidth = 300;
    question.FormHeight = 220;
    w.state->tests.Tests.append(Tts_s());
    // The size belongs to the second question and CurrentQuestion is 1, so a form that took the
    // first question would not come out at 300 by 220.
    w.state->tests.Tests[0].Questions = { oneq(), question };
    w.state->tests.CurrentTest = 0;
    w.state->tests.CurrentQuestion = 1;
    QVERIFY(w.show());
    QCOMPARE(w.form->size(), QSize(300, 220));

    editor.paletteKind = K::CheckBox;
    // The click point becomes the control's top left corner: (40, 60) must turn up as Left 40 and
    // Top 60.
    QTest::mouseClick(w.form.get(), Qt::LeftButton, {}, QPoint(40, 60));
    QCOMPARE(w.form->LiveComponents().size(), 1);
    QCOMPARE(w.rec(0).kind(), K::CheckBox);
    QCOMPARE(QPoint(w.rec(0).Left, w.rec(0).Top), QPoint(40, 60));
    QTest::mouseClick(w.form.get(), Qt::LeftButton, {}, QPoint(150, 150)); // one component per choice
    QCOMPARE(w.form->LiveComponents().size(), 1);
    // A press on a component is the component's.
    editor.paletteKind = K::Button;
    // place() adds the second component itself. The click that follows lands on it while a Button
    // is still on offer, so a count of 3 would mean the form had taken the press.
    TestComponent *image = w.place(K::Image, 150, 20);
    QTest::mouseClick(image->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(w.form->LiveComponents().size(), 2);

    // Docked when the editor asks, as it moves or changes its size; never
    // while tests are taken.
    editor.dock = QPoint(120, 140);
    w.form->DockToEditor();
    // A window system may carry out a move later, so the position is polled instead of read once.
    QTRY_COMPARE(w.form->pos(), QPoint(120, 140));
    w.state->session.TestEditMode = false;
    editor.dock = QPoint(160, 180);
    w.form->DockToEditor();
    // Polling would succeed at once here, as the position is already the expected one. The wait
    // gives an unwanted move time to show.
    QTest::qWait(20);
    QCOMPARE(w.form->pos(), QPoint(120, 140));
}

// The 0 at the end of a caption is the number of controls of that kind already on the window. An
// image's caption is a picture index instead, and -1 names no picture, which is why the default
// one's size of 105 by 105 is expected.
void TestDesignForm::placeNew_takesTheDefaultsOfItsKind_data()
{
    QTest::addColumn<K>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size"); // of the control and its record; 0 height: the font's
    QTest::newRow("button") << K::Button << QStringLiteral("Кнопка 0") << QSize(75, 25);
    QTest::newRow("check box") << K::CheckBox << QStringLiteral("Чек бокс 0") << QSize(97, 17);
    QTest::newRow("radio button") << K::RadioButton << QStringLiteral("Радио кнопка 0") << QSize(113, 17);
    QTest::newRow("edit") << K::Edit << QString() << QSize(185, 89);
    QTest::newRow("label") << K::Label << QString() << QSize(100, 0);
    QTest::newRow("image") << K::Image << QStringLiteral("-1") << QSize(105, 105);
}

void TestDesignForm::placeNew_takesTheDefaultsOfItsKind()
{
    QFETCH(K, kind);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QuestionWindow w;
    TestComponent *c = w.place(kind, 40, 60);
    QVERIFY(c);
    QCOMPARE(c->kind(), kind);
    if (kind == K::Label) {
        // The row can't hold this height because it depends on the machine's fonts, so the label
        // is asked for it. The range check keeps a height of zero from passing as a match.
        size.setHeight(static_cast<TestLabel *>(c)->autoHeight());
        QVERIFY(size.height() > 0 && size.height() < 23);
    }
    const TComponentRec &r = w.rec(c);
    QCOMPARE(r.Caption.text(), caption);
    QCOMPARE(c->widget()->geometry(), QRect(QPoint(40, 60), size));
    QCOMPARE(QSize(r.Width, r.Height), size);
    QCOMPARE(QPoint(r.Left, r.Top), QPoint(40, 60));
    // ControlIndex and Tag both count within one kind, and this is the first control of its kind.
    QCOMPARE(r.ControlIndex, 0);
    QCOMPARE(c->Tag, 0);
    QCOMPARE(c->widget()->parentWidget(), w.form.get());
    QCOMPARE(w.form->objectInspector().InspectedIndex(), 0);
    if (c->traits().captionText) {
        QCOMPARE(c->captionText(), caption);
    }
    if (c->traits().richText) {
        auto *box = static_cast<TestRichText *>(c);
        QCOMPARE(box->backgroundColor(), QColor(Qt::white));
        QVERIFY(box->document()->isEmpty());
    }
    if (kind == K::Image) {
        QCOMPARE(static_cast<TestImage *>(c)->picture(), w.form->defaultPicture());
    }
}

// The number in a new caption is the count of controls of that kind at the time, not a running
// total, so captions may repeat after a deletion.
void TestDesignForm::placeNew_numbersCaptionsByTheControlsOnTheWindow()
{
    QuestionWindow w;
    for (int n = 0; n < 3; ++n) {
        w.place(K::Button);
    }
    QCOMPARE(Captions(w.form->LiveComponents()), (QStringList { "Кнопка 0", "Кнопка 1", "Кнопка 2" }));
    w.form->DeleteComponent(0);
    w.place(K::Button);
    // Deleting record 0 moves the last one, "Кнопка 2", into its place. Two buttons are left, so
    // the new one is numbered 2 as well.
    QCOMPARE(Captions(w.form->LiveComponents()), (QStringList { "Кнопка 2", "Кнопка 1", "Кнопка 2" }));

    w.place(K::CheckBox);
    // The three buttons hold records 0 to 2, so the check box is record 3. With it gone the count
    // for its kind is back to 0.
    w.form->DeleteComponent(3);
    QVERIFY(w.form->TestCheckBoxes().isEmpty());
    QCOMPARE(w.rec(w.place(K::CheckBox)).Caption.text(), QStringLiteral("Чек бокс 0"));
}

// Deletion fills the gap with the last record instead of shifting the rest. The moved record's
// link, its control's RecIndex and Tag and the list of its kind must then all be brought up to
// date.
void TestDesignForm::delete_movesTheLastRecordAndRepairsEveryLink()
{
    QuestionWindow w;
    w.place(K::Button, 10, 10);
    w.place(K::Button, 10, 50);
    TestComponent *third = w.place(K::Button, 200, 120);
    // The lambda is called on the spot: it edits a copy of the record, and ApplyComponentRec()
    // puts the copy back. The hint marks the third button so that it can be recognised after the
    // move.
    w.form->ApplyComponentRec(2, [&] {
        TComponentRec r = w.rec(2);
        r.Hint.setText(QStringLiteral("третья"));
        return r;
    }());

    w.form->DeleteComponent(0);

    QCOMPARE(w.form->LiveComponents().size(), 2);
    QVERIFY(w.form->linksConsistent());
    QCOMPARE(w.form->controlOfRecord(0), third);
    // RecIndex is the place among all records and Tag the place among controls of the same kind.
    // They agree here only because each component is a button.
    QCOMPARE(third->RecIndex, 0);
    QCOMPARE(third->Tag, 0); // the last button took the deleted one's place
    QCOMPARE(w.form->TestButtons().first(), third);
    QCOMPARE(third->widget()->geometry(), QRect(200, 120, 75, 25));
    QCOMPARE(third->widget()->toolTip(), QStringLiteral("третья"));
    QCOMPARE(w.rec(0).Caption.text(), QStringLiteral("Кнопка 2"));
    // Two records remain, so 1 is the last valid index and 2 would point past the end.
    QCOMPARE(w.form->objectInspector().InspectedIndex(), 1);
    QCOMPARE(ComponentChildren(w.form.get()), 2);

    w.form->DeleteComponent(7); // out of range: nothing
    QCOMPARE(w.form->LiveComponents().size(), 2);
}

void TestDesignForm::delete_fromThePopupMenuOfARightClick()
{
    QuestionWindow w;
    w.place(K::CheckBox, 10, 10);
    TestComponent *label = w.place(K::Label, 10, 60);
    QVERIFY(w.show());
    // The press goes to the label's mouseSurface(), which need not be the widget that widget()
    // returns.
    QTest::mouseClick(label->mouseSurface(), Qt::RightButton, {}, QPoint(10, 5));
    QMenu *menu = w.form->PopupMenu1();
    QTRY_VERIFY(menu->isVisible());
    // The popup remembers a record index: the label is record 1, although it is label number 0.
    QCOMPARE(w.form->popupTag(), 1);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(w.form->N1()).center());
    // Polled, so the deletion may come after the click has returned, once the menu's events have
    // run.
    QTRY_COMPARE(w.form->LiveComponents().size(), 1);
    QVERIFY(w.form->TestLabels().isEmpty());
    QCOMPARE(w.rec(0).kind(), K::CheckBox);

    // During a test a right-click opens nothing.
    w.state->session.TestEditMode = false;
    QTest::mouseClick(w.form->controlOfRecord(0)->widget(), Qt::RightButton, {}, QPoint(5, 5));
    QTest::qWait(20);
    QVERIFY(!menu->isVisible());
}

// Sends one component of most kinds through both lists and expects each stored field back, with
// the controls gone in between and built anew afterwards.
void TestDesignForm::parkAndRestore_roundTrip()
{
    QuestionWindow w;
    // This picture gets index 0, and the image record's caption is set to "0" below to name it.
    w.state->tests.TestPictures.append(QImage(30, 20, QImage::Format_RGB32));
    const int rtf = w.addRtf(QStringLiteral("Вопрос"));
    w.place(K::Button, 5, 5);
    w.place(K::RadioButton, 5, 40);
    w.place(K::Edit, 120, 5);
    w.place(K::Label, 120, 100);
    w.place(K::Image, 300, 5);
    // Edits a copy and applies it through the form, so that the control follows the record.
    auto change = [&](int i, auto &&edit) {
        TComponentRec r = w.rec(i);
        edit(r);
        w.form->ApplyComponentRec(i, r);
    };
    change(0, [](TComponentRec &r) { r.Action.setText(QStringLiteral("NextQ")); });
    change(1, [](TComponentRec &r) { r.Checked = 1; });
    change(2, [&](TComponentRec &r) { r.Caption.setText(QString::number(rtf)); });
    change(4, [](TComponentRec &r) { r.Caption.setText(QStringLiteral("0")); });
    // A copy of the records is needed, because parking empties the live list.
    const Tcomponents before(w.form->LiveComponents().cbegin(), w.form->LiveComponents().cend());

    w.form->ParkComponents();

    QCOMPARE(w.form->ParkedComponents.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QVERIFY2(SameStored(w.form->ParkedComponents.at(i), before.at(i)), qPrintable(QString::number(i)));
    }
    QVERIFY(w.form->LiveComponents().isEmpty());
    // Runs over the kind values 0 to 5, so a kind with a higher value needs a higher bound here.
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(w.form->controlCount(K(k)), 0);
    }
    QCOMPARE(ComponentChildren(w.form.get()), 0);
    QVERIFY(!w.form->objectInspector().actionCombo()->isEnabled());

    w.form->RestoreComponents();

    QCOMPARE(w.form->LiveComponents().size(), 5);
    QVERIFY(w.form->linksConsistent());
    for (int i = 0; i < 5; ++i) {
        QVERIFY2(SameStored(w.rec(i), before.at(i)), qPrintable(QString::number(i)));
        // There is one control of each kind used, so each is number 0 within its kind.
        QCOMPARE(w.rec(i).ControlIndex, 0);
    }
    QVERIFY(w.form->TestRadioButtons().first()->isChecked());
    QCOMPARE(w.form->TestEdits().first()->toPlainText(), QStringLiteral("Вопрос"));
    // The size comes from the picture the caption names, not from the default picture's 105 by
    // 105.
    QCOMPARE(w.form->TestImages().first()->size(), QSize(30, 20));
    QCOMPARE(w.form->ParkedComponents.size(), 5); // left as it was
}

void TestDesignForm::checkStates_editorRunAndAnalysis_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("analysis");
    QTest::addColumn<bool>("shown"); // the stored answers on the controls
    QTest::newRow("editor") << true << false << true;
    QTest::newRow("run") << false << false << false;
    QTest::newRow("analysis") << false << true << true;
}

// Stored check marks appear in the editor and in analysis but are cleared for a run, so a person
// taking the test starts with blank controls.
void TestDesignForm::checkStates_editorRunAndAnalysis()
{
    QFETCH(bool, editing);
    QFETCH(bool, analysis);
    QFETCH(bool, shown);
    QuestionWindow w(editing);
    w.state->run.AnalysisMode = analysis;
    oneq question;
    TComponentRec box = RecordOfKind(K::CheckBox, 10, 10);
    box.Checked = 1;
    TComponentRec spare = RecordOfKind(K::CheckBox, 10, 40);
    TComponentRec radio = RecordOfKind(K::RadioButton, 10, 70);
    radio.Checked = 1;
    question.Components = { box, spare, radio };
    w.state->tests.Tests.append(Tts_s());
    w.state->tests.Tests[0].Questions.append(question);
    QVERIFY(w.show());

    w.form->ParkComponents();
    // Assigning copies the question's records, so what happens on the window from here on can't
    // alter the stored ones.
    w.form->ParkedComponents = w.state->tests.Tests.at(0).Questions.at(0).Components;
    w.form->RestoreComponents();

    const QList<testCheckbox *> boxes = w.form->TestCheckBoxes();
    QCOMPARE(boxes.at(0)->isChecked(), shown);
    QCOMPARE(w.form->TestRadioButtons().at(0)->isChecked(), shown);
    // In a run the live record is cleared along with the control. Otherwise a stored mark would
    // count as an answer that nobody gave.
    QCOMPARE(w.rec(0).Checked, std::uint8_t(shown));
    QCOMPARE(w.rec(2).Checked, std::uint8_t(shown));

    // A click on the spare box is an answer in the live record only.
    QTest::mouseClick(boxes.at(1), Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(boxes.at(1)->isChecked());
    QCOMPARE(w.rec(1).Checked, std::uint8_t(1));
    w.form->ParkComponents();
    QCOMPARE(w.form->ParkedComponents.at(1).Checked, std::uint8_t(1));
    // The stored records keep 1, 0, 1 in each mode, even though a run cleared two live marks and
    // the click set a third.
    const Tcomponents &stored = w.state->tests.Tests.at(0).Questions.at(0).Components;
    QCOMPARE(stored.at(0).Checked, std::uint8_t(1));
    QCOMPARE(stored.at(1).Checked, std::uint8_t(0));
    QCOMPARE(stored.at(2).Checked, std::uint8_t(1));
}

void TestDesignForm::radioButtons_oneCheckedInTheRecords()
{
    QuestionWindow w;
    TestComponent *first = w.place(K::RadioButton, 10, 10);
    // The check box puts the radio buttons at records 0 and 2 but at numbers 0 and 1 within their
    // kind, so mixing up the two indexes would clear the wrong record.
    w.place(K::CheckBox, 10, 40);
    TestComponent *second = w.place(K::RadioButton, 10, 70);
    QVERIFY(w.show());
    QTest::mouseClick(first->widget(), Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(w.rec(first).Checked, std::uint8_t(1));
    QTest::mouseClick(second->widget(), Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(w.rec(second).Checked, std::uint8_t(1));
    QCOMPARE(w.rec(first).Checked, std::uint8_t(0));
    QVERIFY(!first->checkState());

    // The same during a test.
    w.state->session.TestEditMode = false;
    QTest::mouseClick(first->widget(), Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(w.rec(first).Checked, std::uint8_t(1));
    QCOMPARE(w.rec(second).Checked, std::uint8_t(0));
}

void TestDesignForm::label_whiteBackgroundRule_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("color");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("white in the editor") << true << TColor::White << QColor(Qt::white);
    // In a test, white gives way to the same grey as the window's own colour, while yellow is
    // shown as it is.
    QTest::newRow("white in a test") << false << TColor::White << QColor(0xC0, 0xC0, 0xC0);
    QTest::newRow("yellow in a test") << false << TColor::fromRgb(255, 255, 0) << QColor(Qt::yellow);
}

void TestDesignForm::label_whiteBackgroundRule()
{
    QFETCH(bool, editing);
    QFETCH(int, color);
    QuestionWindow w(editing);
    TComponentRec label = RecordOfKind(K::Label);
    // The colour is stored in the record's Font.Color but checked below as the label's background.
    label.Font.Color = color;
    TComponentRec edit = RecordOfKind(K::Edit);
    w.form->ParkedComponents = { label, edit };
    w.form->RestoreComponents();
    QTEST(w.form->TestLabels().first()->backgroundColor(), "shown");
    QCOMPARE(w.form->TestEdits().first()->backgroundColor(), QColor(Qt::white)); // fields stay white
    // The rule changes only what is shown; the record keeps its white, so saving it loses nothing.
    QCOMPARE(w.rec(0).Font.Color, color);
}

void TestDesignForm::content_onlyWhatTheListsHold()
{
    QuestionWindow w;
    // The captions of edits and labels are indexes into these strings: "0" names the first and "1"
    // the second.
    w.addRtf(QStringLiteral("ноль"));
    w.addRtf(QStringLiteral("один"));
    QImage red(12, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    w.state->tests.TestPictures.append(red);
    auto record = [](K kind, const char *caption) {
        TComponentRec r = RecordOfKind(kind);
        r.Caption.setText(QString::fromUtf8(caption));
        return r;
    };
    // With two strings and one picture, "1" and "0" name something, "7" and "5" lie past the end,
    // and the empty caption and "-1" name nothing.
    w.form->ParkedComponents = { record(K::Edit, "1"),  record(K::Label, ""),  record(K::Edit, "7"),
                                 record(K::Image, "0"), record(K::Image, "5"), record(K::Image, "-1") };
    w.form->RestoreComponents();

    const QList<TestEdit *> edits = w.form->TestEdits();
    QCOMPARE(edits.at(0)->toPlainText(), QStringLiteral("один"));
    QVERIFY(w.form->TestLabels().at(0)->document()->isEmpty());
    QVERIFY(edits.at(1)->document()->isEmpty()); // names no string: nothing, not the digits
    // An edit's index that names no string is cleared from its record, whereas an image keeps its
    // unknown index, as the "5" below shows.
    QVERIFY(w.rec(2).Caption.isEmpty());
    const QList<TestImage *> images = w.form->TestImages();
    QCOMPARE(images.at(0)->picture(), red);
    QCOMPARE(images.at(0)->size(), QSize(12, 8));
    QCOMPARE(images.at(1)->picture(), w.form->defaultPicture());
    QCOMPARE(images.at(1)->PictureIndex, QStringLiteral("5"));
    QCOMPARE(images.at(2)->picture(), w.form->defaultPicture());
    // With no picture of its own, the record takes the default picture's width.
    QCOMPARE(w.rec(5).Width, 105);
}

QTEST_MAIN(TestDesignForm)
#include "tst_questionwindow.moc"
