/*
 * Brings the program up: sets defaults, asks for passwords, loads the book, then builds the
 * windows in the order they depend on one another and connects their signals. run() does this in
 * one pass and returns false if a password is wrong or no book is chosen, before the splash or the
 * main window exists. Authoring windows are made only in authoring mode, so a null m_authoring
 * means reading mode in the handlers here. The test editor and the results book wait until they
 * are first asked for. Many connections capture this object, so it must outlive the signals they
 * serve.
 */
#include "startup.h"

#include "authoring/authoringwindows.h"
#include "authoring/itemdialog.h"
#include "authoring/picturestorewindow.h"
#include "authoringpassword.h"
#include "book/bookfile.h"
#include "book/session.h"
#include "book/treenavigation.h"
#include "defaultlook.h"
#include "gradebook/classresults.h"
#include "gradebook/resultsbook.h"
#include "helpwindow.h"
#include "hiddenpicture.h"
#include "mainwindow.h"
#include "missingbook.h"
#include "navigationwindow.h"
#include "questions/organizer.h"
#include "questions/questionwindow.h"
#include "readertools.h"
#include "results/resultslog.h"
#include "results/teacheraddress.h"
#include "splash.h"
#include "testeditor/packagepassword.h"
#include "testeditor/testediting.h"
#include "testeditor/testeditor.h"
#include "testrun/results.h"
#include "testrun/testtaking.h"
#include "treecommands.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"
#include "widgets/passworddialog.h"
#include "widgets/windowaccessibility.h"
#include "widgets/windowstacking.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScrollArea>

namespace zorvo {

namespace {

const QString WrongPasswordMessage = QStringLiteral("Ошибочный пароль!");

// Makes the folder absolute and ends it with exactly one slash. cleanPath drops a trailing slash
// except on the root, hence the check: "/data/books/../course" becomes "/data/course/", and "/"
// stays as it is.
QString withTrailingSeparator(const QString &dir)
{
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}

} // namespace

// Nothing is built here; run() does that, as it can refuse and say so by its result.
Startup::Startup(AppState &state, AuthoringPassword &authoringPassword)
    : m_state(state)
    , m_authoringPassword(authoringPassword)
{
}

Startup::~Startup()
{
    // The results book was built on settings that belong to m_classResults, so it goes first.
    m_resultsBook.reset();
    m_classResults.reset();
    // The counter is reached through a free function and holds a plain pointer to m_hiddenPicture;
    // it is cleared before that window is destroyed.
    hiddenPictureCounter().setForm(nullptr);
    // Null when run() refused and took the look window down itself. Otherwise it lets go of the
    // splash before either is destroyed.
    if (m_lookWindow) {
        m_lookWindow->setSplashTarget(nullptr);
    }
}

void Startup::createSplash()
{
    // Made even when the settings keep it hidden, because connectWindows() hands it to the main
    // window either way. The look window must exist by now, and it learns its target before the
    // picture is applied.
    m_splash = std::make_unique<SplashWindow>();
    m_lookWindow->setSplashTarget(m_splash.get());
    if (m_state.book.settings.showSplash) {
        m_lookWindow->applyLookElement(LookId::Splash, LookApply::WithPreview);
        m_splash->show();
        // Draws at once: run() goes on building windows without returning to the event loop, so an
        // ordinary update would wait until that is done.
        m_splash->repaint();
    }
}

void Startup::startReading()
{
    // The contents come first and resume() then moves to the place the reader left; the other way
    // round, the contents would replace it.
    m_tree->contents();
    m_readerTools->resume();
}

void Startup::showTestEditor()
{
    // The test editor, with the dialogs and the string editor it opens, is
    // made when the authoring menu first asks for it: a reader's start-up
    // goes without.
    if (!m_testEditing) {
        // Needs the question window, the test-taking objects and both password dialogs, so it can
        // be made only after run() has succeeded.
        m_testEditing
            = std::make_unique<TestEditing>(m_state.tests, m_state.session, *m_questionWindow,
                                            m_testTaking->organizer(), *m_packagePasswordDialog, *m_passwordDialog);
        // Connected inside the first-time branch, so opening the editor again does not count a
        // click twice.
        QObject::connect(&m_testEditing->editor(), &TestEditor::hiddenPictureClick,
                         [](int n) { countHiddenPictureClick(n); });
        // In reading mode the editor gets no picture chooser and no notice of saving, since both
        // come from the authoring windows.
        if (m_authoring) {
            m_testEditing->setPictureChooser(
                [this](CaptionField &field, int current) { m_authoring->chooseTestPicture(field, current); });
            // The package goes into the book file with the book.
            QObject::connect(m_authoring.get(), &AuthoringWindows::bookSaved, &m_testEditing->editor(),
                             [this] { m_testEditing->packageSaved(); });
        }
    }
    m_testEditing->showEditor(m_mainWindow.get());
}

void Startup::runTreeMenuCommand(const QString &item, int tag)
{
    // The tree's own commands get the first try and report whether they took the item. What they
    // decline goes to the authoring windows, and in reading mode is dropped.
    if (m_treeCommands->run(item, tag)) {
        return; // add an item, add a sub-item, delete an item
    }
    if (m_authoring) {
        m_authoring->run(item, tag);
    }
}

void Startup::popupTreeMenuFromKeyboard()
{
    // Beside the item with the keyboard's mark, or at the tree's corner.
    const int item = m_tree->focusItem();
    // The point below is in this widget's coordinates and is mapped to the screen from it, so both
    // must use the same surface.
    QWidget *surface = m_tree->top() ? static_cast<QWidget *>(m_tree->top()) : m_mainWindow->themesList()->viewport();
    const TreeRow *row = m_tree->row(item);
    // A visible row with left 5 and bottom 40 gives (25, 40). No such row, or one hidden in a
    // closed list, gives (10, 10).
    const QPoint at
        = row && row->isVisible() ? QPoint(row->geometry().left() + 20, row->geometry().bottom()) : QPoint(10, 10);
    m_mainWindow->popupTreeMenu(surface->mapToGlobal(at), item);
}

// Call once. On true the windows are built and connected; on false what was made here has been
// taken down again and the caller has no main window to show.
bool Startup::run(const Options &options)
{
    Session &session = m_state.session;
    // Set before anything else, because the password checks, the book loading and the choice of
    // windows below all read it.
    session.authoringMode = options.authoringMode;
    session.bookDir = withTrailingSeparator(options.bookDir);
    // Fonts, stacking and accessibility are set up before the first window below is made.
    installFontSubstitutions();
    WindowStacking::install();
    installWindowAccessibility();

    // The built-in look comes first: the configuration window draws on it.
    m_defaultLook = std::make_unique<DefaultPictures>();
    m_lookWindow = std::make_unique<LookWindow>(m_state.book, *m_defaultLook);
    m_passwordDialog = std::make_unique<PasswordDialog>(session);

    // Defaults go in before loading: in authoring mode a missing file is accepted without reading
    // anything, and the empty book then starts from these values.
    m_state.book.look.count = 0;
    m_lookWindow->fillLookElementList();
    setSettingsDefaults(m_state.book.settings);
    resetTestPackage(m_state.tests);

    session.bookFileName = options.bookFileName.isEmpty() ? BookFileName : options.bookFileName;

    // The order matters, and the first refusal stops the rest: the authoring password comes before
    // the file is touched, the book's own password after loading, since it is stored in the book's
    // settings.
    if (!askAuthoringPassword() || !loadBookFile(options) || !askBookPassword()) {
        // Taken down in the reverse order of making, so the look window goes before the pictures
        // it was built on.
        m_passwordDialog.reset();
        m_lookWindow.reset();
        m_defaultLook.reset();
        return false;
    }

    // Only now, because the splash stays on top of other windows and the dialogs above must be
    // over. Whether it shows is also a setting of the loaded book.
    createSplash();
    m_navigationWindow
        = std::make_unique<NavigationWindow>(m_state.book.settings, m_defaultLook->picture(QStringLiteral("NavBut")));

    m_mainWindow = std::make_unique<MainWindow>(m_state.book, session, *m_lookWindow, options.browserFactory);
    WindowStacking::install().setMainWindow(m_mainWindow.get());
    if (m_state.book.loaded) {
        m_mainWindow->showStartPage(); // the page loads while the rest is made
    }
    // The tree is built on the main window's list, so that window has to exist first.
    m_tree = std::make_unique<BookTree>(m_state.book, session, m_mainWindow->themesList());
    m_treeCommands = std::make_unique<TreeCommands>(*m_tree, m_mainWindow.get());
    m_hiddenPicture = std::make_unique<HiddenPictureWindow>();
    hiddenPictureCounter().setForm(m_hiddenPicture.get());
    m_packagePasswordDialog = std::make_unique<PackagePasswordDialog>(m_state.tests);
    m_lookWindow->applyAllLookElements();
    m_readerTools = std::make_unique<ReaderTools>(m_state, *m_mainWindow, *m_tree);

    // Both flags start off before the test windows below are built over the same state.
    m_state.run.analysisMode = false;
    session.editingTests = false;

    // The organizer, the analysis navigator and the test password window;
    // then the question window with its inspector; the run and the results last.
    m_testTaking = std::make_unique<TestTaking>(m_state.tests, m_state.run, session);
    m_questionWindow = std::make_unique<QuestionWindow>(m_state.tests, session, m_state.run);
    m_testTaking->attachQuestionWindow(*m_questionWindow);
    // Follows the question window's attachment and uses the objects that m_testTaking holds.
    setupClassResults(options);
    if (session.authoringMode) {
        createAuthoringWindows();
    }
    // Last, since it takes plain pointers to the windows made above.
    connectWindows();
    return true;
}

// Back, forward and contents from the main window and from the navigation window lead to the same
// slots of the tree, so the position in the book changes in one place. The receiver or context
// object of each connection ends it when destroyed.
void Startup::connectWindows()
{
    MainWindow *main = m_mainWindow.get();
    BookTree *tree = m_tree.get();
    NavigationWindow *navigation = m_navigationWindow.get();
    main->setNavigationWindow(navigation);
    main->setSplash(m_splash.get());

    QObject::connect(main, &MainWindow::treeBuildRequested, tree, &BookTree::build);
    QObject::connect(main, &MainWindow::readingStartRequested, tree, [this] { startReading(); });
    QObject::connect(main, &MainWindow::backRequested, tree, &BookTree::back);
    QObject::connect(main, &MainWindow::forwardRequested, tree, &BookTree::forward);
    QObject::connect(main, &MainWindow::contentsRequested, tree, &BookTree::contents);
    // The return half of pageRequested below: the tree asks the main window for a page, and the
    // main window reports the page it reached back to the tree.
    QObject::connect(main, &MainWindow::pageReached, tree, &BookTree::browserSync);
    QObject::connect(main, &MainWindow::helpRequested, main,
                     [this] { HelpWindow::showHelp(m_state.book, m_mainWindow.get()); });
    // The window's frame is read when the buttons are asked for, so they are placed by where it
    // stands then.
    QObject::connect(main, &MainWindow::navigationButtonsRequested, navigation,
                     [this] { m_navigationWindow->showNavButtons(m_mainWindow->frameGeometry()); });
    QObject::connect(main, &MainWindow::testOrganizerRequested, m_testTaking.get(), &TestTaking::showOrganizer);
    QObject::connect(main, &MainWindow::testEditorRequested, main, [this] { showTestEditor(); });
    QObject::connect(main, &MainWindow::treeMenuCommandChosen, main,
                     [this](const QString &item, int tag) { runTreeMenuCommand(item, tag); });
    QObject::connect(main, &MainWindow::treeMenuKeyPressed, main, [this] { popupTreeMenuFromKeyboard(); });

    QObject::connect(tree, &BookTree::pageRequested, main, &MainWindow::showPage);
    QObject::connect(tree, &BookTree::navigationHintsChanged, navigation, &NavigationWindow::setNavigationHints);
    QObject::connect(tree, &BookTree::menuRequested, main, &MainWindow::popupTreeMenu);
    QObject::connect(tree, &BookTree::testLinkFollowed, m_testTaking.get(), &TestTaking::openTestFromItem);

    QObject::connect(navigation, &NavigationWindow::backRequested, tree, &BookTree::back);
    QObject::connect(navigation, &NavigationWindow::forwardRequested, tree, &BookTree::forward);
    QObject::connect(navigation, &NavigationWindow::contentsRequested, tree, &BookTree::contents);
}

// Called in authoring mode only, after the tree, its commands and the question window exist. From
// here on the handlers that test m_authoring find it set.
void Startup::createAuthoringWindows()
{
    m_authoring = std::make_unique<AuthoringWindows>(m_state, m_mainWindow.get(), treeImageList());
    m_authoring->testPictures().setQuestionWindow(m_questionWindow.get());
    m_questionWindow->setDefaultPicture(m_authoring->testPictures().defaultImage());
    // The look window was made long before the authoring windows, so it gets the chooser as a
    // callback instead of at construction.
    m_lookWindow->setPictureChooser(
        [this](int current, const QString &mode) { return m_authoring->chooseLookPicture(current, mode); });
    QObject::connect(m_lookWindow.get(), &LookWindow::lookChanged, m_authoring.get(), &AuthoringWindows::bookChanged);
    // A changed setting can affect both the main window's layout and the navigation colours, so
    // both are brought up to date.
    QObject::connect(m_authoring.get(), &AuthoringWindows::settingsChanged, m_mainWindow.get(), [this] {
        m_mainWindow->positionControlsExecute();
        m_navigationWindow->recolourNavigationFace();
    });

    // The item dialog adds and edits through the tree, whose rows follow.
    m_treeCommands->setItemDialog(
        [this](int index, AddMode mode) { m_authoring->itemDialog().showFor(index, int(mode)); });
    // The dialog hands back a staged item rather than touching the tree. The mode travels as a
    // plain int, converted in showFor's call above and turned back into AddMode here.
    QObject::connect(
        m_authoring.get(), &AuthoringWindows::itemAccepted, m_tree.get(),
        [this](const TreeItem &staging, int tag, int mode) { m_tree->addItem(staging, tag, AddMode(mode)); });
    QObject::connect(m_authoring.get(), &AuthoringWindows::recordChanged, m_tree.get(), &BookTree::refreshRows);
    setupManualImport();
    QObject::connect(m_authoring.get(), &AuthoringWindows::picturesChanged, m_tree.get(), &BookTree::refreshRows);
    // Edits made in the tree reach the same slot as changes of the look, so the authoring windows
    // hear of both.
    QObject::connect(m_tree.get(), &BookTree::bookChanged, m_authoring.get(), &AuthoringWindows::bookChanged);
    // The open item dialog keeps to its record through deletes.
    QObject::connect(m_tree.get(), &BookTree::recordDeleted, &m_authoring->itemDialog(), &ItemDialog::recordDeleted);
    QObject::connect(m_tree.get(), &BookTree::recordRenumbered, &m_authoring->itemDialog(),
                     &ItemDialog::recordRenumbered);
}

void Startup::setupManualImport()
{
    // "Импорт…" after "Сохранить": a manual's files come in with its tree.
    QMenu *menu = m_mainWindow->treePopupMenu();
    auto *action = new QAction(QStringLiteral("Импорт…"), menu);
    action->setObjectName(QStringLiteral("ImportItem"));
    // Goes in before the action found by this name; were there none, Qt would add it at the end of
    // the menu. The menu owns the action.
    menu->insertAction(menu->findChild<QAction *>(QStringLiteral("N11")), action);
    // Goes straight to the authoring windows with the tag the menu was opened for, not through
    // runTreeMenuCommand().
    QObject::connect(action, &QAction::triggered, menu,
                     [this] { m_authoring->run(QStringLiteral("ImportItem"), m_mainWindow->treePopupTag()); });
    QObject::connect(m_authoring.get(), &AuthoringWindows::manualImported, m_tree.get(), [this](int item) {
        if (item == 0) {
            m_tree->build(); // a tree of its own, every list closed
            m_tree->click(0);
        } else {
            // The rows have to learn of the new records before one is selected by its key: for
            // item 7 the tree takes in the changes, then shows 7. Item 0 stands for the whole
            // tree, which is rebuilt above.
            m_tree->recordsChanged();
            m_tree->selectByKey(item); // shown, with the lists above it open
        }
    });
}

// Results are recorded in both modes; only the menu entry that opens them is for authoring.
void Startup::setupClassResults(const Options &options)
{
    m_resultsLogPath = options.resultsLogPath.isEmpty() ? ResultsLog::defaultPath() : options.resultsLogPath;
    m_classResults = std::make_unique<ClassResults>(m_state);
    // Attached before start(), so the sources of results are in place when it begins with the log.
    m_classResults->attach(*m_testTaking->run(), *m_testTaking->runner(), *m_testTaking->results(),
                           &m_testTaking->organizer());
    m_classResults->start(m_resultsLogPath);
    m_classResults->watchClose(m_mainWindow.get());
    if (m_state.session.authoringMode) {
        QMenu *menu = m_mainWindow->treePopupMenu();
        QAction *before = menu->findChild<QAction *>(QStringLiteral("N12"));
        auto *action = new QAction(QStringLiteral("Результаты"), menu);
        action->setObjectName(QStringLiteral("ResultsItem"));
        menu->insertAction(before, action);
        QObject::connect(action, &QAction::triggered, menu, [this] { showResultsBook(); });
    }
}

// Makes the window on the first call and reuses it later, reloading each time so that results
// added since are shown. The pointer returned stays owned here.
ResultsBookWindow *Startup::showResultsBook()
{
    if (!m_resultsBook) {
        // Made first, as the window is given a reference to it.
        m_teacherAddress = std::make_unique<TeacherAddress>();
        m_resultsBook = std::make_unique<ResultsBookWindow>(m_state, m_classResults->settings(), m_resultsLogPath,
                                                            *m_teacherAddress);
    }
    m_resultsBook->show();
    m_resultsBook->raise();
    m_resultsBook->activateWindow();
    m_resultsBook->reload();
    return m_resultsBook.get();
}

// Reading mode passes without asking. In authoring mode there is one try, and a refusal ends
// run().
bool Startup::askAuthoringPassword()
{
    if (!m_state.session.authoringMode) {
        return true;
    }
    const QString entered
        = m_passwordDialog->askText(QStringLiteral("Введите пожалуйста пароль на вход в систему"), true);
    if (!m_authoringPassword.enter(entered)) {
        showErrorBox(WrongPasswordMessage);
        return false;
    }
    return true;
}

// False only when the reader turns down the dialog for a missing book. A damaged or unreadable
// file shows its message and start-up goes on; run() then opens the start page only if the book is
// marked as loaded.
bool Startup::loadBookFile(const Options &options)
{
    if (!QFileInfo::exists(m_state.session.bookFilePath())) {
        if (m_state.session.authoringMode) {
            return true; // an empty book to author
        }
        if (!findMissingBook(options.sampleBookDir)) {
            return false;
        }
    }
    // Read again rather than kept from the check above, because findMissingBook() may have changed
    // both folder and file name.
    const QString path = m_state.session.bookFilePath();

    QString error;
    switch (loadBook(m_state.book, m_state.tests, path, &error)) {
    case BookLoadResult::Damaged:
        showErrorBox(DamagedBookMessage);
        break;
    case BookLoadResult::Unreadable:
        showErrorBox(error);
        break;
    case BookLoadResult::Loaded:
        // Every list closed, as the tree will show it. Done now, while the
        // records are this process's alone: once the web engine has started
        // its processes, every page of records written is first copied.
        recomputeStates(m_state.book.tree);
        break;
    case BookLoadResult::Empty:
        break;
    }
    // run() filled this list while the look was still empty; the loaded book may have brought its
    // own elements.
    m_lookWindow->fillLookElementList();
    return true;
}

// Says where no book was found and lets the reader choose the folder of
// one, or the sample book; the book's folder is then that one.
bool Startup::findMissingBook(const QString &sampleBookDir)
{
    Session &session = m_state.session;
    MissingBookDialog dialog(session.bookFilePath(), sampleBookDir);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    session.bookDir = withTrailingSeparator(dialog.chosenFolder());
    // A name given in the options belonged to the folder that failed, so the chosen folder is
    // searched for the standard name.
    session.bookFileName = BookFileName;
    return true;
}

bool Startup::askBookPassword()
{
    Session &session = m_state.session;
    // Kept for the session even when no password is asked for. It comes from the loaded settings,
    // so loadBookFile() must have run.
    session.bookPasswordAtStart = m_state.book.settings.bookPassword;
    // Only authoring a book that has a password asks for it; reading goes straight on.
    if (session.bookPasswordAtStart.isEmpty() || !session.authoringMode) {
        return true;
    }
    const ShortString entered = m_passwordDialog->ask(QStringLiteral("Введите пожалуйста пароль к файлу"), false);
    if (!(entered == session.bookPasswordAtStart)) {
        showErrorBox(WrongPasswordMessage);
        return false;
    }
    return true;
}

} // namespace zorvo
