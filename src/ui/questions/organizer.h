#pragma once

#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace zorvo {

struct Session;
struct TestPackage;
class LinkLabel;

// The operations on the lists of tests and questions that the organizer's
// buttons and arrows ask for while tests are edited.
enum class OrganizerCommand {
    AddTest,
    ChangeTest,
    DeleteTest,
    AddQuestion,
    ChangeQuestion,
    DeleteQuestion,
    MoveTestUp,
    MoveTestDown
};

// What the organizer asks before it closes while tests are taken: the close
// is refused while the windows of a run or of its results are shown. Without
// a rule it closes.
class OrganizerCloseRule {
public:
    virtual ~OrganizerCloseRule() = default;
    virtual bool runWindowsShown() const = 0;
};

// What the organizer asks, while tests are edited, before a click on its tree
// takes the question window off the question it shows (to another question,
// to the same one shown anew, or to none). Returning false stays on that
// question, its node selected again. Without a rule it leaves.
class QuestionLeaveRule {
public:
    virtual ~QuestionLeaveRule() = default;
    virtual bool mayLeaveQuestion() = 0;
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
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The test organizer: the tests of the package as a tree. A reader picks a
// test and starts it with "Пройти тест"; an author, in the test editor,
// picks the test and question to work on. editingTests decides which of
// the two views it shows. What the reader or the author chose it reports
// through its signals.
class Organizer : public QWidget {
    Q_OBJECT

public:
    // It lists the package's tests and makes the one chosen current; the
    // session tells editing from taking.
    Organizer(TestPackage &tests, const Session &session, QWidget *parent = nullptr);
    ~Organizer() override;

    void setCloseRule(OrganizerCloseRule *rule) { m_closeRule = rule; }
    void setQuestionLeaveRule(QuestionLeaveRule *rule) { m_leaveRule = rule; }
    // Whether the question window may leave the question it shows (the rule
    // may ask the author first).
    bool mayLeaveQuestion() { return !m_leaveRule || m_leaveRule->mayLeaveQuestion(); }

    // Shown modal to the whole application while tests are taken: it stays
    // modal while hidden during a run, until it is closed.
    void showModal();
    // Shown modal for a test opened from a tree item: as soon as it shows it
    // hides again and reports linkedTestDue.
    void showForLinkedTest();
    void rebuildTree();
    void updateCaption();

    OrganizerTree *tree() const { return m_tree; }
    LinkLabel *startLink() const { return m_link; }
    QGroupBox *testGroup() const { return m_testGroup; }
    QGroupBox *questionGroup() const { return m_questionGroup; }
    QPushButton *button(int number) const; // Button1 to Button6
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    QMenuBar *menuBar() const { return m_menuBar; }
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    QAction *openAction() const { return m_open; }
    QAction *exitAction() const { return m_exit; }
    QAction *aboutAction() const { return m_about; }
    QTimer *linkedTestTimer() const { return m_linkedTestTimer; }

    // The tree's click: the depth of the current node decides.
    void treeClicked();

signals:
    // "Пройти тест": the current test is to start.
    void startRequested();
    // A test opened from a tree item is to start now.
    void linkedTestDue();
    // A question of the current test was chosen while tests are edited.
    void questionSelected(int question);
    // No question is chosen any more: the question window is to be emptied.
    void questionDeselected();
    // The organizer closes: the inspector and the question window close with
    // it (during a run that asks for the password and ends the run).
    void closing();
    void commandRequested(OrganizerCommand command);
    // The test editor's open-package command, behind the hidden "Открыть".
    void openPackageRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupControls();
    void setupMenu();
    void startLinkedTest();
    // The node of the current question, while tests are edited; null for none.
    QTreeWidgetItem *currentQuestionNode() const;

    TestPackage &m_tests;
    const Session &m_session;
    OrganizerCloseRule *m_closeRule = nullptr;
    QuestionLeaveRule *m_leaveRule = nullptr;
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
    QTimer *m_linkedTestTimer = nullptr;
    bool m_closing = false;
    WindowInputLock m_lock;
};

} // namespace zorvo
