// A teacher's Moodle question bank on a desktop of its own (Xvfb with
// openbox): imported from the keyboard in the test editor opened from the
// tree menu, the book saved from the tree menu; then the book file read again
// in reading mode, the imported test taken and the score its answer key
// gives seen.

#include "bookbuilder.h"
#include "fakebrowser.h"
#include "modalhelper.h"
#include "xdisplay.h"

#include "book/bookfile.h"
#include "book/session.h"
#include "questions/organizer.h"
#include "questions/questionwindow.h"
#include "quiz/testpackage.h"
#include "shell/authoringpassword.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "testeditor/testediting.h"
#include "testeditor/testeditor.h"
#include "testrun/results.h"
#include "widgets/passworddialog.h"
#include "widgets/windowparts.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

using namespace zorvo;
using namespace zorvo::testing;
using K = ComponentKind;

namespace {

// Qt's list of top-level windows includes hidden ones, so a form is found before it is shown. The
// first match wins, in no order to rely on, which suits a class that has one window; null means
// there is none.
template<class W> W *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<W *>(w)) {
            return found;
        }
    }
    return nullptr;
}

// The name is compared exactly and the result is a plain QWidget. Callers cast it statically to
// Organizer, so the name they pass must belong to one.
QWidget *topLevelNamed(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name) {
            return w;
        }
    }
    return nullptr;
}

// A null point stands for the centre of the widget. QPoint(0, 0) is null as well, so the top left
// pixel itself cannot be asked for.
void click(QWidget *w, QPoint at = QPoint())
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

const QString BookDir = QStringLiteral("book");
// The file dialog's first showing reads the folder and the toolkit's
// settings, which under the sanitizers takes many seconds.
constexpr int SlowWindow = 60000;

} // namespace

// The members are destroyed from the last to the first. The startup therefore goes before the
// state and the authoring password it was given by reference, and the settings go before the
// folder that holds their file.
class TestTestImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { cancelPendingAnswers(); }
    void teacherImportsAMoodleBank_studentTakesIt();

private:
    bool start(bool editMode);
    void treeMenu(const char *item);
    bool hasKeyboard(const QWidget *w) const;
    void importTheBank();
    void takeTheTest();

    XDisplay m_display;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<AuthoringPassword> m_authoring;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Startup> m_startup;
    QString m_bank;
};

void TestTestImport::initTestCase()
{
    // Test mode moves the standard locations to separate test folders, away from the settings and
    // data of the user who runs this.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir(BookDir));
    // The book gets a root and one chapter but no test, so the single test found after the import
    // can only be the imported one.
    BookBuilder b;
    b.root(QStringLiteral("start.html")).item(QStringLiteral("Глава"), QStringLiteral("ch.html"));
    QVERIFY(saveBook(b.book(), b.package(), m_dir->filePath(BookDir + QStringLiteral("/bookconfig.ful"))));
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_authoring = std::make_unique<AuthoringPassword>(*m_settings);
    // The bank as the teacher exported it from Moodle, beside the book.
    m_bank = m_dir->filePath(QStringLiteral("арифметика.xml"));
    QVERIFY(QFile::copy(QStringLiteral(ZORVO_TEST_DATA_DIR "/banks/multichoice.xml"), m_bank));
}

// Called twice over the same book folder, first to edit and then to read. The state is built anew
// on each call, so the second run knows of the import only what the saved book file holds.
bool TestTestImport::start(bool editMode)
{
    // The old startup refers to the old state, so it has to go before the next line replaces that
    // state.
    m_startup.reset();
    m_state = std::make_unique<AppState>();
    m_startup = std::make_unique<Startup>(*m_state, *m_authoring);
    if (editMode) {
        // Queued before run(), because a modal dialog would hold run() until somebody answers it.
        // The password field is left as it is and Enter confirms it.
        answerNext<PasswordDialog>([](PasswordDialog *w) {
            QTest::keyClick(w->findChild<QLineEdit *>(QStringLiteral("PassEdit")), Qt::Key_Return);
        });
    }
    Startup::Options options;
    options.authoringMode = editMode;
    options.bookDir = m_dir->filePath(BookDir);
    options.browserFactory = [](QWidget *parent) { return new FakeBrowser(parent); };
    if (!m_startup->run(options)) {
        return false;
    }
    MainWindow *main = m_startup->mainWindow();
    main->show();
    return QTest::qWaitForWindowActive(main);
}

// The window manager has given the window the keyboard and the program
// knows it: keys go where the author types.
bool TestTestImport::hasKeyboard(const QWidget *w) const
{
    // The window manager's view and Qt's own arrive separately, so both are polled together, for
    // up to ten seconds, until they agree.
    return QTest::qWaitFor([&] { return m_display.active() == idOf(w) && w->isActiveWindow(); }, 10000);
}

// The right click lands 20 pixels from the left and bottom edges of the tree's viewport. A failed
// check leaves this helper but not its caller, which runs on.
void TestTestImport::treeMenu(const char *item)
{
    MainWindow *main = m_startup->mainWindow();
    QWidget *tree = main->themesList()->viewport();
    QTest::mouseClick(tree, Qt::RightButton, {}, QPoint(20, tree->height() - 20));
    QVERIFY(menuEntry(main->treePopupMenu(), item));
}

void TestTestImport::importTheBank()
{
    treeMenu("N13"); // "Редактор тестов"
    TestEditor &editor = m_startup->testEditing()->editor();
    QTRY_VERIFY(editor.isVisible());
    QVERIFY(hasKeyboard(&editor));

    // File, "Импорт…" by its letter, the file's name typed and Enter; the
    // report's OK by Enter. The item's letter runs the import, whose
    // windows are answered as they come.
    QMenu *file = editor.menuBar()->findChild<QMenu *>(QStringLiteral("File1"));
    QTest::keyClick(&editor, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    bool chose = false;
    QString report;
    answerNext<QFileDialog>(
        [&](QFileDialog *dialog) {
            chose = true;
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(m_bank);
            // Queued from inside the file dialog's answer and before Enter is sent, since that key
            // starts the import and the report may open before keyClick() returns.
            answerNext<QMessageBox>(
                [&](QMessageBox *box) {
                    report = box->text();
                    QTest::keyClick(box, Qt::Key_Return);
                },
                SlowWindow);
            QTest::keyClick(name, Qt::Key_Return);
        },
        SlowWindow);
    typeText(file, QStringLiteral("И"));
    // The report stays empty until the message box has been answered. The limit of 120 seconds
    // allows one SlowWindow for the file dialog and one for the report.
    QTRY_VERIFY_WITH_TIMEOUT(!report.isEmpty(), 2 * SlowWindow);
    QVERIFY(chose);
    QCOMPARE(report,
             QStringLiteral("арифметика.xml: добавлено тестов: 1, вопросов: 4.\nЗамечаний: 3 (подробности ниже)."));
    // The editor is itself modal. Its being the active modal widget again shows that the file
    // dialog and the report have both closed.
    QTRY_COMPARE(QApplication::activeModalWidget(), &editor);
    QCOMPARE(m_state->tests.tests.size(), 1);
    QCOMPARE(m_state->tests.tests[0].name.text(), QStringLiteral("Арифметика"));
    auto *organizer = static_cast<Organizer *>(topLevelNamed(QStringLiteral("testorganizer")));
    QCOMPARE(organizer->tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("тест 0 Арифметика"));

    QVERIFY(hasKeyboard(&editor)); // back from the report
    QTest::keyClick(&editor, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    typeText(file, QStringLiteral("x")); // "E&xit"
    QTRY_VERIFY(!editor.isVisible());
    MainWindow *main = m_startup->mainWindow();
    // The import has left the book modified. The mark going out after the save tells that the file
    // is written, which takeTheTest() needs because it reads the book from disk.
    QTRY_VERIFY(main->isWindowModified());
    treeMenu("N4"); // "Сохранить"
    QTRY_VERIFY(!main->isWindowModified());
}

void TestTestImport::takeTheTest()
{
    QVERIFY(start(false));
    QCOMPARE(m_state->tests.tests.size(), 1);
    click(m_startup->mainWindow()->control(MainControl::TestArea));
    auto *organizer = static_cast<Organizer *>(topLevelNamed(QStringLiteral("testorganizer")));
    QTRY_VERIFY(organizer->isVisible());
    QTreeWidget *tree = organizer->tree();
    QTreeWidgetItem *test = tree->topLevelItem(0)->child(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(test).center());
    click(organizer->startLink(), QPoint(3, 3));

    QuestionWindow *form = topLevel<QuestionWindow>();
    QTRY_VERIFY(form->isVisible());
    // The questions come in random order: each is known by its text. The
    // answers the student gives: right, right, wrong, right.
    const QList<std::pair<QString, QStringList>> answers = {
        { QStringLiteral("Сколько будет 2 + 2?"), { QStringLiteral("4") } },
        { QStringLiteral("Какие числа простые?"), { QStringLiteral("2"), QStringLiteral("3") } },
        { QStringLiteral("Что делится на 5?"), { QStringLiteral("11") } },
        { QStringLiteral("Выберите"), { QStringLiteral("AT&&T") } },
    };
    for (int position = 0; position < answers.size(); ++position) {
        // Without this wait the loop could still see the question just answered, or a window whose
        // controls are not yet made.
        QTRY_VERIFY(!m_state->run.nextQuestionPending && !form->testEdits().isEmpty()
                    && !form->testButtons().isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QString text = form->testEdits().first()->toPlainText();
        const auto found
            = std::find_if(answers.cbegin(), answers.cend(), [&](const auto &a) { return a.first == text; });
        QVERIFY2(found != answers.cend(), qPrintable(text));
        for (const QString &caption : found->second) {
            int record = -1;
            for (int i = 0; i < form->liveComponents().size(); ++i) {
                const ComponentRecord &r = form->liveComponents()[i];
                // The stored caption is compared, not the text as drawn, so a literal ampersand is
                // written doubled, as in "AT&&T".
                if ((r.kind() == K::CheckBox || r.kind() == K::RadioButton) && r.caption.text() == caption) {
                    record = i;
                }
            }
            QVERIFY2(record >= 0, qPrintable(caption));
            QWidget *box = form->controlOfRecord(record)->widget();
            // Six pixels from the left edge is where the box or radio mark sits; the centre of a
            // wide control could fall beyond its caption.
            click(box, QPoint(6, box->height() / 2));
            QTRY_VERIFY(form->liveComponents()[record].checked);
        }
        // The first button hands in the answer. After the fourth question it leads to the results
        // instead of another question.
        click(form->testButtons().first()->widget());
    }
    ResultsWindow *results = topLevel<ResultsWindow>();
    QTRY_VERIFY(results->isVisible());
    // Three right answers out of four give 3 / 4, the 75% shown below.
    QCOMPARE(std::count(m_state->run.positionCorrect.cbegin(), m_state->run.positionCorrect.cend(), true), 3);
    QCOMPARE(results->resultLabel()->text(), QStringLiteral("75%"));
}

void TestTestImport::teacherImportsAMoodleBank_studentTakesIt()
{
    QVERIFY(start(true));
    importTheBank();
    // A failed check inside importTheBank() returns from that method alone, so the failure is
    // asked for here before a book without the test is opened.
    if (QTest::currentTestFailed()) {
        return;
    }
    takeTheTest();
    m_startup.reset();
}

QTEST_MAIN(TestTestImport)
#include "tst_testimport.moc"
