/*
 * Builds the frameless main window and joins the computed layout to real widgets. The constructor
 * creates the controls, the named actions, the tree menu, the timers and the key filter; the first
 * show lays everything out, asks for the tree and opens the start page. Geometry flows one way: a
 * positioning routine passes the window's size to the layout, lets it compute, then copies the
 * boxes to the widgets. Button clicks run named actions, start slides or emit signals for the
 * owner to act on, while hover changes a button's picture through the look window.
 */
#include "mainwindow.h"

#include "book/book.h"
#include "book/session.h"
#include "book/treemodel.h"
#include "contentbrowser.h"
#include "defaultlook.h"
#include "lookcontrols.h"
#include "panelanimation.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"
#include "widgets/windowstacking.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

namespace zorvo {

namespace {

using C = MainControl;

// The hover pictures of the six buttons: the element when hovered and when
// not, and the hint, by the state of the panel the button belongs to.
struct ButtonLook {
    // The hint is a pointer to a settings member, not a text, so the wording is read from the book
    // at the moment it is used.
    LookId hovered;
    LookId normal;
    const ShortString BookSettings::*hint;
};

// Only the two hide buttons depend on the layout's state: each offers to hide its panel while it
// is shown and to restore it otherwise. Any control not named here gets the tree button's look,
// and labelOf falls back to the tree button in the same way.
ButtonLook buttonLook(C picture, const MainLayout &layout)
{
    using L = LookId;
    switch (picture) {
    case C::TopHidePicture:
        return layout.topPanelShown
            ? ButtonLook { L::TopHideActive, L::TopHidePassive, &BookSettings::topHideHintOpen }
            : ButtonLook { L::TopRestoreActive, L::TopRestorePassive, &BookSettings::topHideHintHidden };
    case C::ClosePicture:
        return { L::CloseActive, L::ClosePassive, &BookSettings::closeButtonHint };
    case C::MinimizePicture:
        return { L::MinimizeActive, L::MinimizePassive, &BookSettings::minimizeButtonHint };
    case C::HelpPicture:
        return { L::HelpActive, L::HelpPassive, &BookSettings::helpButtonHint };
    case C::TestPicture:
        return { L::TestActive, L::TestPassive, &BookSettings::testButtonHint };
    case C::TreeHidePicture:
    default:
        return layout.treeShown
            ? ButtonLook { L::TreeHideActive, L::TreeHidePassive, &BookSettings::treeHideHintOpen }
            : ButtonLook { L::TreeRestoreActive, L::TreeRestorePassive, &BookSettings::treeHideHintHidden };
    }
}

C labelOf(C picture)
{
    switch (picture) {
    case C::TopHidePicture:
        return C::TopHideArea;
    case C::ClosePicture:
        return C::CloseArea;
    case C::MinimizePicture:
        return C::MinimizeArea;
    case C::HelpPicture:
        return C::HelpArea;
    case C::TestPicture:
        return C::TestArea;
    default:
        return C::TreeHideArea;
    }
}

// The scroll box of the themes tree: a right click opens the tree menu.
class ThemesScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Both callbacks may stay empty; the handlers test them before the call.
    std::function<void(const QPoint &)> rightClicked;
    // The menu key or Shift+F10 while the tree has the keyboard.
    std::function<void()> menuKey;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton && rightClicked) {
            rightClicked(event->globalPosition().toPoint());
        }
        QScrollArea::mousePressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // Only the keyboard's request is taken here. A right click has already called rightClicked
        // at the press, so handling its context event as well would ask for the menu twice.
        if (event->reason() == QContextMenuEvent::Keyboard && menuKey) {
            menuKey();
            return;
        }
        QScrollArea::contextMenuEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier && menuKey) {
            menuKey();
            return;
        }
        QScrollArea::keyPressEvent(event);
    }
};

} // namespace

MainWindow::MainWindow(const Book &book, const Session &session, LookWindow &look, BrowserFactory browserFactory,
                       QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_book(book)
    , m_session(session)
    , m_look(look)
{
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(795, 572);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(windowFont());

    // The tool tip palette belongs to the whole application, so these colours show in the other
    // windows too.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(0xF8, 0xF8, 0xF8));
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);

    // An empty factory means the ordinary web view; a caller can pass one to put another
    // ContentBrowser in its place.
    if (!browserFactory) {
        browserFactory = [](QWidget *p) -> ContentBrowser * { return new WebContentBrowser(p); };
    }
    // The browser and the animation must exist before the setup calls: setupControls names the
    // browser and connects to it, and setupButtons connects to the animation.
    m_browser = browserFactory(this);
    m_animation = new PanelAnimation(*this);

    setupControls();
    setupActions();
    setupTreeMenu();
    setupButtons();
    setupTimers();
    setupKeyboard();
    setWindowTitle(m_book.settings.bookName.text());
    readButtonFlags();

    m_layout.topPanelShown = true;
    m_layout.treeShown = true;
    m_layout.treeHiddenByUser = false;
    // Registered last, because from here on the look window may put pictures on the controls,
    // which must all exist by then.
    m_look.setMainTarget(this);
}

MainWindow::~MainWindow()
{
    // Taken off first, so that no key of the application reaches this window while its parts are
    // being destroyed.
    qApp->removeEventFilter(this);
    delete m_animation; // waits for running slides before the controls go
    // The look window is held by reference and must still be alive here. Clearing its target keeps
    // it from calling a window that is gone.
    m_look.setMainTarget(nullptr);
}

void MainWindow::setupControls()
{
    // Enters the widget in the table that syncGeometry walks and gives it its object name. A
    // control left out would have no geometry applied to it.
    const auto named = [this](QWidget *w, C c) {
        w->setObjectName(QString::fromLatin1(mainControlName(c)));
        m_controls[std::size_t(c)] = w;
        return w;
    };
    const auto whitePanel = [](QWidget *w) {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
        return w;
    };

    // Bottom to top: the browser frame on the window, the tree panel, the
    // browser pane, its four white strips, the top panel.
    for (int c = int(C::BrowserTopLine); c <= int(C::BrowserDownRightRound); ++c) {
        named(new PictureBox(this), C(c));
    }
    QWidget *treePanel = named(whitePanel(new QWidget(this)), C::TreePanel);
    named(m_browser, C::ContentBrowser);
    for (C c : { C::BrowserTopPanel, C::BrowserLeftPanel, C::BrowserRightPanel, C::BrowserDownPanel }) {
        named(whitePanel(new QWidget(this)), c);
    }
    QWidget *topPanel = named(whitePanel(new QWidget(this)), C::TopPanel);

    // These loops run over stretches of MainControl, so the order of the enumeration decides which
    // class each control gets. An enumerator added between TestArea and TopHideArea becomes a
    // ButtonArea, and the casts to PictureBox and ButtonArea elsewhere depend on that.
    for (int c = int(C::TopTopLine); c <= int(C::TopHidePicture); ++c) {
        named(new PictureBox(topPanel), C(c));
    }
    for (int c = int(C::TestArea); c <= int(C::TopHideArea); ++c) {
        named(new ButtonArea(topPanel), C(c));
    }
    for (int c = int(C::TreeTopLine); c <= int(C::TreeHidePicture); ++c) {
        named(new PictureBox(treePanel), C(c));
    }
    named(new ButtonArea(treePanel), C::TreeHideArea);

    auto *list = new ThemesScrollArea(treePanel);
    list->setFrameShape(QFrame::NoFrame);
    list->setProperty("tag", -1);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setWidgetResizable(true);
    list->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 10px; background: white; border: none; }"
                       "QScrollBar::handle:vertical { background: #c8cfd8; min-height: 20px; border-radius: 3px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"));
    whitePanel(list->viewport());
    // The authoring mode is looked up at each key or click, so a change in the session takes
    // effect without new wiring. Outside that mode both callbacks do nothing.
    list->menuKey = [this] {
        if (m_session.authoringMode) {
            emit treeMenuKeyPressed();
        }
    };
    list->rightClicked = [this](const QPoint &at) {
        if (m_session.authoringMode) {
            // A right click that reaches the scroll box itself carries the tag -1.
            popupTreeMenu(at, -1);
        }
    };
    m_themesList = list;
    named(list, C::ThemesList);
    // The list was created after this button area and would lie above it where the two overlap.
    m_controls[std::size_t(C::TreeHideArea)]->raise();

    static_cast<PictureBox *>(control(C::BookImage))->setCursor(Qt::PointingHandCursor);
    connect(static_cast<PictureBox *>(control(C::BookImage)), &PictureBox::clicked, this, &MainWindow::showStartPage);
    connect(m_browser, &ContentBrowser::navigationComplete, this, &MainWindow::pageReached);
}

void MainWindow::setupActions()
{
    const struct {
        const char *name;
        const char *category;
    } actions[] = {
        { "TopPanelHideAnimation", "PanelAnimation" },
        { "PositionControls", "StandardActions" },
        { "AlignBrowserSize", "StandardActions" },
        { "SetCutSurfaces", "StandardActions" },
        { "ShowHelper", "StandardActions" },
        { "HideHelper", "StandardActions" },
        { "HideTopPanel", "PanelAnimation" },
        { "ShowTopPanel", "PanelAnimation" },
        { "HideTree", "PanelAnimation" },
        { "ShowTree", "PanelAnimation" },
        { "TreeHideAnimation", "PanelAnimation" },
        { "ShowNavButtons", "StandardActions" },
        { "TopPanelShowAnimation", "PanelAnimation" },
        { "TreeShowAnimation", "PanelAnimation" },
    };
    for (const auto &a : actions) {
        auto *action = new QAction(QString::fromLatin1(a.name), this);
        action->setObjectName(QString::fromLatin1(a.name));
        action->setProperty("category", QString::fromLatin1(a.category));
        m_generalActions.append(action);
    }
    // generalAction finds only what the loop above has added, so the connections must come after
    // it and use names from the table.
    connect(generalAction(QStringLiteral("PositionControls")), &QAction::triggered, this,
            &MainWindow::positionControlsExecute);
    connect(generalAction(QStringLiteral("ShowNavButtons")), &QAction::triggered, this,
            &MainWindow::navigationButtonsRequested);
    // The commands that run the slides, and the slides themselves.
    const std::pair<const char *, const char *> runs[] = {
        { "TopPanelHideAnimation", "TopPanelHideAnimation" },
        { "HideTopPanel", "TopPanelHideAnimation" },
        { "ShowTopPanel", "TopPanelShowAnimation" },
        { "TopPanelShowAnimation", "TopPanelShowAnimation" },
        { "HideTree", "TreeHideAnimation" },
        { "TreeHideAnimation", "TreeHideAnimation" },
        { "ShowTree", "TreeShowAnimation" },
        { "TreeShowAnimation", "TreeShowAnimation" },
    };
    for (const auto &[name, slide] : runs) {
        // Each slide answers to a command and to its own name: HideTree and TreeHideAnimation both
        // run TreeHideAnimation. The lambda keeps its own copy of the name because the loop
        // variable is gone by the time the action fires.
        const QString slideName = QString::fromLatin1(slide);
        connect(generalAction(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, slideName] { m_animation->run(slideName); });
    }
}

// Searches by object name and returns nullptr for an unknown one. The callers here use the result
// unchecked, so a renamed action must be renamed at each of them too.
QAction *MainWindow::generalAction(const QString &name) const
{
    for (QAction *a : m_generalActions) {
        if (a->objectName() == name) {
            return a;
        }
    }
    return nullptr;
}

void MainWindow::setupTreeMenu()
{
    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("TreePopupMenu"));
    const std::pair<const char *, const char16_t *> items[] = {
        { "N1", u"Добавить пункт" },
        { "N2", u"Добавить подпункт" },
        { "N3", u"Удалить пункт" },
        { "N10", u"-" },
        { "N4", u"Сохранить" },
        { "N11", u"-" },
        { "N5", u"Редактировать стартовую страницу" },
        { "N6", u"Редактировать пункт" },
        { "N7", u"Редактировать помощь" },
        { "N14", u"-" },
        { "N13", u"Редактор тестов" },
        { "N12", u"-" },
        { "N8", u"Настройка внешнего вида" },
        { "N9", u"Тонкая настройка" },
        { "N15", u"-" },
        { "N17", u"Безопасность" },
        { "N16", u"-" },
        { "About1", u"About" },
    };
    for (const auto &[name, caption] : items) {
        const QString text = QString::fromUtf16(caption);
        QAction *action = text == QLatin1String("-") ? m_treeMenu->addSeparator() : m_treeMenu->addAction(text);
        const QString itemName = QString::fromLatin1(name);
        action->setObjectName(itemName);
        // Separators are named like the other items but trigger nothing, so they skip the wiring.
        if (action->isSeparator()) {
            continue;
        }
        if (itemName == QLatin1String("N13")) {
            connect(action, &QAction::triggered, this, &MainWindow::testEditorRequested);
        } else if (itemName == QLatin1String("N8")) {
            connect(action, &QAction::triggered, this, [this] { WindowStacking::present(&m_look); });
        } else if (itemName == QLatin1String("About1")) {
            connect(action, &QAction::triggered, this, [this] { showAboutBox(this); });
        } else {
            // The item's name is copied, but the tag is read when the item is chosen, so the
            // command goes out with the tag of the latest popup.
            connect(action, &QAction::triggered, this,
                    [this, itemName] { emit treeMenuCommandChosen(itemName, m_treeMenuTag); });
        }
    }
}

void MainWindow::popupTreeMenu(const QPoint &globalPos, int tag)
{
    // popup returns at once and the choice comes later, so the tag has to wait in a member and be
    // set before the menu opens.
    m_treeMenuTag = tag;
    m_treeMenu->popup(globalPos);
}

void MainWindow::setupButtons()
{
    const auto label = [this](C c) { return static_cast<ButtonArea *>(control(c)); };
    connect(label(C::TestArea), &ButtonArea::clicked, this, &MainWindow::testOrganizerRequested);
    connect(label(C::HelpArea), &ButtonArea::clicked, this, &MainWindow::helpRequested);
    connect(label(C::MinimizeArea), &ButtonArea::clicked, this, [this] {
        // The window goes down only while the navigation window is on screen; without it the click
        // does nothing.
        if (m_navigationWindow && m_navigationWindow->isVisible()) {
            showMinimized();
        }
    });
    connect(label(C::CloseArea), &ButtonArea::clicked, this, &QWidget::close);
    connect(label(C::TopHideArea), &ButtonArea::clicked, this, [this] {
        // The direction is decided at the click from the layout's state, and the slide runs
        // through the named action, the same path any other trigger of that action takes.
        generalAction(m_layout.topPanelShown ? QStringLiteral("HideTopPanel") : QStringLiteral("ShowTopPanel"))
            ->trigger();
    });
    connect(label(C::TreeHideArea), &ButtonArea::clicked, m_animation, &PanelAnimation::treeButtonClicked);

    for (C picture : { C::TopHidePicture, C::ClosePicture, C::MinimizePicture, C::HelpPicture, C::TestPicture,
                       C::TreeHidePicture }) {
        // The transparent area receives the hover while the picture beneath it changes, hence the
        // way from picture to label here and back to the picture in the handler.
        connect(label(labelOf(picture)), &ButtonArea::mouseEntered, this,
                [this, picture] { updateSystemButton(picture, true); });
        connect(label(labelOf(picture)), &ButtonArea::mouseLeft, this,
                [this, picture] { updateSystemButton(picture, false); });
    }
}

void MainWindow::setupTimers()
{
    // Each runs only until its job is done: the splash goes once, 4 s after
    // the window was made (when there is a splash to hide); the navigation
    // window comes at the first tick that finds this window shown.
    m_splashTimer = new QTimer(this);
    m_splashTimer->setObjectName(QStringLiteral("SplashTimer"));
    m_splashTimer->setInterval(4000);
    m_splashTimer->setSingleShot(true);
    connect(m_splashTimer, &QTimer::timeout, this, [this] {
        // Both conditions are tested when the time is up, not when the timer starts, so a splash
        // set after construction is still hidden.
        if (m_splash && m_book.settings.showSplash) {
            m_splash->hide();
        }
    });
    m_navigationTimer = new QTimer(this);
    m_navigationTimer->setObjectName(QStringLiteral("Timer1"));
    m_navigationTimer->setInterval(5000);
    connect(m_navigationTimer, &QTimer::timeout, this, [this] {
        // A hidden window lets the timer run on: not shown at 5 s, it is asked again at 10 s. The
        // stop after the trigger makes the request a single one.
        if (isVisible()) {
            generalAction(QStringLiteral("ShowNavButtons"))->trigger();
            m_navigationTimer->stop();
        }
    });
    m_splashTimer->start();
    m_navigationTimer->start();
}

void MainWindow::setupKeyboard()
{
    orderKeyboard();
    // The keys of the whole window are seen before the page or the tree
    // take them: the page would use Alt+Left for its own history.
    qApp->installEventFilter(this);
}

// The tree comes first and the page last, whatever lies between. orderKeyboard takes the last
// entry as the page and firstShow focuses the first, so new areas belong in the middle.
QList<QWidget *> MainWindow::keyboardAreas() const
{
    // The tree's view, once there is one; a field of the top panel (the
    // search field, where there is one); the page.
    QList<QWidget *> areas;
    QWidget *view = m_themesList->widget();
    // Before the tree is built, or when its view takes no focus, the scroll box stands in for it,
    // so the list never lacks its first entry.
    areas << (view && view->focusPolicy() != Qt::NoFocus ? view : m_themesList);
    const auto fields = control(C::TopPanel)->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
    for (QLineEdit *field : fields) {
        areas << field;
    }
    areas << m_browser;
    return areas;
}

// Can be run again at will and must be when the tree's view or a field of the top panel is added,
// since the chain holds only what exists at the call. The constructor builds a first chain and
// firstShow rebuilds it.
void MainWindow::orderKeyboard()
{
    // Tab runs from the tree through the top panel's field and buttons and
    // the tree panel's button to the page, and on from the page's links.
    QList<QWidget *> order = keyboardAreas();
    QWidget *page = order.takeLast();
    for (C label : { C::TestArea, C::HelpArea, C::MinimizeArea, C::CloseArea, C::TopHideArea, C::TreeHideArea }) {
        order << control(label);
    }
    order << page;
    // setTabOrder links just two widgets, so the whole chain is made pair by pair from the front.
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    emit keyboardOrdered();
}

void MainWindow::moveToArea(int step)
{
    // F6 and Shift+F6: to the next or the previous of the tree, the field
    // and the page, as a browser moves between its bar and its page. The
    // page keeps Tab for its own links.
    const QList<QWidget *> areas = keyboardAreas();
    const QWidget *focused = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < areas.size(); ++i) {
        // The focus often lies on a child, such as an inner widget of the page, so an area also
        // counts as current when it contains the focused widget.
        if (focused && (focused == areas[i] || areas[i]->isAncestorOf(focused))) {
            at = i;
        }
    }
    for (qsizetype k = 1; k <= areas.size(); ++k) {
        // Without a current area the start is chosen so that a step forward gives the first and a
        // step back the last: of three areas, (-1 + 1 + 6) % 3 is 0 and (0 - 1 + 6) % 3 is 2.
        // Adding twice the size keeps the sum from going negative. Hidden or disabled areas are
        // passed over, and the last round comes back to the current one.
        QWidget *next = areas[((at < 0 ? (step > 0 ? -1 : 0) : at) + step * k + areas.size() * 2) % areas.size()];
        if (next->isVisible() && next->isEnabled()) {
            next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// Tells whether the key belongs to the window and carries out its command only when act is true.
// Modifiers must match exactly, apart from the keypad flag, so Ctrl+Alt+Left is left to the page.
bool MainWindow::handleKey(const QKeyEvent *key, bool act)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    void (MainWindow::*command)() = nullptr;
    if (mods == Qt::AltModifier && key->key() == Qt::Key_Left) {
        command = &MainWindow::backRequested;
    } else if (mods == Qt::AltModifier && key->key() == Qt::Key_Right) {
        command = &MainWindow::forwardRequested;
    } else if (mods == Qt::AltModifier && key->key() == Qt::Key_Home) {
        command = &MainWindow::contentsRequested;
    } else if (mods == Qt::NoModifier && key->key() == Qt::Key_F1) {
        command = &MainWindow::helpRequested;
    } else if (key->key() == Qt::Key_F6 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        if (act) {
            moveToArea(mods == Qt::ShiftModifier ? -1 : 1);
        }
        return true;
    }
    if (command && act) {
        emit(this->*command)();
    }
    return command != nullptr;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The filter sits on the application and sees the events of all its objects. The window test
    // leaves dialogs and other top-level windows their own keys.
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        // Claimed at the override, so that no shortcut of the page takes the
        // key; acted on at the press.
        if (handleKey(static_cast<QKeyEvent *>(event), type == QEvent::KeyPress)) {
            event->accept();
            // Returning true ends delivery, so the key neither reaches the focused widget nor
            // climbs to its parents, and the command runs once per press.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::event(QEvent *event)
{
    // A native window made anew (as for the page's drawing surface) starts
    // in the normal state: it gets the window's state again before it maps.
    if (event->type() == QEvent::WinIdChange && windowHandle()) {
        // Being active is reported by the window system and is not a state to restore, so it is
        // masked out of the comparison and the setting.
        const Qt::WindowStates wanted = windowState() & ~Qt::WindowActive;
        if (windowHandle()->windowStates() != wanted) {
            windowHandle()->setWindowStates(wanted);
        }
    }
    return QWidget::event(event);
}

void MainWindow::readButtonFlags()
{
    const BookSettings &s = m_book.settings;
    m_layout.testButtonShown = s.testButtonShown;
    m_layout.helpButtonShown = s.helpButtonShown;
    m_layout.minimizeButtonShown = s.minimizeButtonShown;
}

// Copies all the boxes, not only those of the routine just run, so boxes changed elsewhere are
// applied as well. Widths and heights below 0, which the layout yields when space runs out, become
// 0: a background of -12 is applied as 0.
void MainWindow::syncGeometry()
{
    for (std::size_t i = 0; i < MainControlCount; ++i) {
        const Box &b = m_layout.boxes[i];
        if (m_controls[i]) {
            m_controls[i]->setGeometry(b.left, b.top, std::max(0, b.width), std::max(0, b.height));
        }
    }
    m_browser->setVisible(m_layout.browserVisible);
}

void MainWindow::positionTopPanelExecute()
{
    readButtonFlags(); // a changed setting shows at the next layout
    // Each positioning routine takes the current size itself, so each can also be called alone.
    // The tree panel and the browser still build on the boxes the earlier routines left.
    m_layout.window = size();
    m_layout.positionTopPanelExecute();
    syncGeometry();
}

void MainWindow::positionTreePanelExecute()
{
    m_layout.window = size();
    m_layout.positionTreePanelExecute();
    syncGeometry();
}

void MainWindow::alignBrowserSizeExecute(BrowserAlign align)
{
    m_layout.window = size();
    m_layout.alignBrowserSizeExecute(align);
    syncGeometry();
    update();
}

void MainWindow::positionControlsExecute()
{
    positionTopPanelExecute();
    positionTreePanelExecute();
    alignBrowserSizeExecute(BrowserAlign::FollowPanels);
}

// Expects an element whose control is a PictureBox, since the cast is unchecked. The control shows
// the picture at its natural size at once; lines are stretched and neighbours moved only at the
// next layout, so a caller changing sizes has to run positionControlsExecute afterwards.
void MainWindow::setLookPicture(LookId element, const QImage &picture)
{
    const C c = lookElement(element).control;
    auto *box = static_cast<PictureBox *>(control(c));
    box->setPicture(picture);
    m_layout.setPicture(c, picture.size());
}

// Sets hint and picture together from the layout's current state, so it has to run again after a
// panel is hidden or shown. The hint goes on the click area, which gets the hover, and the picture
// goes by way of the look window.
void MainWindow::updateSystemButton(MainControl picture, bool hovered)
{
    const ButtonLook look = buttonLook(picture, m_layout);
    control(labelOf(picture))->setToolTip((m_book.settings.*look.hint).text());
    m_look.applyLookElement(hovered ? look.hovered : look.normal, LookApply::ControlOnly);
}

void MainWindow::showOnScreen()
{
    // Without a primary screen the window keeps its geometry and is only maximized.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    showMaximized();
}

void MainWindow::showPage(const QString &page)
{
    m_browser->showPage(page);
}

void MainWindow::showStartPage()
{
    // The start page is the page of the tree's first item; with an empty tree the browser keeps
    // what it shows.
    if (!m_book.tree.isEmpty()) {
        showPage(pageLocation(m_session.bookDir, m_book.tree.first().page.text()));
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again, for instance after the window was minimized, but the start-up work
    // must run once. The flag is set before the call, so a show event raised during firstShow does
    // not start it a second time.
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Lays out everything again, as the widths of the top panel and the browser and the heights of
    // the tree panel and the browser all depend on the window's size.
    positionControlsExecute();
}

void MainWindow::firstShow()
{
    positionControlsExecute();
    // Only these two buttons have pictures that depend on a panel's state, so they are set here
    // without waiting for a hover.
    updateSystemButton(C::TopHidePicture, false);
    updateSystemButton(C::TreeHidePicture, false);
    // The other buttons keep their pictures; their hints name them to the
    // keyboard and to screen readers before any hover.
    for (C picture : { C::ClosePicture, C::MinimizePicture, C::HelpPicture, C::TestPicture }) {
        control(labelOf(picture))->setToolTip((m_book.settings.*buttonLook(picture, m_layout).hint).text());
    }
    // The tree is asked for before the start page opens and before the Tab order is rebuilt below,
    // which needs the tree's view. A book that is not loaded skips all this, and a loaded one
    // without items requests no reading start.
    if (m_book.loaded) {
        emit treeBuildRequested();
        showStartPage();
        if (!m_book.tree.isEmpty()) {
            emit readingStartRequested();
        }
    }
    // The reader starts in the contents, the tree's view now made.
    orderKeyboard();
    keyboardAreas().constFirst()->setFocus(Qt::OtherFocusReason);
}

} // namespace zorvo
