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
class TBookpwdForm;
class Tdesignform;
class TestEditing;
class TestTaking;
class TTestSecForm;
class Tdefimage;
class THiddenPictureForm;
class TNaviForm;
class ReaderTools;
class Toutimageform;
class TSplashForm;
class TreeCommands;

// Start-up: fixes the mode, creates the windows in their order, sets the
// defaults, reads the book and asks for the passwords the mode requires.
// The windows it creates live as long as it does.
class Startup : private MainFormServices, private TreeServices {
public:
    struct Options {
        bool editMode = false;
        QString programDir; // with or without a trailing separator
        TMainForm::BrowserFactory browserFactory; // the web engine when empty
        QString resultsLogPath; // the user's data folder when empty
    };

    Startup(AppState &state, const AuthoringPassword &authoringPassword);
    ~Startup();

    // Runs every step up to the message loop. Returns false when start-up
    // stopped (a wrong password, a missing book): then no further window
    // exists and nothing was written.
    bool run(const Options &options);

    TBookpwdForm *passwordForm() const { return m_passwordForm.get(); }
    Toutimageform *lookForm() const { return m_lookForm.get(); }
    TMainForm *mainForm() const { return m_mainForm.get(); }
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
    // What the main window asks of the others.
    void showHelpWindow() override;
    bool navigationWindowVisible() const override;
    void showNavButtons() override;
    bool splashExists() const override { return m_splash != nullptr; }
    void hideSplash() override;
    void buildTree() override;
    void contents() override;
    void browserSync(const QString &page) override;
    void showTestOrganizer() override;
    void treeMenuCommand(const QString &item, int tag) override;
    void treeMenuFromKeyboard() override;
    void showTestEditor() override;

    // What the tree asks of the others.
    void ShowPage(const QString &path) override;
    void SetNavigationHints(const QString &back, const QString &forward, const QString &contents) override;
    void PopupTreeMenu(const QPoint &globalPos, int tag) override;
    void OpenTestFromItem(int testLink) override;

    void createSplash();
    void setupClassResults(const Options &options);
    bool askAuthoringPassword();
    bool loadBookFile();
    bool askBookPassword();
    void createAuthoringWindows();

    AppState &m_state;
    const AuthoringPassword &m_authoringPassword;
    std::unique_ptr<Tdefimage> m_defaultLook;
    std::unique_ptr<Toutimageform> m_lookForm;
    std::unique_ptr<TBookpwdForm> m_passwordForm;
    std::unique_ptr<TSplashForm> m_splash;
    std::unique_ptr<TNaviForm> m_navi;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<BookTree> m_tree;
    std::unique_ptr<TreeCommands> m_treeCommands;
    std::unique_ptr<ReaderTools> m_readerTools;
    std::unique_ptr<THiddenPictureForm> m_hiddenPicture;
    std::unique_ptr<TTestSecForm> m_testSecForm;
    std::unique_ptr<TestTaking> m_testTaking;
    std::unique_ptr<Tdesignform> m_designForm;
    std::unique_ptr<AuthoringWindows> m_authoring;
    std::unique_ptr<TestEditing> m_testEditing;
    std::unique_ptr<ClassResults> m_classResults;
    std::unique_ptr<TeacherAddress> m_teacherAddress;
    std::unique_ptr<ResultsBookWindow> m_resultsBook;
    QString m_resultsLogPath;
};

} // namespace zorvo
