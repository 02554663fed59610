#include "bookbuilder.h"
#include "fakebrowser.h"
#include "modalhelper.h"
#include "smalldisk.h"

#include "authoring/authoringwindows.h"
#include "authoring/itemdialog.h"
#include "book/bookfile.h"
#include "book/session.h"
#include "quiz/testpackage.h"
#include "shell/authoringpassword.h"
#include "shell/booktree.h"
#include "shell/lookcontrols.h"
#include "shell/mainwindow.h"
#include "shell/missingbook.h"
#include "shell/startup.h"
#include "widgets/messageboxes.h"
#include "widgets/passworddialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPasswordDigestor>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// Data rows carry these values as int, with -1 standing for a prompt that is not expected, so no
// enumerator may take a negative value.
enum class Answer { Ok, Cancel, Enter };

// What the helper saw and typed at one password prompt.
struct Prompt {
    // Input to the helper. Left empty, with the default Ok, it confirms an empty text, which gets
    // past start-up when no authoring password is set.
    QString typed;
    Answer answer = Answer::Ok;
    // Filled in by the helper when the window opens, so it is meaningful only after seen has
    // become true.
    QString caption;
    // Stays false if the window did not open, which lets a test arm an answer purely to prove that
    // no prompt came.
    bool seen = false;
};

// Answers the next password window; then() starts waiting for the one after.
void answerPassword(Prompt *prompt, std::function<void()> then = {})
{
    answerNext<PasswordDialog>([prompt, then](PasswordDialog *form) {
        if (then) {
            then();
        }
        prompt->seen = true;
        prompt->caption = form->findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->title();
        auto *edit = form->findChild<QLineEdit *>(QStringLiteral("PassEdit"));
        typeText(edit, prompt->typed);
        switch (prompt->answer) {
        case Answer::Ok:
            form->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
            break;
        case Answer::Cancel:
            form->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
            break;
        case Answer::Enter:
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        }
    });
}

// What a reader does in the box that says no book was found.
enum class BookChoice {
    Ok,
    Escape,
    Sample, // "Пример учебника"
    SampleByKeyboard, // Shift+Tab from "OK", then Space
    OpenWithBook, // "Открыть учебник…", a folder that holds a book
    OpenWithoutBook, // a folder without one: a message, and the box again
    OpenCancelled,
};

// What the reader saw of the box and what the box said on the way.
struct BookChoices {
    QList<BookChoice> steps;
    QString folderWithBook;
    QString folderWithoutBook;
    QString title;
    QString text;
    QStringList buttons;
    QString focusAtStart; // the control with the keyboard
    QStringList messages; // what the boxes over the box said
    bool chooserWasAFolderChooser = true;
};

// Answers the box once it shows, taking every step in it: each runs to its
// end (a chooser and its message closed again) before the next.
void answerMissingBook(BookChoices *choices)
{
    answerNext<MissingBookDialog>([choices](MissingBookDialog *dialog) {
        choices->title = dialog->windowTitle();
        choices->text = dialog->findChild<QLabel *>(QStringLiteral("MessageText"))->text();
        for (const QPushButton *b : dialog->findChildren<QPushButton *>()) {
            choices->buttons << b->text();
        }
        choices->focusAtStart = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        const auto button
            = [dialog](const char *name) { return dialog->findChild<QPushButton *>(QString::fromLatin1(name)); };
        const auto open = [&](const QString &folder) {
            answerNext<QFileDialog>([choices, folder](QFileDialog *chooser) {
                choices->chooserWasAFolderChooser &= chooser->fileMode() == QFileDialog::Directory;
                if (folder.isEmpty()) {
                    chooser->reject();
                } else {
                    acceptFileDialog(chooser, folder);
                }
            });
            answerNext<QMessageBox>([choices](QMessageBox *box) {
                choices->messages << box->windowTitle() + QLatin1Char(':') + box->text();
                box->button(QMessageBox::Ok)->click();
            });
            QTest::mouseClick(button("OpenBookButton"), Qt::LeftButton);
        };
        for (const BookChoice step : std::as_const(choices->steps)) {
            switch (step) {
            case BookChoice::Ok:
                QTest::mouseClick(button("OkButton"), Qt::LeftButton);
                break;
            case BookChoice::Escape:
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
                break;
            case BookChoice::Sample:
                QTest::mouseClick(button("SampleBookButton"), Qt::LeftButton);
                break;
            case BookChoice::SampleByKeyboard:
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Space);
                break;
            case BookChoice::OpenWithBook:
                open(choices->folderWithBook);
                break;
            case BookChoice::OpenWithoutBook:
                open(choices->folderWithoutBook);
                break;
            case BookChoice::OpenCancelled:
                open(QString());
                break;
            }
        }
    });
}

// Expected group box titles. They tell the two prompts apart, since both use the same window
// class.
const QString AuthoringPrompt = QStringLiteral("Введите пожалуйста пароль на вход в систему");
const QString BookPrompt = QStringLiteral("Введите пожалуйста пароль к файлу");

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readingMode_missingBook_saysWhereAndStops();
    void aboutBox_namesTheVersion();
    void readingMode_opensBookWithPasswordWithoutPrompt();
    void authoringMode_withoutBook_startsEmpty();
    void authoringMode_passwords_data();
    void authoringMode_passwords();
    void damagedBook_isReportedAndStartupGoesOn();
    void emptyBookFile_startsWithoutMessage();
    void authoringPassword_isStoredOnlyAsHash();
    void authoringPassword_hashesTheWholeText();
    void authoringPassword_refusesUnboundedRounds();
    void authoringPassword_olderHashIsMadeAnewAtTheNextEntry();
    void userSettings_areReadableByTheUserAlone();
    void savingOntoAFullDisk_saysSoAndKeepsTheBook();
    void passwordWindow_centresAndMasks();
    void passwordWindow_showsTheWholePrompt_data();
    void passwordWindow_showsTheWholePrompt();
    void packagePassword_isAskedOnlyWhileEditing_data();
    void packagePassword_isAskedOnlyWhileEditing();
    void testButtonTakesTests_testEditorEditsThem();
    // Showing the main window reads the user's settings, whose folder Qt
    // keeps for the process: these come after the settings' own test.
    void readingMode_asksForTheStartPageFirst();
    void authoringMode_treeMenuAddsAndDeletes();
    void readingMode_missingBook_offersToOpenOne_data();
    void readingMode_missingBook_offersToOpenOne();

private:
    bool start(bool authoringMode, const QString &sampleBookDir = {});

    // The members are declared in dependency order: settings live in the folder, the password uses
    // the settings, and start-up is built on the state and the password. Keep this order, so that
    // destruction in reverse stays valid too.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<AuthoringPassword> m_authoring;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Startup> m_startup;
};

void TestStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // An INI file inside the temporary folder keeps the passwords set here out of the settings of
    // whoever runs the tests.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_authoring = std::make_unique<AuthoringPassword>(*m_settings);
    m_state = std::make_unique<AppState>();
    m_startup = std::make_unique<Startup>(*m_state, *m_authoring);
}

void TestStartup::cleanup()
{
    // Comes first because pending handlers may still point at locals of the finished test, such as
    // a Prompt whose window did not open.
    cancelPendingAnswers();
    // From here the users go before what they use: start-up before state and password, password
    // before settings, and the folder last.
    m_startup.reset();
    m_state.reset();
    m_authoring.reset();
    m_settings.reset();
    m_dir.reset();
}

bool TestStartup::start(bool authoringMode, const QString &sampleBookDir)
{
    Startup::Options options;
    options.authoringMode = authoringMode;
    options.bookDir = m_dir->path() + QStringLiteral("/book");
    options.sampleBookDir = sampleBookDir;
    options.browserFactory = [](QWidget *parent) { return new FakeBrowser(parent); };
    return m_startup->run(options);
}

void TestStartup::readingMode_missingBook_saysWhereAndStops()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("book"));
    BookChoices choices;
    choices.steps = { BookChoice::Ok };
    answerMissingBook(&choices);
    QVERIFY(!start(false));
    QCOMPARE(choices.title, QStringLiteral("Information"));
    QCOMPARE(choices.text,
             QStringLiteral("Не найден конфигурационный файл ") + m_dir->path()
                 + QStringLiteral("/book/bookconfig.ful"));
    // No sample book here: "OK" and the folder chooser alone.
    QCOMPARE(choices.buttons, (QStringList { QStringLiteral("Открыть учебник…"), QStringLiteral("OK") }));
    QCOMPARE(choices.focusAtStart, QStringLiteral("OkButton"));
    QVERIFY(!m_startup->mainWindow());
    QVERIFY(QDir(m_dir->path() + QStringLiteral("/book")).isEmpty());
}

void TestStartup::readingMode_missingBook_offersToOpenOne_data()
{
    QTest::addColumn<QList<BookChoice>>("steps");
    QTest::addColumn<QString>("opened"); // the book's folder under the test's, or none
    QTest::addColumn<int>("messages"); // "no book in the folder chosen"
    using C = BookChoice;
    QTest::newRow("OK gives up") << QList { C::Ok } << QString() << 0;
    QTest::newRow("Escape gives up") << QList { C::Escape } << QString() << 0;
    QTest::newRow("the sample book") << QList { C::Sample } << "sample" << 0;
    QTest::newRow("the sample book by keyboard") << QList { C::SampleByKeyboard } << "sample" << 0;
    QTest::newRow("a folder with a book") << QList { C::OpenWithBook } << "other" << 0;
    QTest::newRow("a folder without one, then OK") << QList { C::OpenWithoutBook, C::Ok } << QString() << 1;
    QTest::newRow("a folder without one, then one with a book")
        << QList { C::OpenWithoutBook, C::OpenWithBook } << "other" << 1;
    QTest::newRow("the chooser cancelled, then the sample") << QList { C::OpenCancelled, C::Sample } << "sample" << 0;
    QTest::newRow("the chooser cancelled, then Escape") << QList { C::OpenCancelled, C::Escape } << QString() << 0;
}

void TestStartup::readingMode_missingBook_offersToOpenOne()
{
    QFETCH(QList<BookChoice>, steps);
    QFETCH(QString, opened);
    QFETCH(int, messages);
    QDir dir(m_dir->path());
    for (const char *name : { "book", "sample", "other", "empty" }) {
        QVERIFY(dir.mkdir(QString::fromLatin1(name)));
    }
    const auto save = [&](const char *folder, const QString &caption) {
        BookBuilder b;
        b.root(QStringLiteral("start.html")).item(caption, QStringLiteral("ch.html"));
        return saveBook(b.book(), b.package(),
                        dir.filePath(QString::fromLatin1(folder) + QStringLiteral("/bookconfig.ful")));
    };
    QVERIFY(save("sample", QStringLiteral("Пример")));
    QVERIFY(save("other", QStringLiteral("Другой")));

    BookChoices choices;
    choices.steps = steps;
    choices.folderWithBook = dir.filePath(QStringLiteral("other"));
    choices.folderWithoutBook = dir.filePath(QStringLiteral("empty"));
    answerMissingBook(&choices);
    QCOMPARE(start(false, dir.filePath(QStringLiteral("sample"))), !opened.isEmpty());
    QCOMPARE(
        choices.buttons,
        (QStringList { QStringLiteral("Открыть учебник…"), QStringLiteral("Пример учебника"), QStringLiteral("OK") }));
    QVERIFY(choices.chooserWasAFolderChooser);
    QStringList expected;
    for (int i = 0; i < messages; ++i) {
        expected << QStringLiteral("Information:В выбранной папке нет учебника.\nНе найден конфигурационный файл ")
                + dir.filePath(QStringLiteral("empty/bookconfig.ful"));
    }
    QCOMPARE(choices.messages, expected);
    if (opened.isEmpty()) {
        QVERIFY(!m_startup->mainWindow());
        return;
    }
    // The book chosen is the one read, and its folder the book's folder.
    QCOMPARE(m_state->session.bookDir, dir.filePath(opened) + QLatin1Char('/'));
    QCOMPARE(m_state->session.bookFileName, QStringLiteral("bookconfig.ful"));
    QVERIFY(m_state->book.loaded);
    QCOMPARE(m_state->book.tree[1].caption.text(),
             opened == QLatin1String("sample") ? QStringLiteral("Пример") : QStringLiteral("Другой"));
    QVERIFY(m_startup->mainWindow());
    QVERIFY(dir.entryList({}, QDir::Files).isEmpty());
}

void TestStartup::aboutBox_namesTheVersion()
{
    SeenBox box;
    answerNextBox(&box);
    showAboutBox();
    QVERIFY(box.seen);
    QCOMPARE(box.text.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Zorvo " ZORVO_PROJECT_VERSION " — электронный учебник с тестами"));
}

void TestStartup::readingMode_opensBookWithPasswordWithoutPrompt()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("book"));
    BookBuilder b;
    b.root(QStringLiteral("start.html"))
        .item(QStringLiteral("Глава"), QStringLiteral("ch.html"))
        .password(QStringLiteral("книга"));
    QVERIFY(saveBook(b.book(), b.package(), m_dir->filePath(QStringLiteral("book/bookconfig.ful"))));

    Prompt prompt;
    answerPassword(&prompt);
    QVERIFY(start(false));
    QVERIFY(!prompt.seen);
    QVERIFY(m_state->book.loaded);
    QCOMPARE(m_state->book.tree.size(), 2);
    QVERIFY(m_startup->mainWindow());
    QCOMPARE(m_startup->mainWindow()->windowTitle(), QStringLiteral("Электронный учебник"));
    QVERIFY(!m_state->session.authoringMode);
    QVERIFY(!m_state->session.editingTests);
}

void TestStartup::readingMode_asksForTheStartPageFirst()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("book"));
    BookBuilder b;
    b.root(QStringLiteral("start.html"))
        .item(QStringLiteral("Глава"), QStringLiteral("ch.html"))
        .subItem(1, QStringLiteral("Раздел"), QStringLiteral("s.html"));
    b.book().tree[1].state = StateOpen; // saved while open
    QVERIFY(saveBook(b.book(), b.package(), m_dir->filePath(QStringLiteral("book/bookconfig.ful"))));

    QVERIFY(start(false));
    // The page is on its way before the window is shown and the tree built;
    // the book reads with every list closed.
    auto *browser = static_cast<FakeBrowser *>(m_startup->mainWindow()->contentBrowser());
    const QUrl startPage = QUrl::fromLocalFile(m_dir->path() + QStringLiteral("/book/start.html"));
    QCOMPARE(browser->visited, QList<QUrl> { startPage });
    QVERIFY(!m_startup->tree()->row(1));
    QCOMPARE(m_state->book.tree[1].state, StateClosed);

    // Showing the window builds the tree and selects the start page's item,
    // without loading the page a second time.
    m_startup->mainWindow()->show();
    QVERIFY(m_startup->tree()->row(1));
    QCOMPARE(m_startup->tree()->currentItem, 0);
    QCOMPARE(browser->visited, QList<QUrl> { startPage });
}

void TestStartup::authoringMode_treeMenuAddsAndDeletes()
{
    Prompt prompt;
    answerPassword(&prompt);
    QVERIFY(start(true));
    MainWindow *form = m_startup->mainWindow();
    form->show();
    const auto command = [&](const char *name, int tag) {
        form->popupTreeMenu(QPoint(10, 10), tag);
        form->treePopupMenu()->hide();
        form->treePopupMenu()->findChild<QAction *>(QString::fromLatin1(name))->trigger();
    };
    // An add opens the item dialog; its "Ok" adds.
    ItemDialog &dialog = m_startup->authoring()->itemDialog();
    const auto confirm = [&] {
        QVERIFY(dialog.isVisible());
        dialog.findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
    };
    QSignalSpy changed(m_startup->tree(), &BookTree::bookChanged);
    command("N1", -1); // the first item of an empty book
    confirm();
    QCOMPARE(m_state->book.tree.size(), 2);
    command("N2", 1);
    confirm();
    QCOMPARE(m_state->book.tree.size(), 4);
    QCOMPARE(m_startup->tree()->top()->itemRows().size(), 2);
    command("N3", 3);
    QCOMPARE(m_state->book.tree.size(), 2);
    QCOMPARE(m_startup->tree()->currentItem, 1);
    QCOMPARE(changed.size(), 4); // the root made for the first item, then each command
}

void TestStartup::authoringMode_withoutBook_startsEmpty()
{
    Prompt prompt;
    answerPassword(&prompt);
    QVERIFY(start(true));
    QVERIFY(prompt.seen);
    QCOMPARE(prompt.caption, AuthoringPrompt);
    QVERIFY(m_state->session.authoringMode);
    QVERIFY(!m_state->book.loaded);
    QVERIFY(m_state->book.tree.isEmpty());
    QCOMPARE(m_state->session.bookFileName, QStringLiteral("bookconfig.ful"));
    QVERIFY(m_state->session.bookDir.endsWith(QLatin1String("/book/")));
}

// Each row gives the two stored passwords, what is typed and pressed at each prompt, and whether
// start-up should succeed. An answer2 of -1 means that no second prompt is to be answered.
void TestStartup::authoringMode_passwords_data()
{
    QTest::addColumn<QString>("authoringPassword");
    QTest::addColumn<QString>("bookPassword");
    QTest::addColumn<QString>("typed1");
    QTest::addColumn<int>("answer1");
    QTest::addColumn<QString>("typed2");
    QTest::addColumn<int>("answer2");
    QTest::addColumn<bool>("starts");

    // Converted to int so that the rows can use a plain int column, where -1 is possible too.
    const int ok = int(Answer::Ok), cancel = int(Answer::Cancel), enter = int(Answer::Enter);
    QTest::newRow("right authoring password") << "Секрет"
                                              << ""
                                              << "Секрет" << ok << "" << -1 << true;
    QTest::newRow("Enter confirms") << "Секрет"
                                    << ""
                                    << "Секрет" << enter << "" << -1 << true;
    QTest::newRow("wrong case") << "Секрет"
                                << ""
                                << "секрет" << ok << "" << -1 << false;
    // Proves that the typed text is compared as it stands, without trimming.
    QTest::newRow("trailing blank") << "Секрет"
                                    << ""
                                    << "Секрет " << ok << "" << -1 << false;
    // Cancelling drops "typed" and leaves the empty text from before, which matches when no
    // password is set.
    QTest::newRow("cancel, no password set") << ""
                                             << ""
                                             << "typed" << cancel << "" << -1 << true;
    // The right text was typed but not confirmed, so it does not count and the start is refused.
    QTest::newRow("cancel, password set") << "Секрет"
                                          << ""
                                          << "Секрет" << cancel << "" << -1 << false;
    QTest::newRow("right book password") << ""
                                         << "книга"
                                         << "" << ok << "книга" << ok << true;
    // Differs from the stored book password in the case of its first letter alone.
    QTest::newRow("wrong book password") << ""
                                         << "книга"
                                         << "" << ok << "Книга" << ok << false;
    // "Cancel" at the book prompt keeps the text confirmed at the first one.
    QTest::newRow("cancel book prompt, same text") << "общий"
                                                   << "общий"
                                                   << "общий" << ok << "x" << cancel << true;
    QTest::newRow("cancel book prompt, other text") << "один"
                                                    << "другой"
                                                    << "один" << ok << "" << cancel << false;
    // Characters outside Windows-1251 are told apart.
    QTest::newRow("right password outside Windows-1251") << "密码密码"
                                                         << ""
                                                         << "密码密码" << ok << "" << -1 << true;
    QTest::newRow("other characters outside Windows-1251") << "密码密码"
                                                           << ""
                                                           << "口令口令" << ok << "" << -1 << false;
}

void TestStartup::authoringMode_passwords()
{
    QFETCH(QString, authoringPassword);
    QFETCH(QString, bookPassword);
    QFETCH(QString, typed1);
    QFETCH(int, answer1);
    QFETCH(QString, typed2);
    QFETCH(int, answer2);
    QFETCH(bool, starts);

    m_authoring->set(authoringPassword);
    QDir(m_dir->path()).mkdir(QStringLiteral("book"));
    const QString bookPath = m_dir->filePath(QStringLiteral("book/bookconfig.ful"));
    BookBuilder b;
    b.root(QStringLiteral("start.html")).password(bookPassword);
    QVERIFY(saveBook(b.book(), b.package(), bookPath));
    QFile file(bookPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();

    Prompt first;
    first.typed = typed1;
    first.answer = Answer(answer1);
    Prompt second;
    second.typed = typed2;
    second.answer = Answer(answer2);
    answerPassword(&first, [&] {
        if (answer2 >= 0) {
            answerPassword(&second);
        }
    });
    SeenBox box;
    answerNextBox(&box);

    QCOMPARE(start(true), starts);
    QVERIFY(first.seen);
    QCOMPARE(first.caption, AuthoringPrompt);
    if (answer2 >= 0 && (first.answer == Answer::Cancel ? authoringPassword.isEmpty() : typed1 == authoringPassword)) {
        QVERIFY(second.seen);
        QCOMPARE(second.caption, BookPrompt);
    }
    if (!starts) {
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("Ошибочный пароль!"));
        QCOMPARE(box.caption, QStringLiteral("Error"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(!m_startup->mainWindow());
    } else {
        QVERIFY(m_startup->mainWindow());
        QTest::qWait(250);
        QVERIFY(!box.seen);
    }
    QVERIFY(file.seek(0));
    QCOMPARE(file.readAll(), before);
}

void TestStartup::damagedBook_isReportedAndStartupGoesOn()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("book"));
    BookBuilder b;
    b.root(QStringLiteral("start.html"))
        .item(QStringLiteral("Глава"), QStringLiteral("ch.html"))
        .password(QStringLiteral("pw"));
    QByteArray bytes = b.bytes();
    bytes[400] = char(bytes[400] ^ 0x10);
    QFile file(m_dir->filePath(QStringLiteral("book/bookconfig.ful")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Prompt prompt;
    answerPassword(&prompt);
    SeenBox box;
    answerNextBox(&box);
    QVERIFY(start(true));
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("Конфигурационный файл поврежден или изменен..."));
    QCOMPARE(box.caption, QStringLiteral("Error"));
    QVERIFY(!m_state->book.loaded);
    QVERIFY(m_state->book.tree.isEmpty());
    QVERIFY(m_state->session.bookPasswordAtStart.isEmpty()); // so no book password was asked
}

void TestStartup::emptyBookFile_startsWithoutMessage()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("book"));
    QFile file(m_dir->filePath(QStringLiteral("book/bookconfig.ful")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SeenBox box;
    answerNextBox(&box);
    QVERIFY(start(false));
    QTest::qWait(50);
    QVERIFY(!box.seen);
    QVERIFY(!m_state->book.loaded);
}

void TestStartup::authoringPassword_isStoredOnlyAsHash()
{
    QVERIFY(!m_authoring->isSet());
    // With no password set, the empty text is the one that matches.
    QVERIFY(m_authoring->matches(QString()));
    m_authoring->set(QStringLiteral("Пароль123"));
    QVERIFY(m_authoring->isSet());
    QVERIFY(m_authoring->matches(QStringLiteral("Пароль123")));
    QVERIFY(!m_authoring->matches(QStringLiteral("пароль123")));
    QVERIFY(!m_authoring->matches(QString()));

    QFile ini(m_settings->fileName());
    // Reads the file behind the settings object without calling sync(), so the check also relies
    // on set() having written its value out.
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    QVERIFY(stored.contains("pbkdf2-sha256"));
    // Looks for the plain text in both encodings, since the same password is 9 bytes in
    // Windows-1251 and 15 in UTF-8 and a leak in one would be missed by searching for the other.
    QVERIFY(!stored.contains(toCp1251(QStringLiteral("Пароль123"))));
    QVERIFY(!stored.contains(QStringLiteral("Пароль123").toUtf8()));

    // Setting an empty text removes the password instead of storing a hash of nothing.
    m_authoring->set(QString());
    QVERIFY(!m_authoring->isSet());
}

void TestStartup::authoringPassword_hashesTheWholeText()
{
    // Characters that Windows-1251 cannot hold all became "?" once.
    m_authoring->set(QStringLiteral("密码密码"));
    QVERIFY(m_authoring->matches(QStringLiteral("密码密码")));
    QVERIFY(!m_authoring->matches(QStringLiteral("口令口令")));
    // Would match if unencodable characters were replaced before hashing, as all four would turn
    // into question marks.
    QVERIFY(!m_authoring->matches(QStringLiteral("????")));
    m_authoring->set(QStringLiteral("Пароль"));
    QVERIFY(m_authoring->matches(QStringLiteral("Пароль")));
    // One letter short: a prefix of the password must not match.
    QVERIFY(!m_authoring->matches(QStringLiteral("Парол")));
}

void TestStartup::authoringPassword_refusesUnboundedRounds()
{
    m_authoring->set(QStringLiteral("a"));
    const QList<QByteArray> parts
        = m_settings->value(QStringLiteral("security/authoringPassword")).toByteArray().split('$');
    // The stored value has four fields separated by "$", with the number of rounds in the second.
    // The helper below indexes all four, so this check must precede it.
    QCOMPARE(parts.size(), 4);
    // Rewrites the stored value with another round count and leaves the other three fields as they
    // were, so a refusal can come from the count alone.
    const auto withRounds = [&](qint64 rounds) {
        m_settings->setValue(QStringLiteral("security/authoringPassword"),
                             QByteArray(parts[0] + '$' + QByteArray::number(rounds) + '$' + parts[2] + '$' + parts[3]));
    };
    // Above the bound the hash is refused at once, whatever it holds.
    QElapsedTimer timer;
    timer.start();
    // One above the bound, the largest signed 32-bit value, and a negative count.
    for (const qint64 rounds : { qint64(AuthoringPassword::MaxIterations) + 1, qint64(2147483647), qint64(-5) }) {
        withRounds(rounds);
        QVERIFY(!m_authoring->matches(QStringLiteral("a")));
    }
    // Covers all three attempts together. Actually running two thousand million rounds would take
    // far longer, so a quick finish shows that the count is checked before hashing.
    QVERIFY(timer.elapsed() < 2000);
    // With the original count back the password matches again, which proves that the refusals were
    // not caused by damage to the other fields.
    withRounds(parts[1].toLongLong());
    QVERIFY(m_authoring->matches(QStringLiteral("a")));
}

void TestStartup::authoringPassword_olderHashIsMadeAnewAtTheNextEntry()
{
    // A hash as an earlier version made it: 120,000 rounds.
    const QByteArray salt = "0123456789abcdef";
    const QByteArray old = "pbkdf2-sha256$120000$" + salt.toBase64() + '$'
        + QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, QByteArrayLiteral("Старый"), salt, 120000, 32)
              .toBase64();
    m_settings->setValue(QStringLiteral("security/authoringPassword"), old);
    QCOMPARE(m_authoring->storedIterations(), 120000);
    QVERIFY(!m_authoring->enter(QStringLiteral("старый")));
    QCOMPARE(m_settings->value(QStringLiteral("security/authoringPassword")).toByteArray(), old); // a miss keeps it
    QVERIFY(m_authoring->enter(QStringLiteral("Старый")));
    QCOMPARE(m_authoring->storedIterations(), AuthoringPassword::Iterations);
    QVERIFY(AuthoringPassword::Iterations >= 600000);
    QVERIFY(m_authoring->matches(QStringLiteral("Старый")));
    QVERIFY(!m_authoring->matches(QStringLiteral("старый")));
}

void TestStartup::userSettings_areReadableByTheUserAlone()
{
    // The user's settings folder, as the program finds it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
    const QString path = m_dir->filePath(QStringLiteral("config/zorvo/zorvo.ini"));
    // Gives the permission bits alone: a regular file's 0100600 masked with 0777 is 0600. A failed
    // stat gives -1, so a missing file cannot pass for one with no permissions.
    const auto mode = [&] {
        struct stat info { };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    {
        // The enclosing block destroys this object before the chmod below, so a late write of its
        // own cannot disturb the mode being tested.
        std::unique_ptr<QSettings> settings(AuthoringPassword::openUserSettings());
        QCOMPARE(settings->fileName(), path);
        // Already restricted before any password is stored, so the hash is at no point written to
        // a file open to others.
        QCOMPARE(mode(), 0600);
        AuthoringPassword(*settings).set(QStringLiteral("Секрет"));
        QCOMPARE(settings->status(), QSettings::NoError);
        QCOMPARE(mode(), 0600);
    }
    // A file left readable by others is closed to them on the next start.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    std::unique_ptr<QSettings> settings(AuthoringPassword::openUserSettings());
    QCOMPARE(mode(), 0600);
    QVERIFY(AuthoringPassword(*settings).matches(QStringLiteral("Секрет")));
    AuthoringPassword(*settings).set(QStringLiteral("Другой"));
    // Writing again after the repair must not bring the wider mode back.
    QCOMPARE(mode(), 0600);
}

void TestStartup::savingOntoAFullDisk_saysSoAndKeepsTheBook()
{
    SmallDisk disk(128 * 1024);
    if (!disk.isMounted()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    BookBuilder b;
    b.root(QStringLiteral("start.html")).item(QStringLiteral("Глава"), QStringLiteral("ch.html"));
    const QString path = disk.filePath(BookFileName);
    QVERIFY(saveBook(b.book(), b.package(), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();

    Startup::Options options;
    options.authoringMode = true;
    options.bookDir = disk.path();
    options.browserFactory = [](QWidget *parent) { return new FakeBrowser(parent); };
    Prompt prompt;
    answerPassword(&prompt);
    QVERIFY(m_startup->run(options));

    // The author adds a picture larger than the disk, then saves.
    m_state->book.pictures.append(checkerPicture(300, 300, 0xFF000000, 0xFFFFFFFF));
    SeenBox box;
    answerNextBox(&box);
    m_startup->mainWindow()->treePopupMenu()->findChild<QAction *>(QStringLiteral("N4"))->trigger();
    QVERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("Error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QDir::toNativeSeparators(path) + QStringLiteral(": ") + diskFullText());
    QVERIFY(file.seek(0));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList(BookFileName));
}

void TestStartup::passwordWindow_centresAndMasks()
{
    Session session;
    session.enteredPassword.setText(QStringLiteral("before"));
    PasswordDialog form(session);
    QSize screen;
    QPoint position;
    QString echoed;
    answerNext<PasswordDialog>([&](PasswordDialog *f) {
        screen = f->screen()->geometry().size();
        position = f->frameGeometry().topLeft();
        auto *edit = f->findChild<QLineEdit *>(QStringLiteral("PassEdit"));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        typeText(edit, QStringLiteral("abc"));
        f->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
    });
    QCOMPARE(form.ask(QStringLiteral("Запрос"), false).text(), QStringLiteral("before"));
    QCOMPARE(position, centredTopLeft(screen, form.frameGeometry().size()));
    QCOMPARE(form.findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->title(), QStringLiteral("Запрос"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Ввод пароля"));

    // A long answer is cut to 255 characters; the field is cleared on every show.
    answerNext<PasswordDialog>([](PasswordDialog *f) {
        auto *edit = f->findChild<QLineEdit *>(QStringLiteral("PassEdit"));
        QVERIFY(edit->text().isEmpty());
        edit->setText(QString(300, QLatin1Char('x')));
        QTest::keyClick(edit, Qt::Key_Enter);
    });
    QCOMPARE(int(form.ask(QStringLiteral("Запрос"), true).length), 255);

    QCOMPARE(centredTopLeft({ 1025, 769 }, { 303, 97 }), QPoint(512 - 152, 384 - 48));
    QCOMPARE(centredTopLeft({ 1027, 771 }, { 305, 99 }), QPoint(514 - 152, 386 - 50));
}

// Prompts of growing length, to cover both a title that fits the designed window and ones that may
// force it to widen.
void TestStartup::passwordWindow_showsTheWholePrompt_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::newRow("short") << QStringLiteral("Запрос");
    QTest::newRow("authoring") << AuthoringPrompt;
    QTest::newRow("book") << QStringLiteral("Введите пожалуйста пароль к файлу");
    QTest::newRow("longer still") << QStringLiteral(
        "Введите пожалуйста пароль пакета тестов, чтобы открыть его для правки");
}

void TestStartup::passwordWindow_showsTheWholePrompt()
{
    QFETCH(QString, prompt);
    Session session;
    PasswordDialog form(session);
    QRect window;
    QRect group;
    QRect edit;
    QRect cancel;
    int titleWidth = 0;
    answerNext<PasswordDialog>([&](PasswordDialog *f) {
        auto *box = f->findChild<QGroupBox *>(QStringLiteral("GroupBox1"));
        window = f->rect();
        group = box->geometry();
        edit = f->findChild<QLineEdit *>(QStringLiteral("PassEdit"))->geometry();
        cancel = f->findChild<QPushButton *>(QStringLiteral("CancelButton"))->geometry();
        titleWidth = box->fontMetrics().horizontalAdvance(box->title());
        f->reject();
    });
    form.ask(prompt, true);
    QVERIFY2(titleWidth + 16 <= group.width(), qPrintable(QString::number(titleWidth)));
    QVERIFY(window.contains(group) && window.contains(cancel));
    QCOMPARE(edit.width(), group.width() - 16); // the field fills the group as designed
    QCOMPARE(window.right() - cancel.right(), 303 - 291); // the buttons keep their place at the right
    QVERIFY(window.width() >= 303);
    QCOMPARE(window.height(), 97);
    if (titleWidth + 16 <= 289) {
        QCOMPARE(window.width(), 303); // a prompt that fits keeps the designed size
    }
}

// The last column is the number of tests that end up loaded: 1 when the package is accepted, 0
// when it is refused.
void TestStartup::packagePassword_isAskedOnlyWhileEditing_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("tests");
    QTest::newRow("taking: no prompt") << false << "" << int(Answer::Ok) << false << 1;
    QTest::newRow("editing: right") << true << "Пакет" << int(Answer::Enter) << true << 1;
    QTest::newRow("editing: wrong") << true << "пакет" << int(Answer::Ok) << true << 0;
    // The right text is typed and the session also holds it, yet the package is refused: here,
    // unlike at the book prompt, cancelling does not fall back on the earlier answer.
    QTest::newRow("editing: cancel") << true << "Пакет" << int(Answer::Cancel) << true << 0;
}

void TestStartup::packagePassword_isAskedOnlyWhileEditing()
{
    QFETCH(bool, editing);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, tests);

    TestPackage original = PackageBuilder()
                               .test(QStringLiteral("Т"))
                               .question(QStringLiteral("В"))
                               .password(QStringLiteral("Пакет"))
                               .package();
    const QString path = m_dir->filePath(QStringLiteral("тесты.qzm"));
    QVERIFY(saveTestPackage(original, path));

    Session session;
    session.editingTests = editing;
    session.enteredPassword.setText(QStringLiteral("Пакет")); // a fresh answer is asked for
    PasswordDialog window(session);
    Prompt prompt;
    prompt.typed = typed;
    prompt.answer = Answer(answer);
    answerPassword(&prompt);
    SeenBox box;
    answerNextBox(&box);

    TestPackage read;
    loadTestPackage(read, path, packageReadOptionsFor(session, window));
    QCOMPARE(prompt.seen, asked);
    if (asked) {
        QCOMPARE(prompt.caption, QStringLiteral("Введите пароль пакета тестов"));
    }
    QCOMPARE(read.tests.size(), tests);
    QCOMPARE(read.currentTest, -1);
    QTest::qWait(50);
    QVERIFY(!box.seen); // a wrong password is refused without a message
}

// The main window only reports its test button and the tree menu's test
// editor; start-up's test taking and editor decide what the test windows show.
void TestStartup::testButtonTakesTests_testEditorEditsThem()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("book"));
    BookBuilder b;
    b.root(QStringLiteral("start.html")).item(QStringLiteral("Глава"), QStringLiteral("ch.html"));
    QVERIFY(saveBook(b.book(), b.package(), m_dir->filePath(QStringLiteral("book/bookconfig.ful"))));
    QVERIFY(start(false));
    MainWindow *form = m_startup->mainWindow();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    m_state->session.editingTests = true;
    QTest::mouseClick(form->control(MainControl::TestArea), Qt::LeftButton);
    QVERIFY(!m_state->session.editingTests);
    QWidget *organizer = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("testorganizer")) {
            organizer = w;
        }
    }
    QVERIFY(organizer);
    QTRY_VERIFY(organizer->isVisible());
    QVERIFY(organizer->close());

    form->treePopupMenu()->findChild<QAction *>(QStringLiteral("N13"))->trigger();
    QVERIFY(m_state->session.editingTests);
}

// Runs the slots in the order they are declared, which the tests that show the main window depend
// on: they must stay after the one for the user's settings.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
