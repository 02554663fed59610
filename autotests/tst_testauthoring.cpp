// A teacher at work on a desktop of its own (Xvfb with openbox), by clicks
// and keys on the real windows: the test editor opened from the tree menu,
// a test of three questions made with every kind of component, an answer
// key, a picture loaded from a file into the test picture store and a
// rich-text question with a formula and a table, saved as a package file and
// opened again, the book saved from the tree menu; then the book file read
// again in reading mode, the test taken and the score seen.

#include "bookbuilder.h"
#include "fakebrowser.h"
#include "modalhelper.h"

#include "authoring/picturestorewindow.h"
#include "book/bookfile.h"
#include "book/session.h"
#include "questions/objectinspector.h"
#include "questions/organizer.h"
#include "questions/questionwindow.h"
#include "quiz/testpackage.h"
#include "rtf/rtfcodec.h"
#include "shell/authoringpassword.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "testeditor/parameterdialogs.h"
#include "testeditor/stringeditor.h"
#include "testeditor/testediting.h"
#include "testeditor/testeditor.h"
#include "testrun/results.h"
#include "widgets/passworddialog.h"
#include "widgets/windowparts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace zorvo;
using namespace zorvo::testing;
using K = ComponentKind;

namespace {

// What the window manager says, read with xprop.
QString xprop(const QStringList &arguments)
{
    // If xprop can't be started, or writes nothing within five seconds, the result is empty, and
    // the helpers below then report no windows.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    xprop.waitForFinished(5000);
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

// Takes the hexadecimal ids behind the first "#": "window id # 0x1e, 0x2a" gives 30 and 42.
// Without a "#", as when the property is not set, the list is empty, and parts that are no number
// are skipped.
QList<WId> windowIds(const QString &text)
{
    QList<WId> ids;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        return ids;
    }
    for (const QString &part : text.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const WId id = part.trimmed().toULongLong(&ok, 16);
        if (ok) {
            ids.append(id);
        }
    }
    return ids;
}

// Gives 0 when the window has no such property. No real window has the id 0, so a comparison with
// a winId then simply fails and can be tried again.
WId transientFor(const QWidget *w)
{
    const QList<WId> ids
        = windowIds(xprop({ QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("WM_TRANSIENT_FOR") }));
    return ids.isEmpty() ? 0 : ids.first();
}

// The window manager lists the windows from bottom to top, so a larger index means nearer to the
// user.
QList<WId> stacking()
{
    return windowIds(xprop({ QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING") }));
}

WId activeWindow()
{
    const QList<WId> ids = windowIds(xprop({ QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW") }));
    return ids.isEmpty() ? 0 : ids.first();
}

// Hidden windows are found as well, which lets the tests ask whether a closed window is really
// invisible. The result is null when there is no window of the type.
template<class W> W *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<W *>(w)) {
            return found;
        }
    }
    return nullptr;
}

// Serves where the window is wanted by its object name. Callers that need an Organizer cast the
// result without a check, so the name must belong to one.
QWidget *topLevelNamed(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name) {
            return w;
        }
    }
    return nullptr;
}

// Opens a menu of a menu bar with a click and clicks one of its items.
void clickMenuItem(QMenuBar *bar, const QString &menuName, const QString &itemName)
{
    QMenu *menu = bar->findChild<QMenu *>(menuName);
    QVERIFY(menu);
    // A menu bar has no widget for each menu, so the click goes to the rectangle that the bar
    // gives to the menu's action; the items of the opened menu are hit in the same way.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QAction *item = menu->findChild<QAction *>(itemName);
    QVERIFY(item);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

void click(QWidget *w, QPoint at = QPoint())
{
    // A null point means the centre. QPoint(0, 0) is null too, so the very corner can't be asked
    // for.
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

// Types a name into a file dialog's name field and presses Enter.
void answerFileDialog(const QString &name, bool *seen)
{
    // The name is captured by value, because this function returns before the dialog opens. "seen"
    // points at the caller's variable, which must still exist when the dialog is answered.
    answerNext<QFileDialog>([name, seen](QFileDialog *dialog) {
        *seen = true;
        // "fileNameEdit" is the name field of Qt's own file dialog, so the helper depends on that
        // dialog being used and not the platform's.
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        field->setFocus();
        typeText(field, name);
        // Typing can open the list of completions, and an open list would take the Return meant
        // for the dialog.
        if (field->completer() && field->completer()->popup()->isVisible()) {
            field->completer()->popup()->hide();
        }
        QTest::keyClick(field, Qt::Key_Return);
    });
}

const QString BookDir = QStringLiteral("book");

} // namespace

// A single test runs the private steps one after another, and each works on what the steps before
// it left: the open windows, the package in memory, then the book file on disk.
class TestTestAuthoring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void teacherMakesATest_studentTakesIt();

private:
    bool start(bool authoringMode);
    void openEditorFromTheTreeMenu();
    void checkEditorWindowsStayAboveIt();
    void addTest();
    void addQuestion(const QString &name);
    TestComponent *place(K kind, QPoint at);
    void select(TestComponent *c);
    void makeNextButton(QPoint at);
    void writeRichText(TestComponent *c, const std::function<void(StringEditor *)> &write);
    void makeTheQuestions();
    void choosePictureFromFile();
    QString pictureFile() const;
    void saveReopenAndClose();
    void saveTheBook();
    QByteArray bookFileBytes() const;
    void takeTheTest();

    // Members are destroyed in reverse order, so Startup goes before the state and the password
    // object it was made with, the password object before its settings, and the temporary
    // directory after all of them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<AuthoringPassword> m_authoring;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Startup> m_startup;
    // The package as bytes, taken just before it is saved. Both the reopened package file and the
    // book read again in reading mode must give the same bytes.
    QByteArray m_madePackage;
    QImage m_picture; // the picture file the author loads, as it reads
};

void TestTestAuthoring::initTestCase()
{
    // Keeps the standard locations for settings and data apart from those of the user who runs the
    // test.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    // The directory has to exist before saveBook writes the book file into it.
    QVERIFY(QDir(m_dir->path()).mkdir(BookDir));
    BookBuilder b;
    b.root(QStringLiteral("start.html")).item(QStringLiteral("Глава"), QStringLiteral("ch.html"));
    QVERIFY(saveBook(b.book(), b.package(), m_dir->filePath(BookDir + QStringLiteral("/bookconfig.ful"))));
    // The settings start empty in the temporary directory, so no authoring password is set, which
    // start() relies on.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_authoring = std::make_unique<AuthoringPassword>(*m_settings);
    // A picture file of the author's own, beside the book.
    m_picture
        = checkerPicture(60, 40, qRgb(0x20, 0x60, 0xC0), qRgb(0xF0, 0xF0, 0xF0)).convertToFormat(QImage::Format_RGB32);
    // The picture was converted to RGB32 before saving and BMP keeps its pixels, so m_picture can
    // be compared with what the student sees at the end.
    QVERIFY(m_picture.save(pictureFile(), "BMP"));
}

void TestTestAuthoring::cleanup()
{
    cancelPendingAnswers();
}

// Starts the program afresh in authoring or reading mode. The answer to the password dialog is
// queued before run(), which opens the dialog. The result is false if run() fails or the main
// window doesn't become active.
bool TestTestAuthoring::start(bool authoringMode)
{
    // The old Startup was built on the old state, so it has to go before that state is replaced.
    m_startup.reset();
    // A new state holds nothing from the authoring run, so whatever test the student gets later
    // must come from the book file.
    m_state = std::make_unique<AppState>();
    m_startup = std::make_unique<Startup>(*m_state, *m_authoring);
    if (authoringMode) {
        // No authoring password is set: Enter on the empty field.
        answerNext<PasswordDialog>([](PasswordDialog *w) {
            QTest::keyClick(w->findChild<QLineEdit *>(QStringLiteral("PassEdit")), Qt::Key_Return);
        });
    }
    Startup::Options options;
    options.authoringMode = authoringMode;
    options.bookDir = m_dir->filePath(BookDir);
    options.browserFactory = [](QWidget *parent) { return new FakeBrowser(parent); };
    if (!m_startup->run(options)) {
        return false;
    }
    MainWindow *main = m_startup->mainWindow();
    main->show();
    return QTest::qWaitForWindowActive(main);
}

void TestTestAuthoring::openEditorFromTheTreeMenu()
{
    MainWindow *main = m_startup->mainWindow();
    QWidget *tree = main->themesList()->viewport();
    // The point is measured from the lower edge of the viewport, so it stays inside the tree
    // whatever height the window has.
    QTest::mouseClick(tree, Qt::RightButton, {}, QPoint(20, tree->height() - 20));
    QMenu *menu = main->treePopupMenu();
    QTRY_VERIFY(menu->isVisible());
    QAction *editorItem = menu->findChild<QAction *>(QStringLiteral("N13"));
    // Checks the wording before the click, since the object name alone doesn't tell a reader which
    // item is meant.
    QCOMPARE(editorItem->text(), QStringLiteral("Редактор тестов"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(editorItem).center());
    TestEditor &editor = m_startup->testEditing()->editor();
    QTRY_VERIFY(editor.isVisible());
    QVERIFY(m_state->session.editingTests);
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
}

void TestTestAuthoring::checkEditorWindowsStayAboveIt()
{
    TestEditor &editor = m_startup->testEditing()->editor();
    QuestionWindow *form = topLevel<QuestionWindow>();
    QWidget *organizer = topLevelNamed(QStringLiteral("testorganizer"));
    // The inspector is taken from the question window; the organizer is a window of its own and is
    // looked up by name.
    ObjectInspector &inspector = form->objectInspector();

    // The tool bar's "New", then the View menu's two windows.
    click(editor.speedButton(QStringLiteral("NewButton")));
    clickMenuItem(editor.menuBar(), QStringLiteral("View1"), QStringLiteral("TestOrganizer1"));
    clickMenuItem(editor.menuBar(), QStringLiteral("View1"), QStringLiteral("ObjectInspector1"));
    for (QWidget *w : std::initializer_list<QWidget *> { form, organizer, &inspector }) {
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The window manager's properties arrive some time after a window is shown, so the
        // comparison is repeated until it holds.
        QTRY_COMPARE(transientFor(w), editor.winId());
    }
    QTRY_COMPARE(transientFor(&editor), m_startup->mainWindow()->winId());
    // The question window docks under the editor, and follows it.
    const auto docked = [&] { return QPoint(editor.frameGeometry().left(), editor.frameGeometry().bottom() + 1); };
    // QRect's bottom() is the last row inside the frame, so one more is the first row below it: a
    // frame at 33 with a height of 100 ends at 132 and the window docks at 133. docked() is worked
    // out anew at each try.
    QTRY_COMPARE(form->frameGeometry().topLeft(), docked());
    editor.move(editor.pos() + QPoint(60, 30));
    // The editor stood at (102, 33); the move by (60, 30) brings its frame to (162, 63).
    QTRY_COMPARE(editor.frameGeometry().topLeft(), QPoint(162, 63));
    QTRY_COMPARE(form->frameGeometry().topLeft(), docked());

    // The window manager stacks the editor over the book, and each of its
    // windows over the editor; the one shown last has the keyboard.
    QTRY_VERIFY([&] {
        // One snapshot serves all the comparisons, so that a change of order between two queries
        // can't mix them up.
        const QList<WId> order = stacking();
        const qsizetype main = order.indexOf(m_startup->mainWindow()->winId());
        const qsizetype ed = order.indexOf(editor.winId());
        // indexOf gives -1 for a window that isn't listed. With the main window at 0 or above and
        // each further index required to be larger, a missing window fails the check.
        return main >= 0 && ed > main && order.indexOf(form->winId()) > ed && order.indexOf(organizer->winId()) > ed
            && order.indexOf(inspector.winId()) > ed;
    }());
    // The inspector was the last of the windows opened from the View menu.
    QTRY_COMPARE(activeWindow(), inspector.winId());

    // While the editor is open, the book's window takes no input.
    QCOMPARE(QApplication::activeModalWidget(), &editor);
}

// The answer is queued before the click, because the organizer's button opens the parameters
// dialog and the click has to find the answer waiting.
void TestTestAuthoring::addTest()
{
    answerNext<TestParametersDialog>([](TestParametersDialog *d) {
        typeText(d->nameEdit(), QStringLiteral("Сети"));
        // The questions in their order, so the run below knows them.
        click(d->randomOrderBox(), QPoint(6, 8));
        QTest::keyClick(d->nameEdit(), Qt::Key_Return);
    });
    Organizer *organizer = static_cast<Organizer *>(topLevelNamed(QStringLiteral("testorganizer")));
    click(organizer->button(6));
}

// Stores what lies on the question window as a new question and leaves the window empty. The
// components must therefore be placed first and the question added last.
void TestTestAuthoring::addQuestion(const QString &name)
{
    answerNext<QuestionParametersDialog>([name](QuestionParametersDialog *d) {
        typeText(d->nameEdit(), name);
        QTest::keyClick(d->nameEdit(), Qt::Key_Return);
    });
    Organizer *organizer = static_cast<Organizer *>(topLevelNamed(QStringLiteral("testorganizer")));
    click(organizer->button(2));
}

TestComponent *TestTestAuthoring::place(K kind, QPoint at)
{
    TestEditor &editor = m_startup->testEditing()->editor();
    QuestionWindow *form = topLevel<QuestionWindow>();
    click(editor.paletteButton(kind));
    QTest::mouseClick(form, Qt::LeftButton, {}, at);
    // A new component gets the last record. With three components already there, the list grows to
    // four and the new one is record 3.
    return form->controlOfRecord(int(form->liveComponents().size()) - 1);
}

// Clicks the component's mouse surface, so that the inspector turns to it. writeRichText needs
// this before it clicks the caption field.
void TestTestAuthoring::select(TestComponent *c)
{
    QTest::mouseClick(c->mouseSurface(), Qt::LeftButton, {}, QPoint(c->mouseSurface()->width() / 2, 4));
}

// The button just placed is still the inspected one, so its caption and action can be set without
// selecting it first.
void TestTestAuthoring::makeNextButton(QPoint at)
{
    TestComponent *button = place(K::Button, at);
    ObjectInspector &inspector = topLevel<QuestionWindow>()->objectInspector();
    // Its caption in the string editor, its action by the keyboard.
    answerNext<StringEditor>([](StringEditor *w) {
        // The editor opens with the default caption; with all of it selected, typing replaces it.
        w->memoEditor()->selectAll();
        typeText(w->memoEditor(), QStringLiteral("Далее"));
        click(w->okButton());
    });
    click(inspector.captionField());
    // The combo box needs the focus for the Down key, which moves it one entry on to "NextQ".
    inspector.actionCombo()->setFocus();
    QTest::keyClick(inspector.actionCombo(), Qt::Key_Down);
    QCOMPARE(inspector.actionCombo()->currentText(), QStringLiteral("NextQ"));
    QCOMPARE(static_cast<QPushButton *>(button->widget())->text(), QStringLiteral("Далее"));
}

void TestTestAuthoring::writeRichText(TestComponent *c, const std::function<void(StringEditor *)> &write)
{
    select(c);
    answerNext<StringEditor>([write](StringEditor *w) {
        // The editor may still hold the text of its last use, so it is emptied before the caller
        // writes.
        w->memoEditor()->clear();
        write(w);
        click(w->okButton());
    });
    click(topLevel<QuestionWindow>()->objectInspector().captionField());
}

void TestTestAuthoring::makeTheQuestions()
{
    QuestionWindow *form = topLevel<QuestionWindow>();

    addTest();
    QCOMPARE(m_state->tests.tests.size(), 1);

    // 1: two check boxes, the first the right answer, a picture and "Далее".
    TestComponent *right = place(K::CheckBox, QPoint(20, 20));
    // The order of placing fixes the record numbers that the checks below and the student's run
    // use: boxes 0 and 1, the picture 2, the button 3.
    place(K::CheckBox, QPoint(20, 50));
    // The click is 6 pixels from the left edge, on the box itself. What is ticked when the
    // question is added becomes its key.
    click(right->widget(), QPoint(6, right->widget()->height() / 2)); // ticked: the answer key
    TestComponent *picture = place(K::Image, QPoint(200, 20));
    choosePictureFromFile();
    // The component takes the size of the picture chosen, 60 by 40.
    QCOMPARE(picture->widget()->size(), QSize(60, 40));
    QCOMPARE(m_state->tests.pictures.size(), 1);
    makeNextButton(QPoint(20, 150));
    addQuestion(QStringLiteral("Флажки"));
    // The window is empty again, so the next question counts its records from 0.
    QCOMPARE(form->liveComponents().size(), 0);

    // 2: two radio buttons, the second the right one, and an input field
    // with a formula and a table.
    place(K::RadioButton, QPoint(20, 20));
    TestComponent *second = place(K::RadioButton, QPoint(20, 45));
    click(second->widget(), QPoint(6, second->widget()->height() / 2));
    TestComponent *field = place(K::Edit, QPoint(160, 10));
    writeRichText(field, [](StringEditor *w) {
        QTextEdit *box = w->memoEditor();
        const auto press = [w](const char *name) {
            click(w->formatBar()->widgetForAction(w->formatAction(QString::fromLatin1(name))));
        };
        typeText(box, QStringLiteral("Вода: H"));
        press("Subscript");
        typeText(box, QStringLiteral("2"));
        press("Subscript");
        typeText(box, QStringLiteral("O"));
        QTest::keyClick(box, Qt::Key_Return);
        // Return accepts the dialog with its default size. The answer must be waiting before
        // "InsertTable" is pressed.
        answerNext<TableSizeDialog>([](TableSizeDialog *t) { QTest::keyClick(t->rowsBox(), Qt::Key_Return); });
        press("InsertTable");
        typeText(box, QStringLiteral("газ"));
        QTest::keyClick(box, Qt::Key_Right);
        typeText(box, QStringLiteral("пар"));
    });
    QCOMPARE(m_state->tests.rtfDocuments.size(), 1);
    makeNextButton(QPoint(20, 150));
    addQuestion(QStringLiteral("Формула"));

    // 3: a label and a check box that is right when left clear.
    TestComponent *label = place(K::Label, QPoint(20, 20));
    writeRichText(label, [](StringEditor *w) { typeText(w->memoEditor(), QStringLiteral("Не отмечайте флажок")); });
    // Left unticked on purpose: the key then says that this box has to stay clear, and the student
    // will tick it to get one answer wrong.
    place(K::CheckBox, QPoint(20, 60));
    makeNextButton(QPoint(20, 150));
    addQuestion(QStringLiteral("Надпись"));

    const Test &test = m_state->tests.tests.at(0);
    QCOMPARE(test.questions.size(), 3);
    QSet<int> kinds;
    for (const Question &q : test.questions) {
        for (const ComponentRecord &r : q.components) {
            kinds.insert(int(r.kind()));
        }
    }
    // Six kinds in all: check box, image, button, radio button, input field and label.
    QCOMPARE(kinds.size(), 6);
    QCOMPARE(test.questions.at(0).components.at(0).checked, 1);
    QCOMPARE(test.questions.at(0).components.at(1).checked, 0);
    QCOMPARE(test.questions.at(1).components.at(1).checked, 1);
    // For a picture the caption is its number in the picture store; for the field and the label
    // below it is the number of the rich-text document. Both count from 0 on their own.
    QCOMPARE(test.questions.at(0).components.at(2).caption.text(), QStringLiteral("0"));
    QCOMPARE(test.questions.at(0).components.at(3).action.text(), QStringLiteral("NextQ"));
    QCOMPARE(test.questions.at(1).components.at(2).caption.text(), QStringLiteral("0"));
    QCOMPARE(test.questions.at(2).components.at(0).caption.text(), QStringLiteral("1"));

    // A question keeps the window's outer size, frame included: shown again
    // and changed with "Изменить", it is as large as before.
    const QSize designed(test.questions.at(0).formWidth, test.questions.at(0).formHeight);
    // Makes sure that there is a frame at all. Without one the outer and inner sizes would be
    // equal and the next check would prove nothing.
    QVERIFY(form->frameGeometry().size() != form->size()); // the window manager's frame
    QCOMPARE(designed, form->frameGeometry().size());
    const QByteArray made = writeTestPackage(m_state->tests);
    Organizer *organizer = static_cast<Organizer *>(topLevelNamed(QStringLiteral("testorganizer")));
    QTreeWidget *tree = organizer->tree();
    QTreeWidgetItem *first = tree->topLevelItem(0)->child(0)->child(0);
    // visualItemRect is in the coordinates of the viewport, so the click has to go to the viewport
    // and not to the tree.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(first).center());
    QTRY_COMPARE(form->liveComponents().size(), 4);
    QTRY_COMPARE(form->frameGeometry().size(), designed);
    answerNext<QuestionParametersDialog>(
        [](QuestionParametersDialog *d) { QTest::keyClick(d->nameEdit(), Qt::Key_Return); });
    click(organizer->button(1));
    QCOMPARE(QSize(test.questions.at(0).formWidth, test.questions.at(0).formHeight), designed);
    // Changing a question without altering anything must leave the whole package the same, byte
    // for byte.
    QCOMPARE(writeTestPackage(m_state->tests), made);
}

void TestTestAuthoring::saveReopenAndClose()
{
    TestEditor &editor = m_startup->testEditing()->editor();
    m_madePackage = writeTestPackage(m_state->tests);
    QVERIFY(editor.packageChanged());

    bool saved = false;
    // The name is typed without an ending; the file looked for below is "сети.qzm", so saving adds
    // it.
    answerFileDialog(QStringLiteral("сети"), &saved);
    clickMenuItem(editor.menuBar(), QStringLiteral("File1"), QStringLiteral("Save1"));
    QTRY_VERIFY(saved);
    const QString file = m_dir->filePath(BookDir + QStringLiteral("/сети.qzm"));
    QTRY_VERIFY(QFileInfo::exists(file));
    QVERIFY(!editor.packageChanged());

    // Opened again from the file: no question, the same package.
    bool opened = false;
    // Records whether a message box turned up while the file was opened. It must stay unseen,
    // because the package was saved just before.
    SeenBox unexpected;
    answerNextBox(&unexpected);
    answerFileDialog(QStringLiteral("сети.qzm"), &opened);
    click(editor.speedButton(QStringLiteral("OpenButton")));
    QVERIFY(opened);
    QVERIFY(!unexpected.seen);
    // After opening, no test is the current one, although the tree already lists it.
    QCOMPARE(m_state->tests.currentTest, -1);
    QCOMPARE(writeTestPackage(m_state->tests), m_madePackage);
    Organizer *organizer = static_cast<Organizer *>(topLevelNamed(QStringLiteral("testorganizer")));
    QCOMPARE(organizer->tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("тест 0 Сети"));

    clickMenuItem(editor.menuBar(), QStringLiteral("File1"), QStringLiteral("Exit1"));
    QTRY_VERIFY(!editor.isVisible());
    // The windows are closed with the editor but still exist, so they can be found and asked.
    QVERIFY(!topLevel<QuestionWindow>()->isVisible());
    QVERIFY(!organizer->isVisible());
}

void TestTestAuthoring::saveTheBook()
{
    // The package is not in the book file yet: the title says so.
    MainWindow *main = m_startup->mainWindow();
    QTRY_VERIFY(main->isWindowModified());
    // Read after the package was made but before the book is saved, so that a difference later can
    // only come from the save below.
    const QByteArray before = bookFileBytes();

    // The tree menu's "Сохранить" writes the package into the book file.
    QWidget *tree = main->themesList()->viewport();
    QTest::mouseClick(tree, Qt::RightButton, {}, QPoint(20, tree->height() - 20));
    QMenu *menu = main->treePopupMenu();
    QTRY_VERIFY(menu->isVisible());
    QAction *save = menu->findChild<QAction *>(QStringLiteral("N4"));
    QCOMPARE(save->text(), QStringLiteral("Сохранить"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());
    QTRY_VERIFY(!main->isWindowModified());
    QVERIFY(bookFileBytes() != before);
    QVERIFY(!m_startup->testEditing()->editor().packageChanged());
}

// Gives an empty array if the file can't be opened.
QByteArray TestTestAuthoring::bookFileBytes() const
{
    QFile file(m_dir->filePath(BookDir + QStringLiteral("/bookconfig.ful")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestTestAuthoring::choosePictureFromFile()
{
    // "Caption/Image" opens the test picture store: "Load" reads the file,
    // which becomes the selected picture, and "OK" chooses it.
    bool loaded = false;
    answerNext<TestPictureStoreWindow>([this, &loaded](TestPictureStoreWindow *store) {
        // The file dialog opens from within the store window, so its answer is queued inside the
        // store's own answer, before "Load" is clicked.
        answerNext<QFileDialog>([this](QFileDialog *files) { acceptFileDialog(files, pictureFile()); });
        QTest::mouseClick(store->findChild<QPushButton *>(QStringLiteral("LoadButton")), Qt::LeftButton);
        // The store was empty before, so the loaded picture must be its only one, at index 0. The
        // result is kept in a variable and checked after the window has closed.
        loaded = store->store().size() == 1 && store->selectedIndex() == 0;
        QTest::mouseClick(store->findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    click(topLevel<QuestionWindow>()->objectInspector().captionField());
    QVERIFY(loaded);
    QCOMPARE(topLevel<TestPictureStoreWindow>()->isVisible(), false);
}

// One place for the path, since initTestCase writes the file and the file dialog is given the same
// name later.
QString TestTestAuthoring::pictureFile() const
{
    return m_dir->filePath(QStringLiteral("карта.bmp"));
}

void TestTestAuthoring::takeTheTest()
{
    QVERIFY(start(false));
    // The state is new, so equal bytes show that the package went through the book file without a
    // loss.
    QCOMPARE(writeTestPackage(m_state->tests), m_madePackage);
    click(m_startup->mainWindow()->control(MainControl::TestArea));
    auto *organizer = static_cast<Organizer *>(topLevelNamed(QStringLiteral("testorganizer")));
    QTRY_VERIFY(organizer->isVisible());
    QTreeWidget *tree = organizer->tree();
    QTreeWidgetItem *test = tree->topLevelItem(0)->child(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(test).center());
    QCOMPARE(organizer->windowTitle(), QStringLiteral("Тест:Сети"));
    click(organizer->startLink(), QPoint(3, 3));

    QuestionWindow *form = topLevel<QuestionWindow>();
    QTRY_VERIFY(form->isVisible());
    const auto waitFor = [&](int components) {
        // Questions 1 and 2 both have four components, so the count alone could still be that of
        // the old question. The wait for nextQuestionPending to clear tells them apart.
        QTRY_COMPARE(form->liveComponents().size(), components);
        QTRY_VERIFY(!m_state->run.nextQuestionPending);
    };
    // Takes the record number, which follows the order of placing, and clicks the box or radio
    // button at its left edge, as the author did.
    const auto tick = [&](int record) {
        QWidget *w = form->controlOfRecord(record)->widget();
        click(w, QPoint(6, w->height() / 2));
    };
    // Each question has just one button, its "Далее", so the first one is the right one.
    const auto next = [&] { click(form->testButtons().first()->widget()); };

    // 1: the right box, and the picture shows.
    waitFor(4);
    QCOMPARE(form->testCheckBoxes().first()->isChecked(), false); // answers start clear
    // Both sides are in RGB32, since images of different formats would not compare reliably.
    QCOMPARE(form->testImages().first()->picture().convertToFormat(QImage::Format_RGB32), m_picture);
    tick(0);
    next();
    // 2: the right radio button; the field shows the formula and the table.
    waitFor(4);
    QTextDocument *rich = form->testEdits().first()->document();
    QCOMPARE(rich->begin().text(), QStringLiteral("Вода: H2O"));
    QTextCursor two(rich);
    // In "Вода: H2O" the "2" is at 7. The cursor goes to 8, because charFormat describes the
    // character before it.
    two.setPosition(rich->begin().text().indexOf(QLatin1Char('2')) + 1);
    QCOMPARE(two.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
    QTextTable *table = nullptr;
    for (QTextFrame *f : rich->rootFrame()->childFrames()) {
        table = table ? table : qobject_cast<QTextTable *>(f);
    }
    QVERIFY(table);
    QCOMPARE(table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("пар"));
    // Record 1 is the second radio button, the one ticked in the key.
    tick(1);
    next();
    // 3: the box that should stay clear is ticked: wrong.
    waitFor(3);
    QCOMPARE(form->testLabels().first()->toPlainText(), QStringLiteral("Не отмечайте флажок"));
    // Here record 0 is the label and record 1 the check box.
    tick(1);
    next();

    ResultsWindow *results = topLevel<ResultsWindow>();
    QTRY_VERIFY(results->isVisible());
    QCOMPARE(m_state->run.positionCorrect, QList<bool>({ true, true, false }));
    // Two of three questions are right: 66.7 percent, shown rounded.
    QCOMPARE(results->resultLabel()->text(), QStringLiteral("67%"));
}

// The order is fixed: the editor must be open before questions are made, the package made before
// it is saved, and the book saved before the student's run reads it.
void TestTestAuthoring::teacherMakesATest_studentTakesIt()
{
    QVERIFY(start(true));
    openEditorFromTheTreeMenu();
    checkEditorWindowsStayAboveIt();
    makeTheQuestions();
    saveReopenAndClose();
    saveTheBook();
    takeTheTest();
    // Takes the program down at the end of the test, while the state it was built on still exists.
    m_startup.reset();
}

QTEST_MAIN(TestTestAuthoring)
#include "tst_testauthoring.moc"
