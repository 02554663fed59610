/*
 * Runs the real main window and look window against a fake browser, with simulated clicks and
 * keys. init makes new book state before each test; the test may change it and then calls
 * makeForm, which builds the window, applies the look and shows it, so whatever the first showing
 * depends on must be set before that call. What the window asks of the rest of the program leaves
 * it as signals, and WindowRequests counts or lists them for the tests to compare. cleanup takes
 * the objects down in the opposite order.
 */
#include "fakebrowser.h"
#include "modalhelper.h"

#include "book/bookfile.h"
#include "book/session.h"
#include "records/rounding.h"
#include "shell/defaultlook.h"
#include "shell/lookconfig.h"
#include "shell/lookcontrols.h"
#include "shell/mainwindow.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace zorvo;
using namespace zorvo::testing;
using C = MainControl;

namespace {

// Records what the window asks of the others through its signals.
struct WindowRequests {
    // Not all names match their signals: contentsMoves counts readingStartRequested, while
    // contentsRequested goes into moves as "contents". Lists are used where the order or the text
    // matters.
    int organizer = 0;
    int editor = 0;
    int trees = 0;
    int contentsMoves = 0;
    int navButtons = 0;
    QStringList moves;
    QStringList synced;

    // The lambdas keep this object's address and have no context object, so the recorder has to
    // stay in place while the window lives. init therefore assigns new counts into m_services
    // instead of making another one.
    void listen(MainWindow &w)
    {
        QObject::connect(&w, &MainWindow::testOrganizerRequested, [this] { ++organizer; });
        QObject::connect(&w, &MainWindow::testEditorRequested, [this] { ++editor; });
        QObject::connect(&w, &MainWindow::navigationButtonsRequested, [this] { ++navButtons; });
        QObject::connect(&w, &MainWindow::treeBuildRequested, [this] { ++trees; });
        QObject::connect(&w, &MainWindow::readingStartRequested, [this] { ++contentsMoves; });
        QObject::connect(&w, &MainWindow::backRequested, [this] { moves.append(QStringLiteral("back")); });
        QObject::connect(&w, &MainWindow::forwardRequested, [this] { moves.append(QStringLiteral("forward")); });
        QObject::connect(&w, &MainWindow::contentsRequested, [this] { moves.append(QStringLiteral("contents")); });
        QObject::connect(&w, &MainWindow::helpRequested, [this] { moves.append(QStringLiteral("help")); });
        QObject::connect(&w, &MainWindow::pageReached, [this](const QString &page) { synced.append(page); });
    }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls_followTheLayout();
    void buttons_startPassiveAndLightUpOnHover();
    void buttons_clicks();
    void keys_ofTheWholeWindow_data();
    void keys_ofTheWholeWindow();
    void buttons_tabOrderAndKeys();
    void bookImage_showsTheStartPage();
    void firstShow_buildsTheTreeOfALoadedBook();
    void treeMenu_hasEveryEntryInOrder();
    void treeMenu_opensOnlyInAuthoringMode();
    void treeMenu_testEditorAndAbout();
    void lookWindow_changesTakeEffectAndCount();
    void window_neverSmallerThanItsMinimum();
    void timers_stopOnceTheirJobIsDone_data();
    void timers_stopOnceTheirJobIsDone();

private:
    void makeForm();
    // The cast is unchecked, and right because makeForm's factory returns a FakeBrowser. Neither
    // this nor ctl may be used before makeForm, as m_form is still null.
    FakeBrowser *browser() const { return static_cast<FakeBrowser *>(m_form->contentBrowser()); }
    template<typename T> T *ctl(C c) const { return static_cast<T *>(m_form->control(c)); }

    std::unique_ptr<AppState> m_state;
    std::unique_ptr<DefaultPictures> m_defaults;
    std::unique_ptr<LookWindow> m_look;
    std::unique_ptr<MainWindow> m_form;
    WindowRequests m_services;
    // Shared by all the tests, so init shows it again in case the last one hid it.
    QWidget m_splash;
};

void TestMainWindow::init()
{
    m_state = std::make_unique<AppState>();
    // The spaces and Cyrillic letters show whether page addresses are encoded and decoded
    // properly.
    m_state->session.bookDir = QStringLiteral("/tmp/книга с пробелом/");
    m_defaults = std::make_unique<DefaultPictures>();
    m_look = std::make_unique<LookWindow>(m_state->book, *m_defaults);
    m_look->fillLookElementList();
    m_services = WindowRequests();
    m_splash.show();
}

void TestMainWindow::cleanup()
{
    cancelPendingAnswers();
    // The window was given the look, the session and the book, and the look the book and the
    // defaults, so users go before what they use.
    m_form.reset();
    m_look.reset();
    m_defaults.reset();
    m_state.reset();
}

void TestMainWindow::makeForm()
{
    m_form = std::make_unique<MainWindow>(m_state->book, m_state->session, *m_look,
                                          [](QWidget *p) { return new FakeBrowser(p); });
    // Listening must start before show, because the first showing of a loaded book already sends
    // requests.
    m_services.listen(*m_form);
    m_form->setSplash(&m_splash);
    m_look->applyAllLookElements();
    m_form->resize(1024, 768);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestMainWindow::controls_followTheLayout()
{
    makeForm();
    const MainLayout &layout = m_form->layoutModel();
    for (std::size_t i = 0; i < MainControlCount; ++i) {
        const Box &b = layout.boxes[i];
        const QWidget *w = m_form->control(C(i));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QString::fromLatin1(mainControlName(C(i))));
        // A box can come out with a negative width or height, which a widget cannot have, so these
        // are cut to 0.
        QCOMPARE(w->geometry(), QRect(b.left, b.top, std::max(0, b.width), std::max(0, b.height)));
    }
    // The defaults' natural sizes reached the layout.
    QCOMPARE(ctl<PictureBox>(C::ThemeImage)->size(), m_defaults->picture(QStringLiteral("Themepic")).size());
    QVERIFY(m_form->contentBrowser()->isVisible());
    QCOMPARE(m_form->windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    QCOMPARE(m_form->splashTimer()->interval(), 4000);
    QCOMPARE(m_form->navigationTimer()->interval(), 5000);
    QVERIFY(m_form->splashTimer()->isActive() && m_form->navigationTimer()->isActive());
    QCOMPARE(m_form->generalAction(QStringLiteral("TreeShowAnimation"))->property("category").toString(),
             QStringLiteral("PanelAnimation"));
}

void TestMainWindow::buttons_startPassiveAndLightUpOnHover()
{
    makeForm();
    QCOMPARE(ctl<PictureBox>(C::ClosePicture)->picture(), m_defaults->picture(QStringLiteral("closepas")));
    QCOMPARE(ctl<PictureBox>(C::TopHidePicture)->picture(), m_defaults->picture(QStringLiteral("hidepas")));
    QCOMPARE(ctl<PictureBox>(C::TreeHidePicture)->picture(), m_defaults->picture(QStringLiteral("hidepas")));

    // Set after the window is built, so the tool tip expected below shows that the hint is read
    // later than that.
    m_state->book.settings.closeButtonHint.setText(QStringLiteral("Выход из учебника"));
    auto *closeLabel = ctl<ButtonArea>(C::CloseArea);
    QTest::mouseMove(closeLabel, closeLabel->rect().center());
    QTRY_COMPARE(ctl<PictureBox>(C::ClosePicture)->picture(), m_defaults->picture(QStringLiteral("closeac")));
    QCOMPARE(closeLabel->toolTip(), QStringLiteral("Выход из учебника"));
    QTest::mouseMove(m_form.get(), QPoint(500, 400));
    QTRY_COMPARE(ctl<PictureBox>(C::ClosePicture)->picture(), m_defaults->picture(QStringLiteral("closepas")));

    // The flag is set with no new layout, and true asks for the hovered look. With the panel
    // hidden the button takes the maxac picture and a hint to restore the panel.
    m_form->layoutModel().topPanelShown = false;
    m_form->updateSystemButton(C::TopHidePicture, true);
    QCOMPARE(ctl<PictureBox>(C::TopHidePicture)->picture(), m_defaults->picture(QStringLiteral("maxac")));
    QCOMPARE(ctl<ButtonArea>(C::TopHideArea)->toolTip(), QStringLiteral("Восстановить панель"));
}

void TestMainWindow::buttons_clicks()
{
    makeForm();
    QTest::mouseClick(ctl<ButtonArea>(C::TestArea), Qt::LeftButton);
    QCOMPARE(m_services.organizer, 1);

    // Minimising waits until the navigation window is there.
    QTest::mouseClick(ctl<ButtonArea>(C::MinimizeArea), Qt::LeftButton);
    QVERIFY(!m_form->isMinimized());

    QTest::mouseClick(ctl<ButtonArea>(C::CloseArea), Qt::LeftButton);
    QTRY_VERIFY(!m_form->isVisible());
}

void TestMainWindow::keys_ofTheWholeWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("move");
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier) << "back";
    QTest::newRow("Alt+Right") << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::AltModifier) << "forward";
    QTest::newRow("Alt+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::AltModifier) << "contents";
    QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers() << "help";
    // An empty move means that the window must not act on the key: Left and Home count as its own
    // with Alt alone.
    QTest::newRow("Left alone") << int(Qt::Key_Left) << Qt::KeyboardModifiers() << "";
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
}

void TestMainWindow::keys_ofTheWholeWindow()
{
    // Wherever the focus is, the page or the tree, the window takes these
    // keys first: the page would use Alt+Left for its own history.
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, move);
    makeForm();
    const QStringList expected = move.isEmpty() ? QStringList() : QStringList { move };
    for (QWidget *target : { static_cast<QWidget *>(browser()), static_cast<QWidget *>(m_form->themesList()) }) {
        m_services.moves.clear();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QCOMPARE(m_services.moves, expected);
    }
}

void TestMainWindow::buttons_tabOrderAndKeys()
{
    m_state->book.settings.testButtonHint.setText(QStringLiteral("Тестирование"));
    makeForm();
    // Tab runs from the tree through the six buttons to the page.
    const C order[] = { C::TestArea, C::HelpArea, C::MinimizeArea, C::CloseArea, C::TopHideArea, C::TreeHideArea };
    QWidget *at = m_form->control(C::ThemesList);
    for (C button : order) {
        // The focus chain also holds widgets that Tab passes over, so those that take no focus or
        // are not shown are skipped. What is left must come in exactly the given order.
        at = at->nextInFocusChain();
        while (at->focusPolicy() == Qt::NoFocus || !at->isVisibleTo(m_form.get())) {
            at = at->nextInFocusChain();
        }
        QCOMPARE(at, m_form->control(button));
    }
    // Enter and Space press them; a screen reader sees buttons named by their hints.
    auto *test = ctl<ButtonArea>(C::TestArea);
    QTest::keyClick(test, Qt::Key_Return);
    QTest::keyClick(test, Qt::Key_Space);
    // Enter on the keypad carries a modifier of its own, which must not stop the press. Ctrl must,
    // so the count stays at 3 after the next key.
    QTest::keyClick(test, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(m_services.organizer, 3);
    QTest::keyClick(test, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(m_services.organizer, 3);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(test);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::Button);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Тестирование"));
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m_services.organizer, 4);
}

void TestMainWindow::bookImage_showsTheStartPage()
{
    makeForm();
    QTest::mouseClick(ctl<PictureBox>(C::BookImage), Qt::LeftButton);
    QVERIFY(browser()->visited.isEmpty()); // no items, nothing to show

    TreeItem root = TreeItem::newRoot();
    // The part after # must become the fragment and not end up in the file name, where it would be
    // encoded as %23.
    root.page.setText(QStringLiteral("главы/стр 1.html#начало"));
    m_state->book.tree = { root };
    QTest::mouseClick(ctl<PictureBox>(C::BookImage), Qt::LeftButton);
    QCOMPARE(browser()->visited.size(), 1);
    QUrl expected = QUrl::fromLocalFile(QStringLiteral("/tmp/книга с пробелом/главы/стр 1.html"));
    expected.setFragment(QStringLiteral("начало"));
    QCOMPARE(browser()->visited[0], expected);
    // The page comes back as a plain decoded path, and once: the first click, with no items,
    // reported nothing.
    QTRY_COMPARE(m_services.synced, QStringList { QStringLiteral("/tmp/книга с пробелом/главы/стр 1.html#начало") });
}

void TestMainWindow::firstShow_buildsTheTreeOfALoadedBook()
{
    TreeItem root = TreeItem::newRoot();
    root.page.setText(QStringLiteral("index.html"));
    m_state->book.tree = { root };
    // The tree and this flag are set before makeForm, as the tree is asked for at the first
    // showing.
    m_state->book.loaded = true;
    makeForm();
    QCOMPARE(m_services.trees, 1);
    QCOMPARE(m_services.contentsMoves, 1);
    QCOMPARE(browser()->visited,
             QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/tmp/книга с пробелом/index.html")) });
    m_form->hide();
    m_form->show();
    QCOMPARE(m_services.trees, 1);
}

void TestMainWindow::treeMenu_hasEveryEntryInOrder()
{
    makeForm();
    QStringList names, captions;
    // Other tests find entries by these object names, so renaming one breaks them. Separators are
    // named too and stand as "-" among the captions, which keeps the 18 entries of both lists in
    // step.
    for (QAction *a : m_form->treePopupMenu()->actions()) {
        names << a->objectName();
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    QCOMPARE(names,
             (QStringList { "N1", "N2", "N3", "N10", "N4", "N11", "N5", "N6", "N7", "N14", "N13", "N12", "N8", "N9",
                            "N15", "N17", "N16", "About1" }));
    QCOMPARE(captions,
             (QStringList { "Добавить пункт", "Добавить подпункт", "Удалить пункт", "-", "Сохранить", "-",
                            "Редактировать стартовую страницу", "Редактировать пункт", "Редактировать помощь", "-",
                            "Редактор тестов", "-", "Настройка внешнего вида", "Тонкая настройка", "-", "Безопасность",
                            "-", "About" }));
}

void TestMainWindow::treeMenu_opensOnlyInAuthoringMode()
{
    makeForm();
    // A scroll area's mouse events go to its viewport, so clicks are sent there.
    QWidget *viewport = m_form->themesList()->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(!m_form->treePopupMenu()->isVisible());

    m_state->session.authoringMode = true;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!m_form->treePopupMenu()->isVisible());
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(20, 20));
    QTRY_VERIFY(m_form->treePopupMenu()->isVisible());
    // No tree has been built, so there is no row under the pointer and the tag is -1.
    QCOMPARE(m_form->treePopupTag(), -1);
    m_form->treePopupMenu()->hide();
}

void TestMainWindow::treeMenu_testEditorAndAbout()
{
    makeForm();
    QAction *editor = m_form->treePopupMenu()->findChild<QAction *>(QStringLiteral("N13"));
    QVERIFY(editor);
    editor->trigger();
    QCOMPARE(m_services.editor, 1);

    m_form->treePopupMenu()->findChild<QAction *>(QStringLiteral("N8"))->trigger();
    QVERIFY(m_look->isVisible());

    SeenBox box;
    // Has to be arranged beforehand: the box is modal, so trigger does not return until it is
    // answered.
    answerNextBox(&box);
    m_form->treePopupMenu()->findChild<QAction *>(QStringLiteral("About1"))->trigger();
    QVERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("Information"));
    QVERIFY(box.text.startsWith(QStringLiteral("Zorvo")));
    QVERIFY(box.text.contains(QStringLiteral("2026")));
}

void TestMainWindow::lookWindow_changesTakeEffectAndCount()
{
    // Emptied first so that the picture gets index 0, which the chooser below hands out. Its size
    // is all that matters here.
    m_state->book.pictures.clear();
    m_state->book.pictures.append(QImage(40, 7, QImage::Format_RGB32));
    makeForm();
    m_look->show();
    QListWidget *list = m_look->imageListBox();
    // One entry for each number from 0 to 51, so a row number is also the index into
    // look.pictures.
    QCOMPARE(list->count(), 52);
    QCOMPARE(list->item(2)->text(), QStringLiteral("Верхняя панель - верхняя полоса"));

    int chooserCalls = 0;
    m_look->setPictureChooser([&](int current, const QString &mode) {
        ++chooserCalls;
        // In the imadd mode a default element gets picture 0; otherwise the element keeps what it
        // has, so the second choice for row 29 returns the same number.
        return mode == QLatin1String("imadd") && current == DefaultPicture ? 0 : current;
    });
    const auto choose = [&](int row) {
        list->setCurrentRow(row);
        m_look->findChild<QAction *>(QStringLiteral("N3"))->trigger();
    };
    choose(12); // the main theme picture
    QCOMPARE(ctl<PictureBox>(C::ThemeImage)->size(), QSize(40, 7));
    QCOMPARE(m_look->previewImage()->geometry(), fitPlacement({ 40, 7 }, { 361, 169 }));
    choose(26);
    choose(29);
    choose(29); // the same choice again changes nothing
    QCOMPARE(chooserCalls, 4);
    QCOMPARE(m_state->book.look.pictures[29], 0);

    list->setCurrentRow(2);
    // N1 stores NoPicture, and the strip shrinks to height 0. That still counts as an assigned
    // element, unlike the DefaultPicture that N2 stores for row 6.
    m_look->findChild<QAction *>(QStringLiteral("N1"))->trigger();
    QVERIFY(ctl<PictureBox>(C::TopTopLine)->picture().isNull());
    QCOMPARE(ctl<PictureBox>(C::TopTopLine)->height(), 0);
    QCOMPARE(m_state->book.look.pictures[2], NoPicture);

    list->setCurrentRow(6);
    m_look->findChild<QAction *>(QStringLiteral("N2"))->trigger();
    QCOMPARE(m_state->book.look.pictures[6], DefaultPicture);

    TestPackage package;
    writeBook(m_state->book, package);
    // Rows 12, 26 and 29 hold picture 0 and row 2 holds NoPicture, which makes 4. The field is
    // read after writeBook, which is why the book is written here with an empty package.
    QCOMPARE(m_state->book.look.count, 4);

    // A picture taller than the preview box scrolls in it.
    m_state->book.pictures.append(QImage(100, 400, QImage::Format_RGB32));
    m_state->book.look.pictures[int(LookId::BookImage)] = 1;
    m_look->applyLookElement(LookId::BookImage, LookApply::WithPreview);
    // (361 - 100) / 2 is 130.5, placed at 130; the top is 0 because 400 is taller than 169. The
    // parent must be at least as tall as the picture, or the lower part could not be scrolled to.
    QCOMPARE(m_look->previewImage()->geometry(), QRect(130, 0, 100, 400));
    QVERIFY(m_look->previewImage()->parentWidget()->height() >= 400);

    list->clearSelection();
    list->setCurrentRow(-1);
    m_look->findChild<QAction *>(QStringLiteral("N1"))->trigger();
    QCOMPARE(m_state->book.look.assignedCount(), 4);
}

void TestMainWindow::window_neverSmallerThanItsMinimum()
{
    makeForm();
    m_form->resize(500, 400);
    // 795 × 572 is the minimum. The layout is compared as well, so that it works with the size the
    // window got and not the one asked for.
    QCOMPARE(m_form->size(), QSize(795, 572));
    QCOMPARE(m_form->layoutModel().window, QSize(795, 572));
}

void TestMainWindow::timers_stopOnceTheirJobIsDone_data()
{
    QTest::addColumn<bool>("splash");
    QTest::newRow("with a splash") << true;
    QTest::newRow("without a splash") << false;
}

void TestMainWindow::timers_stopOnceTheirJobIsDone()
{
    QFETCH(bool, splash);
    m_state->book.settings.showSplash = splash;
    makeForm();
    QVERIFY(m_form->splashTimer()->isActive() && m_form->navigationTimer()->isActive());
    // Setting the interval restarts a running timer, so the test waits milliseconds instead of 4
    // and 5 seconds.
    m_form->splashTimer()->setInterval(5);
    m_form->navigationTimer()->setInterval(5);
    QTRY_VERIFY(!m_form->splashTimer()->isActive());
    QTRY_VERIFY(!m_form->navigationTimer()->isActive());
    // init showed the splash: with the setting on, the window hides it; with it off, the splash is
    // left as it is, but the timer stops all the same.
    QCOMPARE(m_splash.isHidden(), splash);
    QCOMPARE(m_services.navButtons, 1);
    // Stopped timers never fire again: nothing is pending for them.
    QVERIFY(!m_form->splashTimer()->isActive() && !m_form->navigationTimer()->isActive());
    QCOMPARE(m_services.navButtons, 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
