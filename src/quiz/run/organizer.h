#pragma once

#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace zorvo {

struct AppState;
class LinkLabel;
class TTestresults;
class Tdesignform;
class TestRunner;

// The operations on the lists of tests and questions behind the organizer's
// buttons and arrows while tests are edited. Each does nothing until the
// list operations fill it in.
class OrganizerListCommands {
public:
    virtual ~OrganizerListCommands() = default;
    virtual void AddTest() { }
    virtual void ChangeTest() { }
    virtual void DeleteTest() { }
    virtual void AddQuestion() { }
    virtual void ChangeQuestion() { }
    virtual void DeleteQuestion() { }
    virtual void MoveTestUp() { }
    virtual void MoveTestDown() { }
};

// The organizer's tree: a click anywhere on it reports, whatever it hit.
// Keeps the input away from the windows that were open when the organizer
// was shown for taking tests, until it closes: it stays modal to them while
// it is hidden during a run, and the windows of the run stay usable.
class WindowInputLock : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~WindowInputLock() override { unlock(); }

    void lock(const QWidget *except);
    void unlock();
    bool locked() const { return m_locked; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_windows;
    bool m_locked = false;
};

class OrganizerTree : public QTreeWidget {
    Q_OBJECT

public:
    using QTreeWidget::QTreeWidget;

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The test organizer: the tests of the package as a tree. A reader picks a
// test and starts it with "Пройти тест"; an author, in the test editor,
// picks the test and question to work on. TestEditMode decides which of
// the two views it shows. It also owns the timer that builds the next
// question of a running test.
class Ttestorganizer : public QWidget {
    Q_OBJECT

public:
    explicit Ttestorganizer(AppState &state, QWidget *parent = nullptr);
    ~Ttestorganizer() override;

    // The run, its question window and the results window; until they are
    // given, the link and the tree show nothing.
    void attach(TestRunner *run, TTestresults *results);
    void setListCommands(OrganizerListCommands *commands);
    // The test editor's open-package command, behind the hidden "Открыть".
    std::function<void()> OpenPackage;

    // Shown modal to the whole application while tests are taken: it stays
    // modal while hidden during a run, until it is closed.
    void showModal();
    // A tree item's test link: -1 the whole list, n >= 0 test n, started at
    // once; anything else does nothing.
    void OpenTestFromItem(int testLink);
    void RebuildTestTree();
    void UpdateOrganizerCaption();

    OrganizerTree *TreeView1() const { return m_tree; }
    LinkLabel *RxLabel1() const { return m_link; }
    QGroupBox *TestGroupBox() const { return m_testGroup; }
    QGroupBox *QuestionsGroupBox() const { return m_questionGroup; }
    QPushButton *button(int number) const; // Button1 to Button6
    QToolButton *BitBtn1() const { return m_up; }
    QToolButton *BitBtn2() const { return m_down; }
    QMenuBar *menuBar() const { return m_menuBar; }
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    QAction *openAction() const { return m_open; }
    QAction *exitAction() const { return m_exit; }
    QAction *aboutAction() const { return m_about; }
    QTimer *Timer1() const { return m_timer1; }
    QTimer *Timer2() const { return m_timer2; }

    // The tree's click: the depth of the current node decides.
    void TreeView1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupControls();
    void setupMenu();
    void Timer1Timer();
    void Timer2Timer();
    void parkQuestion();

    AppState &m_state;
    TestRunner *m_run = nullptr;
    TTestresults *m_results = nullptr;
    OrganizerListCommands m_noCommands;
    OrganizerListCommands *m_commands = &m_noCommands;
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QAction *m_open = nullptr;
    QAction *m_exit = nullptr;
    QAction *m_about = nullptr;
    QWidget *m_client = nullptr;
    OrganizerTree *m_tree = nullptr;
    LinkLabel *m_link = nullptr;
    QGroupBox *m_testGroup = nullptr;
    QGroupBox *m_questionGroup = nullptr;
    QPushButton *m_buttons[6] {};
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QTimer *m_timer1 = nullptr;
    QTimer *m_timer2 = nullptr;
    bool m_closing = false;
    WindowInputLock m_lock;
};

} // namespace zorvo
