#pragma once

#include "booktree.h"
#include "mainwindow.h"

#include <QString>

#include <memory>

namespace zorvo {

struct AppState;
class AuthoringWindows;
class AuthoringPassword;
class ClassResults;
class ResultsBookWindow;
class TeacherAddress;
class PasswordDialog;
class QuestionWindow;
class TestEditing;
class TestTaking;
class PackagePasswordDialog;
class DefaultPictures;
class HiddenPictureWindow;
class NavigationWindow;
class ReaderTools;
class LookWindow;
class SplashWindow;
class TreeCommands;

// Start-up: fixes the mode, creates the windows in their order, sets the
// defaults, reads the book and asks for the passwords the mode requires.
// The windows it creates live as long as it does.
class Startup {
public:
    struct Options {
        bool authoringMode = false;
        QString bookDir; // with or without a trailing separator
        QString bookFileName; // bookconfig.ful when empty
        QString sampleBookDir; // offered when reading mode finds no book; none when empty
        MainWindow::BrowserFactory browserFactory; // the web engine when empty
        QString resultsLogPath; // the user's data folder when empty
    };

    Startup(AppState &state, AuthoringPassword &authoringPassword);
    ~Startup();

    // Runs every step up to the message loop. Returns false when start-up
    // stopped (a wrong password, a missing book that the reader did not
    // choose another for): then no further window exists and nothing was
    // written.
    bool run(const Options &options);

    PasswordDialog *passwordDialog() const { return m_passwordDialog.get(); }
    LookWindow *lookWindow() const { return m_lookWindow.get(); }
    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    TestTaking *testTaking() const { return m_testTaking.get(); }
    ReaderTools *readerTools() const { return m_readerTools.get(); }
    BookTree *tree() const { return m_tree.get(); }
    // The authoring windows and commands; none in reading mode.
    AuthoringWindows *authoring() const { return m_authoring.get(); }
    // From the first "Редактор тестов" on.
    TestEditing *testEditing() const { return m_testEditing.get(); }
    TreeCommands *treeCommands() const { return m_treeCommands.get(); }
    ClassResults *classResults() const { return m_classResults.get(); }
    // "Результаты" of the authoring menu; created when first opened.
    ResultsBookWindow *showResultsBook();

private:
    // Wires the windows' signals to the windows that answer them, once all exist.
    void connectWindows();
    void showTestEditor();
    void runTreeMenuCommand(const QString &item, int tag);
    void popupTreeMenuFromKeyboard();
    void startReading();

    void createSplash();
    void setupClassResults(const Options &options);
    bool askAuthoringPassword();
    bool loadBookFile(const Options &options);
    bool findMissingBook(const QString &sampleBookDir);
    bool askBookPassword();
    void createAuthoringWindows();
    void setupManualImport();

    AppState &m_state;
    AuthoringPassword &m_authoringPassword;
    std::unique_ptr<DefaultPictures> m_defaultLook;
    std::unique_ptr<LookWindow> m_lookWindow;
    std::unique_ptr<PasswordDialog> m_passwordDialog;
    std::unique_ptr<SplashWindow> m_splash;
    std::unique_ptr<NavigationWindow> m_navigationWindow;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<BookTree> m_tree;
    std::unique_ptr<TreeCommands> m_treeCommands;
    std::unique_ptr<ReaderTools> m_readerTools;
    std::unique_ptr<HiddenPictureWindow> m_hiddenPicture;
    std::unique_ptr<PackagePasswordDialog> m_packagePasswordDialog;
    std::unique_ptr<TestTaking> m_testTaking;
    std::unique_ptr<QuestionWindow> m_questionWindow;
    std::unique_ptr<AuthoringWindows> m_authoring;
    std::unique_ptr<TestEditing> m_testEditing;
    std::unique_ptr<ClassResults> m_classResults;
    std::unique_ptr<TeacherAddress> m_teacherAddress;
    std::unique_ptr<ResultsBookWindow> m_resultsBook;
    QString m_resultsLogPath;
};

} // namespace zorvo
