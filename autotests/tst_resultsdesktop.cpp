// The windows of the class's results on a desktop of their own (Xvfb with
// openbox, and with a compositor): the taker's name window that asks each
// pupil's own password, and the question at closing the reader while runs
// the log could not take are kept in memory, with the folder chooser and
// the messages it leads to. Each comes up painted, above the reader and
// with the keyboard, and is worked by mouse and by keyboard.

#include "modalhelper.h"
#include "ontop.h"

#include "book/session.h"
#include "gradebook/classresults.h"
#include "gradebook/takername.h"
#include "questions/components.h"
#include "questions/questionwindow.h"
#include "quiz/runsequence.h"
#include "results/delivery.h"
#include "results/runrecord.h"
#include "results/runsource.h"
#include "shell/authoringpassword.h"
#include "shell/mainwindow.h"
#include "shell/splash.h"
#include "shell/startup.h"
#include "testrun/results.h"
#include "testrun/testtaking.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <unistd.h>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

template<typename T> T *visible()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
            return t;
        }
    }
    return nullptr;
}

QMessageBox *visibleBox(const QString &saying)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible() && box->text().contains(saying)) {
            return box;
        }
    }
    return nullptr;
}

// Copies the book's folder, so that class.json can lie beside its file.
bool copyFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    if (!QDir().mkpath(to)) {
        return false;
    }
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// Makes a folder that no file can be made in, for root too; and undoes it.
bool setReadOnly(const QString &folder, bool readOnly)
{
    if (geteuid() == 0) {
        return QProcess::execute(QStringLiteral("chattr"),
                                 { readOnly ? QStringLiteral("+i") : QStringLiteral("-i"), folder })
            == 0;
    }
    return QFile::setPermissions(folder,
                                 readOnly ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Where the keyboard's keys go: an open pop-up (a list of completions)
// takes them before the window's focused control.
QWidget *keyboardTarget()
{
    return QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyboardTarget(), key, modifiers);
}

// Types text as key presses, each where the keyboard is then.
void type(const QString &text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, keyboardTarget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, keyboardTarget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Clicks a button as the mouse does.
void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

QAbstractButton *boxButton(QWidget *w, QMessageBox::StandardButton which)
{
    return static_cast<QMessageBox *>(w)->button(which);
}

} // namespace

// How the taker answers the name window.
enum class NameAnswer {
    Mouse, // picks the name from the list, clicks into the password, clicks "Начать тест"
    Keyboard, // types the name, Tab, types the password, Enter
    Escape, // leaves without starting
};
Q_DECLARE_METATYPE(NameAnswer)

// How the taker answers when the reader closes with runs unwritten.
enum class CloseAnswer {
    MouseSave, // "Сохранить…", a folder chosen and its button clicked
    KeyboardSave, // Enter, the folder's path typed, Enter
    MouseDiscard, // "Не сохранять"
    KeyboardStay, // Escape: the reader stays open
    UnwritableThenAnother, // a folder that takes no files, its message, then another folder
    ChooserCancelled, // Escape in the chooser: asked again, then Escape
};
Q_DECLARE_METATYPE(CloseAnswer)

class TestResultsDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nameWindow_asksThePupilsOwnPassword_data();
    void nameWindow_asksThePupilsOwnPassword();
    void closing_offersToSaveTheRunsTheLogCouldNotTake_data();
    void closing_offersToSaveTheRunsTheLogCouldNotTake();

private:
    // One window the taker meets on the way: how it is found once it shows,
    // what it must be above, and what the taker does in it.
    struct Step {
        QString name;
        std::function<QWidget *()> find;
        std::function<void(QWidget *)> act;
        std::function<QList<const QWidget *>()> below = {}; // the reader's windows unless said
    };
    void start(const QByteArray &classJson, const QString &logPath);
    void meet(QList<Step> steps, QPointer<QWidget> previous = {});
    void takeTestToTheEnd(int test);
    QList<const QWidget *> reader() const;

    std::unique_ptr<XDisplay> m_display;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<AuthoringPassword> m_authoring;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Startup> m_startup;
    MainWindow *m_main = nullptr;
    QString m_readOnly; // a folder to make writable again
    QStringList m_met;
    QStringList m_wrong;
};

void TestResultsDesktop::initTestCase()
{
    // The reader's close is what is tested; the test goes on after it.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestResultsDesktop::init()
{
    m_display = std::make_unique<XDisplay>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_authoring = std::make_unique<AuthoringPassword>(*m_settings);
    m_met.clear();
    m_wrong.clear();
}

void TestResultsDesktop::cleanup()
{
    cancelPendingAnswers();
    // Nothing asks on the way out: the runs kept in memory are let go.
    if (m_startup && m_main) {
        m_main->removeEventFilter(m_startup->classResults());
    }
    m_startup.reset();
    m_main = nullptr;
    m_state.reset();
    if (!m_readOnly.isEmpty()) {
        setReadOnly(m_readOnly, false);
        m_readOnly.clear();
    }
    m_authoring.reset();
    m_settings.reset();
    m_dir.reset();
    m_display.reset();
}

// The reader on a copy of the sample book with the class's settings beside it.
void TestResultsDesktop::start(const QByteArray &classJson, const QString &logPath)
{
    const QString book = m_dir->filePath(QStringLiteral("book"));
    QVERIFY(copyFolder(QStringLiteral(ZORVO_SAMPLE_BOOK), book));
    if (!classJson.isEmpty()) {
        QFile file(QDir(book).filePath(QStringLiteral("class.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(classJson);
    }
    m_state = std::make_unique<AppState>();
    m_startup = std::make_unique<Startup>(*m_state, *m_authoring);
    Startup::Options options;
    options.bookDir = book;
    options.resultsLogPath = logPath;
    QVERIFY(m_startup->run(options));
    m_main = m_startup->mainWindow();
    m_main->showOnScreen();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    if (auto *splash = visible<SplashWindow>()) {
        QTRY_VERIFY_WITH_TIMEOUT(m_display->viewable(idOf(splash)), 10000);
        splash->hide(); // as a click on it does
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_display->active(), idOf(m_main), 10000);
    QTRY_VERIFY(m_main->isActiveWindow());
}

QList<const QWidget *> TestResultsDesktop::reader() const
{
    QList<const QWidget *> windows { m_main };
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<ResultsWindow *>(w) || qobject_cast<QuestionWindow *>(w)) {
            windows << w;
        }
    }
    return windows;
}

// Meets each window in turn: once it shows it must be on top of what it is
// shown over; then the taker acts. The next window is looked for before,
// as the action may open it inside a modal loop of its own.
void TestResultsDesktop::meet(QList<Step> steps, QPointer<QWidget> previous)
{
    if (steps.isEmpty()) {
        return;
    }
    const Step step = steps.takeFirst();
    auto *timer = new QTimer(&pendingAnswers());
    QObject::connect(timer, &QTimer::timeout, [this, timer, step, steps, previous] {
        QWidget *w = step.find();
        if (!w || (w == previous && previous->isVisible())) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        QString why;
        const QList<const QWidget *> below = step.below ? step.below() : reader();
        if (!QTest::qWaitFor([&] { return (why = whyNotOnTop(*m_display, w, below)).isEmpty(); }, 10000)) {
            m_wrong << step.name + QStringLiteral(": ") + why;
        }
        m_met << step.name;
        meet(steps, w);
        step.act(w);
    });
    timer->start(10);
}

void TestResultsDesktop::takeTestToTheEnd(int test)
{
    m_startup->testTaking()->openTestFromItem(test); // what a tree item linked to the test does
    QTRY_VERIFY_WITH_TIMEOUT(visible<QuestionWindow>(), 10000);
    auto *form = visible<QuestionWindow>();
    auto *results = m_startup->testTaking()->results();
    for (int guard = 0; guard < 50 && !results->isVisible(); ++guard) {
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
    QTRY_VERIFY_WITH_TIMEOUT(results->isVisible(), 10000);
}

void TestResultsDesktop::nameWindow_asksThePupilsOwnPassword_data()
{
    QTest::addColumn<NameAnswer>("answer");
    QTest::newRow("by mouse") << NameAnswer::Mouse;
    QTest::newRow("by keyboard") << NameAnswer::Keyboard;
    QTest::newRow("Escape") << NameAnswer::Escape;
}

void TestResultsDesktop::nameWindow_asksThePupilsOwnPassword()
{
    QFETCH(NameAnswer, answer);
    // Nothing listens at the address: a run would wait; none is sent here.
    start(R"({"askName": true, "names": ["Иванова Аня", "Петров Борис"],
              "results": "postgresql://127.0.0.3:9/results", "login": "per-taker"})",
          m_dir->filePath(QStringLiteral("results.sqlite")));
    if (QTest::currentTestFailed()) {
        return;
    }
    const QString name = QStringLiteral("Петров Борис");
    const QString password = QStringLiteral("мой пароль 7");
    QStringList hints;
    bool left = false;
    Step ask { QStringLiteral("name window"), [] { return visible<TakerNameWindow>(); },
               [&](QWidget *w) {
                   auto *window = static_cast<TakerNameWindow *>(w);
                   QPushButton *startButton = window->buttons()->button(QDialogButtonBox::Ok);
                   if (QApplication::focusWidget() != window->nameBox()) {
                       m_wrong << QStringLiteral("the keyboard is not in the name: ")
                               + windowName(QApplication::focusWidget());
                   }
                   if (!window->passwordEdit()->isVisible()) {
                       m_wrong << QStringLiteral("no password asked");
                   }
                   switch (answer) {
                   case NameAnswer::Mouse: {
                       click(startButton); // no name yet
                       hints << window->hintLabel()->text();
                       // The name from the class's list.
                       QComboBox *box = window->nameBox();
                       QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, box->height() / 2));
                       QAbstractItemView *list = box->view();
                       if (!QTest::qWaitFor([&] { return list->isVisible(); }, 5000)) {
                           m_wrong << QStringLiteral("the list of names does not open");
                           break;
                       }
                       if (blackShare(m_display->pixels(idOf(list->window()))) > 0.5) {
                           m_wrong << QStringLiteral("the list of names is black");
                       }
                       const QModelIndex row = list->model()->index(1, 0);
                       // The pointer goes to the name, then clicks it.
                       QTest::mouseMove(list->viewport(), list->visualRect(row).center());
                       QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
                       if (!QTest::qWaitFor([&] { return !list->isVisible(); }, 5000)) {
                           m_wrong << QStringLiteral("the list of names stays open");
                       }
                       click(startButton); // no password yet
                       hints << window->hintLabel()->text();
                       if (QApplication::focusWidget() != window->passwordEdit()) {
                           m_wrong << QStringLiteral("the keyboard is not in the password after its hint");
                       }
                       QTest::mouseClick(window->passwordEdit(), Qt::LeftButton);
                       typeText(window->passwordEdit(), password);
                       click(startButton);
                       break;
                   }
                   case NameAnswer::Keyboard:
                       type(name);
                       press(Qt::Key_Tab);
                       if (QApplication::focusWidget() != window->passwordEdit()) {
                           m_wrong << QStringLiteral("Tab from the name goes to ")
                                   + windowName(QApplication::focusWidget());
                       }
                       type(password);
                       press(Qt::Key_Return);
                       break;
                   case NameAnswer::Escape:
                       press(Qt::Key_Escape);
                       break;
                   }
                   left = QTest::qWaitFor([w] { return !w->isVisible(); }, 5000);
               },
               [this] { return QList<const QWidget *> { m_main }; } };
    meet({ ask });
    m_startup->testTaking()->openTestFromItem(1); // "Адреса и оборудование", as its tree item does
    QTRY_VERIFY_WITH_TIMEOUT(!m_met.isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(left, 10000);
    QVERIFY2(m_wrong.isEmpty(), qPrintable(m_wrong.join(QStringLiteral("; "))));
    ResultsDelivery *delivery = m_startup->classResults()->delivery();
    if (answer == NameAnswer::Escape) {
        QVERIFY(!m_startup->testTaking()->run()->running());
        QVERIFY(!visible<QuestionWindow>());
        QTRY_COMPARE_WITH_TIMEOUT(m_display->active(), idOf(m_main), 10000);
        QCOMPARE(delivery->destination().url.userName(), QString());
        return;
    }
    if (answer == NameAnswer::Mouse) {
        QCOMPARE(
            hints,
            QStringList({ QStringLiteral("Без имени тест не начнётся."), QStringLiteral("Введите свой пароль.") }));
    }
    // The pupil logs in as the pupil, with the password kept in memory only.
    QCOMPARE(m_startup->classResults()->takerName(), name);
    QCOMPARE(delivery->destination().url.userName(), name);
    QCOMPARE(delivery->destination().url.password(), password);
    // The run's first question comes up over it, with the keyboard.
    QTRY_VERIFY_WITH_TIMEOUT(visible<QuestionWindow>(), 10000);
    QuestionWindow *form = visible<QuestionWindow>();
    QString why;
    QVERIFY2(QTest::qWaitFor([&] { return (why = whyNotOnTop(*m_display, form, { m_main })).isEmpty(); }, 10000),
             qPrintable(QStringLiteral("question window: ") + why + QStringLiteral(" (the program has ")
                        + windowName(QApplication::activeWindow()) + QStringLiteral(" active)")));
}

void TestResultsDesktop::closing_offersToSaveTheRunsTheLogCouldNotTake_data()
{
    QTest::addColumn<CloseAnswer>("answer");
    QTest::newRow("saved by mouse") << CloseAnswer::MouseSave;
    QTest::newRow("saved by keyboard") << CloseAnswer::KeyboardSave;
    QTest::newRow("not saved") << CloseAnswer::MouseDiscard;
    QTest::newRow("Escape keeps the reader") << CloseAnswer::KeyboardStay;
    QTest::newRow("a folder that takes no files, then another") << CloseAnswer::UnwritableThenAnother;
    QTest::newRow("the chooser cancelled asks again") << CloseAnswer::ChooserCancelled;
}

void TestResultsDesktop::closing_offersToSaveTheRunsTheLogCouldNotTake()
{
    QFETCH(CloseAnswer, answer);
    // The log's folder takes no file: the run is kept in memory.
    const QString logFolder = m_dir->filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(logFolder));
    QVERIFY(setReadOnly(logFolder, true));
    m_readOnly = logFolder;
    const QString saved = m_dir->filePath(QStringLiteral("saved"));
    const QString refusing = m_dir->filePath(QStringLiteral("refusing"));
    QVERIFY(QDir().mkpath(saved));
    QVERIFY(QDir().mkpath(refusing));
    start({}, QDir(logFolder).filePath(QStringLiteral("results.sqlite")));
    if (QTest::currentTestFailed()) {
        return;
    }

    // The run's end says once that the log did not take it: every message
    // box is answered as it comes, so that a second one is counted.
    QStringList said;
    auto *answering = new QTimer(&pendingAnswers());
    QObject::connect(answering, &QTimer::timeout, [this, &said] {
        if (QMessageBox *box = visible<QMessageBox>()) {
            QString why;
            if (!QTest::qWaitFor([&] { return (why = whyNotOnTop(*m_display, box, reader())).isEmpty(); }, 10000)) {
                m_wrong << QStringLiteral("the log's message: ") + why;
            }
            said << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answering->start(10);
    takeTestToTheEnd(1);
    QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty() && !visible<QMessageBox>(), 10000);
    // Every message of the run's end was queued with the first: they are
    // all out once a later event is.
    bool later = false;
    QTimer::singleShot(0, this, [&later] { later = true; });
    QTRY_VERIFY(later);
    delete answering;
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(QStringLiteral("не записан в журнал")), qPrintable(said.first()));
    QVERIFY2(m_wrong.isEmpty(), qPrintable(m_wrong.join(QStringLiteral("; "))));
    const QList<RunRecord> kept = m_startup->classResults()->delivery()->unwrittenRuns();
    QCOMPARE(kept.size(), 1);
    // The results and then the list of tests are closed, back to the reader.
    m_startup->testTaking()->results()->close();
    QTRY_VERIFY_WITH_TIMEOUT(m_startup->testTaking()->organizer().isVisible(), 10000);
    m_startup->testTaking()->organizer().close();
    QTRY_COMPARE_WITH_TIMEOUT(m_display->active(), idOf(m_main), 10000);
    m_met.clear();

    const auto question = [this](const QString &name, std::function<void(QWidget *)> act) {
        return Step { name, [] { return visibleBox(QStringLiteral("не записаны на этом компьютере")); }, act,
                      [this] { return QList<const QWidget *> { m_main }; } };
    };
    const auto chooser = [this](const QString &name, std::function<void(QWidget *)> act) {
        return Step { name, [] { return visible<QFileDialog>(); }, act,
                      [this] { return QList<const QWidget *> { m_main }; } };
    };
    const auto chooseByMouse = [](const QString &folder) {
        return [folder](QWidget *w) {
            auto *dialog = static_cast<QFileDialog *>(w);
            auto *path = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QTest::mouseClick(path, Qt::LeftButton);
            path->selectAll();
            typeText(path, folder);
            click(dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open));
        };
    };
    QList<Step> steps;
    switch (answer) {
    case CloseAnswer::MouseSave:
        steps << question(QStringLiteral("question"), [](QWidget *w) { click(boxButton(w, QMessageBox::Yes)); })
              << chooser(QStringLiteral("chooser"), chooseByMouse(saved));
        break;
    case CloseAnswer::KeyboardSave:
        steps << question(QStringLiteral("question"), [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); })
              << chooser(QStringLiteral("chooser"), [saved](QWidget *) {
                     QWidget *field = QApplication::focusWidget();
                     QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                     typeText(field, saved);
                     QTest::keyClick(field, Qt::Key_Return);
                 });
        break;
    case CloseAnswer::MouseDiscard:
        steps << question(QStringLiteral("question"), [](QWidget *w) { click(boxButton(w, QMessageBox::No)); });
        break;
    case CloseAnswer::KeyboardStay:
        steps << question(QStringLiteral("question"), [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        break;
    case CloseAnswer::UnwritableThenAnother:
        QVERIFY(setReadOnly(refusing, true));
        steps << question(QStringLiteral("question"), [](QWidget *w) { click(boxButton(w, QMessageBox::Yes)); })
              << chooser(QStringLiteral("chooser"), chooseByMouse(refusing))
              << Step { QStringLiteral("error"),
                        [] { return visibleBox(QStringLiteral("Результаты не сохранены в папку")); },
                        [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); },
                        [this] { return QList<const QWidget *> { m_main }; } }
              << question(QStringLiteral("question again"), [](QWidget *w) { click(boxButton(w, QMessageBox::Yes)); })
              << chooser(QStringLiteral("chooser again"), chooseByMouse(saved));
        break;
    case CloseAnswer::ChooserCancelled:
        steps << question(QStringLiteral("question"), [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); })
              << chooser(QStringLiteral("chooser"),
                         [](QWidget *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); })
              << question(QStringLiteral("question again"), [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        break;
    }
    const qsizetype expected = steps.size();
    meet(steps);
    m_main->close();
    QTRY_COMPARE_WITH_TIMEOUT(m_met.size(), expected, 20000);
    QVERIFY2(m_wrong.isEmpty(), qPrintable(m_wrong.join(QStringLiteral("; "))));
    QTRY_VERIFY_WITH_TIMEOUT(!visible<QMessageBox>() && !visible<QFileDialog>(), 10000);
    if (answer == CloseAnswer::UnwritableThenAnother) {
        setReadOnly(refusing, false);
        QVERIFY(QDir(refusing).isEmpty());
    }

    const QStringList files = QDir(saved).entryList({ QStringLiteral("*.json") }, QDir::Files);
    const bool stays = answer == CloseAnswer::KeyboardStay || answer == CloseAnswer::ChooserCancelled;
    if (stays) {
        // The reader is still there, with the keyboard and the run.
        QVERIFY(m_main->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(m_display->active(), idOf(m_main), 10000);
        QCOMPARE(m_startup->classResults()->delivery()->unwrittenRuns(), kept);
        QVERIFY(files.isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->isVisible(), 10000);
    if (answer == CloseAnswer::MouseDiscard) {
        QVERIFY(files.isEmpty());
        return;
    }
    // One file for the run, as a shared results folder holds it.
    QCOMPARE(files, QStringList { kept.first().runId.toString(QUuid::WithoutBraces) + QStringLiteral(".json") });
    QCOMPARE(readRunsFromFolder(saved, QString()).runs, kept);
}

QTEST_MAIN(TestResultsDesktop)
#include "tst_resultsdesktop.moc"
