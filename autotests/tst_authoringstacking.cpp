// The author's windows on a desktop of their own (Xvfb with openbox): every
// window of authoring and of the test editor comes up transient for the
// window that opened it, above it and with the keyboard, works by keyboard,
// and gives the keyboard back to its opener when it goes.

// Mouse events go through the windows as the desktop's do, so that a right
// click also makes the pop-up menu's request.
#define QTEST_QPA_MOUSE_HANDLING

#include "bookbuilder.h"
#include "fakebrowser.h"
#include "modalhelper.h"
#include "xdisplay.h"

#include "authoring/authoringwindows.h"
#include "authoring/buttonedit.h"
#include "authoring/fontdialog.h"
#include "authoring/helpeditor.h"
#include "authoring/itemdialog.h"
#include "authoring/picturestorewindow.h"
#include "authoring/security.h"
#include "authoring/tuning.h"
#include "book/bookfile.h"
#include "book/session.h"
#include "questions/objectinspector.h"
#include "questions/organizer.h"
#include "questions/questionwindow.h"
#include "quiz/testlists.h"
#include "shell/authoringpassword.h"
#include "shell/booktree.h"
#include "shell/lookconfig.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "testeditor/packagepassword.h"
#include "testeditor/parameterdialogs.h"
#include "testeditor/stringeditor.h"
#include "testeditor/testediting.h"
#include "testeditor/testeditor.h"
#include "testrun/testtaking.h"
#include "widgets/passworddialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

using namespace zorvo;
using namespace zorvo::testing;

// The windows checked, each with the windows it needs open before it.
enum class Shown {
    // A new value needs a case in open(), one in finder() and a row in cases(). In prepare() it
    // needs one only if its opener is not the main window.
    ItemDialog,
    ItemFontDialog,
    BookPictureStore,
    LookWindow,
    Tuning,
    Security,
    HelpEditor,
    BookSaveQuestion,
    Editor,
    DesignForm,
    Inspector,
    Organizer,
    TestParameters,
    QuestionParameters,
    PackagePassword,
    StringEditor,
    TestPictureStore,
    InspectorFontDialog,
    EditorSaveQuestion,
    ImportDialog,
    // The two import results differ only in the question bank that open() chooses; both are found
    // as a message box.
    ImportReport,
    ImportRefusal,
};
// Lets the value travel through the test's data table as a column.
Q_DECLARE_METATYPE(Shown)

// How the author sends the window away again.
enum class Leave {
    Escape, // the Cancel of a dialog
    Close, // the window's close box
    Stays, // the design form stays while the editor is open
};
Q_DECLARE_METATYPE(Leave)

namespace {

// Returns the first visible top-level window of type T, or null, which whenShown() takes as "not
// yet". The cast also accepts classes derived from T.
template<typename T> T *visible()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
            return t;
        }
    }
    return nullptr;
}

// The question window, the editor's design form.
QuestionWindow *designForm()
{
    // Unlike visible(), this also finds the form while it is hidden; null means that none exists.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<QuestionWindow *>(w)) {
            return form;
        }
    }
    return nullptr;
}

QMessageBox *visibleQuestion()
{
    // The text is compared as well, so that another message box is not taken for the save
    // question.
    QMessageBox *box = visible<QMessageBox>();
    return box && box->text() == QStringLiteral("Сохранить изменения?") ? box : nullptr;
}

// Acts on a window once it shows, modal or not: polls from the event loop,
// as the modal windows' own loops run it too.
void whenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> action)
{
    // Call this before the step that opens the window: a modal window keeps that step from
    // returning until it is gone, and only a timer already running can act on it meanwhile.
    auto *timer = new QTimer(&pendingAnswers());
    QObject::connect(timer, &QTimer::timeout, [timer, find, action] {
        if (QWidget *w = find()) {
            // Stopped before the action, which may run the event loop itself; a timer still
            // ticking would start the same action a second time.
            timer->stop();
            // Deleted later because the timer is still emitting the signal that led here.
            timer->deleteLater();
            action(w);
        }
    });
    timer->start(10);
}

// Accepts null, so a failure message can be built even when no window is active.
QString nameOf(const QWidget *w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() : QStringLiteral("nothing");
}

} // namespace

// Runs the real program against an X display. One book and two question banks are written once for
// the whole class; the program itself is started afresh for each data row and taken down after it.
// A row goes through prepare(), which brings up the opener, then whenShown() with finder(), which
// lies in wait for the window, and last open(), which makes it appear.
class TestAuthoringStacking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void window_comesUpOverItsOpenerAndGivesTheKeyboardBack_data();
    void window_comesUpOverItsOpenerAndGivesTheKeyboardBack();
    void dialog_tabReachesEveryControlAndEnterAccepts_data();
    void dialog_tabReachesEveryControlAndEnterAccepts();

private:
    // Fills the table for both tests, in full or with only the dialogs that Enter can accept.
    void cases(bool dialogsOnly);
    QWidget *prepare(Shown shown);
    void open(Shown shown);
    std::function<QWidget *()> finder(Shown shown) const;
    QString onTopOf(const QWidget *w, const QWidget *opener) const;
    bool treeCommand(int record, const char *name);
    bool hasKeyboard(const QWidget *w) const;
    void openEditor();
    void openQuestionWindow();
    void openInspectorOn(ComponentKind kind);
    // The references from these three accessors belong to the running program and are valid only
    // between init() and cleanup().
    TestEditor &editor() const { return m_startup->testEditing()->editor(); }
    Organizer &organizer() const { return m_startup->testTaking()->organizer(); }
    ItemDialog &itemDialog() const { return m_startup->authoring()->itemDialog(); }

    // Members are destroyed in reverse order, so the program goes before the state, password and
    // settings it was built on. Keep that order when adding one.
    std::unique_ptr<XDisplay> m_display;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<AuthoringPassword> m_authoringPassword;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Startup> m_startup;
    // Not owned: it comes from m_startup and is set anew by each init().
    MainWindow *m_main = nullptr;
    // The chapter's record number in the book tree, which treeCommand() uses to find its row.
    int m_chapter = -1;
};

void TestAuthoringStacking::initTestCase()
{
    // The desktop session gives the test a user's folders of its own.
    m_dir = std::make_unique<QTemporaryDir>();
    QImage photo(60, 40, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    PackageBuilder tests;
    tests.test(QStringLiteral("Тест 1")).question(QStringLiteral("Вопрос 1")).picture(photo);
    BookBuilder book;
    book.root(QStringLiteral("start.html")).item(QStringLiteral("Глава"), QStringLiteral("ch.html")).picture(photo);
    book.tests(tests.package());
    // Saved under the folder that init() hands to the program as its book folder, so each row
    // starts from a book on disk.
    QVERIFY(saveBook(book.book(), book.package(), m_dir->filePath(QStringLiteral("bookconfig.ful"))));
    // The root is record 0, so the first item added after it is record 1.
    m_chapter = 1;
    // The settings file lies in the temporary folder and starts out without an authoring password,
    // which the bare Enter in init() depends on.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_authoringPassword = std::make_unique<AuthoringPassword>(*m_settings);
    // Question banks for the editor's Import: one it takes, one it refuses.
    const std::pair<const char *, QByteArray> banks[] = {
        { "bank.gift", "::Солнце::Солнце — звезда.{T}\n" },
        { "broken.gift", "::Солнце::Солнце — звезда.{T\n" },
    };
    // The banks differ only in the closing brace: "{T}" is a complete answer, while "{T" is never
    // closed and leads to the refusal.
    for (const auto &[name, content] : banks) {
        QFile file(m_dir->filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
}

void TestAuthoringStacking::init()
{
    m_display = std::make_unique<XDisplay>();
    m_state = std::make_unique<AppState>();
    m_startup = std::make_unique<Startup>(*m_state, *m_authoringPassword);
    Startup::Options options;
    options.authoringMode = true;
    options.bookDir = m_dir->path();
    options.browserFactory = [](QWidget *parent) { return new FakeBrowser(parent); };
    // No authoring password is set: Enter at the prompt.
    answerNext<PasswordDialog>([](PasswordDialog *form) {
        QTest::keyClick(form->findChild<QLineEdit *>(QStringLiteral("PassEdit")), Qt::Key_Return);
    });
    // The password prompt comes up while run() is working, so its answer had to be arranged
    // beforehand.
    QVERIFY(m_startup->run(options));
    m_main = m_startup->mainWindow();
    m_main->showMaximized();
    // Two waits, because Qt and the window manager can learn of the active window at different
    // moments. The tests must start with both agreeing on the main window.
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QTRY_COMPARE_WITH_TIMEOUT(m_display->active(), idOf(m_main), 10000);
}

void TestAuthoringStacking::cleanup()
{
    // Comes first, so that an answer still waiting for its window cannot act on one that appears
    // during the teardown.
    cancelPendingAnswers();
    // Nothing asks on the way out.
    if (m_startup && m_startup->authoring()) {
        // The row for the book's save question marks the book as changed and then cancels, so an
        // unsaved change would still be there at this point.
        m_startup->authoring()->saveBook();
    }
    // The program was built on *m_state, so it has to go before the state does.
    m_startup.reset();
    m_state.reset();
    m_display.reset();
}

// Opens the tree's pop-up menu with a right click in the middle of the record's row and picks the
// entry by its object name. False means that the entry could not be used.
bool TestAuthoringStacking::treeCommand(int record, const char *name)
{
    QWidget *surface = m_startup->tree()->top();
    QTest::mouseClick(surface, Qt::RightButton, {}, m_startup->tree()->row(record)->geometry().center());
    return menuEntry(m_main->treePopupMenu(), name);
}

bool TestAuthoringStacking::hasKeyboard(const QWidget *w) const
{
    // The window manager's view and Qt's own must both name the window, since either can lag
    // behind; gives up after 10 seconds.
    return QTest::qWaitFor([&] { return m_display->active() == idOf(w) && w->isActiveWindow(); }, 10000);
}

void TestAuthoringStacking::openEditor()
{
    // A failing QVERIFY leaves only this helper, not the test that called it. That is why
    // prepare() asks currentTestFailed() after using this or the helpers built on it.
    QVERIFY(treeCommand(m_chapter, "N13"));
    QTRY_VERIFY(editor().isVisible());
    QVERIFY(hasKeyboard(&editor()));
}

void TestAuthoringStacking::openQuestionWindow()
{
    openEditor();
    // A new package brings up the design form, which the next line waits for.
    editor().newPackage();
    QVERIFY(QTest::qWaitForWindowExposed(designForm()));
}

// Leaves one component of the given kind on the form and the inspector active.
void TestAuthoringStacking::openInspectorOn(ComponentKind kind)
{
    openQuestionWindow();
    QuestionWindow *form = designForm();
    editor().showInspector();
    ObjectInspector &inspector = form->objectInspector();
    QVERIFY(hasKeyboard(&inspector));
    // The palette button chooses the kind, and the click on the form then places a component of
    // that kind there.
    editor().paletteButton(kind)->click();
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_COMPARE(form->liveComponents().size(), 1);
    // The click on the form can have made the form active, but the windows tested next open from
    // the inspector and have to hand the keyboard back to it.
    inspector.activateWindow();
    QVERIFY(hasKeyboard(&inspector));
}

// Opens what the window needs and returns the window it opens from.
QWidget *TestAuthoringStacking::prepare(Shown shown)
{
    switch (shown) {
    case Shown::ItemFontDialog:
    case Shown::BookPictureStore:
        // Both windows open from the item dialog, so it must be visible and active first. A null
        // result makes the calling test fail at its check of the opener.
        if (!treeCommand(m_chapter, "N6") || !QTest::qWaitFor([this] { return itemDialog().isVisible(); })
            || !hasKeyboard(&itemDialog())) {
            return nullptr;
        }
        return &itemDialog();
    case Shown::Editor:
        return m_main;
    case Shown::DesignForm:
    case Shown::Inspector:
    case Shown::Organizer:
    case Shown::PackagePassword:
    case Shown::EditorSaveQuestion:
    case Shown::ImportDialog:
    case Shown::ImportReport:
    case Shown::ImportRefusal:
        openEditor();
        return QTest::currentTestFailed() ? nullptr : &editor();
    case Shown::TestParameters:
    case Shown::QuestionParameters:
        // The new package gives the organizer's tree the test that open() clicks for the question
        // parameters.
        openQuestionWindow();
        editor().showOrganizer();
        if (QTest::currentTestFailed() || !hasKeyboard(&organizer())) {
            return nullptr;
        }
        return &organizer();
    case Shown::StringEditor:
    case Shown::InspectorFontDialog:
        // The component's kind decides what a click on the caption field opens: the string editor
        // for a label, the picture store for an image. In open() both cases are the same click.
        openInspectorOn(ComponentKind::Label);
        return QTest::currentTestFailed() ? nullptr : &designForm()->objectInspector();
    case Shown::TestPictureStore:
        openInspectorOn(ComponentKind::Image);
        return QTest::currentTestFailed() ? nullptr : &designForm()->objectInspector();
    default:
        return m_main;
    }
}

// Does what the author does to open the window; a modal window's own loop
// runs until it goes.
void TestAuthoringStacking::open(Shown shown)
{
    // Stays null while there is no design form; only the cases prepared by openInspectorOn() use
    // it.
    ObjectInspector *inspector = nullptr;
    if (QuestionWindow *form = designForm()) {
        inspector = &form->objectInspector();
    }
    switch (shown) {
    case Shown::ItemDialog:
        // The result is not looked at here or in the cases like it: if the command fails, no
        // window shows and the calling test runs into its timeout.
        treeCommand(m_chapter, "N6");
        break;
    case Shown::ItemFontDialog: {
        auto *field = itemDialog().findChild<ButtonEdit *>(QStringLiteral("PasFontEdit"));
        // The key is meant for the field itself, so the field gets the focus first.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F4);
        break;
    }
    case Shown::BookPictureStore: {
        auto *preview = itemDialog().findChild<QScrollArea *>(QStringLiteral("PreviewScrollBox"));
        // A scroll area receives its mouse events in the viewport, so the click goes there and not
        // to the outer widget.
        QTest::mouseClick(preview->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QMenu *menu = itemDialog().imagePopupMenu();
        if (QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) {
            QAction *add = menu->findChild<QAction *>(QStringLiteral("N3"));
            // The entry is clicked at its place in the menu instead of being triggered, so the
            // menu closes and gives up the input as it does for an author.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(add).center());
        }
        break;
    }
    case Shown::LookWindow:
        treeCommand(m_chapter, "N8");
        break;
    case Shown::Tuning:
        treeCommand(m_chapter, "N9");
        break;
    case Shown::Security:
        treeCommand(m_chapter, "N17");
        break;
    case Shown::HelpEditor:
        treeCommand(m_chapter, "N7");
        break;
    case Shown::BookSaveQuestion:
        // Marks the book as changed; otherwise closing the main window would have nothing to ask
        // about.
        m_startup->authoring()->bookChanged();
        m_main->close();
        break;
    case Shown::Editor:
        treeCommand(m_chapter, "N13");
        break;
    case Shown::DesignForm:
        editor().newPackage();
        break;
    case Shown::Inspector:
        editor().showInspector();
        break;
    case Shown::Organizer:
        editor().showOrganizer();
        break;
    case Shown::TestParameters:
        QTest::mouseClick(organizer().button(6), Qt::LeftButton);
        break;
    case Shown::QuestionParameters: {
        QTreeWidget *tree = organizer().tree();
        QTreeWidgetItem *test = tree->topLevelItem(0)->child(0);
        // The rectangle of an item under a collapsed parent is empty, so the tree is expanded
        // before the test's place is worked out.
        tree->expandAll();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(test).center());
        QTest::mouseClick(organizer().button(2), Qt::LeftButton);
        break;
    }
    case Shown::PackagePassword:
        editor().setPackagePassword();
        break;
    case Shown::StringEditor:
    case Shown::TestPictureStore:
        QTest::mouseClick(inspector->captionField(), Qt::LeftButton);
        break;
    case Shown::InspectorFontDialog:
        QTest::mouseClick(inspector->fontButton()->button(), Qt::LeftButton);
        break;
    case Shown::EditorSaveQuestion:
        // The test is added to the package directly, which makes it differ from the saved one, so
        // opening another package has to ask first.
        addTest(m_state->tests, newTestParameters());
        editor().openPackage();
        break;
    case Shown::ImportDialog:
        // File, then the item's shortcut letter.
        whenShown(
            [this] {
                // Null as long as the menu is hidden, so the letter is typed only once the menu is
                // up.
                return editor().menuBar()->findChild<QMenu *>(QStringLiteral("File1"))->isVisible()
                    ? editor().menuBar()->findChild<QMenu *>(QStringLiteral("File1"))
                    : nullptr;
            },
            [](QWidget *menu) { typeText(menu, QStringLiteral("И")); });
        // Alt+F opens the menu. The letter typed into it then starts the import, whose file dialog
        // is the window the calling test waits for.
        QTest::keyClick(&editor(), Qt::Key_F, Qt::AltModifier);
        break;
    case Shown::ImportReport:
    case Shown::ImportRefusal: {
        const QString bank = m_dir->filePath(shown == Shown::ImportReport ? QStringLiteral("bank.gift")
                                                                          : QStringLiteral("broken.gift"));
        // This answers the file dialog on the way. The calling test has its own whenShown()
        // waiting for the message box that follows, so two of them are pending at once.
        whenShown([] { return visible<QFileDialog>(); },
                  [bank](QWidget *w) { acceptFileDialog(static_cast<QFileDialog *>(w), bank); });
        editor().menuItem(QStringLiteral("Import1"))->trigger();
        break;
    }
    }
}

// The returned function searches anew at each call, as the window does not exist yet when the
// polling begins.
std::function<QWidget *()> TestAuthoringStacking::finder(Shown shown) const
{
    switch (shown) {
    case Shown::ItemDialog:
        return [] { return visible<ItemDialog>(); };
    case Shown::ItemFontDialog:
        return [] { return visible<FontColourDialog>(); };
    case Shown::BookPictureStore:
        return [] { return visible<BookPictureStoreWindow>(); };
    case Shown::LookWindow:
        return [] { return visible<LookWindow>(); };
    case Shown::Tuning:
        return [] { return visible<TuningDialog>(); };
    case Shown::Security:
        return [] { return visible<SecurityDialog>(); };
    case Shown::HelpEditor:
        return [] { return visible<HelpEditor>(); };
    case Shown::BookSaveQuestion:
    case Shown::EditorSaveQuestion:
        // Both save questions have the same text, and a row brings up only one of them.
        return [] { return visibleQuestion(); };
    case Shown::Editor:
        return [] { return visible<TestEditor>(); };
    case Shown::DesignForm:
        // Not designForm(), which would also return a form that is still hidden.
        return [] { return visible<QuestionWindow>(); };
    case Shown::Inspector:
        return [] { return visible<ObjectInspector>(); };
    case Shown::Organizer:
        return [] { return visible<Organizer>(); };
    case Shown::TestParameters:
        return [] { return visible<TestParametersDialog>(); };
    case Shown::QuestionParameters:
        return [] { return visible<QuestionParametersDialog>(); };
    case Shown::PackagePassword:
        return [] { return visible<PackagePasswordDialog>(); };
    case Shown::StringEditor:
        return [] { return visible<StringEditor>(); };
    case Shown::TestPictureStore:
        return [] { return visible<TestPictureStoreWindow>(); };
    case Shown::ImportDialog:
        return [] { return visible<QFileDialog>(); };
    case Shown::ImportReport:
    case Shown::ImportRefusal:
        return [] { return visible<QMessageBox>(); };
    case Shown::InspectorFontDialog:
        return [] { return visible<InspectorFontDialog>(); };
    }
    // Reached only by a value without a case; the polling then never finds a window and the test
    // times out.
    return [] { return nullptr; };
}

// What is wrong with the window as the window manager has it, or nothing:
// transient for its opener, above it, and the active window.
QString TestAuthoringStacking::onTopOf(const QWidget *w, const QWidget *opener) const
{
    // Qt's own record comes first. A widget without a native window has no handle and counts as
    // not transient.
    if (!w->windowHandle() || w->windowHandle()->transientParent() != opener->windowHandle()) {
        return QStringLiteral("not transient for its opener");
    }
    // Then the property on the X server, which must hold the opener's id and nothing else.
    if (m_display->property(idOf(w), "WM_TRANSIENT_FOR") != QList<quint32> { idOf(opener) }) {
        return QStringLiteral("the window manager has it transient for another window");
    }
    const QList<quint32> stacking = m_display->stacking();
    const qsizetype at = stacking.indexOf(idOf(w));
    // The list runs from bottom to top, so a higher position means further up. With main window,
    // editor and inspector at 0, 1 and 2, the inspector passes against both others. A window
    // missing from the list gets -1 and is refused by the first test.
    if (at < 0 || at < stacking.indexOf(idOf(opener)) || at < stacking.indexOf(idOf(m_main))) {
        return QStringLiteral("below its opener");
    }
    if (m_display->active() != idOf(w)) {
        for (QWidget *t : QApplication::topLevelWidgets()) {
            // Only a widget that already has a native window has an id to compare with the active
            // one.
            if (t->testAttribute(Qt::WA_WState_Created) && idOf(t) == m_display->active()) {
                return QStringLiteral("not active: ") + nameOf(t) + QStringLiteral(" is");
            }
        }
        return QStringLiteral("not active");
    }
    // The server may be ahead of the events Qt has handled. The caller repeats the whole check, so
    // this result can be a passing one.
    if (!w->isActiveWindow()) {
        return QStringLiteral("active, but the program does not know yet");
    }
    // A window with controls has one of them take the keyboard (the design
    // form of a new question has none yet).
    const QList<QWidget *> children = w->findChildren<QWidget *>();
    const bool controls = std::any_of(children.cbegin(), children.cend(),
                                      [](const QWidget *c) { return c->focusPolicy() & Qt::TabFocus; });
    // Being active is not enough for keyboard use: the focus must be on a widget inside this very
    // window.
    if (controls && (!QApplication::focusWidget() || QApplication::focusWidget()->window() != w)) {
        return QStringLiteral("active, but no control of it has the keyboard");
    }
    // An empty string means that nothing is wrong, which is what the caller waits for.
    return {};
}

void TestAuthoringStacking::cases(bool dialogsOnly)
{
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<Leave>("leave");
    // A file dialog or a message box has no Ok of its own to take Enter for.
    const auto row = [dialogsOnly](const char *name, Shown shown, Leave leave, bool dialog = true) {
        // With dialogsOnly, 14 of the 22 rows remain: the windows left by the close box, the
        // design form that stays, and the three import boxes drop out. The two save questions are
        // kept, and the Tab test treats them separately.
        if (!dialogsOnly || (leave == Leave::Escape && dialog)) {
            QTest::newRow(name) << shown << leave;
        }
    };
    row("item dialog", Shown::ItemDialog, Leave::Escape);
    row("item dialog's font dialog", Shown::ItemFontDialog, Leave::Escape);
    row("book picture store", Shown::BookPictureStore, Leave::Escape);
    row("look window", Shown::LookWindow, Leave::Close);
    row("settings", Shown::Tuning, Leave::Escape);
    row("book password", Shown::Security, Leave::Escape);
    row("help text", Shown::HelpEditor, Leave::Escape);
    row("book's save question", Shown::BookSaveQuestion, Leave::Escape);
    row("test editor", Shown::Editor, Leave::Close);
    row("design form", Shown::DesignForm, Leave::Stays);
    row("inspector", Shown::Inspector, Leave::Close);
    row("organizer", Shown::Organizer, Leave::Close);
    row("test parameters", Shown::TestParameters, Leave::Escape);
    row("question parameters", Shown::QuestionParameters, Leave::Escape);
    row("package password", Shown::PackagePassword, Leave::Escape);
    row("string editor", Shown::StringEditor, Leave::Escape);
    row("test picture store", Shown::TestPictureStore, Leave::Escape);
    row("inspector's font dialog", Shown::InspectorFontDialog, Leave::Escape);
    row("editor's save question", Shown::EditorSaveQuestion, Leave::Escape);
    row("editor's import file dialog", Shown::ImportDialog, Leave::Escape, false);
    row("editor's import report", Shown::ImportReport, Leave::Escape, false);
    row("editor's import refusal", Shown::ImportRefusal, Leave::Escape, false);
}

void TestAuthoringStacking::window_comesUpOverItsOpenerAndGivesTheKeyboardBack_data()
{
    cases(false);
}

void TestAuthoringStacking::window_comesUpOverItsOpenerAndGivesTheKeyboardBack()
{
    QFETCH(Shown, shown);
    QFETCH(Leave, leave);
    QWidget *opener = prepare(shown);
    QVERIFY(opener);
    // A helper may have failed and still returned an opener, so the recorded failure is checked as
    // well.
    if (QTest::currentTestFailed()) {
        return;
    }
    QString window; // a question box is gone once answered
    QString wrong;
    bool left = false;
    // Set up before open(), which for a modal window returns only after this action has sent the
    // window away.
    whenShown(finder(shown), [&](QWidget *w) {
        window = nameOf(w);
        // The window manager works on its own time, so the check is repeated for up to 10 seconds;
        // `wrong` keeps the last finding.
        if (!QTest::qWaitFor([&] { return (wrong = onTopOf(w, opener)).isEmpty(); }, 10000)) {
            // Only a warning here: the window must still be sent away below, or a modal one would
            // keep open() from returning. The failure itself is reported after open().
            qWarning() << "still wrong after waiting:" << wrong;
        }
        if (leave == Leave::Escape) {
            // Sent to the control with the focus, as a real key press would be, and to the window
            // only if there is none.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
            left = QTest::qWaitFor([w] { return !w->isVisible(); }, 5000);
        } else if (leave == Leave::Close) {
            left = w->close();
        }
    });
    open(shown);
    // For a window that is not modal, open() returns before the timer has found it. The action
    // then runs within this wait and is finished when the wait ends.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isEmpty(), 10000);
    QVERIFY2(wrong.isEmpty(), qPrintable(window + QStringLiteral(": ") + wrong));
    if (leave == Leave::Stays) {
        return;
    }
    QVERIFY2(left, "did not go");
    // Checked once the window is gone: the keyboard has to return to the window it was opened
    // from, not just to some window of the program.
    QVERIFY2(hasKeyboard(opener),
             qPrintable(QStringLiteral("the keyboard went to ") + nameOf(QApplication::activeWindow())));
    QVERIFY(opener->isVisible()); // a question cancelled by Escape keeps its window open
}

void TestAuthoringStacking::dialog_tabReachesEveryControlAndEnterAccepts_data()
{
    cases(true);
}

void TestAuthoringStacking::dialog_tabReachesEveryControlAndEnterAccepts()
{
    QFETCH(Shown, shown);
    QWidget *opener = prepare(shown);
    QVERIFY(opener);
    if (QTest::currentTestFailed()) {
        return;
    }
    bool seen = false;
    QStringList missed;
    QString first;
    bool accepted = false;
    const bool isQuestion = shown == Shown::BookSaveQuestion || shown == Shown::EditorSaveQuestion;
    whenShown(finder(shown), [&](QWidget *w) {
        seen = true;
        if (!hasKeyboard(w)) {
            return;
        }
        // Tab goes round every control the window offers, back to where it began.
        QWidget *start = QApplication::focusWidget();
        // The name is taken now, since the control may be gone by the time the failure message is
        // built.
        first = nameOf(start);
        QList<QWidget *> ring { start };
        // The limit of 200 ends the loop if Tab gets caught in a circle that leaves out the
        // starting control.
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == start) {
                break;
            }
            ring.append(QApplication::focusWidget());
        }
        for (QWidget *c : w->findChildren<QWidget *>()) {
            // Expects only what Tab could reach: visible, enabled controls of this window that
            // accept Tab. One with a focus proxy passes the focus on to another widget, so it
            // never holds the focus itself.
            if ((c->focusPolicy() & Qt::TabFocus) && c->isVisibleTo(w) && c->isEnabled() && !c->focusProxy()
                && c->window() == w && !ring.contains(c)) {
                missed << nameOf(c);
            }
        }
        // Enter where the window began takes it as Ok ("Да" for a question);
        // a text of several lines takes Enter for a new line, Ctrl+Enter for Ok.
        start->setFocus();
        const bool lines = start->inherits("QPlainTextEdit") || start->inherits("QTextEdit");
        auto *dialog = qobject_cast<QDialog *>(w);
        if (isQuestion) {
            // "Да" would save: the question's default button is what counts.
            auto *box = static_cast<QMessageBox *>(w);
            // Being the default button stands for acceptance here, because pressing it would go on
            // to save. The box is then rejected so that open() can return.
            accepted = box->defaultButton() == box->button(QMessageBox::Yes);
            box->reject();
            return;
        }
        QTest::keyClick(start, Qt::Key_Return, lines ? Qt::ControlModifier : Qt::NoModifier);
        // Still open after Ctrl+Enter, the item dialog gets a second try from its one-line page
        // field.
        if (lines && shown == Shown::ItemDialog && w->isVisible()) {
            // The item's caption takes new lines; Enter on the page field is Ok.
            QWidget *page = w->findChild<QWidget *>(QStringLiteral("UrlEdit"));
            page->setFocus();
            QTest::keyClick(page, Qt::Key_Return);
        }
        // Cancelling hides a dialog too, so the result has to be Accepted as well.
        accepted
            = QTest::qWaitFor([w] { return !w->isVisible(); }, 5000) && dialog && dialog->result() == QDialog::Accepted;
        // Closes a window that did not accept, so that a modal loop ends and the failure can be
        // reported below.
        if (w->isVisible()) {
            w->close();
        }
    });
    open(shown);
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("Tab never reaches ") + missed.join(QStringLiteral(", "))));
    QVERIFY2(accepted, qPrintable(QStringLiteral("Enter from ") + first + QStringLiteral(" does not accept")));
}

// These tests show widgets, so they need the main that creates a QApplication.
QTEST_MAIN(TestAuthoringStacking)
#include "tst_authoringstacking.moc"
