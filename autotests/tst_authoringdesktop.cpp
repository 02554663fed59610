// An author at work on a desktop of its own (Xvfb with openbox): a small
// book made from an empty folder in authoring mode by clicks and keys on the
// program's own windows, saved, checked and unpacked with the book tool, and
// opened again in reading mode.

// Mouse events go through the windows as the desktop's do, so that a right
// click also makes the pop-up menu's request.
#define QTEST_QPA_MOUSE_HANDLING

#include "fakebrowser.h"
#include "modalhelper.h"

#include "authoring/authoringwindows.h"
#include "authoring/helpeditor.h"
#include "authoring/itemdialog.h"
#include "authoring/picturestorewindow.h"
#include "authoring/security.h"
#include "authoring/tuning.h"
#include "book/bookfile.h"
#include "book/session.h"
#include "shell/authoringpassword.h"
#include "shell/booktree.h"
#include "shell/lookconfig.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "widgets/passworddialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// Drives the program's own windows with clicks and keys to make a book, then verifies what was
// saved. Each test starts from an empty book folder, and start() builds a new AppState and Startup
// on it. In the main scenario makeTheBook() leaves a saved file, checkTheFile() examines it with
// the separate book tool, and readTheBook() opens it again in reading mode, so the three must run
// in that order. The free helpers turn record numbers into clicks on the tree and wait for the
// keyboard before typing.
const QString BookPassword = QStringLiteral("Учитель");

// Null while no widget of the program has the keyboard, so callers wait with hasKeyboard() before
// typing into the result.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// The tree's surface: the rows' view, or the empty scroll box of a book
// without items.
QWidget *treeSurface(Startup &startup)
{
    BookTree *tree = startup.tree();
    // top() is null while the tree shows no items; the scroll box's viewport then takes the click.
    // The cast gives both branches of the conditional the same type.
    return tree->top() ? static_cast<QWidget *>(tree->top()) : startup.mainWindow()->themesList()->viewport();
}

// The record must have a row at the moment of the call. The result is used as a position on the
// tree's top(), which treeSurface() returns whenever there are rows.
QPoint rowCentre(Startup &startup, int record)
{
    return startup.tree()->row(record)->geometry().center();
}

// A right click on a record's row (or, for -1, below the rows) opens the
// authoring menu; a left click on one of its entries runs it.
void rightClickTree(Startup &startup, int record)
{
    QWidget *surface = treeSurface(startup);
    // For -1 the point is 5 pixels in from the left and bottom edges: on a surface 400 pixels high
    // that is (5, 395). The rows must not reach that far down, or the click lands on one of them.
    const QPoint at = record < 0 ? QPoint(5, surface->height() - 5) : rowCentre(startup, record);
    QTest::mouseClick(surface, Qt::RightButton, {}, at);
}

// The right click has to come first, since it opens the menu that menuEntry() then searches. In
// this menu the tests use N1 to add an item after the record, N2 to add one below it, N3 to
// delete, N4 to save, N5 for the start page, N6 to edit, N7 for the help text, N8 for the look, N9
// for the tuning and N17 for the password. The pictures' own menus use N3 for something else.
bool treeCommand(Startup &startup, int record, const char *name)
{
    rightClickTree(startup, record);
    return menuEntry(startup.mainWindow()->treePopupMenu(), name);
}

// Searches the whole depth of w's children. A missing name and a widget of another type both give
// null.
template<typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// The window is the active one and the field has the keyboard, as the
// desktop settles after a menu closed.
bool hasKeyboard(QWidget *window, QWidget *field = nullptr)
{
    // The last condition matters when no field is given: an active window can still have no
    // focused widget, and typing would then have no receiver. False means the five seconds ran
    // out.
    return QTest::qWaitFor([&] { return window->isActiveWindow() && (!field || focused() == field) && focused(); },
                           5000);
}

// Types into the item dialog as an author would: the caption first (it has
// the keyboard when the dialog opens), then Tab to the page.
bool typeItem(ItemDialog &dialog, const QString &caption, const QString &page)
{
    // Gives up before the first key, so no text goes to whichever window has the keyboard instead.
    if (!hasKeyboard(&dialog, child<QPlainTextEdit>(&dialog, "TextMemo"))) {
        return false;
    }
    // The text is added to what the field holds; nothing is cleared first. An empty caption types
    // nothing and just passes through on the way to the page field.
    typeText(focused(), caption);
    QTest::keyClick(focused(), Qt::Key_Tab);
    // With an empty page the keyboard still rests in the page field, which the callers that press
    // F4 next depend on. The dialog stays open; accepting it is left to the caller.
    if (!page.isEmpty()) {
        typeText(focused(), page);
    }
    return true;
}

// Looks at ordinary items only and returns the first match. The number is good only until a record
// is deleted, as later records can then move to other slots.
int recordOf(const Book &book, const QString &caption)
{
    for (int r = 0; r < book.tree.size(); ++r) {
        if (book.tree[r].kind == KindItem && book.tree[r].caption.text() == caption) {
            return r;
        }
    }
    // Record 0 is the root, so callers that test for a result above 0 rule out both a missing item
    // and the root.
    return -1;
}

// Captions in the order of the rows on screen, which need not be the order of the records. The
// tree must have rows, as top() is used directly.
QStringList shownCaptions(Startup &startup, const Book &book)
{
    QStringList captions;
    for (TreeRow *row : startup.tree()->top()->itemRows()) {
        captions << book.tree[row->record].caption.text();
    }
    return captions;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing does not create its folders, and one of the pages lies in a
    // subfolder that does not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

QByteArray runTool(const QStringList &arguments, const QByteArray &input = {}, int *status = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral(ZORVO_BOOK_TOOL), arguments);
    tool.write(input);
    // Marks the end of the input; a tool that reads until the end would otherwise wait until the
    // time limit.
    tool.closeWriteChannel();
    tool.waitForFinished(60000);
    if (status) {
        *status = tool.exitCode();
    }
    // Standard output comes first and the error text after it, whatever order the tool wrote them
    // in.
    return tool.readAllStandardOutput() + tool.readAllStandardError();
}

} // namespace

class TestAuthoringDesktop : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void authorMakesABook_savesIt_readerSeesIt();
    void itemDialog_keepsToItsRecordThroughDeletes();

private:
    // Returns a result instead of using QVERIFY, which leaves its function with a plain return and
    // so fits only void functions like the three phases below.
    bool start(bool authoringMode);
    void makeTheBook();
    void checkTheFile();
    void readTheBook();

    // The order of these members counts: they are destroyed from the last to the first, so
    // m_startup goes before the state and the password object it was built on, and the folders go
    // last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_outside;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<AuthoringPassword> m_authoringPassword;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Startup> m_startup;
    QString m_book;
};

// Qt Test runs this before each test function, so no test sees the book or settings of another.
void TestAuthoringDesktop::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    m_book = m_dir->filePath(QStringLiteral("учебник"));
    QDir().mkpath(m_book);
    // An INI file in the temporary folder keeps the test away from the settings of the user who
    // runs it.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_authoringPassword = std::make_unique<AuthoringPassword>(*m_settings);
}

void TestAuthoringDesktop::cleanup()
{
    cancelPendingAnswers();
    // Startup was built on a reference to the state, so it has to go first.
    m_startup.reset();
    m_state.reset();
}

bool TestAuthoringDesktop::start(bool authoringMode)
{
    // An earlier Startup refers to the AppState that the next line replaces, so it is destroyed
    // before that. This is how readTheBook() gets a program that knows only what is in the saved
    // file.
    m_startup.reset();
    m_state = std::make_unique<AppState>();
    m_startup = std::make_unique<Startup>(*m_state, *m_authoringPassword);
    Startup::Options options;
    options.authoringMode = authoringMode;
    options.bookDir = m_book;
    options.browserFactory = [](QWidget *parent) { return new FakeBrowser(parent); };
    // The answer is prepared before run(), because the prompt appears while run() is still
    // working. Reading mode shows no prompt, so nothing is prepared for it.
    if (authoringMode) {
        // No authoring password is set: Enter at the prompt.
        answerNext<PasswordDialog>([](PasswordDialog *form) {
            hasKeyboard(form, form->findChild<QLineEdit *>(QStringLiteral("PassEdit")));
            // Enter is sent even if the wait ran out, to the form itself when nothing has the
            // keyboard.
            QTest::keyClick(focused() ? focused() : form, Qt::Key_Return);
        });
    }
    if (!m_startup->run(options)) {
        return false;
    }
    MainWindow *form = m_startup->mainWindow();
    form->showMaximized();
    // Key presses need an active window, so the start counts as successful only once the desktop
    // has activated it.
    return QTest::qWaitForWindowActive(form);
}

void TestAuthoringDesktop::authorMakesABook_savesIt_readerSeesIt()
{
    // The pages the teacher wrote, one of them outside the book's folder,
    // and a photograph to show beside a section.
    writeFile(m_book + QStringLiteral("/index.html"), "<p>Start</p>");
    writeFile(m_book + QStringLiteral("/ch1.html"), "<p>Chapter 1</p>");
    writeFile(m_book + QStringLiteral("/главы/раздел.html"), "<p>Section</p>");
    writeFile(m_outside->filePath(QStringLiteral("общая.html")), "<p>Shared</p>");
    // The size of 120 by 80 is what later identifies this picture in the store and beside the
    // section's row.
    QImage photo(120, 80, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    QVERIFY(photo.save(m_dir->filePath(QStringLiteral("фото.jpg")), "JPEG"));

    makeTheBook();
    // A failed QVERIFY inside makeTheBook() returns only from that function, so the failure has to
    // be looked up here before the next phase relies on the file.
    if (QTest::currentTestFailed()) {
        return;
    }
    checkTheFile();
    if (QTest::currentTestFailed()) {
        return;
    }
    readTheBook();
}

// Covers a dialog that stays open while records are deleted around it: its target has to follow a
// record that changes its number, and the dialog has to close when its own record goes.
void TestAuthoringDesktop::itemDialog_keepsToItsRecordThroughDeletes()
{
    QVERIFY(start(true));
    Startup &s = *m_startup;
    ItemDialog &dialog = s.authoring()->itemDialog();
    const Book &book = m_state->book;
    for (const QString &caption : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }) {
        // The first pass finds no records and clicks the empty tree, which creates the root and A.
        // The next passes click the last record: with 2 records that is 1 (A), with 3 it is 2 (B).
        // So A, B and C become records 1, 2 and 3.
        QVERIFY(treeCommand(s, book.tree.size() > 1 ? int(book.tree.size()) - 1 : -1, "N1"));
        QTRY_VERIFY(dialog.isVisible());
        QVERIFY(typeItem(dialog, caption, QString()));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
    }
    QCOMPARE(recordOf(book, QStringLiteral("C")), 3);

    // The dialog is open on C, the last record, while B is deleted: C moves
    // into B's slot, and "Ok" edits C there.
    QVERIFY(treeCommand(s, 3, "N6"));
    QTRY_VERIFY(dialog.isVisible());
    QVERIFY(hasKeyboard(&dialog, child<QPlainTextEdit>(&dialog, "TextMemo")));
    // Selects the old caption so that typing replaces it; without this the new text would be added
    // to "C".
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    typeText(focused(), QStringLiteral("C2"));
    QVERIFY(treeCommand(s, 2, "N3"));
    QTRY_COMPARE(book.tree.size(), 3);
    // The record still has its old caption, since the typed "C2" is not written before "Ok". Only
    // its number has changed, from 3 to 2.
    QCOMPARE(recordOf(book, QStringLiteral("C")), 2);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.target(), 2);
    // A click needs no keyboard focus, which may be with the main window after the tree's menu.
    QTest::mouseClick(child<QPushButton>(&dialog, "OkButton"), Qt::LeftButton);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(shownCaptions(s, book), QStringList({ "A", "C2" }));
    QCOMPARE(recordOf(book, QStringLiteral("C2")), 2);

    // Open on A when A is deleted: the dialog closes, and writes nothing.
    QVERIFY(treeCommand(s, 1, "N6"));
    QTRY_VERIFY(dialog.isVisible());
    QVERIFY(treeCommand(s, 1, "N3"));
    QTRY_VERIFY(!dialog.isVisible());
    // The root and C2 are left.
    QCOMPARE(book.tree.size(), 2);
    QCOMPARE(shownCaptions(s, book), QStringList({ "C2" }));
    QVERIFY(s.mainWindow()->isWindowModified());
}

// Dialogs that hold up the caller get their answer through answerNext() before the step that opens
// them; the item dialog, the look window and the help editor are opened first and then waited for.
// Each edit is checked in the book's records before the next one starts.
void TestAuthoringDesktop::makeTheBook()
{
    QVERIFY(start(true));
    Startup &s = *m_startup;
    AuthoringWindows &authoring = *s.authoring();
    ItemDialog &dialog = authoring.itemDialog();
    const Book &book = m_state->book;
    QVERIFY(book.tree.isEmpty());
    QVERIFY(!s.mainWindow()->isWindowModified());

    // "Добавить пункт" on the empty tree, then "Cancel": the book has its
    // root now, and the title says it changed.
    QVERIFY(treeCommand(s, -1, "N1"));
    QTRY_VERIFY(dialog.isVisible());
    QTest::mouseClick(child<QPushButton>(&dialog, "CancelButton"), Qt::LeftButton);
    QTRY_VERIFY(!dialog.isVisible());
    // Only the root: cancelling drops the new item but not the root created for it.
    QCOMPARE(book.tree.size(), 1);
    QVERIFY(s.mainWindow()->isWindowModified());
    QVERIFY(s.authoring()->modified());

    // The first chapter: "Добавить пункт" on the empty tree.
    QVERIFY(treeCommand(s, -1, "N1"));
    QTRY_VERIFY(dialog.isVisible());
    QVERIFY(typeItem(dialog, QStringLiteral("Глава 1"), QStringLiteral("ch1.html")));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_VERIFY(!dialog.isVisible());
    const int chapter1 = recordOf(book, QStringLiteral("Глава 1"));
    QVERIFY(chapter1 > 0);
    QVERIFY(s.mainWindow()->isWindowModified());

    // The start page: "Редактировать стартовую страницу".
    QVERIFY(treeCommand(s, chapter1, "N5"));
    QTRY_VERIFY(dialog.isVisible());
    // The command edits the root whichever row was clicked.
    QCOMPARE(dialog.target(), 0);
    // The empty caption leaves the root's caption alone and moves on to the page field.
    QVERIFY(typeItem(dialog, QString(), QStringLiteral("index.html")));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_COMPARE(book.tree[0].page.text(), QStringLiteral("index.html"));

    // The second chapter after it, its page browsed for outside the folder.
    QVERIFY(treeCommand(s, chapter1, "N1"));
    QTRY_VERIFY(dialog.isVisible());
    QVERIFY(typeItem(dialog, QStringLiteral("Глава 2"), QString()));
    answerNext<QFileDialog>(
        [this](QFileDialog *files) { acceptFileDialog(files, m_outside->filePath(QStringLiteral("общая.html"))); });
    QTest::keyClick(focused(), Qt::Key_F4); // the page field's button
    // A page outside the book's folder keeps its full path.
    QTRY_COMPARE(child<QLineEdit>(&dialog, "UrlEdit")->text(), m_outside->filePath(QStringLiteral("общая.html")));
    QTest::mouseClick(child<QPushButton>(&dialog, "OkButton"), Qt::LeftButton);
    QTRY_VERIFY(recordOf(book, QStringLiteral("Глава 2")) > 0);

    // A section of the first chapter, with the photograph for its picture.
    QVERIFY(treeCommand(s, chapter1, "N2"));
    QTRY_VERIFY(dialog.isVisible());
    QVERIFY(typeItem(dialog, QStringLiteral("Раздел 1.1"), QString()));
    answerNext<QFileDialog>(
        [this](QFileDialog *files) { acceptFileDialog(files, m_book + QStringLiteral("/главы/раздел.html")); });
    QTest::keyClick(focused(), Qt::Key_F4);
    // A page inside the book's folder is shortened to a path relative to it, unlike the shared
    // page above.
    QTRY_COMPARE(child<QLineEdit>(&dialog, "UrlEdit")->text(), QStringLiteral("главы/раздел.html"));
    auto *states = child<QComboBox>(&dialog, "ImageComboBox");
    states->setFocus();
    QTest::keyClick(states, Qt::Key_Down);
    QTest::keyClick(states, Qt::Key_Down);
    // The picture added next belongs to the state selected here, the one for an item without
    // sub-items, which is why LeafPicture is checked below.
    QCOMPARE(states->currentText(), QStringLiteral("подпунктов нет"));
    // Two answers nested: the store window comes first, and the file dialog's answer is prepared
    // inside it, just before "LoadButton" opens that dialog.
    answerNext<BookPictureStoreWindow>([this](BookPictureStoreWindow *store) {
        answerNext<QFileDialog>(
            [this](QFileDialog *files) { acceptFileDialog(files, m_dir->filePath(QStringLiteral("фото.jpg"))); });
        QTest::mouseClick(child<QPushButton>(store, "LoadButton"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(store, "OkButton"), Qt::LeftButton);
    });
    auto *preview = child<QScrollArea>(&dialog, "PreviewScrollBox");
    QTest::mouseClick(preview->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(menuEntry(dialog.imagePopupMenu(), "N3")); // "добавить картинку"
    // Pictures are referred to by their index in the book's store; the photograph is the first
    // one, so 0.
    QTRY_COMPARE(dialog.workingPictures()[LeafPicture], 0);
    QCOMPARE(m_state->book.pictures.pictureSize(0), QSize(120, 80));
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTRY_VERIFY(recordOf(book, QStringLiteral("Раздел 1.1")) > 0);

    // A look change: the main theme picture becomes the photograph.
    QVERIFY(treeCommand(s, chapter1, "N8"));
    LookWindow *look = s.lookWindow();
    QTRY_VERIFY(look->isVisible());
    QListWidget *elements = look->imageListBox();
    // An item scrolled out of sight has its rectangle outside the viewport, and the click would
    // miss it.
    elements->scrollToItem(elements->item(12));
    QTest::mouseClick(elements->viewport(), Qt::LeftButton, {}, elements->visualItemRect(elements->item(12)).center());
    QCOMPARE(elements->currentRow(), 12);
    answerNext<BookPictureStoreWindow>([](BookPictureStoreWindow *store) {
        QListView *list = store->imageList();
        if (!hasKeyboard(store, list)) {
            // Closes the window without a choice, so the test fails at the check of element 12
            // instead of waiting on an open window.
            store->reject();
            return;
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTest::keyClick(list, Qt::Key_Return);
    });
    QVERIFY(!look->previewImage()->size().isEmpty()); // the element's built-in picture
    QTest::mouseClick(look->previewImage(), Qt::RightButton);
    QVERIFY(menuEntry(look->findChild<QMenu *>(QStringLiteral("PopupMenu1")), "N3"));
    // The same index as the section's picture: the photograph is chosen from the store, not loaded
    // a second time.
    QTRY_COMPARE(m_state->book.look.pictures[12], 0);
    look->close();

    // The book's name, its password and the help text.
    answerNext<TuningDialog>([](TuningDialog *tuning) {
        if (!hasKeyboard(tuning, child<QLineEdit>(tuning, "BookNameEdit"))) {
            tuning->reject();
            return;
        }
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        typeText(focused(), QStringLiteral("Сети"));
        QTest::mouseClick(child<QCheckBox>(tuning, "HelpCheckBox"), Qt::LeftButton); // no help button
        // The click on the check box can take the keyboard, so it is given back to the name field
        // before Enter.
        child<QLineEdit>(tuning, "BookNameEdit")->setFocus();
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    QVERIFY(treeCommand(s, chapter1, "N9"));
    QTRY_COMPARE(m_state->book.settings.bookName.text(), QStringLiteral("Сети"));
    QCOMPARE(m_state->book.settings.helpButtonShown, std::uint8_t(0));
    QVERIFY(s.mainWindow()->control(MainControl::HelpPicture)->size().isEmpty()); // laid out again at once
    QVERIFY(!s.mainWindow()->control(MainControl::TestPicture)->size().isEmpty());
    answerNext<SecurityDialog>([](SecurityDialog *security) {
        if (!hasKeyboard(security, security->passwordEdit())) {
            security->reject();
            return;
        }
        typeText(focused(), BookPassword);
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    QVERIFY(treeCommand(s, chapter1, "N17"));
    QTRY_COMPARE(m_state->book.settings.bookPassword.text(), BookPassword);
    QVERIFY(treeCommand(s, chapter1, "N7"));
    HelpEditor &help = authoring.helpEditor();
    QTRY_VERIFY(help.isVisible());
    QVERIFY(hasKeyboard(&help, help.memo()));
    typeText(focused(), QStringLiteral("Щёлкните пункт содержания."));
    QTest::keyClick(focused(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(!help.isVisible());
    QCOMPARE(m_state->book.helpText, QStringLiteral("Щёлкните пункт содержания."));

    // "Сохранить".
    QVERIFY(s.mainWindow()->isWindowModified());
    // "[*]" is Qt's placeholder for the mark of a modified window. windowTitle() returns it as
    // written, whether or not the mark is showing.
    QCOMPARE(s.mainWindow()->windowTitle(), QStringLiteral("Сети[*]"));
    QVERIFY(treeCommand(s, chapter1, "N4"));
    QTRY_VERIFY(QFile::exists(m_book + QStringLiteral("/bookconfig.ful")));
    QVERIFY(!s.mainWindow()->isWindowModified());
    // Nothing is left unsaved: the program closes without a question.
    QVERIFY(s.mainWindow()->close());
}

// Reads the saved file with the separate tool, so the result does not hang on the program reading
// back its own writing.
void TestAuthoringDesktop::checkTheFile()
{
    const QString file = m_book + QStringLiteral("/bookconfig.ful");
    int status = -1;
    const QByteArray report = runTool({ QStringLiteral("check"), file }, {}, &status);
    QVERIFY2(status == 0, report.constData());
    // As runTool() puts the error text last, this also fails when the tool exits with 0 but wrote
    // something to standard error.
    QVERIFY2(report.trimmed().endsWith("OK"), report.constData());

    const QString source = m_dir->filePath(QStringLiteral("source"));
    // The password goes in as one UTF-8 line on standard input.
    const QByteArray unpacked
        = runTool({ QStringLiteral("unpack"), file, QStringLiteral("-o"), source, QStringLiteral("--password-stdin") },
                  BookPassword.toUtf8() + '\n', &status);
    QVERIFY2(status == 0, unpacked.constData());
    QFile manifestFile(source + QStringLiteral("/book.json"));
    QVERIFY(manifestFile.open(QIODevice::ReadOnly));
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();

    const QJsonObject settings = manifest[u"settings"].toObject();
    QCOMPARE(settings[u"bookName"].toString(), QStringLiteral("Сети"));
    QCOMPARE(settings[u"bookPassword"].toString(), BookPassword);
    // The default is true, so a manifest without this key fails the check too.
    QCOMPARE(settings[u"helpButtonShown"].toBool(true), false);
    QCOMPARE(manifest[u"helpText"].toString(), QStringLiteral("Щёлкните пункт содержания."));
    // One picture, though both the section and the look use it.
    QCOMPARE(manifest[u"pictures"].toArray().size(), 1);
    // Only the changed element is listed: element 12 with picture 0. The outer parentheses keep
    // the macro from splitting the braces at the comma.
    QCOMPARE(manifest[u"look"].toObject(), (QJsonObject { { QStringLiteral("12"), 0 } }));

    const QJsonObject root = manifest[u"tree"].toObject();
    QCOMPARE(root[u"page"].toString(), QStringLiteral("index.html"));
    const QJsonArray top = root[u"items"].toArray();
    QCOMPARE(top.size(), 2);
    const QJsonObject chapter1 = top[0].toObject();
    QCOMPARE(chapter1[u"caption"].toString(), QStringLiteral("Глава 1"));
    QCOMPARE(chapter1[u"page"].toString(), QStringLiteral("ch1.html"));
    const QJsonArray sections = chapter1[u"items"].toArray();
    QCOMPARE(sections.size(), 1);
    QCOMPARE(sections[0].toObject()[u"caption"].toString(), QStringLiteral("Раздел 1.1"));
    QCOMPARE(sections[0].toObject()[u"page"].toString(), QStringLiteral("главы/раздел.html"));
    QCOMPARE(sections[0].toObject()[u"leafPicture"].toInt(), 0);
    const QJsonObject chapter2 = top[1].toObject();
    QCOMPARE(chapter2[u"caption"].toString(), QStringLiteral("Глава 2"));
    QCOMPARE(chapter2[u"page"].toString(), m_outside->filePath(QStringLiteral("общая.html")));
    // An item without sub-items has no such key at all, rather than an empty list.
    QVERIFY(!chapter2.contains(u"items"));
}

void TestAuthoringDesktop::readTheBook()
{
    QVERIFY(start(false)); // reading mode asks for no password
    Startup &s = *m_startup;
    const Book &book = m_state->book;
    // The authoring windows do not exist in reading mode, so nothing below may use them.
    QVERIFY(!s.authoring());
    QCOMPARE(s.mainWindow()->windowTitle(), QStringLiteral("Сети"));
    QVERIFY(s.mainWindow()->control(MainControl::HelpPicture)->size().isEmpty());
    QCOMPARE(book.settings.bookPassword.text(), BookPassword);
    QCOMPARE(book.helpText, QStringLiteral("Щёлкните пункт содержания."));
    QCOMPARE(book.look.pictures[12], 0);
    // Chapter 1 starts closed, so its section has no row until the click further down.
    QTRY_COMPARE(shownCaptions(s, book), (QStringList { QStringLiteral("Глава 1"), QStringLiteral("Глава 2") }));
    // The cast holds because the factory given in start() creates nothing but FakeBrowser objects.
    auto *browser = static_cast<FakeBrowser *>(s.mainWindow()->contentBrowser());
    QTRY_VERIFY(browser->visited.contains(QUrl::fromLocalFile(m_book + QStringLiteral("/index.html"))));

    const int chapter1 = recordOf(book, QStringLiteral("Глава 1"));
    // One click does two things, checked in turn: it opens the chapter's sub-list and shows its
    // page.
    QTest::mouseClick(s.tree()->top(), Qt::LeftButton, {}, rowCentre(s, chapter1));
    QTRY_COMPARE(shownCaptions(s, book),
                 (QStringList { QStringLiteral("Глава 1"), QStringLiteral("Раздел 1.1"), QStringLiteral("Глава 2") }));
    QTRY_COMPARE(browser->visited.last(), QUrl::fromLocalFile(m_book + QStringLiteral("/ch1.html")));
    const int section = recordOf(book, QStringLiteral("Раздел 1.1"));
    QCOMPARE(s.tree()->row(section)->picture.picture.size(), QSize(120, 80));

    // The page outside the book's folder opens as it was chosen.
    const int chapter2 = recordOf(book, QStringLiteral("Глава 2"));
    QTest::mouseClick(s.tree()->top(), Qt::LeftButton, {}, rowCentre(s, chapter2));
    QTRY_COMPARE(browser->visited.last(), QUrl::fromLocalFile(m_outside->filePath(QStringLiteral("общая.html"))));
}

// Supplies main() with a QApplication and runs the private slots as tests. The include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAuthoringDesktop)
#include "tst_authoringdesktop.moc"
