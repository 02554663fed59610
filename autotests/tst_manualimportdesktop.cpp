// Manuals brought in on a desktop of their own (Xvfb with openbox): an
// author imports them by keyboard from the tree menu, each window of the
// import coming up above the main window with the keyboard; and a reader
// opens an imported help file, e-book and HTML manual in the web engine,
// follows links inside the pages, and the tree follows.

#define QTEST_QPA_MOUSE_HANDLING

#include "fakebrowser.h"
#include "manualfixture.h"
#include "modalhelper.h"
#include "xdisplay.h"

#include "authoring/authoringwindows.h"
#include "authoring/manualimportcommand.h"
#include "book/bookfile.h"
#include "book/session.h"
#include "shell/authoringpassword.h"
#include "shell/booktree.h"
#include "shell/mainwindow.h"
#include "shell/readerstate.h"
#include "shell/startup.h"
#include "widgets/passworddialog.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>

#include <memory>
#include <optional>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// The pages of a small manual: the second page holds a link to the first
// one's section and one to the third page.
const QByteArray PageHead
    = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>";

// Joins the title and body in unescaped, so both must already be valid XHTML; the pages here pass
// plain ASCII markup.
QByteArray xhtml(const QByteArray &title, const QByteArray &body)
{
    return PageHead + title + "</title></head><body>" + body + "</body></html>\n";
}

// Gives the same three pages for each format, with only the extension differing in file names and
// links: for "xhtml", sub/two.xhtml links to ../one.xhtml#part and to three.xhtml beside it. The
// ids toPart and toThree are what the reader test waits for and clicks. The 2000px paragraph puts
// the section "part" far below the top of its page.
FileList pagesOf(const QString &ext)
{
    const QByteArray e = ext.toLatin1();
    return {
        { QStringLiteral("one.") + ext,
          xhtml("One", "<h1 id=\"top\">One</h1><p style=\"height:2000px\">text</p><h2 id=\"part\">Part</h2>") },
        { QStringLiteral("sub/two.") + ext,
          xhtml("Two",
                "<p><a id=\"toPart\" href=\"../one." + e
                    + "#part\">part of one</a></p><p><a id=\"toThree\" href=\"three." + e + "\">three</a></p>") },
        { QStringLiteral("sub/three.") + ext, xhtml("Three", "<p>Three</p>") },
    };
}

// Passes through the test data table as an int and is cast back in the reader test.
enum class Kind { Html, Epub, Chm };

// Writes the manual into `folder` and returns the file to import.
QString writeManual(Kind kind, const QString &folder, QString *error)
{
    switch (kind) {
    case Kind::Html: {
        FileList files = pagesOf(QStringLiteral("html"));
        // The contents list is a nested one: Part sits in a list inside One's entry. That makes
        // four items, of which three are at the top level.
        files.append(
            { QStringLiteral("index.html"),
              page("<h1>Manual</h1><div class=\"toc\"><ul><li><a href=\"one.html\">One</a><ul><li><a "
                   "href=\"one.html#part\">Part</a></li></ul></li><li><a href=\"sub/two.html\">Two</a></li><li><a "
                   "href=\"sub/three.html\">Three</a></li></ul></div>",
                   "<title>Manual</title>") });
        writeManualFiles(folder, files);
        return folder + QStringLiteral("/index.html");
    }
    case Kind::Epub: {
        FileList entries = epubFrame();
        // The pages go under OEBPS/ beside content.opf, because the hrefs in the package file and
        // in the navigation are relative to the folder those files lie in.
        for (const auto &[name, bytes] : pagesOf(QStringLiteral("xhtml"))) {
            entries.append({ QStringLiteral("OEBPS/") + name, bytes });
        }
        // The manifest and the spine name all three pages, while the navigation added next names
        // only One, Part and Two. Both tests count on this difference: Three has to reach the tree
        // by way of the spine.
        entries.append(
            { QStringLiteral("OEBPS/content.opf"),
              "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata "
              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Manual</dc:title></metadata><manifest><item "
              "id=\"nav\" href=\"nav.xhtml\" properties=\"nav\" media-type=\"application/xhtml+xml\"/><item id=\"a\" "
              "href=\"one.xhtml\" media-type=\"application/xhtml+xml\"/><item id=\"b\" href=\"sub/two.xhtml\" "
              "media-type=\"application/xhtml+xml\"/><item id=\"c\" href=\"sub/three.xhtml\" "
              "media-type=\"application/xhtml+xml\"/></manifest><spine><itemref idref=\"a\"/><itemref "
              "idref=\"b\"/><itemref "
              "idref=\"c\"/></spine></package>" });
        entries.append(
            { QStringLiteral("OEBPS/nav.xhtml"),
              xhtml("Contents",
                    "<nav xmlns:epub=\"http://www.idpf.org/2007/ops\" epub:type=\"toc\"><ol><li><a "
                    "href=\"one.xhtml\">One</a><ol><li><a href=\"one.xhtml#part\">Part</a></li></ol></li><li><a "
                    "href=\"sub/two.xhtml\">Two</a></li></ol></nav>") });
        // The folder need not exist yet, so it is made before the archive is written. An empty
        // result tells the caller that writing failed, with the reason left in `error`.
        const QString file = folder + QStringLiteral("/manual.epub");
        QDir().mkpath(folder);
        return writeZip(file, entries, error) ? file : QString();
    }
    case Kind::Chm: {
        FileList files = pagesOf(QStringLiteral("html"));
        // The stated return type makes the joined text a QByteArray of its own before the lambda
        // returns. With Qt's string builder operators switched on, a deduced type could keep
        // references to temporaries that are gone by then.
        const auto entry = [](const QByteArray &name, const QByteArray &local) -> QByteArray {
            return "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + name
                + "\"><param name=\"Local\" value=\"" + local + "\"></OBJECT>";
        };
        // A <UL> straight after an entry holds that entry's children, so Part becomes a child of
        // One. The page paths here use a backslash (sub\two.html), whereas the project file below
        // lists the same files with a forward slash.
        files.append({ QStringLiteral("toc.hhc"),
                       "<HTML><BODY><UL>" + entry("One", "one.html") + "<UL>" + entry("Part", "one.html#part") + "</UL>"
                           + entry("Two", "sub\\two.html") + entry("Three", "sub\\three.html")
                           + "</UL></BODY></HTML>" });
        files.append(
            { QStringLiteral("manual.hhp"),
              "[OPTIONS]\nCompiled file=manual.chm\nContents file=toc.hhc\nDefault topic=one.html\nLanguage=0x409 "
              "English\nTitle=Manual\n\n[FILES]\none.html\nsub/two.html\nsub/three.html\n" });
        // The pages, the contents and the project file must all be on disk before the compiler is
        // run on the project.
        writeManualFiles(folder, files);
        return compileChm(folder, QStringLiteral("manual.hhp"), error);
    }
    }
    // Reached only with a value outside the enum; the empty name reads as a failure, as it does
    // for a failed archive.
    return {};
}

// Goes through the top-level widgets and returns the first one that is of type T, visible and has
// the given object name, or null. Hidden windows that still exist do not count, so the author test
// can use it to wait for a box to close.
template<typename T> T *visibleWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && w->objectName() == QLatin1String(name)) {
            return t;
        }
    }
    return nullptr;
}

} // namespace

// initTestCase() runs once and its objects serve the whole run; start() builds the application
// state and the startup object afresh, and cleanup() drops them after each test function and each
// data row.
class TestManualImportDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void author_importsManualsByKeyboard();
    void reader_followsLinksBetweenImportedPages_data();
    void reader_followsLinksBetweenImportedPages();

private:
    // Starts the application on the folder `bookDir`, for authoring or for reading, and returns
    // true once its main window is active.
    bool start(const QString &bookDir, bool editMode);
    // Waits until the window is painted, above the main window and transient
    // for it, and has the keyboard; what is wrong otherwise.
    QString comesUpOnTop(QWidget *w);
    // Returns false if the tree gets no focus, the menu does not open or the item cannot be
    // reached.
    bool openImportByKeyboard();
    QStringList shownCaptions() const;

    // The order of these members matters, as they are destroyed from the last to the first: the
    // startup object goes before the state and the password object it was given, the password
    // object before its settings, and the settings before the folder their file lies in.
    std::unique_ptr<XDisplay> m_display;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<AuthoringPassword> m_authoringPassword;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Startup> m_startup;
};

void TestManualImportDesktop::initTestCase()
{
    // Comes first, so that standard paths asked for later lead to Qt's test locations and not to
    // the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    m_display = std::make_unique<XDisplay>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_authoringPassword = std::make_unique<AuthoringPassword>(*m_settings);
}

void TestManualImportDesktop::cleanup()
{
    // A test that fails half way may leave an answer waiting for a window that never came; dropped
    // here, it cannot act on a window of the next test.
    cancelPendingAnswers();
    // The startup object was built on *m_state, so it has to go before the state does.
    m_startup.reset();
    m_state.reset();
}

bool TestManualImportDesktop::start(const QString &bookDir, bool editMode)
{
    // Assigning the new state below destroys the old one, so a startup object still referring to
    // it must be gone by then.
    m_startup.reset();
    m_state = std::make_unique<AppState>();
    m_startup = std::make_unique<Startup>(*m_state, *m_authoringPassword);
    Startup::Options options;
    options.authoringMode = editMode;
    options.bookDir = bookDir;
    // Authoring runs with a fake browser in place of the web engine. The password dialog is
    // answered with Enter and nothing typed; the answer is set up before run() so that it is ready
    // when the dialog comes up.
    if (editMode) {
        options.browserFactory = [](QWidget *parent) { return new FakeBrowser(parent); };
        answerNext<PasswordDialog>([](PasswordDialog *form) {
            QTest::keyClick(form->findChild<QLineEdit *>(QStringLiteral("PassEdit")), Qt::Key_Return);
        });
    }
    if (!m_startup->run(options)) {
        return false;
    }
    // The main window is used only after run() has succeeded.
    m_startup->mainWindow()->showMaximized();
    return QTest::qWaitForWindowActive(m_startup->mainWindow());
}

// Polls for up to ten seconds until all the conditions hold in one and the same pass. `wrong`
// keeps the condition that failed in the latest pass, so on a timeout the caller learns what was
// still missing; an empty string means success.
QString TestManualImportDesktop::comesUpOnTop(QWidget *w)
{
    MainWindow *main = m_startup->mainWindow();
    QString wrong;
    const auto check = [&] {
        // The short limit keeps one pass brief; the outer wait does the repeating.
        if (!QTest::qWaitForWindowExposed(w, 100)) {
            wrong = QStringLiteral("not painted");
        } else if (!w->windowHandle() || w->windowHandle()->transientParent() != main->windowHandle()) {
            wrong = QStringLiteral("not transient for the main window");
        } else if (m_display->stacking().indexOf(idOf(w)) < m_display->stacking().indexOf(idOf(main))) {
            wrong = QStringLiteral("below the main window");
        } else if (m_display->active() != idOf(w) || !w->isActiveWindow()) {
            wrong = QStringLiteral("not active");
        } else if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != w) {
            wrong = QStringLiteral("no control of it has the keyboard");
        } else {
            wrong.clear();
            return true;
        }
        return false;
    };
    if (QTest::qWaitFor(check, 10000)) {
        return {};
    }
    return wrong;
}

// Gets to the import with keys alone. Answers for the windows that follow must be set up before
// this call, since the last key sets the import going.
bool TestManualImportDesktop::openImportByKeyboard()
{
    // Shift+F10 on the tree opens its menu; the arrows reach "Импорт…".
    QWidget *tree = m_startup->tree()->top();
    tree->setFocus();
    if (!QTest::qWaitFor([tree] { return tree->hasFocus(); }, 5000)) {
        return false;
    }
    QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = m_startup->mainWindow()->treePopupMenu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) {
        return false;
    }
    QAction *import = menu->findChild<QAction *>(QStringLiteral("ImportItem"));
    // Steps down until the import item is the active one; the limit of 30 presses ends the loop if
    // it is never reached.
    for (int i = 0; i < 30 && menu->activeAction() != import; ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
    }
    if (menu->activeAction() != import) {
        return false;
    }
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
}

// Lists the captions of the rows on show, looking each row's record up in the book's tree. Items
// in a closed list are left out: after the first import One, Part, Two and Three are in the book,
// yet the result is One, Two, Three.
QStringList TestManualImportDesktop::shownCaptions() const
{
    QStringList captions;
    for (TreeRow *row : m_startup->tree()->top()->itemRows()) {
        captions << m_state->book.tree[row->record].caption.text();
    }
    return captions;
}

void TestManualImportDesktop::author_importsManualsByKeyboard()
{
    const QString book = m_dir->filePath(QStringLiteral("authored"));
    QDir().mkpath(book);
    QString error;
    const QString html = writeManual(Kind::Html, m_dir->filePath(QStringLiteral("html")), &error);
    const QString epub = writeManual(Kind::Epub, m_dir->filePath(QStringLiteral("epub")), &error);
    QVERIFY2(!epub.isEmpty(), qPrintable(error));
    QVERIFY(start(book, true));
    AuthoringWindows &authoring = *m_startup->authoring();

    // Into the empty book: the file dialog, a name typed, Enter; the result, Enter.
    QString dialogWrong = QStringLiteral("never shown");
    // These starting texts stay in place if the window never comes up and its handler never runs,
    // so the later checks for an empty text fail with a fitting message.
    QString doneWrong = QStringLiteral("never shown");
    QString doneText;
    // The name is typed into whatever control has the focus, so this also shows that the dialog
    // opens ready for typing.
    answerNext<QFileDialog>([&](QFileDialog *dialog) {
        dialogWrong = comesUpOnTop(dialog);
        typeText(QApplication::focusWidget(), html);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // Sets up a single answer for the next message box. Where a question comes first, this is
    // called only after the question has been answered, as both are message boxes and the question
    // would otherwise use it up.
    const auto answerDone = [&] {
        answerNext<QMessageBox>([&](QMessageBox *box) {
            doneWrong = comesUpOnTop(box);
            doneText = box->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
    };
    answerDone();
    QVERIFY(openImportByKeyboard());
    // The text is filled in by the result box's handler, so a text that is not empty means the
    // import has run to its end.
    QTRY_VERIFY_WITH_TIMEOUT(!doneText.isEmpty(), 20000);
    QVERIFY2(dialogWrong.isEmpty(), qPrintable(QStringLiteral("file dialog: ") + dialogWrong));
    QVERIFY2(doneWrong.isEmpty(), qPrintable(QStringLiteral("result: ") + doneWrong));
    // One, Part, Two and Three: the nested item counts as well.
    QCOMPARE(doneText, QStringLiteral("Импортировано пунктов: 4"));
    QTRY_VERIFY(!visibleWindow<QMessageBox>("MessageBox"));
    QTRY_COMPARE(shownCaptions(),
                 (QStringList { QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") }));
    // In an empty book the manual's start page becomes the page of the root record and its title
    // the name of the book, so no item called "Manual" appears in the tree.
    QCOMPARE(m_state->book.tree.first().page.text(), QStringLiteral("index.html"));
    QCOMPARE(m_state->book.settings.bookName.text(), QStringLiteral("Manual"));
    QVERIFY(QFileInfo::exists(book + QStringLiteral("/sub/two.html")));
    QVERIFY(authoring.modified());
    QTRY_VERIFY(m_startup->mainWindow()->isActiveWindow()); // the keyboard came back

    // A file that is no e-book: the error comes up on top, Enter closes it, nothing changes.
    const QString bogus = m_dir->filePath(QStringLiteral("notes.epub"));
    writeManualFiles(m_dir->path(), { { QStringLiteral("notes.epub"), "only words" } });
    const TreeItems before = m_state->book.tree;
    QString errorWrong = QStringLiteral("never shown");
    QString errorText;
    // The book has items now, so the question may come before the error. The handler answers it
    // with Enter and only then sets up the answer for the error box.
    answerNext<QMessageBox>([&](QMessageBox *box) {
        if (box->text() == ManualImportCommand::questionText()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // "Добавить"
            answerNext<QMessageBox>([&](QMessageBox *error) {
                errorWrong = comesUpOnTop(error);
                errorText = error->text();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
        }
    });
    // The texts are checked straight after this call without waiting, so both boxes have to be
    // answered before it returns.
    QVERIFY(!authoring.manualImport().importFile(bogus, -1));
    QVERIFY2(errorWrong.isEmpty(), qPrintable(QStringLiteral("error: ") + errorWrong));
    QVERIFY2(errorText.contains(QStringLiteral("not an EPUB")), qPrintable(errorText));
    QCOMPARE(m_state->book.tree.size(), before.size());

    // Into the book with items, under "Two": the question's default adds.
    const int two = 1 + 1 + 1 + 1; // root, One, its container, Part
    // The records lie in one flat list, parents before children, with a container record between
    // an item and its children: root 0, One 1, container 2, Part 3, and so Two is 4. This makes
    // sure of the index before it is used as the place for the import.
    QCOMPARE(m_state->book.tree[two].caption.text(), QStringLiteral("Two"));
    QString questionWrong = QStringLiteral("never shown");
    doneText.clear();
    answerNext<QMessageBox>([&](QMessageBox *box) {
        questionWrong = comesUpOnTop(box);
        QCOMPARE(box->text(), ManualImportCommand::questionText());
        // The focus has to be on the adding button from the start, as the Enter that follows
        // presses whichever button has it.
        QCOMPARE(QApplication::focusWidget(), box->findChild<QPushButton *>(QStringLiteral("AddButton")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        answerDone();
    });
    authoring.manualImport().importFile(html, two);
    QTRY_VERIFY_WITH_TIMEOUT(!doneText.isEmpty(), 20000);
    QVERIFY2(questionWrong.isEmpty(), qPrintable(QStringLiteral("question: ") + questionWrong));
    // The same files are in the book's folder already: these go into a folder of their own.
    QTRY_COMPARE(shownCaptions(),
                 (QStringList { QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Manual"),
                                QStringLiteral("Three") }));
    // The new item is the current one, and its page path starts with the new folder "index", which
    // keeps its files apart from those of the first import.
    QCOMPARE(m_state->book.tree[m_startup->tree()->currentItem].page.text(), QStringLiteral("index/index.html"));
    QVERIFY(QFileInfo::exists(book + QStringLiteral("/index/sub/two.html")));

    // "Заменить", reached by Tab, and Space: the e-book's tree alone.
    doneText.clear();
    answerNext<QMessageBox>([&](QMessageBox *box) {
        auto *replace = box->findChild<QPushButton *>(QStringLiteral("ReplaceButton"));
        // Tab is pressed until the button has the focus, five times at most, so the test does not
        // depend on the exact order of the buttons.
        for (int i = 0; i < 5 && QApplication::focusWidget() != replace; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        answerDone();
    });
    authoring.manualImport().importFile(epub, -1);
    QTRY_VERIFY_WITH_TIMEOUT(!doneText.isEmpty(), 20000);
    // The third page, which the e-book's navigation leaves out, lies in the closed list of "Two".
    QTRY_COMPARE(shownCaptions(), (QStringList { QStringLiteral("One"), QStringLiteral("Two") }));
    // After a replacement the root record shows the e-book's first page, and the path keeps the
    // folder it had inside the archive.
    QCOMPARE(m_state->book.tree.first().page.text(), QStringLiteral("OEBPS/one.xhtml"));

    // Saved, the book is one the tool accepts.
    QVERIFY(authoring.saveBook());
    QProcess tool;
    // Error output is merged in so that the message of a failed check shows all that the tool
    // said.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(ZORVO_BOOK_TOOL), { QStringLiteral("check"), book + u'/' + BookFileName });
    QVERIFY(tool.waitForFinished(60000));
    const QByteArray said = tool.readAll();
    QVERIFY2(tool.exitCode() == 0, said.constData());
}

// Each row pairs a kind of manual with the tool's command that imports it; the test body is the
// same for the three of them.
void TestManualImportDesktop::reader_followsLinksBetweenImportedPages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("command");
    QTest::newRow("HTML manual") << int(Kind::Html) << QStringLiteral("import-html");
    QTest::newRow("EPUB") << int(Kind::Epub) << QStringLiteral("import-epub");
    QTest::newRow("CHM") << int(Kind::Chm) << QStringLiteral("import-chm");
}

void TestManualImportDesktop::reader_followsLinksBetweenImportedPages()
{
    QFETCH(int, kind);
    QFETCH(QString, command);
    // A new folder for each row, so that no files of one format are left for the next.
    QTemporaryDir dir;
    QString error;
    const QString manual = writeManual(Kind(kind), dir.filePath(QStringLiteral("manual")), &error);
    QVERIFY2(!manual.isEmpty(), qPrintable(error));
    const QString book = dir.filePath(QStringLiteral("book"));
    QProcess tool;
    tool.start(QStringLiteral(ZORVO_BOOK_TOOL), { command, manual, QStringLiteral("-o"), book });
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAll().constData());
    QFile::remove(ReaderState::openSettings()->fileName()); // the book opens at its start

    QVERIFY(start(book, false));
    BookTree &tree = *m_startup->tree();
    // Without authoring mode start() sets no fake browser, so a real web view is expected inside
    // the content browser.
    QWebEngineView *view = m_startup->mainWindow()->contentBrowser()->findChild<QWebEngineView *>();
    QVERIFY(view);
    // runJavaScript() answers later through a callback, so this waits up to five seconds for it.
    // The holder is shared, so an answer that arrives after the wait has ended still has somewhere
    // valid to go. The optional tells "no answer yet" from an answer that is itself an empty
    // QVariant, as for undefined.
    const auto script = [view](const QString &source) {
        auto answer = std::make_shared<std::optional<QVariant>>();
        view->page()->runJavaScript(source, [answer](const QVariant &v) { *answer = v; });
        return QTest::qWaitFor([&] { return answer->has_value(); }, 5000) ? **answer : QVariant();
    };
    // Takes the first record of kind KindItem with this caption, passing over containers, or gives
    // -1. The callers ask for more than 0, which rules out the root as well.
    const auto recordOf = [&](const QString &caption) {
        for (int r = 0; r < m_state->book.tree.size(); ++r) {
            if (m_state->book.tree[r].kind == KindItem && m_state->book.tree[r].caption.text() == caption) {
                return r;
            }
        }
        return -1;
    };
    // Waits for a loaded page that has the given element. The id tells the pages apart, so the
    // page shown before cannot pass for the new one, and with loading complete the element's
    // position can be used for a click.
    const auto showing = [&](const char *id) {
        return QTest::qWaitFor(
            [&] {
                return script(QStringLiteral("document.readyState == 'complete' && !!document.getElementById('%1')")
                                  .arg(QLatin1String(id)))
                    .toBool();
            },
            15000);
    };
    // A click on "Two" in the tree shows its page.
    const int two = recordOf(QStringLiteral("Two"));
    QVERIFY(two > 0);
    QTest::mouseClick(tree.top(), Qt::LeftButton, {}, tree.row(two)->geometry().center());
    QCOMPARE(tree.currentItem, two);
    QVERIFY(showing("toPart"));

    // The reader clicks the links inside the page: the tree follows to the
    // item of the page reached, the section of another page included.
    const auto clickLink = [&](const char *id) {
        const QVariantList box
            = script(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                    ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                         .arg(QLatin1String(id)))
                  .toList();
        // The web view draws and takes its input through an inner widget, its focus proxy, so the
        // click has to go to that one.
        QWidget *surface = view->focusProxy();
        if (box.size() != 2 || !surface) {
            return false;
        }
        // The page gives CSS pixels, the widget counts its own: at a zoom of 1.25 a link centred
        // at (40, 20) is clicked at (50, 25).
        const double zoom = view->zoomFactor();
        QTest::mouseClick(surface, Qt::LeftButton, {},
                          QPoint(int(box[0].toDouble() * zoom), int(box[1].toDouble() * zoom)));
        return true;
    };
    QVERIFY(clickLink("toPart"));
    // The link ends in #part, so the item has to be Part and not One, although both lie on the
    // same page.
    QTRY_COMPARE_WITH_TIMEOUT(tree.currentItem, recordOf(QStringLiteral("Part")), 15000);
    QVERIFY(tree.row(recordOf(QStringLiteral("Part")))->isVisible()); // its list opened

    // The row's geometry is read again because the list opened above has moved Two further down.
    QTest::mouseClick(tree.top(), Qt::LeftButton, {}, tree.row(two)->geometry().center());
    QVERIFY(showing("toThree"));
    // The e-book's navigation leaves the third page out: it joins the tree below "Two".
    const int three = recordOf(QStringLiteral("Three"));
    QVERIFY(three > 0);
    QVERIFY(clickLink("toThree"));
    QTRY_COMPARE_WITH_TIMEOUT(tree.currentItem, three, 15000);
}

QTEST_MAIN(TestManualImportDesktop)
#include "tst_manualimportdesktop.moc"
