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

QStringList captions(const ComponentRecords &list)
{
    QStringList captions;
    for (const ComponentRecord &r : list) {
        captions.append(r.caption.text());
    }
    return captions;
}

// Records compare as stored: every field, the unused bytes of short strings
// and the run-time link left out. A picture's control takes its picture's
// size whatever its record says, so its record's size is left out too.
bool sameStored(const ComponentRecord &a, const ComponentRecord &b)
{
    const bool sized = a.kind() != ComponentKind::Image;
    return a.kindName == b.kindName && a.caption == b.caption && a.hint == b.hint && a.cursor == b.cursor
        && a.left == b.left && a.top == b.top && (!sized || (a.height == b.height && a.width == b.width))
        && std::memcmp(&a.font, &b.font, sizeof a.font) == 0
        && std::memcmp(&a.hoverFont, &b.hoverFont, sizeof a.hoverFont) == 0 && a.action == b.action
        && a.checked == b.checked;
}

int componentChildren(const QWidget *form)
{
    int n = 0;
    for (QWidget *w : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        n += dynamic_cast<TestComponent *>(w) ? 1 : 0;
    }
    return n;
}

struct FakeEditor : QuestionWindowHost {
    std::optional<ComponentKind> paletteKind;
    std::optional<QPoint> dock;
    std::optional<ComponentKind> takePaletteKind() override { return std::exchange(paletteKind, std::nullopt); }
    std::optional<QPoint> dockPosition() const override { return dock; }
};

} // namespace

class TestQuestionWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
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

void TestQuestionWindow::window_hasItsLookMenuAndTimeStrip()
{
    QuestionWindowRig w;
    QuestionWindow &f = *w.form;
    QCOMPARE(f.windowTitle(), QStringLiteral("TestForm"));
    QCOMPARE(f.size(), QSize(423, 332));
    QCOMPARE(f.windowColor(), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(f.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(f.font().pixelSize(), 11);
    QCOMPARE(f.popupMenu()->actions(), QList<QAction *> { f.deleteAction() });
    QCOMPARE(f.deleteAction()->text(), QStringLiteral("удалить"));
    QVERIFY(f.timePanel()->isHidden());
    QCOMPARE(f.timePanel()->height(), 16);
    QVERIFY(f.timeLabel()->font().bold());
    QVERIFY(!f.findChild<QTimer *>()); // nothing runs while the window waits
    QCOMPARE(f.defaultPicture().size(), QSize(105, 105));
}

void TestQuestionWindow::editor_placesDocksAndSizesTheWindow()
{
    QuestionWindowRig w;
    FakeEditor editor;
    w.form->setEditor(&editor);
    Question question;
    question.formWidth = 300;
    question.formHeight = 220;
    w.state->tests.tests.append(Test());
    w.state->tests.tests[0].questions = { Question(), question };
    w.state->tests.currentTest = 0;
    w.state->tests.currentQuestion = 1;
    QVERIFY(w.show());
    QCOMPARE(w.form->frameGeometry().size(), QSize(300, 220)); // the outer size, frame included

    editor.paletteKind = K::CheckBox;
    QTest::mouseClick(w.form.get(), Qt::LeftButton, {}, QPoint(40, 60));
    QCOMPARE(w.form->liveComponents().size(), 1);
    QCOMPARE(w.rec(0).kind(), K::CheckBox);
    QCOMPARE(QPoint(w.rec(0).left, w.rec(0).top), QPoint(40, 60));
    QTest::mouseClick(w.form.get(), Qt::LeftButton, {}, QPoint(150, 150)); // one component per choice
    QCOMPARE(w.form->liveComponents().size(), 1);
    // A press on a component is the component's.
    editor.paletteKind = K::Button;
    TestComponent *image = w.place(K::Image, 150, 20);
    QTest::mouseClick(image->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(w.form->liveComponents().size(), 2);

    // Docked when the editor asks, as it moves or changes its size; never
    // while tests are taken.
    editor.dock = QPoint(120, 140);
    w.form->dockToEditor();
    QTRY_COMPARE(w.form->pos(), QPoint(120, 140));
    w.state->session.editingTests = false;
    editor.dock = QPoint(160, 180);
    w.form->dockToEditor();
    QTest::qWait(20);
    QCOMPARE(w.form->pos(), QPoint(120, 140));
}

void TestQuestionWindow::placeNew_takesTheDefaultsOfItsKind_data()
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

void TestQuestionWindow::placeNew_takesTheDefaultsOfItsKind()
{
    QFETCH(K, kind);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QuestionWindowRig w;
    TestComponent *c = w.place(kind, 40, 60);
    QVERIFY(c);
    QCOMPARE(c->kind(), kind);
    if (kind == K::Label) {
        size.setHeight(static_cast<TestLabel *>(c)->autoHeight());
        QVERIFY(size.height() > 0 && size.height() < 23);
    }
    const ComponentRecord &r = w.rec(c);
    QCOMPARE(r.caption.text(), caption);
    QCOMPARE(c->widget()->geometry(), QRect(QPoint(40, 60), size));
    QCOMPARE(QSize(r.width, r.height), size);
    QCOMPARE(QPoint(r.left, r.top), QPoint(40, 60));
    QCOMPARE(r.controlIndex, 0);
    QCOMPARE(c->tag, 0);
    QCOMPARE(c->widget()->parentWidget(), w.form.get());
    QCOMPARE(w.form->objectInspector().inspectedIndex(), 0);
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

void TestQuestionWindow::placeNew_numbersCaptionsByTheControlsOnTheWindow()
{
    QuestionWindowRig w;
    for (int n = 0; n < 3; ++n) {
        w.place(K::Button);
    }
    QCOMPARE(captions(w.form->liveComponents()), (QStringList { "Кнопка 0", "Кнопка 1", "Кнопка 2" }));
    w.form->deleteComponent(0);
    w.place(K::Button);
    QCOMPARE(captions(w.form->liveComponents()), (QStringList { "Кнопка 2", "Кнопка 1", "Кнопка 2" }));

    w.place(K::CheckBox);
    w.form->deleteComponent(3);
    QVERIFY(w.form->testCheckBoxes().isEmpty());
    QCOMPARE(w.rec(w.place(K::CheckBox)).caption.text(), QStringLiteral("Чек бокс 0"));
}

void TestQuestionWindow::delete_movesTheLastRecordAndRepairsEveryLink()
{
    QuestionWindowRig w;
    w.place(K::Button, 10, 10);
    w.place(K::Button, 10, 50);
    TestComponent *third = w.place(K::Button, 200, 120);
    w.form->applyComponentRecord(2, [&] {
        ComponentRecord r = w.rec(2);
        r.hint.setText(QStringLiteral("третья"));
        return r;
    }());

    w.form->deleteComponent(0);

    QCOMPARE(w.form->liveComponents().size(), 2);
    QVERIFY(w.form->linksConsistent());
    QCOMPARE(w.form->controlOfRecord(0), third);
    QCOMPARE(third->recordIndex, 0);
    QCOMPARE(third->tag, 0); // the last button took the deleted one's place
    QCOMPARE(w.form->testButtons().first(), third);
    QCOMPARE(third->widget()->geometry(), QRect(200, 120, 75, 25));
    QCOMPARE(third->widget()->toolTip(), QStringLiteral("третья"));
    QCOMPARE(w.rec(0).caption.text(), QStringLiteral("Кнопка 2"));
    QCOMPARE(w.form->objectInspector().inspectedIndex(), 1);
    QCOMPARE(componentChildren(w.form.get()), 2);

    w.form->deleteComponent(7); // out of range: nothing
    QCOMPARE(w.form->liveComponents().size(), 2);
}

void TestQuestionWindow::delete_fromThePopupMenuOfARightClick()
{
    QuestionWindowRig w;
    w.place(K::CheckBox, 10, 10);
    TestComponent *label = w.place(K::Label, 10, 60);
    QVERIFY(w.show());
    QTest::mouseClick(label->mouseSurface(), Qt::RightButton, {}, QPoint(10, 5));
    QMenu *menu = w.form->popupMenu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(w.form->popupTag(), 1);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(w.form->deleteAction()).center());
    QTRY_COMPARE(w.form->liveComponents().size(), 1);
    QVERIFY(w.form->testLabels().isEmpty());
    QCOMPARE(w.rec(0).kind(), K::CheckBox);

    // During a test a right-click opens nothing.
    w.state->session.editingTests = false;
    QTest::mouseClick(w.form->controlOfRecord(0)->widget(), Qt::RightButton, {}, QPoint(5, 5));
    QTest::qWait(20);
    QVERIFY(!menu->isVisible());
}

void TestQuestionWindow::parkAndRestore_roundTrip()
{
    QuestionWindowRig w;
    w.state->tests.pictures.append(QImage(30, 20, QImage::Format_RGB32));
    const int rtf = w.addRtf(QStringLiteral("Вопрос"));
    w.place(K::Button, 5, 5);
    w.place(K::RadioButton, 5, 40);
    w.place(K::Edit, 120, 5);
    w.place(K::Label, 120, 100);
    w.place(K::Image, 300, 5);
    auto change = [&](int i, auto &&edit) {
        ComponentRecord r = w.rec(i);
        edit(r);
        w.form->applyComponentRecord(i, r);
    };
    change(0, [](ComponentRecord &r) { r.action.setText(QStringLiteral("NextQ")); });
    change(1, [](ComponentRecord &r) { r.checked = 1; });
    change(2, [&](ComponentRecord &r) { r.caption.setText(QString::number(rtf)); });
    change(4, [](ComponentRecord &r) { r.caption.setText(QStringLiteral("0")); });
    const ComponentRecords before(w.form->liveComponents().cbegin(), w.form->liveComponents().cend());

    w.form->parkComponents();

    QCOMPARE(w.form->parkedComponents.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QVERIFY2(sameStored(w.form->parkedComponents.at(i), before.at(i)), qPrintable(QString::number(i)));
    }
    QVERIFY(w.form->liveComponents().isEmpty());
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(w.form->controlCount(K(k)), 0);
    }
    QCOMPARE(componentChildren(w.form.get()), 0);
    QVERIFY(!w.form->objectInspector().actionCombo()->isEnabled());

    w.form->restoreComponents();

    QCOMPARE(w.form->liveComponents().size(), 5);
    QVERIFY(w.form->linksConsistent());
    for (int i = 0; i < 5; ++i) {
        QVERIFY2(sameStored(w.rec(i), before.at(i)), qPrintable(QString::number(i)));
        QCOMPARE(w.rec(i).controlIndex, 0);
    }
    QVERIFY(w.form->testRadioButtons().first()->isChecked());
    QCOMPARE(w.form->testEdits().first()->toPlainText(), QStringLiteral("Вопрос"));
    QCOMPARE(w.form->testImages().first()->size(), QSize(30, 20));
    QCOMPARE(w.form->parkedComponents.size(), 5); // left as it was
}

void TestQuestionWindow::checkStates_editorRunAndAnalysis_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("analysis");
    QTest::addColumn<bool>("shown"); // the stored answers on the controls
    QTest::newRow("editor") << true << false << true;
    QTest::newRow("run") << false << false << false;
    QTest::newRow("analysis") << false << true << true;
}

void TestQuestionWindow::checkStates_editorRunAndAnalysis()
{
    QFETCH(bool, editing);
    QFETCH(bool, analysis);
    QFETCH(bool, shown);
    QuestionWindowRig w(editing);
    w.state->run.analysisMode = analysis;
    Question question;
    ComponentRecord box = recordOfKind(K::CheckBox, 10, 10);
    box.checked = 1;
    ComponentRecord spare = recordOfKind(K::CheckBox, 10, 40);
    ComponentRecord radio = recordOfKind(K::RadioButton, 10, 70);
    radio.checked = 1;
    question.components = { box, spare, radio };
    w.state->tests.tests.append(Test());
    w.state->tests.tests[0].questions.append(question);
    QVERIFY(w.show());

    w.form->parkComponents();
    w.form->parkedComponents = w.state->tests.tests.at(0).questions.at(0).components;
    w.form->restoreComponents();

    const QList<TestCheckBox *> boxes = w.form->testCheckBoxes();
    QCOMPARE(boxes.at(0)->isChecked(), shown);
    QCOMPARE(w.form->testRadioButtons().at(0)->isChecked(), shown);
    QCOMPARE(w.rec(0).checked, std::uint8_t(shown));
    QCOMPARE(w.rec(2).checked, std::uint8_t(shown));

    // A click on the spare box is an answer in the live record only.
    QTest::mouseClick(boxes.at(1), Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(boxes.at(1)->isChecked());
    QCOMPARE(w.rec(1).checked, std::uint8_t(1));
    w.form->parkComponents();
    QCOMPARE(w.form->parkedComponents.at(1).checked, std::uint8_t(1));
    const ComponentRecords &stored = w.state->tests.tests.at(0).questions.at(0).components;
    QCOMPARE(stored.at(0).checked, std::uint8_t(1));
    QCOMPARE(stored.at(1).checked, std::uint8_t(0));
    QCOMPARE(stored.at(2).checked, std::uint8_t(1));
}

void TestQuestionWindow::radioButtons_oneCheckedInTheRecords()
{
    QuestionWindowRig w;
    TestComponent *first = w.place(K::RadioButton, 10, 10);
    w.place(K::CheckBox, 10, 40);
    TestComponent *second = w.place(K::RadioButton, 10, 70);
    QVERIFY(w.show());
    QTest::mouseClick(first->widget(), Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(w.rec(first).checked, std::uint8_t(1));
    QTest::mouseClick(second->widget(), Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(w.rec(second).checked, std::uint8_t(1));
    QCOMPARE(w.rec(first).checked, std::uint8_t(0));
    QVERIFY(!first->checkState());

    // The same during a test.
    w.state->session.editingTests = false;
    QTest::mouseClick(first->widget(), Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(w.rec(first).checked, std::uint8_t(1));
    QCOMPARE(w.rec(second).checked, std::uint8_t(0));
}

void TestQuestionWindow::label_whiteBackgroundRule_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("color");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("white in the editor") << true << StoredColour::White << QColor(Qt::white);
    QTest::newRow("white in a test") << false << StoredColour::White << QColor(0xC0, 0xC0, 0xC0);
    QTest::newRow("yellow in a test") << false << StoredColour::fromRgb(255, 255, 0) << QColor(Qt::yellow);
}

void TestQuestionWindow::label_whiteBackgroundRule()
{
    QFETCH(bool, editing);
    QFETCH(int, color);
    QuestionWindowRig w(editing);
    ComponentRecord label = recordOfKind(K::Label);
    label.font.color = color;
    ComponentRecord edit = recordOfKind(K::Edit);
    w.form->parkedComponents = { label, edit };
    w.form->restoreComponents();
    QTEST(w.form->testLabels().first()->backgroundColor(), "shown");
    QCOMPARE(w.form->testEdits().first()->backgroundColor(), QColor(Qt::white)); // fields stay white
    QCOMPARE(w.rec(0).font.color, color);
}

void TestQuestionWindow::content_onlyWhatTheListsHold()
{
    QuestionWindowRig w;
    w.addRtf(QStringLiteral("ноль"));
    w.addRtf(QStringLiteral("один"));
    QImage red(12, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    w.state->tests.pictures.append(red);
    auto record = [](K kind, const char *caption) {
        ComponentRecord r = recordOfKind(kind);
        r.caption.setText(QString::fromUtf8(caption));
        return r;
    };
    w.form->parkedComponents = { record(K::Edit, "1"),  record(K::Label, ""),  record(K::Edit, "7"),
                                 record(K::Image, "0"), record(K::Image, "5"), record(K::Image, "-1") };
    w.form->restoreComponents();

    const QList<TestEdit *> edits = w.form->testEdits();
    QCOMPARE(edits.at(0)->toPlainText(), QStringLiteral("один"));
    QVERIFY(w.form->testLabels().at(0)->document()->isEmpty());
    QVERIFY(edits.at(1)->document()->isEmpty()); // names no string: nothing, not the digits
    QVERIFY(w.rec(2).caption.isEmpty());
    const QList<TestImage *> images = w.form->testImages();
    QCOMPARE(images.at(0)->picture(), red);
    QCOMPARE(images.at(0)->size(), QSize(12, 8));
    QCOMPARE(images.at(1)->picture(), w.form->defaultPicture());
    QCOMPARE(images.at(1)->pictureIndex, QStringLiteral("5"));
    QCOMPARE(images.at(2)->picture(), w.form->defaultPicture());
    QCOMPARE(w.rec(5).width, 105);
}

QTEST_MAIN(TestQuestionWindow)
#include "tst_questionwindow.moc"
