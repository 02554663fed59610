#pragma once

#include "lookconfig.h"
#include "mainlayout.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QScrollArea;
class QTimer;

namespace zorvo {

struct Book;
struct Session;
class ContentBrowser;
class PanelAnimation;
class PictureBox;
class ButtonArea;
class LookWindow;

// The reader's main window: borderless, drawing its own frame from the look
// pictures around the top panel, the tree panel and the browser pane.
class MainWindow : public QWidget, public LookTarget {
    Q_OBJECT

public:
    using BrowserFactory = std::function<ContentBrowser *(QWidget *parent)>;

    // It shows the book with the settings' buttons and hints; the session
    // gives the mode and the folder the pages lie in.
    MainWindow(const Book &book, const Session &session, LookWindow &look, BrowserFactory browserFactory = {},
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // The windows whose state decides what its buttons and timers do: the
    // minimise button works while the navigation window is shown, and the
    // splash timer hides the splash. Either may be absent.
    void setNavigationWindow(QWidget *window) { m_navigationWindow = window; }
    void setSplash(QWidget *splash) { m_splash = splash; }

    MainLayout &layoutModel() { return m_layout; }
    QWidget *control(MainControl c) const { return m_controls[std::size_t(c)]; }
    ContentBrowser *contentBrowser() const { return m_browser; }
    QMenu *treePopupMenu() const { return m_treeMenu; }
    int treePopupTag() const { return m_treeMenuTag; }
    QTimer *splashTimer() const { return m_splashTimer; }
    QTimer *navigationTimer() const { return m_navigationTimer; }
    QScrollArea *themesList() const { return m_themesList; }
    PanelAnimation &panelAnimation() const { return *m_animation; }
signals:
    // The Tab ring was made anew; stops other windows added go back in.
    void keyboardOrdered();

    // What the window's buttons, keys and menu ask for; others carry it out.
    void testOrganizerRequested();
    void testEditorRequested();
    void helpRequested();
    void navigationButtonsRequested();
    // The window is first shown with a book: the tree is to be built, and
    // after the start page reading begins at the contents.
    void treeBuildRequested();
    void readingStartRequested();
    // The reading order's moves (Alt+Left, Alt+Right, Alt+Home).
    void backRequested();
    void forwardRequested();
    void contentsRequested();
    // The browser pane reached a page.
    void pageReached(const QString &page);
    // A command of the tree menu, for the record with index tag.
    void treeMenuCommandChosen(const QString &item, int tag);
    // The tree menu asked for from the keyboard, for the item it is on.
    void treeMenuKeyPressed();

public:
    // An action of GeneralActions, by name.
    QAction *generalAction(const QString &name) const;

    void positionTopPanelExecute();
    void positionTreePanelExecute();
    void alignBrowserSizeExecute(BrowserAlign align);
    void positionControlsExecute() override;
    void setLookPicture(LookId element, const QImage &picture) override;

    // Shows the window maximised; on a desktop without a window manager it
    // covers the screen's free area all the same.
    void showOnScreen();
    void showPage(const QString &page);
    void updateSystemButton(MainControl picture, bool hovered);
    void showStartPage();
    // Pops the tree menu up at a screen position for a record (-1 = none).
    void popupTreeMenu(const QPoint &globalPos, int tag);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupControls();
    void setupActions();
    void setupTreeMenu();
    void setupButtons();
    void setupTimers();
    void setupKeyboard();
    QList<QWidget *> keyboardAreas() const;
    void orderKeyboard();
    void moveToArea(int step);
    bool handleKey(const QKeyEvent *key, bool act);
    void readButtonFlags();
    void syncGeometry();
    void firstShow();

    const Book &m_book;
    const Session &m_session;
    LookWindow &m_look;
    QPointer<QWidget> m_navigationWindow;
    QPointer<QWidget> m_splash;
    MainLayout m_layout;
    PanelAnimation *m_animation = nullptr;
    std::array<QWidget *, MainControlCount> m_controls {};
    ContentBrowser *m_browser = nullptr;
    QScrollArea *m_themesList = nullptr;
    QMenu *m_treeMenu = nullptr;
    int m_treeMenuTag = -1;
    QList<QAction *> m_generalActions;
    QTimer *m_splashTimer = nullptr;
    QTimer *m_navigationTimer = nullptr;
    bool m_shown = false;
};

} // namespace zorvo
