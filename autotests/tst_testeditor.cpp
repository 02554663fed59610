// The test editor's window and the design side of the question window:
// the menus and tool bars, the palette, New, Open and Save with their
// folders, the question "Сохранить изменения?", closing, and placing,
// dragging, resizing, moving and deleting components with the inspector
// following every change.

#include "bookbuilder.h"
#include "editingfixture.h"
#include "modalhelper.h"

#include "quiz/testpackage.h"
#include "rtf/rtfcodec.h"
#include "widgets/fonts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <cstring>

using namespace zorvo;
using namespace zorvo::testing;
using K = ComponentKind;

// Lets ComponentKind travel inside a QVariant, which the test table needs: addColumn<K> and
// QFETCH(K, kind) in design_placeEachKind store and fetch it that way. The macro has to stand at
// global scope, outside the namespaces.
Q_DECLARE_METATYPE(zorvo::ComponentKind)

namespace {

// Types a name into the file dialog's name field and presses Enter, as an
// author does; what the dialog showed first is kept.
struct FileAnswer {
    // An empty name stands for an author who cancels: answerFileDialog then rejects the dialog
    // instead of typing.
    explicit FileAnswer(const QString &typed = QString())
        : name(typed)
    {
    }
    QString name;
    // Read before any change of folder, so it tells where the program itself opened the dialog,
    // not where the typed name led.
    QString shownDirectory;
    QString filter;
    // Stays false when the dialog never came up, so a test can also check that no dialog was
    // shown.
    bool seen = false;
};

// Has to be called before the code that opens the dialog, because that code does not return until
// the dialog is closed. The answer is kept by pointer and filled in later, so it must outlive the
// dialog. A following window is prepared through `then`, not by a second call beforehand.
void answerFileDialog(FileAnswer *answer, std::function<void()> then = {})
{
    // `answer` and `then` are captured by value: the handler runs after this function has
    // returned, when references to its parameters would dangle.
    answerNext<QFileDialog>([answer, then](QFileDialog *dialog) {
        if (then) {
            // This comes before the dialog is closed, since afterwards the program runs straight
            // on to its next window and the test gets no turn in between.
            then(); // waits for the next window once this one is gone
        }
        answer->seen = true;
        answer->shownDirectory = dialog->directory().absolutePath();
        answer->filter = dialog->nameFilters().join(QStringLiteral(";;"));
        // This is the object name inside Qt's own file dialog; a native one has no such child. The
        // dialog is then rejected, so the test goes on to a failed check instead of waiting for
        // ever.
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (answer->name.isEmpty() || !field) {
            dialog->reject();
            return;
        }
        // A file elsewhere: its folder is gone to first, as with the mouse.
        QString typed = answer->name;
        // An absolute path such as dir/другой.qzm is split into its folder and "другой.qzm". A
        // relative one such as "пакеты/первый" is typed whole and resolved by the dialog from the
        // folder it shows.
        if (QFileInfo(typed).isAbsolute()) {
            dialog->setDirectory(QFileInfo(typed).absolutePath());
            typed = QFileInfo(typed).fileName();
        }
        field->setFocus();
        // Whatever name the dialog proposes is selected first, so that typing replaces it and does
        // not add to it.
        field->selectAll();
        typeText(field, typed);
        // The name field completes from the folder as it is typed; the
        // completion's list is not what Enter is meant for here.
        if (field->completer() && field->completer()->popup()->isVisible()) {
            field->completer()->popup()->hide();
        }
        QTest::keyClick(field, Qt::Key_Return);
    });
}

// Presses one button of the next message box; what it said is kept.
struct BoxAnswer {
    explicit BoxAnswer(QMessageBox::StandardButton button)
        : press(button)
    {
    }
    // Must be a button the box really has: QMessageBox::button() gives null for another one, and
    // answerBox clicks the result without asking.
    QMessageBox::StandardButton press;
    QString caption;
    QString text;
    bool seen = false;
};

// Same rules as answerFileDialog: called before the box opens, with an answer that outlives it.
// The caption and text are copied out while the box still exists.
void answerBox(BoxAnswer *answer, std::function<void()> then = {})
{
    answerNext<QMessageBox>([answer, then](QMessageBox *box) {
        answer->seen = true;
        answer->caption = box->windowTitle();
        answer->text = box->text();
        // Prepares the window that follows before the click, because the click ends the box and
        // the program continues at once.
        if (then) {
            then();
        }
        box->button(answer->press)->click();
    });
}

// The records as stored: the run-time link and the unused bytes of short
// strings left out.
bool sameStored(const ComponentRecord &a, const ComponentRecord &b)
{
    // The two fonts are compared as raw memory over their whole size, while the names and texts go
    // through their own operator==. A new stored field has to be added here, or a loss of it in
    // parking, saving or loading would pass unnoticed.
    return a.kindName == b.kindName && a.caption == b.caption && a.hint == b.hint && a.cursor == b.cursor
        && a.left == b.left && a.top == b.top && a.height == b.height && a.width == b.width
        && std::memcmp(&a.font, &b.font, sizeof a.font) == 0
        && std::memcmp(&a.hoverFont, &b.hoverFont, sizeof a.hoverFont) == 0 && a.action == b.action
        && a.checked == b.checked;
}

// Tells which component the inspector has turned to; the tests use it to see that a press, a
// placement or a deletion changed the selection.
QString inspectedName(const EditingRig &rig)
{
    return rig.inspector().componentList()->currentText();
}

// Reads the numbers from the inspector's fields as text, so it checks what the author sees and not
// the record behind it. An empty or non-numeric field counts as 0, because toInt() gives 0 when it
// fails.
QRect inspectedGeometry(const EditingRig &rig)
{
    const ObjectInspector &i = rig.inspector();
    return QRect(i.leftEdit()->text().toInt(), i.topEdit()->text().toInt(), i.widthEdit()->text().toInt(),
                 i.heightEdit()->text().toInt());
}

// A test with one question whose components the rig placed.
void storeOneQuestion(EditingRig &rig)
{
    // The parameters dialog is answered before press(6) opens it, and the test keeps the name the
    // dialog offers. The test has to exist before press(2) adds a question to it; adding the
    // question moves the form's components into it, so the form is empty afterwards.
    answerNext<TestParametersDialog>([](TestParametersDialog *d) { d->okButton()->click(); });
    rig.press(6);
    answerNext<QuestionParametersDialog>([](QuestionParametersDialog *d) {
        // Unlike the test, the question gets a name typed in before OK is pressed.
        typeText(d->nameEdit(), QStringLiteral("Первый"));
        d->okButton()->click();
    });
    rig.press(2);
}

} // namespace

// Each test builds its own EditingRig, so no package, window or palette choice carries over from
// one test to the next. The slots ending in _data only fill the tables for the test of the same
// name.
class TestTestEditor : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test creates a window.
    void initTestCase() { installFontSubstitutions(); }
    // Runs after each test, a failed one too. An answer still waiting holds pointers to locals of
    // the finished test, so it must not be left to meet a window of the next one.
    void cleanup() { cancelPendingAnswers(); }

    void window_menusToolBarsAndPalette();
    void toolBars_toggleKeepsTheirOrder();
    void palette_atMostOneDownAndOnePlacement();
    void design_placeEachKind_data();
    void design_placeEachKind();
    void design_dragResizeKeysAndDelete();
    void design_keyboardPlacesAndOpensTheMenu();
    void design_docksUnderTheMovingEditorAndStays();
    void parkSaveReopen_sameRecords();
    void open_asksBeforeAChangedPackageGoes_data();
    void open_asksBeforeAChangedPackageGoes();
    void save_failureIsReportedAndTheChangeKept();
    void openFailure_reachesTheErrorBox();
    void import_appendsTheBanksTestsAndSaysWhatItLeftOut_data();
    void import_appendsTheBanksTestsAndSaysWhatItLeftOut();
    void commands_freezeContentsPasswordHiddenButtons();
    void close_hidesTheEditorsWindowsAndKeepsThePackage();
};

void TestTestEditor::window_menusToolBarsAndPalette()
{
    EditingRig rig;
    TestEditor &e = rig.editor();
    e.show();
    // Position and layout are settled only once the window is on the screen; the checks of pos()
    // and of the buttons' places below depend on this.
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QCOMPARE(e.windowTitle(), QStringLiteral("Quizmark"));
    QVERIFY(e.windowFlags() & Qt::Tool);
    QCOMPARE(e.minimumSize(), e.maximumSize()); // not resizable
    QCOMPARE(e.width(), 353);
    QCOMPARE(e.pos(), QPoint(102, 33));
    // -1 means that no palette button is down; otherwise the number is that of the ComponentKind.
    QCOMPARE(e.paletteKind(), -1);

    QStringList menus;
    for (QAction *a : e.menuBar()->actions()) {
        menus.append(a->text());
    }
    QCOMPARE(menus, QStringList({ "&File", "&Edit", "&View", "Security", "&Help" }));
    // Lists the texts of menu number m, counted from 0, with a separator written as "-", so that
    // its place in the menu is checked too.
    const auto items = [&](int m) {
        QStringList texts;
        for (QAction *a : e.menuBar()->actions().at(m)->menu()->actions()) {
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        return texts;
    };
    QCOMPARE(items(0), QStringList({ "&New", "&Open...", "&Save", "&Импорт…", "-", "E&xit" }));
    QCOMPARE(items(1), QStringList({ "Cut", "Copy", "Paste", "Delete", "Freeze" }));
    QCOMPARE(items(2), QStringList({ "Test Organizer", "Object Inspector", "Toolbars" }));
    QCOMPARE(items(3), QStringList({ "Set Password" }));
    QCOMPARE(items(4), QStringList({ "&Contents", "&About..." }));
    for (const char *name : { "Standart1", "Editing1", "ComponentPalete1" }) {
        QVERIFY(e.menuItem(QString::fromLatin1(name))->isChecked());
    }

    // Runs parallel to `names` below: hints[6], "Кнопка", belongs to names[6], "ButtonButton". The
    // empty entries require that CutButton, CopyButton and SpeedButton6 have no hint.
    const QStringList hints
        = { "New",          "Open",   "Save", "", "", "", "Кнопка", "Чек бокс", "Радио кнопка", "Поле для ввода(RTF)",
            "Надпись(RTF)", "Рисунок" };
    const QStringList names
        = { "NewButton",    "OpenButton",     "SaveButton",        "CutButton",  "CopyButton",  "SpeedButton6",
            "ButtonButton", "CheckBoxButton", "RadioButtonButton", "EditButton", "LabelButton", "ImageButton" };
    // Starts below zero so that a first button at x = 0 still passes the test for "further right".
    int left = -1;
    for (int k = 0; k < names.size(); ++k) {
        QToolButton *b = e.speedButton(names[k]);
        QVERIFY2(b, qPrintable(names[k]));
        QCOMPARE(b->toolTip(), hints[k]);
        QCOMPARE(b->size(), QSize(23, 22));
        QVERIFY(!b->icon().isNull());
        // Mapped to the window, because the buttons sit in different tool bars and their own x()
        // values could not be compared.
        const int x = b->mapTo(&e, QPoint(0, 0)).x();
        QVERIFY2(x > left, qPrintable(names[k])); // left to right in this order
        left = x;
    }
    // The palette buttons begin at names[6] and follow the order of ComponentKind: kind 0 gives
    // names[6], "ButtonButton", and kind 5 gives names[11], "ImageButton".
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(e.paletteButton(K(k))->objectName(), names[6 + k]);
        QVERIFY(e.paletteButton(K(k))->isCheckable());
    }
}

void TestTestEditor::toolBars_toggleKeepsTheirOrder()
{
    EditingRig rig;
    TestEditor &e = rig.editor();
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QAction *editing = e.menuItem(QStringLiteral("Editing1"));
    editing->trigger();
    QVERIFY(!e.editingToolBar()->isVisible());
    QVERIFY(!editing->isChecked());
    // The tool bars are laid out again some time after the hiding, hence the waiting form of the
    // check. The palette must now begin left of where it would stand with both other bars shown.
    QTRY_VERIFY(e.paletteToolBar()->x() < e.editingToolBar()->sizeHint().width() + e.standardToolBar()->width());
    e.menuItem(QStringLiteral("Standart1"))->trigger();
    QVERIFY(!e.standardToolBar()->isVisible());
    // With both bars before it hidden, the palette has to reach the left border.
    QTRY_COMPARE(e.paletteToolBar()->x(), 0);

    // The bars come back in the order in which they were hidden, editing before standard. The
    // expected order is still standard, editing, palette, so it must not follow the order of
    // showing.
    editing->trigger();
    e.menuItem(QStringLiteral("Standart1"))->trigger();
    QVERIFY(editing->isChecked());
    QTRY_VERIFY(e.editingToolBar()->isVisible() && e.standardToolBar()->isVisible());
    QTRY_VERIFY(e.standardToolBar()->x() < e.editingToolBar()->x()
                && e.editingToolBar()->x() < e.paletteToolBar()->x());
}

void TestTestEditor::palette_atMostOneDownAndOnePlacement()
{
    EditingRig rig;
    QVERIFY(rig.open());
    TestEditor &e = rig.editor();
    QToolButton *box = e.paletteButton(K::CheckBox);
    QToolButton *button = e.paletteButton(K::Button);

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QCOMPARE(e.paletteKind(), 1);
    // Pressing a second kind must release the first; the two buttons are never down together.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked() && !box->isChecked());
    QCOMPARE(e.paletteKind(), 0);
    QTest::mouseClick(button, Qt::LeftButton); // a second press takes the choice back
    QVERIFY(!button->isChecked());
    QCOMPARE(e.paletteKind(), -1);
    // With the choice taken back, a click on the form must place nothing.
    QTest::mouseClick(rig.form.get(), Qt::LeftButton, {}, QPoint(150, 150));
    QCOMPARE(rig.form->liveComponents().size(), 0);

    QTest::mouseClick(box, Qt::LeftButton);
    // The clicked point becomes the component's top left corner: a click at (40, 60) gives left =
    // 40 and top = 60.
    QTest::mouseClick(rig.form.get(), Qt::LeftButton, {}, QPoint(40, 60));
    QCOMPARE(rig.form->liveComponents().size(), 1);
    QCOMPARE(rig.rec(0).kind(), K::CheckBox);
    QCOMPARE(QPoint(rig.rec(0).left, rig.rec(0).top), QPoint(40, 60));
    QVERIFY(!box->isChecked());
    QCOMPARE(e.paletteKind(), -1);
    QCOMPARE(inspectedName(rig), QStringLiteral("Чек бокс № 1"));
    // The placement used up the choice, so a further click leaves the count at 1.
    QTest::mouseClick(rig.form.get(), Qt::LeftButton, {}, QPoint(150, 150));
    QCOMPARE(rig.form->liveComponents().size(), 1);
}

void TestTestEditor::design_placeEachKind_data()
{
    QTest::addColumn<K>("kind");
    // The name the inspector's list must show; the form is empty before the placement, hence № 1
    // in each row.
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QSize>("size");
    QTest::newRow("button") << K::Button << "Кнопка № 1" << QSize(75, 25);
    QTest::newRow("check box") << K::CheckBox << "Чек бокс № 1" << QSize(97, 17);
    QTest::newRow("radio button") << K::RadioButton << "Радио Кнопка № 1" << QSize(113, 17);
    QTest::newRow("input field") << K::Edit << "Поле ввода № 1" << QSize(185, 89);
    // An invalid size means that the row expects no fixed size for the label; the test skips that
    // one comparison.
    QTest::newRow("label") << K::Label << "Надпись № 1" << QSize();
    QTest::newRow("picture") << K::Image << "Рисунок № 1" << QSize(105, 105);
}

void TestTestEditor::design_placeEachKind()
{
    QFETCH(K, kind);
    QFETCH(QString, listed);
    QFETCH(QSize, size);
    EditingRig rig;
    QVERIFY(rig.open());
    rig.editor().showInspector();
    TestComponent *c = rig.placeByPalette(kind, QPoint(30, 44));
    QVERIFY(c);
    QCOMPARE(c->kind(), kind);
    QCOMPARE(c->widget()->pos(), QPoint(30, 44));
    QVERIFY(c->widget()->isVisible());
    const ComponentRecord &r = rig.rec(0);
    // QSize() is (-1, -1) and therefore not valid. The label's size is still covered below, where
    // the inspector is compared with the record.
    if (size.isValid()) {
        QCOMPARE(QSize(r.width, r.height), size);
    }
    QCOMPARE(inspectedName(rig), listed);
    QCOMPARE(inspectedGeometry(rig), QRect(30, 44, r.width, r.height));
    QVERIFY(rig.inspector().leftEdit()->isEnabled());
    QVERIFY(rig.form->linksConsistent());
}

void TestTestEditor::design_dragResizeKeysAndDelete()
{
    // The steps build on each other: the positions and sizes expected later include the earlier
    // drags, and the deletions rely on which components are left.
    EditingRig rig;
    QVERIFY(rig.open());
    rig.editor().showInspector();
    TestComponent *edit = rig.placeByPalette(K::Edit, QPoint(10, 10));
    TestComponent *button = rig.placeByPalette(K::Button, QPoint(50, 150));
    QCOMPARE(inspectedName(rig), QStringLiteral("Кнопка № 1"));

    // A press selects: the inspector turns to the input field.
    QWidget *surface = edit->mouseSurface();
    // The pointer is brought to the spot before the press, as with a real mouse. The points are in
    // the coordinates of the surface, not of the form.
    QTest::mouseMove(surface, QPoint(20, 20));
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(inspectedName(rig), QStringLiteral("Поле ввода № 1"));
    // The pointer goes from (20, 20) to (45, 32), that is by (25, 12), so the field placed at (10,
    // 10) must arrive at (35, 22) with its size unchanged.
    QTest::mouseMove(surface, QPoint(45, 32));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(45, 32));
    QCOMPARE(inspectedGeometry(rig), QRect(35, 22, 185, 89));
    QCOMPARE(QPoint(rig.rec(0).left, rig.rec(0).top), QPoint(35, 22));

    // Pulling the right edge of the button.
    QWidget *b = button->mouseSurface();
    // The last column of the button: with a width of 75 this is x = 74. A press there takes hold
    // of the edge and resizes, where a press further in would drag the component.
    const QPoint edge(b->width() - 1, 8);
    QTest::mouseMove(b, edge);
    QTest::mousePress(b, Qt::LeftButton, {}, edge);
    QTest::mouseMove(b, edge + QPoint(30, 0));
    QTest::mouseRelease(b, Qt::LeftButton, {}, edge + QPoint(30, 0));
    QCOMPARE(inspectedName(rig), QStringLiteral("Кнопка № 1"));
    // The new width is the x at which the mouse is released: 74 + 30 = 104. Position and height
    // stay as they were.
    QCOMPARE(inspectedGeometry(rig), QRect(50, 150, 75 - 1 + 30, 25));

    // Keys: Ctrl moves by one, Shift+Ctrl by five, Shift sizes.
    rig.activate(rig.form.get());
    // The keys act on the focused component, so its window is made active first and the button
    // then takes the focus.
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(b, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(b, Qt::Key_Down, Qt::ShiftModifier);
    // From (50, 150, 104, 25): one to the right gives left 51, five up gives top 145, and Shift
    // with Down gives height 26. The widget must agree with the inspector after this.
    QCOMPARE(inspectedGeometry(rig), QRect(51, 145, 104, 26));
    QCOMPARE(button->widget()->geometry(), QRect(51, 145, 104, 26));
    QVERIFY(b->hasFocus());

    // "удалить" from the right button's menu: the inspector shows the last one left.
    QTest::mouseClick(edit->mouseSurface(), Qt::RightButton, {}, QPoint(5, 5));
    QMenu *menu = rig.form->popupMenu();
    QTRY_VERIFY(menu->isVisible());
    // The click goes to the middle of the menu entry, as the author's would, instead of triggering
    // the action directly.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(rig.form->deleteAction()).center());
    QTRY_COMPARE(rig.form->liveComponents().size(), 1);
    // The input field was record 0; once it is gone, the button moves up to that index.
    QCOMPARE(rig.rec(0).kind(), K::Button);
    QCOMPARE(inspectedName(rig), QStringLiteral("Кнопка № 1"));
    // The form's list of input fields must lose the deleted one as well, and the links between
    // records and widgets must still agree.
    QCOMPARE(rig.form->testEdits().size(), 0);
    QVERIFY(rig.form->linksConsistent());

    QTest::mouseClick(button->mouseSurface(), Qt::RightButton, {}, QPoint(5, 5));
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(rig.form->deleteAction()).center());
    QTRY_COMPARE(rig.form->liveComponents().size(), 0);
    // With no component left the list is empty and the geometry fields are disabled, so nothing
    // can be typed for a component that no longer exists.
    QCOMPARE(rig.inspector().componentList()->count(), 0);
    QVERIFY(!rig.inspector().leftEdit()->isEnabled());
}

void TestTestEditor::design_keyboardPlacesAndOpensTheMenu()
{
    EditingRig rig;
    QVERIFY(rig.open());
    rig.activate(rig.form.get());
    QTest::keyClick(rig.form.get(), Qt::Key_Return); // no palette choice: nothing
    QCOMPARE(rig.form->liveComponents().size(), 0);

    // The same key that did nothing above places a component once a kind is chosen.
    rig.editor().paletteButton(K::RadioButton)->click();
    QTest::keyClick(rig.form.get(), Qt::Key_Return);
    QCOMPARE(rig.form->liveComponents().size(), 1);
    TestComponent *radio = rig.form->controlOfRecord(0);
    // The new component takes the focus itself, so the arrow keys work on it without a click in
    // between.
    QVERIFY(radio->widget()->hasFocus());
    QCOMPARE(rig.editor().paletteKind(), -1);
    QTest::keyClick(radio->widget(), Qt::Key_Right, Qt::ControlModifier);
    // Compared with the widget and not with a number: the test does not fix where the keyboard
    // puts a component, only that record and widget agree.
    QCOMPARE(rig.rec(0).left, radio->widget()->x());

    // The menu key opens "удалить" for the focused component.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2), radio->widget()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(radio->widget(), &key);
    QMenu *menu = rig.form->popupMenu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(rig.form->popupTag(), 0);
    // The entry is chosen and confirmed by key, so the whole path from placing to deleting works
    // without the mouse.
    menu->setActiveAction(rig.form->deleteAction());
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_COMPARE(rig.form->liveComponents().size(), 0);
}

void TestTestEditor::design_docksUnderTheMovingEditorAndStays()
{
    EditingRig rig;
    QVERIFY(rig.open());
    TestEditor &e = rig.editor();
    // The point just under the editor, frame included. QRect::bottom() is the last row inside the
    // rectangle, hence + 1: a frame with top 33 and height 100 ends at row 132, and the form
    // starts at 133.
    const auto docked = [&] { return QPoint(e.frameGeometry().left(), e.frameGeometry().bottom() + 1); };
    QTRY_COMPARE(rig.form->frameGeometry().topLeft(), docked());
    // Moving the editor must take the form along; the window system may carry this out later, so
    // the check waits.
    e.move(e.pos() + QPoint(40, 25));
    QTRY_COMPARE(rig.form->frameGeometry().topLeft(), docked());

    // The close box does nothing while editing; "New" changes no test.
    const TestPackage before = rig.tests();
    // close() returns false when the window refuses to close.
    QVERIFY(!rig.form->close());
    QVERIFY(rig.form->isVisible());
    e.newPackage();
    QCOMPARE(rig.tests().tests.size(), before.tests.size());
    QVERIFY(rig.form->maximumSize().width() > rig.form->minimumSize().width()); // resizable
}

void TestTestEditor::parkSaveReopen_sameRecords()
{
    QTemporaryDir dir;
    // The second argument is the program's folder, ending in a slash; the file dialogs are
    // expected to start there.
    EditingRig rig(TestPackage(), dir.path() + QLatin1Char('/'));
    QVERIFY(rig.open());
    // Stored with the package, so that reopening also shows whether the RTF documents come back
    // from the file.
    rig.tests().rtfDocuments.append(writeRtf(QTextDocument(QStringLiteral("Текст"))));
    for (int k = 0; k < 6; ++k) {
        // One component of each kind, in the order of the kinds, so record i is of kind i; the
        // later steps and the failure messages rely on that. The corners run from (10, 10) to
        // (110, 160), which makes a mix-up of records visible.
        rig.placeByPalette(K(k), QPoint(10 + 20 * k, 10 + 30 * k));
    }
    TestComponent *box = rig.form->controlOfRecord(1);
    // Near the left end at half height, where the box itself is drawn. The click has to reach the
    // record as the right answer, not just tick the widget.
    QTest::mouseClick(box->widget(), Qt::LeftButton, {}, QPoint(6, box->widget()->height() / 2));
    QCOMPARE(rig.rec(1).checked, 1); // the answer key
    // Record 3 is the input field; its caption is changed through the inspector so that an edited
    // value goes through the file too.
    rig.inspector().inspectComponent(3, rig.form->liveComponents());
    rig.inspector().captionField()->setText(QStringLiteral("0"));
    // A copy taken before parking, since the form gives up its components in the next step. All
    // later comparisons are made against it.
    const ComponentRecords placed = rig.form->liveComponents();

    storeOneQuestion(rig);
    QCOMPARE(rig.form->liveComponents().size(), 0); // parked into the question
    const ComponentRecords stored = rig.tests().tests.at(0).questions.at(0).components;
    QCOMPARE(stored.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // The kind's name is the message on failure and tells which of the six differed.
        QVERIFY2(sameStored(stored.at(i), placed.at(i)), ComponentKindNames[std::size_t(i)]);
    }
    QVERIFY(rig.editor().packageChanged());

    // A name without an extension gets "qzm"; both dialogs start in the
    // program's folder and then in the folder last used.
    QDir(dir.path()).mkdir(QStringLiteral("пакеты"));
    // A folder and a name without extension in one entry: the file must become пакеты/первый.qzm,
    // and the folder has to exist by then.
    FileAnswer save(QStringLiteral("пакеты/первый"));
    answerFileDialog(&save);
    QVERIFY(rig.editor().savePackage());
    QVERIFY(save.seen);
    QCOMPARE(save.shownDirectory, dir.path());
    QCOMPARE(save.filter, QStringLiteral("Test files (*.qzm);;All files (*.*)"));
    const QString path = dir.filePath(QStringLiteral("пакеты/первый.qzm"));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!rig.editor().packageChanged());

    rig.tests().tests.clear(); // gone from memory; the file keeps it
    // Takes the emptied package as the saved state. Without this the clearing would count as a
    // change and openPackage() would first ask whether to save.
    rig.editor().packageSaved();
    FileAnswer open(path);
    answerFileDialog(&open);
    SeenBox unexpected;
    // Waits until the end of the test for a message box that must not come, be it a question or an
    // error; the last line checks that it never did.
    answerNextBox(&unexpected);
    rig.editor().openPackage();
    QVERIFY(open.seen);
    // Still the program's folder, although the save went to "пакеты": opening and saving remember
    // their folders separately.
    QCOMPARE(open.shownDirectory, dir.path());
    QCOMPARE(rig.tests().tests.size(), 1);
    // After opening, no test is the current one yet; -1 stands for none.
    QCOMPARE(rig.tests().currentTest, -1);
    QCOMPARE(rig.tests().rtfDocuments.size(), 1);
    const ComponentRecords reopened = rig.tests().tests.at(0).questions.at(0).components;
    QCOMPARE(reopened.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QVERIFY2(sameStored(reopened.at(i), placed.at(i)), ComponentKindNames[std::size_t(i)]);
    }
    QCOMPARE(rig.organizer().tree()->topLevelItem(0)->childCount(), 1);

    // The question shown again from the organizer: the same components.
    rig.clickNode(0, 0);
    QTRY_COMPARE(rig.form->liveComponents().size(), 6);
    for (int i = 0; i < 6; ++i) {
        QVERIFY2(sameStored(rig.rec(i), placed.at(i)), ComponentKindNames[std::size_t(i)]);
    }

    FileAnswer again; // cancelled
    answerFileDialog(&again);
    rig.editor().openPackage();
    // Now the open dialog starts in "пакеты", the folder of the file opened before. Cancelling it
    // leaves the package as it was.
    QCOMPARE(again.shownDirectory, dir.filePath(QStringLiteral("пакеты")));
    QCOMPARE(rig.tests().tests.size(), 1);
    FileAnswer saveAgain;
    answerFileDialog(&saveAgain);
    // A cancelled save reports false, just as a failed one does.
    QVERIFY(!rig.editor().savePackage());
    QCOMPARE(saveAgain.shownDirectory, dir.filePath(QStringLiteral("пакеты")));
    QVERIFY(!unexpected.seen);
}

void TestTestEditor::open_asksBeforeAChangedPackageGoes_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("opened");
    // No box appears in this row, so the answer is a filler that is never pressed.
    QTest::newRow("unchanged: no question") << false << int(QMessageBox::NoButton) << false << true;
    QTest::newRow("changed, yes: saved, then opened") << true << int(QMessageBox::Yes) << true << true;
    QTest::newRow("changed, no: dropped") << true << int(QMessageBox::No) << false << true;
    // The one row in which the open dialog must not appear at all.
    QTest::newRow("changed, cancel: kept") << true << int(QMessageBox::Cancel) << false << false;
}

void TestTestEditor::open_asksBeforeAChangedPackageGoes()
{
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("другой.qzm"));
    // The file to be opened is written before the rig exists, so it does not depend on the
    // editor's own saving.
    QVERIFY(saveTestPackage(PackageBuilder().test(QStringLiteral("Другой")).package(), other));
    EditingRig rig(PackageBuilder().test(QStringLiteral("Свой")).package(), dir.path() + QLatin1Char('/'));
    QVERIFY(rig.open()); // the package as it came with the book is the one on disk
    if (changed) {
        // Written straight into the package, with no command of the editor. The change must be
        // noticed all the same.
        rig.tests().tests[0].name.setText(QStringLiteral("Изменённый"));
    }

    BoxAnswer box { QMessageBox::StandardButton(answer) };
    FileAnswer save(QStringLiteral("сохранённый"));
    FileAnswer open(other);
    if (changed) {
        // Each window's answer is set up from within the one before. With Yes two file dialogs
        // follow one another, first save and then open; set up together, they could not be told
        // apart. The references stay valid because openPackage() below runs while these locals
        // still exist.
        answerBox(&box, [&] {
            if (box.press == QMessageBox::Yes) {
                answerFileDialog(&save, [&] { answerFileDialog(&open); });
            } else {
                // Also set up for Cancel, where the dialog must not come: `open.seen` then stays
                // false, and cleanup() drops the waiting answer.
                answerFileDialog(&open);
            }
        });
    } else {
        answerFileDialog(&open);
    }
    rig.editor().openPackage();
    // The editor is modal itself, so it is the active modal widget again once the dialogs above it
    // have gone.
    QTRY_COMPARE(QApplication::activeModalWidget(), &rig.editor()); // every dialog closed

    QCOMPARE(box.seen, changed);
    if (changed) {
        QCOMPARE(box.caption, QStringLiteral("Confirm"));
        QCOMPARE(box.text, QStringLiteral("Сохранить изменения?"));
    }
    QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("сохранённый.qzm"))), saved);
    if (saved) {
        // Read back from the disk to show that the changed name was saved, not the state before
        // the change.
        TestPackage written;
        QCOMPARE(loadTestPackage(written, dir.filePath(QStringLiteral("сохранённый.qzm"))), PackageReadResult::Loaded);
        QCOMPARE(written.tests.at(0).name.text(), QStringLiteral("Изменённый"));
    }
    QCOMPARE(open.seen, opened);
    QCOMPARE(rig.tests().tests.at(0).name.text(), opened ? QStringLiteral("Другой") : QStringLiteral("Изменённый"));
    // A change is left over only after Cancel: with Yes or No the opened package is the new
    // unchanged state.
    QCOMPARE(rig.editor().packageChanged(), changed && !opened);
}

void TestTestEditor::save_failureIsReportedAndTheChangeKept()
{
    QTemporaryDir dir;
    EditingRig rig(PackageBuilder().test(QStringLiteral("Т")).package(), dir.path() + QLatin1Char('/'));
    QVERIFY(rig.open());
    rig.tests().tests[0].name.setText(QStringLiteral("Изменённый"));
    // A name that fits the dialog's count of characters but not the file
    // system's count of bytes: no file can be made, not even by the
    // system's administrator.
    FileAnswer save(QString(150, QChar(u'я')));
    SeenBox error;
    answerFileDialog(&save, [&] { answerNextBox(&error); });
    QVERIFY(!rig.editor().savePackage());
    QVERIFY(error.seen);
    QCOMPARE(error.caption, QStringLiteral("Error"));
    QVERIFY(!error.text.isEmpty());
    // A failed save must leave the package marked as changed, or the next open would drop the
    // change without asking.
    QVERIFY(rig.editor().packageChanged());
}

void TestTestEditor::openFailure_reachesTheErrorBox()
{
    QTemporaryDir dir;
    QFile truncated(dir.filePath(QStringLiteral("обрыв.qzm")));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    // Only the first 800 bytes of a valid package are written, so the file begins correctly and
    // then breaks off.
    truncated.write(writeTestPackage(PackageBuilder().test(QStringLiteral("Т")).package()).left(800));
    // Closed before the editor opens it, so that the bytes are really in the file and not in a
    // buffer.
    truncated.close();
    EditingRig rig(TestPackage(), dir.path() + QLatin1Char('/'));
    FileAnswer open(truncated.fileName());
    SeenBox error;
    answerFileDialog(&open, [&] { answerNextBox(&error); });
    rig.editor().openPackage();
    QTRY_VERIFY(error.seen);
    QCOMPARE(error.caption, QStringLiteral("Error"));
    QCOMPARE(rig.tests().currentTest, -1);
}

void TestTestEditor::import_appendsTheBanksTestsAndSaysWhatItLeftOut_data()
{
    QTest::addColumn<QString>("file"); // in data/banks, or written here when not there
    // A null array means that the file is taken from data/banks; otherwise these bytes are written
    // to a temporary file of that name.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("tests"); // the organizer's tests afterwards
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    // Number of lines in the box's detailed text, 0 when it has none.
    QTest::addColumn<int>("details");

    const QString own = QStringLiteral("тест 0 Свой");
    // The remarks do not stop the import: the count in the message, 3, must match the lines of the
    // details.
    QTest::newRow("Moodle XML, with remarks")
        << QStringLiteral("multichoice.xml") << QByteArray()
        << QStringList({ own, QStringLiteral("тест 1 Арифметика") }) << int(QMessageBox::Information)
        << QStringLiteral("multichoice.xml: добавлено тестов: 1, вопросов: 4.\nЗамечаний: 3 (подробности ниже).") << 3;
    // One file may bring several tests; they are numbered on from the package's own test 0, and
    // one of them carries the file's name.
    QTest::newRow("GIFT, nothing to remark")
        << QStringLiteral("categories.gift") << QByteArray()
        << QStringList({ own, QStringLiteral("тест 1 categories"), QStringLiteral("тест 2 Физика"),
                         QStringLiteral("тест 3 Химия") })
        << int(QMessageBox::Information) << QStringLiteral("categories.gift: добавлено тестов: 3, вопросов: 3.") << 0;
    QTest::newRow("refused: nothing added")
        << QStringLiteral("сломанный.xml") << QByteArray("<?xml version=\"1.0\"?>\n<html/>\n") << QStringList({ own })
        << int(QMessageBox::Critical)
        << QStringLiteral("сломанный.xml: line 2, column 7: the root element is <html>, not <quiz>: not a Moodle XML "
                          "file\n\nНичего не добавлено.")
        << 0;
    // No file name and therefore no box: the icon and the text are those of a SeenBox that was
    // never filled in.
    QTest::newRow("cancelled") << QString() << QByteArray() << QStringList({ own }) << int(QMessageBox::NoIcon)
                               << QString() << 0;
}

void TestTestEditor::import_appendsTheBanksTestsAndSaysWhatItLeftOut()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, tests);
    QFETCH(int, icon);
    QFETCH(QString, text);
    QFETCH(int, details);

    QTemporaryDir dir;
    QString path = QStringLiteral(ZORVO_TEST_DATA_DIR "/banks/") + file;
    // Asks for null, not for empty: a row with QByteArray() uses the file from the data folder.
    if (!content.isNull()) {
        path = dir.filePath(file);
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(content);
    }
    EditingRig rig(PackageBuilder().test(QStringLiteral("Свой")).question(QStringLiteral("Q")).package(),
                   dir.path() + QLatin1Char('/'));
    QVERIFY(rig.open());
    // Taken before the import, so that a refused or cancelled one can be shown to leave the
    // package the same to the byte.
    const QByteArray before = writeTestPackage(rig.tests());
    const TestPackage own = rig.tests();

    FileAnswer chosen(file.isEmpty() ? QString() : path);
    SeenBox box;
    QString detailed;
    answerFileDialog(&chosen, [&] {
        // A cancelled dialog is followed by no box, so no answer is prepared for one.
        if (file.isEmpty()) {
            return;
        }
        // Handled here in full because the detailed text is needed as well; it has to be read
        // while the box exists.
        answerNext<QMessageBox>([&](QMessageBox *b) {
            box.seen = true;
            box.caption = b->windowTitle();
            box.text = b->text();
            box.icon = b->icon();
            detailed = b->detailedText();
            b->button(QMessageBox::Ok)->click();
        });
    });
    rig.editor().menuItem(QStringLiteral("Import1"))->trigger();
    QTRY_COMPARE(QApplication::activeModalWidget(), &rig.editor()); // every dialog closed
    QVERIFY(chosen.seen);
    QVERIFY(chosen.filter.startsWith(QStringLiteral("Question banks (*.xml *.gift *.txt)")));

    QCOMPARE(box.seen, !file.isEmpty());
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.text, text);
    // Splitting an empty text would still give one part, so that case is counted as 0 apart.
    // Trimming removes a line break at the end, which would count as one more line: "a\nb\nc\n"
    // gives 3.
    QCOMPARE(detailed.isEmpty() ? 0 : int(detailed.trimmed().split(u'\n').size()), details);
    QStringList shown;
    // The tests are read from the organizer's tree, which shows that the new ones appear there
    // without a further step.
    QTreeWidgetItem *root = rig.organizer().tree()->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        shown.append(root->child(i)->text(0));
    }
    QCOMPARE(shown, tests);
    // The package's own test stays as it was, ahead of the new ones.
    QCOMPARE(rig.tests().tests.size(), tests.size());
    QVERIFY(sameDesign(rig.tests().tests[0].questions[0].components, own.tests[0].questions[0].components));
    // More than one test means that something was added to the single own one; only then may the
    // package count as changed.
    QCOMPARE(rig.editor().packageChanged(), tests.size() > 1);
    if (tests.size() == 1) {
        QCOMPARE(writeTestPackage(rig.tests()), before);
    }
}

void TestTestEditor::commands_freezeContentsPasswordHiddenButtons()
{
    EditingRig rig;
    QVERIFY(rig.open());
    TestEditor &e = rig.editor();

    QAction *freeze = e.menuItem(QStringLiteral("Freese1"));
    // The menu entry is a switch: its mark and the form's frozen state go on together, and the
    // second trigger takes the freezing back.
    freeze->trigger();
    QVERIFY(freeze->isChecked());
    QVERIFY(rig.form->frozen());
    freeze->trigger();
    QVERIFY(!rig.form->frozen());

    SeenBox contents;
    answerNextBox(&contents);
    e.menuItem(QStringLiteral("Contents1"))->trigger();
    QCOMPARE(contents.caption, QStringLiteral("Information"));
    QCOMPARE(contents.text, QStringLiteral("Помощь находится на стадии разработки"));

    // Shows that the dialog really came up; without it the handler and its typing would simply
    // never run.
    bool passwordShown = false;
    answerNext<PackagePasswordDialog>([&](PackagePasswordDialog *w) {
        passwordShown = true;
        typeText(w->passwordEdit(), QStringLiteral("ключ"));
        QTest::keyClick(w->passwordEdit(), Qt::Key_Return);
    });
    e.menuItem(QStringLiteral("SetPassword1"))->trigger();
    QVERIFY(passwordShown);
    // The password goes into the header of the package in memory, at once on Enter and without
    // saving.
    QCOMPARE(rig.tests().header.packagePassword.text(), QStringLiteral("ключ"));

    QSignalSpy hidden(&e, &TestEditor::hiddenPictureClick);
    for (const char *name : { "CutButton", "CopyButton", "SpeedButton6" }) {
        QTest::mouseClick(e.speedButton(QString::fromLatin1(name)), Qt::LeftButton);
    }
    QCOMPARE(hidden.size(), 3);
    // The signal carries a fixed number for each button, here 0, 2 and 3; these do not run on
    // without a gap, so they are not positions in the bar.
    QCOMPARE(hidden.at(0).at(0).toInt(), 0);
    QCOMPARE(hidden.at(1).at(0).toInt(), 2);
    QCOMPARE(hidden.at(2).at(0).toInt(), 3);
}

void TestTestEditor::close_hidesTheEditorsWindowsAndKeepsThePackage()
{
    EditingRig rig(PackageBuilder().test(QStringLiteral("Т")).question(QStringLiteral("В")).package());
    QVERIFY(rig.open());
    TestEditor &e = rig.editor();
    QCOMPARE(e.windowModality(), Qt::ApplicationModal);
    e.showInspector();
    rig.placeByPalette(K::Button, QPoint(20, 20));
    // Chosen after the placement, because placing a component uses up the choice and nothing would
    // be left to check after reopening.
    e.paletteButton(K::Label)->click();
    e.menuItem(QStringLiteral("Freese1"))->trigger();
    // Taken while a component lies on the form but belongs to no question. Closing must neither
    // put it into the package nor change anything else there.
    const QByteArray before = writeTestPackage(rig.tests());

    e.menuItem(QStringLiteral("Exit1"))->trigger();
    QTRY_VERIFY(!e.isVisible());
    QVERIFY(!rig.form->isVisible());
    QVERIFY(!rig.inspector().isVisible());
    QVERIFY(!rig.organizer().isVisible());
    QCOMPARE(writeTestPackage(rig.tests()), before);
    // Hiding the windows does not end the editing: the session still counts as editing tests.
    QVERIFY(rig.state->session.editingTests);

    // The palette choice and "Freeze" wait for the next opening; the window
    // keeps what was on it.
    QVERIFY(rig.open());
    QCOMPARE(e.paletteKind(), int(K::Label));
    QVERIFY(e.paletteButton(K::Label)->isChecked());
    QVERIFY(rig.form->frozen());
    QCOMPARE(rig.form->liveComponents().size(), 1);
}

// Makes a main() with a QApplication and runs the private slots. The .moc file is included below
// because the Q_OBJECT class is declared in a .cpp file, and its generated code needs that
// declaration.
QTEST_MAIN(TestTestEditor)
#include "tst_testeditor.moc"
