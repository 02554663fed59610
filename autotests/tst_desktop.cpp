// The reader on a desktop with a window manager (desktop-session gives each
// test function its own X server and openbox, and with --compositor also a
// compositing manager): what the window manager reports of the windows, and
// what each window shows of itself while it is on top.

#include "modalhelper.h"
#include "xdisplay.h"

#include "book/session.h"
#include "questions/components.h"
#include "questions/organizer.h"
#include "questions/questionwindow.h"
#include "records/rounding.h"
#include "shell/authoringpassword.h"
#include "shell/booktree.h"
#include "shell/contentbrowser.h"
#include "shell/helpwindow.h"
#include "shell/lookcontrols.h"
#include "shell/mainwindow.h"
#include "shell/navigationwindow.h"
#include "shell/splash.h"
#include "shell/startup.h"
#include "testrun/analysis.h"
#include "testrun/results.h"
#include "testrun/testpassword.h"
#include "testrun/testtaking.h"
#include "widgets/messageboxes.h"
#include "widgets/windowparts.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWebEngineView>

#include <cstdlib>
#include <memory>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// The share of black pixels, of the whole image or of those inside a shape.
double blackShare(const QImage &image, const QRegion &shape)
{
    if (image.isNull()) {
        return 1.0;
    }
    qsizetype black = 0;
    qsizetype counted = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (shape.isEmpty() || shape.contains(QPoint(x, y))) {
                ++counted;
                black += qRed(line[x]) < 24 && qGreen(line[x]) < 24 && qBlue(line[x]) < 24;
            }
        }
    }
    return counted ? double(black) / double(counted) : 1.0;
}

template<typename T> T *visibleWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
            return t;
        }
    }
    return nullptr;
}

template<typename T> T *window()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w)) {
            return t;
        }
    }
    return nullptr;
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mainWindow_isMaximised();
    void navigationButtons_floatAboveAndShowTheirHints();
    void helpWindow_comesUpAndGivesTheKeyboardBack();
    void testFromTree_questionWindowStaysOnTop();
    void resultsAndAnalysis_comeUpOnTop();
    void minimising_takesTheSecondaryWindowsAlong();
    void minimisedEarly_windowsShownMeanwhileWait();
    void keyboardAlone_readsThreePagesAndTakesTheFirstTest();

private:
    // The window is on top of the main window, is the active one and shows
    // something of itself rather than black.
    // A shaped window is judged by the pixels inside its shape.
    // The keyboard is with `keyboard` (the window itself unless said).
    bool onTop(const QWidget *w, QString *why, const QRegion &shape = {}, const QWidget *keyboard = nullptr) const;
    void verifyOnTop(const QWidget *w, const QRegion &shape = {}, const QWidget *keyboard = nullptr);
    bool waitOnTop(const QWidget *w, QString *why) const;
    void startTest(int test);

    std::unique_ptr<XDisplay> m_display;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<AuthoringPassword> m_authoring;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Startup> m_startup;
    MainWindow *m_main = nullptr;
};

void TestDesktop::init()
{
    m_display = std::make_unique<XDisplay>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_authoring = std::make_unique<AuthoringPassword>(*m_settings);
    m_state = std::make_unique<AppState>();
    m_startup = std::make_unique<Startup>(*m_state, *m_authoring);
    Startup::Options options;
    options.bookDir = QStringLiteral(ZORVO_SAMPLE_BOOK);
    QVERIFY(m_startup->run(options));
    m_main = m_startup->mainWindow();
    m_main->showOnScreen();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    QTRY_VERIFY_WITH_TIMEOUT(m_display->stacking().contains(idOf(m_main)), 10000);
    if (auto *splash = visibleWindow<SplashWindow>()) {
        // The splash shows over the reader and leaves it the keyboard.
        QTRY_VERIFY_WITH_TIMEOUT(m_display->viewable(idOf(splash)), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_display->active(), idOf(m_main), 10000);
        QTest::qWait(200);
        QCOMPARE(m_display->active(), idOf(m_main));
        splash->hide(); // as a click on it does; its timer would otherwise hide it midway through a test
    }
}

void TestDesktop::cleanup()
{
    cancelPendingAnswers();
    m_startup.reset();
    m_state.reset();
    m_authoring.reset();
    m_settings.reset();
    m_dir.reset();
    m_display.reset();
}

bool TestDesktop::onTop(const QWidget *w, QString *why, const QRegion &shape, const QWidget *keyboard) const
{
    if (!keyboard) {
        keyboard = w;
    }
    const QList<quint32> stacking = m_display->stacking();
    const qsizetype at = stacking.indexOf(idOf(w));
    if (at < 0 || at < stacking.indexOf(idOf(m_main))) {
        *why = QStringLiteral("below the main window");
        return false;
    }
    if (m_display->active() != idOf(keyboard)) {
        *why = keyboard->objectName() + QLatin1String(" not active");
        for (QWidget *t : QApplication::topLevelWidgets()) {
            if (t->testAttribute(Qt::WA_WState_Created) && idOf(t) == m_display->active()) {
                *why += QLatin1String(", ") + t->objectName() + QLatin1String(" is");
            }
        }
        return false;
    }
    // The program has heard of it too: no request of its own about the
    // window is still on its way to the window manager.
    if (!keyboard->isActiveWindow()) {
        *why = QStringLiteral("active, but the program does not know yet");
        return false;
    }
    const double black = blackShare(m_display->pixels(idOf(w)), shape);
    if (black > 0.5) {
        *why = QStringLiteral("%1% black").arg(int(black * 100));
        return false;
    }
    return true;
}

bool TestDesktop::waitOnTop(const QWidget *w, QString *why) const
{
    return QTest::qWaitFor([&] { return onTop(w, why); }, 10000);
}

void TestDesktop::verifyOnTop(const QWidget *w, const QRegion &shape, const QWidget *keyboard)
{
    QString why;
    QTRY_VERIFY2_WITH_TIMEOUT(onTop(w, &why, shape, keyboard), qPrintable(w->objectName() + QLatin1String(": ") + why),
                              10000);
}

void TestDesktop::startTest(int test)
{
    m_startup->testTaking()->openTestFromItem(test); // what a tree item linked to the test does
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindow<QuestionWindow>(), 10000);
}

void TestDesktop::mainWindow_isMaximised()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_display->hasState(idOf(m_main), "_NET_WM_STATE_MAXIMIZED_VERT")
                                 && m_display->hasState(idOf(m_main), "_NET_WM_STATE_MAXIMIZED_HORZ"),
                             10000);
    QTRY_COMPARE(m_main->frameGeometry(), m_main->screen()->availableGeometry());
    QVERIFY(m_main->windowFlags() & Qt::FramelessWindowHint);
}

void TestDesktop::navigationButtons_floatAboveAndShowTheirHints()
{
    auto *navi = window<NavigationWindow>();
    QVERIFY(navi);
    // The buttons come above the page and leave the keyboard where the
    // reader has it; their hints show while the main window is active.
    m_display->activate(idOf(m_main));
    QTRY_COMPARE_WITH_TIMEOUT(m_display->active(), idOf(m_main), 10000);
    m_main->generalAction(QStringLiteral("ShowNavButtons"))->trigger();
    verifyOnTop(navi, faceRegion(navi->faceBitmap()), m_main);
    QVERIFY(m_display->hasState(idOf(navi), "_NET_WM_STATE_ABOVE"));
    QTest::qWait(300);
    QCOMPARE(m_display->active(), idOf(m_main));
    ButtonArea *back = navi->backButton();
    QCursor::setPos(back->mapToGlobal(back->rect().center()));
    QTest::mouseMove(back, back->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QCOMPARE(QToolTip::text(), back->toolTip());
}

void TestDesktop::helpWindow_comesUpAndGivesTheKeyboardBack()
{
    bool checked = false;
    QString why = QStringLiteral("never shown");
    answerNext<HelpWindow>([this, &checked, &why](HelpWindow *help) {
        checked = waitOnTop(help, &why);
        QTest::keyClick(help, Qt::Key_Escape);
    });
    m_display->activate(idOf(m_main));
    QTRY_COMPARE_WITH_TIMEOUT(m_display->active(), idOf(m_main), 10000);
    QTRY_VERIFY(m_main->isActiveWindow());
    QTest::keyClick(m_main, Qt::Key_F1);
    QVERIFY2(checked, qPrintable(why));
    QTRY_COMPARE_WITH_TIMEOUT(m_display->active(), idOf(m_main), 10000);
}

void TestDesktop::testFromTree_questionWindowStaysOnTop()
{
    startTest(0); // "Основы сетей", guarded by a password
    auto *form = visibleWindow<QuestionWindow>();
    verifyOnTop(form);
    // The question's size is the window's outer size, the frame the window
    // manager draws included (and the time strip), centred on the screen.
    const Test &test = m_state->tests.tests[0];
    const Question &question = test.questions[m_state->run.order[0]];
    const int strip = test.timeMode != TimeUnlimited ? form->timePanel()->height() : 0;
    const QSize designed(question.formWidth, question.formHeight + strip);
    QTRY_COMPARE(m_display->outer(idOf(form)).size(), designed);
    QTRY_COMPARE(m_display->outer(idOf(form)).topLeft(), centredTopLeft(m_main->screen()->size(), designed));

    // Leaving early asks for the password; a wrong one keeps the run, and
    // the question window is back on top with the keyboard.
    bool asked = false;
    bool seen = false;
    QString why;
    answerNext<TestPasswordDialog>([this, &asked, &seen, &why](TestPasswordDialog *pass) {
        asked = true;
        seen = waitOnTop(pass, &why);
        pass->passwordEdit()->setText(QStringLiteral("неверно"));
        pass->okButton()->click();
    });
    form->close();
    QTRY_VERIFY_WITH_TIMEOUT(asked, 10000);
    QVERIFY2(seen, qPrintable(QLatin1String("password window: ") + why));
    QVERIFY(form->isVisible());
    verifyOnTop(form);
}

void TestDesktop::resultsAndAnalysis_comeUpOnTop()
{
    startTest(1); // "Адреса и оборудование", no password
    auto *form = visibleWindow<QuestionWindow>();
    auto *results = window<ResultsWindow>();
    QVERIFY(results);
    for (int guard = 0; guard < 50 && !results->isVisible(); ++guard) {
        verifyOnTop(form);
        TestButton *next = nullptr; // "Далее" where the question has it, else "Завершить"
        for (TestButton *b : form->findChildren<TestButton *>()) {
            if (b->isVisible() && (!next || b->text() == QStringLiteral("Далее"))) {
                next = b;
            }
        }
        QVERIFY(next);
        next->click();
        QTRY_VERIFY_WITH_TIMEOUT(results->isVisible() || !m_state->run.nextQuestionPending, 10000);
    }
    verifyOnTop(results);

    auto *navigator = window<AnalysisNavigator>();
    QVERIFY(navigator);
    bool seen = false;
    bool onTopThen = false;
    QString why;
    bool beside = false;
    answerNext<AnalysisNavigator>([this, &seen, &onTopThen, &why, &beside, navigator, form](AnalysisNavigator *) {
        seen = true;
        onTopThen = waitOnTop(navigator, &why);
        // The navigator leaves the question it reviews in view, on the screen.
        const QRect screen = m_main->screen()->availableGeometry();
        beside = QTest::qWaitFor(
            [&] {
                const QRect question = m_display->outer(idOf(form));
                const QRect nav = m_display->outer(idOf(navigator));
                return !form->liveComponents().isEmpty() && !nav.intersects(question) && screen.contains(nav);
            },
            10000);
        navigator->finishButton()->click();
    });
    emit results->analysisLink()->clicked();
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    QVERIFY2(onTopThen, qPrintable(QLatin1String("navigator: ") + why));
    QVERIFY(beside);
    verifyOnTop(results);
}

void TestDesktop::minimising_takesTheSecondaryWindowsAlong()
{
    auto *navi = window<NavigationWindow>();
    m_main->generalAction(QStringLiteral("ShowNavButtons"))->trigger();
    verifyOnTop(navi, faceRegion(navi->faceBitmap()), m_main);

    m_main->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!m_display->viewable(idOf(m_main)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_display->viewable(idOf(navi)), 10000);
    // Restored once the window manager's word of the minimising is in.
    QTRY_VERIFY_WITH_TIMEOUT(m_display->iconic(idOf(m_main)), 10000);

    m_main->showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(m_display->viewable(idOf(m_main)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_display->viewable(idOf(navi)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_display->stacking().indexOf(idOf(navi)) > m_display->stacking().indexOf(idOf(m_main)),
                             10000);
}

void TestDesktop::minimisedEarly_windowsShownMeanwhileWait()
{
    // The reader minimised before the navigation buttons come, and before
    // the splash goes: neither brings the reader back.
    m_main->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(m_display->iconic(idOf(m_main)), 10000);
    QTRY_VERIFY(m_main->isMinimized());
    auto *navi = window<NavigationWindow>();
    m_main->generalAction(QStringLiteral("ShowNavButtons"))->trigger();
    QTest::qWait(1000);
    QVERIFY(!m_display->viewable(idOf(m_main)));
    QVERIFY(!m_display->viewable(idOf(navi)));

    m_main->showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(m_display->viewable(idOf(m_main)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_display->viewable(idOf(navi)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_display->stacking().indexOf(idOf(navi)) > m_display->stacking().indexOf(idOf(m_main)),
                             10000);
}

namespace {

// A key to whatever has the keyboard, as the taker would press it.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focused = QApplication::focusWidget();
    QVERIFY2(focused, "nothing has the keyboard");
    QTest::keyClick(focused, key, modifiers);
}

} // namespace

void TestDesktop::keyboardAlone_readsThreePagesAndTakesTheFirstTest()
{
    // The reader starts in the tree; the Down key shows the next item's page
    // and Alt+Right goes on in reading order.
    QWidget *view = m_main->themesList()->widget();
    QTRY_VERIFY_WITH_TIMEOUT(m_main->isActiveWindow() && QApplication::focusWidget() == view, 10000);
    auto *page = m_main->contentBrowser()->findChild<QWebEngineView *>();
    QVERIFY(page);
    const TreeItems &items = m_state->book.tree;
    BookTree &tree = *m_startup->tree();
    QStringList read;
    for (const auto &[key, modifiers] : { std::pair { Qt::Key_Down, Qt::NoModifier },
                                          { Qt::Key_Down, Qt::NoModifier },
                                          { Qt::Key_Right, Qt::AltModifier } }) {
        const int before = tree.currentItem;
        press(key, modifiers);
        QTRY_VERIFY(tree.currentItem != before);
        const QString shown = QFileInfo(items[tree.currentItem].page.text()).fileName();
        QTRY_COMPARE_WITH_TIMEOUT(page->url().fileName(), shown, 10000);
        read << shown;
    }
    QCOMPARE(read.size(), 3);
    QCOMPARE(QSet<QString>(read.cbegin(), read.cend()).size(), 3);

    // Back in the tree, down to the first test's item, and Enter starts it.
    QVERIFY(QTest::qWaitFor([&] {
        if (QApplication::focusWidget() != view) {
            press(Qt::Key_F6);
        }
        return QApplication::focusWidget() == view;
    }));
    for (int guard = 0; guard < 20 && items[tree.currentItem].caption.text() != QStringLiteral("Тест «Основы сетей»");
         ++guard) {
        press(Qt::Key_Down);
    }
    QCOMPARE(items[tree.currentItem].caption.text(), QStringLiteral("Тест «Основы сетей»"));
    // Passing over a test's item starts nothing, and the pages asked for on
    // the way, arriving late, do not move the tree back.
    const int chosen = tree.currentItem;
    QTest::qWait(1000);
    QVERIFY(!visibleWindow<QuestionWindow>());
    QCOMPARE(tree.currentItem, chosen);
    press(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindow<QuestionWindow>(), 10000);
    auto *form = visibleWindow<QuestionWindow>();
    verifyOnTop(form);

    // Every other question answered right, the rest wrong, all by keys.
    const Test &test = m_state->tests.tests[0];
    auto *results = window<ResultsWindow>();
    QList<bool> expected;
    for (int guard = 0; guard < 50 && !results->isVisible(); ++guard) {
        QTRY_VERIFY_WITH_TIMEOUT(form->isActiveWindow() && !m_state->run.nextQuestionPending, 10000);
        const int position = m_state->run.position;
        const ComponentRecords &key = test.questions[m_state->run.order[position]].components;
        const bool right = position % 2 == 0;
        QList<int> radios;
        QList<int> boxes;
        for (int i = 0; i < key.size(); ++i) {
            if (key[i].kind() == ComponentKind::RadioButton) {
                radios << i;
            } else if (key[i].kind() == ComponentKind::CheckBox) {
                boxes << i;
            }
        }
        // The keyboard starts on the first choice.
        QVERIFY(form->controlOfRecord(radios.isEmpty() ? boxes.value(0) : radios.first())->widget()->hasFocus());
        if (!radios.isEmpty()) {
            int designed = 0;
            while (designed < radios.size() && !key[radios[designed]].checked) {
                ++designed;
            }
            const int chosen = right ? designed : (designed + 1) % int(radios.size());
            press(Qt::Key_Space);
            for (int k = 0; k < chosen; ++k) {
                press(Qt::Key_Down);
            }
        } else {
            for (int k = 0; k < boxes.size(); ++k) {
                const bool wanted = (key[boxes[k]].checked != 0) != (!right && k == 0);
                if (wanted) {
                    press(Qt::Key_Space);
                }
                press(Qt::Key_Tab);
            }
        }
        expected << right;
        // On to "Далее" with Tab, and Enter presses it.
        for (int tabs = 0; tabs < 20; ++tabs) {
            const auto *b = qobject_cast<const TestButton *>(QApplication::focusWidget());
            if (b && b->text() == QStringLiteral("Далее")) {
                break;
            }
            press(Qt::Key_Tab);
        }
        QCOMPARE(qobject_cast<const TestButton *>(QApplication::focusWidget())->text(), QStringLiteral("Далее"));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(results->isVisible() || m_state->run.position == position + 1, 10000);
    }
    QTRY_VERIFY(results->isVisible());
    QCOMPARE(m_state->run.positionCorrect, expected);
    const qsizetype right = expected.count(true);
    QCOMPARE(results->resultLabel()->text(),
             QString::number(roundHalfEven(100.0 * double(right) / double(expected.size()))) + QLatin1Char('%'));
    verifyOnTop(results);
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
