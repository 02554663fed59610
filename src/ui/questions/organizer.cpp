/*
 * Shows the test package as a tree and reports what the user picks or asks for. OrganizerTree
 * turns mouse and key choices into one click signal; treeClicked maps the node to currentTest and
 * currentQuestion in the shared package and signals the selection. The buttons and the link emit
 * requests and do not change the tests themselves. Each showing lays the window out for editing or
 * for running, as the session says, and rebuilds the tree. showModal also has WindowInputLock
 * refuse input to the other windows visible at that moment, until the organizer is closed.
 */
#include "organizer.h"

#include "book/session.h"
#include "records/rounding.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"
#include "widgets/windowparts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace zorvo {

namespace {

constexpr int ClientWidth = 282;
constexpr int ClientHeight = 409;

// Node depth as the organizer counts it: none 0, the root 1, a test 2, a
// question 3.
int depthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (; item; item = item->parent()) {
        ++depth;
    }
    return depth;
}

} // namespace

// Takes a snapshot of the visible top-level windows, apart from except. A window opened later is
// not in it and so keeps its input. A second call while locked does nothing, which preserves the
// first snapshot.
void WindowInputLock::lock(const QWidget *except)
{
    if (m_locked) {
        return;
    }
    m_windows.clear();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != except && w->isVisible()) {
            m_windows.append(w);
        }
    }
    qApp->installEventFilter(this);
    m_locked = true;
}

void WindowInputLock::unlock()
{
    if (m_locked) {
        qApp->removeEventFilter(this);
        m_windows.clear();
        m_locked = false;
    }
}

// Installed on the application, so it sees the events of other objects too. What is neither input
// nor a close request, painting for one, passes through, and locked windows still redraw. The
// widget's window() is looked up because input goes to child widgets while the snapshot holds
// top-level windows.
bool WindowInputLock::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    const auto *w = qobject_cast<QWidget *>(watched);
    if (!w || !m_windows.contains(w->window())) {
        return false;
    }
    event->ignore(); // a refused close stays refused
    return true;
}

// A release on empty space or on the node already current emits the signal too; treeClicked works
// from currentItem, not from the mouse position.
void OrganizerTree::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit click();
    }
}

void OrganizerTree::keyPressEvent(QKeyEvent *event)
{
    // A node reached with the keys is chosen as a click would choose it.
    const QTreeWidgetItem *before = currentItem();
    QTreeWidget::keyPressEvent(event);
    if (currentItem() != before) {
        emit click();
    }
}

Organizer::Organizer(TestPackage &tests, const Session &session, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_tests(tests)
    , m_session(session)
{
    setObjectName(QStringLiteral("testorganizer"));
    setWindowTitle(QStringLiteral("Тест не выбран"));
    setFont(windowFont());
    setupMenu();
    setupControls();
    setFixedSize(ClientWidth, m_menuBar->sizeHint().height() + ClientHeight);

    m_linkedTestTimer = new QTimer(this);
    m_linkedTestTimer->setObjectName(QStringLiteral("Timer2"));
    m_linkedTestTimer->setInterval(1);
    connect(m_linkedTestTimer, &QTimer::timeout, this, &Organizer::startLinkedTest);
}

Organizer::~Organizer() = default;

void Organizer::setupMenu()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    m_fileMenu = m_menuBar->addMenu(QStringLiteral("Файл"));
    m_open = m_fileMenu->addAction(QStringLiteral("Открыть"));
    m_open->setObjectName(QStringLiteral("Open1"));
    m_open->setVisible(false); // kept for the editor's open command; never reached
    connect(m_open, &QAction::triggered, this, &Organizer::openPackageRequested);
    m_exit = m_fileMenu->addAction(QStringLiteral("Выход"));
    m_exit->setObjectName(QStringLiteral("Exit1"));
    connect(m_exit, &QAction::triggered, this, &QWidget::close);
    m_helpMenu = m_menuBar->addMenu(QStringLiteral("Помощь"));
    m_about = m_helpMenu->addAction(QStringLiteral("About"));
    m_about->setObjectName(QStringLiteral("About1"));
    connect(m_about, &QAction::triggered, this, [this] { showAboutBox(this); });
}

void Organizer::setupControls()
{
    // The designed client area; the menu bar lies above it while it shows.
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setGeometry(0, 0, ClientWidth, ClientHeight);

    m_tree = new OrganizerTree(m_client);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setGeometry(8, 8, 265, 257);
    m_tree->setIndentation(19);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_tree, &OrganizerTree::click, this, &Organizer::treeClicked);

    m_link = new LinkLabel(QStringLiteral("Пройти тест"), m_client);
    m_link->setObjectName(QStringLiteral("RxLabel1"));
    m_link->move(113, 280);
    m_link->setToolTip(QStringLiteral("Выберите тест и нажмите на эту ссылку"));
    connect(m_link, &LinkLabel::clicked, this, &Organizer::startRequested);

    const auto group = [this](const char *name, const QString &title, int left) {
        auto *g = new QGroupBox(title, m_client);
        g->setObjectName(QString::fromLatin1(name));
        g->setGeometry(left, 272, 120, 121);
        return g;
    };
    m_testGroup = group("TestGroupBox", QStringLiteral("Тесты"), 16);
    m_questionGroup = group("QGroupBox", QStringLiteral("Вопросы"), 152);

    struct ButtonPlace {
        int number;
        QGroupBox *box;
        int top;
        const char *text;
        OrganizerCommand command;
    };
    // The number gives both the object name and the slot: 6 becomes Button6 in m_buttons[5].
    // Numbers must stay distinct and within 1 to 6, the range button() accepts.
    const ButtonPlace places[] = {
        { 6, m_testGroup, 24, "Добавить", OrganizerCommand::AddTest },
        { 4, m_testGroup, 56, "Удалить", OrganizerCommand::DeleteTest },
        { 5, m_testGroup, 88, "Изменить", OrganizerCommand::ChangeTest },
        { 2, m_questionGroup, 24, "Добавить", OrganizerCommand::AddQuestion },
        { 3, m_questionGroup, 56, "Удалить", OrganizerCommand::DeleteQuestion },
        { 1, m_questionGroup, 88, "Изменить", OrganizerCommand::ChangeQuestion },
    };
    for (const ButtonPlace &place : places) {
        auto *b = new QPushButton(QString::fromUtf8(place.text), place.box);
        b->setObjectName(QStringLiteral("Button") + QString::number(place.number));
        b->setGeometry(8, place.top, 100, 25);
        // The command is captured by value, since place and the table are gone by the time a
        // button is clicked.
        connect(b, &QPushButton::clicked, this, [this, command = place.command] { emit commandRequested(command); });
        m_buttons[place.number - 1] = b;
    }

    const auto arrow = [this](const char *name, Glyph glyph, int top, OrganizerCommand command) {
        auto *b = new QToolButton(m_client);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(128, top, 33, 25);
        b->setIcon(QIcon(QPixmap::fromImage(glyphPicture(glyph))));
        b->setIconSize(QSize(16, 16));
        connect(b, &QToolButton::clicked, this, [this, command] { emit commandRequested(command); });
        return b;
    };
    // Created after the groups so that they stack above them: the arrows span 128 to 161 and
    // overlap the left group, which ends at 136, and the right one, which starts at 152.
    m_up = arrow("BitBtn1", Glyph::ArrowUp, 296, OrganizerCommand::MoveTestUp);
    m_down = arrow("BitBtn2", Glyph::ArrowDown, 328, OrganizerCommand::MoveTestDown);
}

QPushButton *Organizer::button(int number) const
{
    return number >= 1 && number <= 6 ? m_buttons[number - 1] : nullptr;
}

// Modality is set while the window is hidden because Qt applies a change at the next show. A
// window already visible is merely brought forward. After a run that hid the organizer without
// closing it, the lock is still held and lock() changes nothing.
void Organizer::showModal()
{
    if (!isVisible()) {
        setWindowModality(Qt::ApplicationModal);
        m_lock.lock(this);
    }
    show();
    activateWindow();
}

void Organizer::showForLinkedTest()
{
    m_linkedTestTimer->start();
    showModal();
}

// The mode is read at each showing, so a change of editingTests takes effect on the layout here.
// Rebuilding the tree at the end also sets the title.
void Organizer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const int frame = ToolWindowFrame.top() + ToolWindowFrame.bottom(); // the stored heights count it
    if (m_session.editingTests) {
        m_questionGroup->show();
        m_testGroup->show();
        m_up->show();
        m_down->show();
        m_fileMenu->menuAction()->setVisible(false);
        m_helpMenu->menuAction()->setVisible(false);
        m_menuBar->hide();
        m_link->hide();
        m_client->move(0, 0);
        // The groups end at 272 + 121 = 393, so the height is 393 + 40 = 433 less the frame.
        setFixedSize(ClientWidth, m_testGroup->y() + m_testGroup->height() + 40 - frame);
    } else {
        m_fileMenu->menuAction()->setVisible(true);
        m_helpMenu->menuAction()->setVisible(true);
        m_menuBar->show();
        m_menuBar->setGeometry(0, 0, ClientWidth, m_menuBar->sizeHint().height());
        m_client->move(0, m_menuBar->height());
        m_link->show();
        m_link->adjustSize();
        // The link's final width is needed for centring, hence adjustSize before this.
        m_link->move(centredStart(width(), m_link->width()), m_link->y());
        m_questionGroup->hide();
        m_testGroup->hide();
        m_up->hide();
        m_down->hide();
        setFixedSize(ClientWidth, m_link->y() + m_link->height() + 50 - frame);
        centreOnScreen(this);
    }
    rebuildTree();
}

// Indexes are shown counting from 0: test 2 with question 0 reads "Тест #2 Вопрос #0", and
// question -1 drops the second part. Outside editing the test's name is looked up, so an index
// beyond the list leaves the title as it was.
void Organizer::updateCaption()
{
    const TestPackage &p = m_tests;
    if (p.currentTest == -1) {
        setWindowTitle(QStringLiteral("Тест не выбран"));
    } else if (m_session.editingTests) {
        QString caption = QStringLiteral("Тест #") + QString::number(p.currentTest);
        if (p.currentQuestion >= 0) {
            caption += QStringLiteral(" Вопрос #") + QString::number(p.currentQuestion);
        }
        setWindowTitle(caption);
    } else if (p.currentTest >= 0 && p.currentTest < p.tests.size()) {
        setWindowTitle(QStringLiteral("Тест:") + p.tests.at(p.currentTest).name.text());
    }
}

// Child positions equal package indexes: tests hang under one root in order, and questions under
// their test. treeClicked and currentQuestionNode rely on this, so the tree has to be rebuilt when
// the package's order or counts change. Question nodes are made in editing alone.
void Organizer::rebuildTree()
{
    updateCaption();
    m_tree->setEnabled(false);
    m_tree->clear();
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);

    const TestPackage &p = m_tests;
    const bool editing = m_session.editingTests;
    auto *root = new QTreeWidgetItem(m_tree, { QStringLiteral("Пакет тестов") });
    for (int i = 0; i < p.tests.size(); ++i) {
        const Test &test = p.tests.at(i);
        auto *node = new QTreeWidgetItem(
            root, { QStringLiteral("тест ") + QString::number(i) + QLatin1Char(' ') + test.name.text() });
        if (!editing) {
            continue;
        }
        for (int j = 0; j < test.questions.size(); ++j) {
            // The item is not lost: node takes it as a child and owns it.
            new QTreeWidgetItem(node,
                                { QStringLiteral("вопрос ") + QString::number(j) + QLatin1Char(' ')
                                  + test.questions.at(j).name.text() });
        }
    }
    root->setExpanded(true);
    if (p.currentTest >= 0 && p.currentTest < root->childCount()) {
        m_tree->expandRecursively(m_tree->indexFromItem(root->child(p.currentTest)));
    }
    m_tree->setEnabled(true);
}

// Finds the node of the question the package names as current, or null outside editing, before the
// tree has a root, or when an index is out of range. With test 1 and question 2 it is the third
// child of the root's second child.
QTreeWidgetItem *Organizer::currentQuestionNode() const
{
    const TestPackage &p = m_tests;
    const QTreeWidgetItem *root = m_tree->topLevelItem(0);
    if (!m_session.editingTests || !root || p.currentTest < 0 || p.currentTest >= root->childCount()) {
        return nullptr;
    }
    QTreeWidgetItem *test = root->child(p.currentTest);
    return p.currentQuestion >= 0 && p.currentQuestion < test->childCount() ? test->child(p.currentQuestion) : nullptr;
}

// Turns the tree's current node into package indexes. If mayLeaveQuestion refuses, the selection
// goes back to the current question and the indexes stay as they were. setCurrentItem does not
// emit click, so that step does not run this handler again.
void Organizer::treeClicked()
{
    TestPackage &p = m_tests;
    QTreeWidgetItem *node = m_tree->currentItem();
    const int depth = depthOf(node);
    // A test's node, while editing, leaves the question's components on the
    // window; every other node replaces or removes them.
    if (depth != 2) {
        if (QTreeWidgetItem *shown = currentQuestionNode(); shown && !mayLeaveQuestion()) {
            m_tree->setCurrentItem(shown);
            return;
        }
    }
    switch (depth) {
    case 0:
    case 1:
        p.currentTest = -1;
        p.currentQuestion = -1;
        emit questionDeselected();
        break;
    case 2:
        p.currentTest = node->parent()->indexOfChild(node);
        p.currentQuestion = -1;
        if (!m_session.editingTests) {
            emit questionDeselected();
        }
        break;
    default:
        // Both indexes are set before the signal, so a receiver that reads the package finds them.
        // The second question under the third test gives question 1 and test 2.
        p.currentQuestion = node->parent()->indexOfChild(node);
        p.currentTest = node->parent()->parent()->indexOfChild(node->parent());
        emit questionSelected(p.currentQuestion);
        break;
    }
    updateCaption();
}

// Runs on each tick of the repeating timer. While the window is hidden it returns and the timer
// keeps going; the first tick that finds it visible stops the timer. hide() is not a close, so
// modality and lock stay in place for the run.
void Organizer::startLinkedTest()
{
    if (!isVisible()) {
        return;
    }
    m_linkedTestTimer->stop();
    hide();
    emit linkedTestDue();
}

// Outside editing the close rule, if one is set, refuses while run windows are shown. It is asked
// before closing is emitted, since a receiver might change which windows are shown; the signal
// goes out even for a refused close. m_closing tells hideEvent that the coming hide is a real
// close.
void Organizer::closeEvent(QCloseEvent *event)
{
    const bool refused = !m_session.editingTests && m_closeRule && m_closeRule->runWindowsShown();
    emit closing();
    if (refused) {
        event->ignore();
        return;
    }
    event->accept();
    m_closing = true;
}

void Organizer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closed, not just hidden for a run: the next showing decides its
    // modality anew. Changed only once hidden, so the window leaves the
    // application's modal windows cleanly.
    if (m_closing) {
        // Left set, the flag would make the next plain hide for a run drop the modality and the
        // lock as well.
        m_closing = false;
        setWindowModality(Qt::NonModal);
        m_lock.unlock();
    }
}

} // namespace zorvo
