// The windows around the results of runs: the taker's name before a run, the
// name and the sheet on the results window, and the teacher's "Результаты".

#include "modalhelper.h"
#include "takingfixture.h"

#include "gradebook/classresults.h"
#include "gradebook/resultsbook.h"
#include "gradebook/takername.h"
#include "results/csv.h"
#include "results/delivery.h"
#include "results/resultslog.h"
#include "results/teacheraddress.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// A book folder with class.json, the test-taking windows and what keeps the results.
struct ResultsRig : TakingRig {
    QTemporaryDir dir;
    std::unique_ptr<ClassResults> keeper;
    QStringList messages;

    explicit ResultsRig(const QByteArray &classJson)
    {
        QFile file(dir.filePath(ClassSettingsFileName));
        file.open(QIODevice::WriteOnly);
        file.write(classJson);
        file.close();
        state->session.bookDir = dir.path() + QLatin1Char('/');
        state->book.settings.bookName.setText(QStringLiteral("Сети"));
        keeper = std::make_unique<ClassResults>(*state);
        keeper->setMessageSink([this](const QString &m) { messages << m; });
        keeper->start(logPath());
        keeper->attach(run(), *taking->runner(), TakingRig::results(), &organizer());
    }
    ~ResultsRig() { keeper.reset(); }
    QString logPath() const { return dir.filePath(QStringLiteral("log/results.sqlite")); }
};

void answerName(const QString &name, bool *sawTransient = nullptr, QWidget *owner = nullptr)
{
    answerNext<TakerNameWindow>([=](TakerNameWindow *w) {
        if (sawTransient) {
            *sawTransient = w->windowHandle() && owner && w->windowHandle()->transientParent() == owner->windowHandle();
        }
        QLineEdit *edit = w->nameBox()->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        if (!name.isEmpty()) {
            typeText(edit, name);
        }
        QTest::keyClick(edit, Qt::Key_Return);
        if (w->isVisible() && name.isEmpty()) {
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
}

QString pdfText(const QString &pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        return {};
    }
    QProcess p;
    p.start(tool, { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestGradebook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        QStandardPaths::setTestModeEnabled(true);
    }
    void cleanup() { cancelPendingAnswers(); }

    void name_askedBeforeEveryRunAndShownOnTheResults();
    void name_emptyIsRefusedAndCancelKeepsTheRunUnstarted();
    void name_notAskedWithoutAskName();
    void run_everyRunGoesToTheLogWithItsScores();
    void sheet_questionsOnlyWithTheTestsPassword();
    void resultsBook_tableSortsFiltersAndExports();
    void resultsBook_asksTheTeachersAddressOnce();
    void classJsonProblems_areSaidAndRunsStayLocal();
};

void TestGradebook::name_askedBeforeEveryRunAndShownOnTheResults()
{
    ResultsRig rig(R"({"askName": true, "names": ["Аня Иванова", "Борис"]})");
    bool transient = false;
    answerName(QStringLiteral("Аня Иванова"), &transient, &rig.organizer());
    QVERIFY(rig.start());
    QVERIFY(transient);
    QCOMPARE(rig.keeper->nameWindow()->nameBox()->count(), 2);
    QVERIFY(rig.form->close());
    QVERIFY(rig.results().isVisible());
    QCOMPARE(rig.results().group()->title(), QStringLiteral("Аня Иванова"));
    QVERIFY(rig.keeper->lastRun());
    QCOMPARE(rig.keeper->lastRun()->taker, QStringLiteral("Аня Иванова"));
    QCOMPARE(rig.keeper->lastRun()->ending, RunClosed);

    // The next run asks again, starting from the last name.
    rig.results().hide();
    answerNext<TakerNameWindow>([](TakerNameWindow *w) {
        QCOMPARE(w->nameBox()->currentText(), QStringLiteral("Аня Иванова"));
        w->nameBox()->setCurrentIndex(1);
        QTest::keyClick(w->nameBox(), Qt::Key_Return);
    });
    QVERIFY(rig.start());
    QVERIFY(rig.form->close());
    QCOMPARE(rig.results().group()->title(), QStringLiteral("Борис"));
    QCOMPARE(rig.keeper->log()->runs().size(), 2);
}

void TestGradebook::name_emptyIsRefusedAndCancelKeepsTheRunUnstarted()
{
    ResultsRig rig(R"({"askName": true})");
    bool refused = false;
    answerNext<TakerNameWindow>([&](TakerNameWindow *w) {
        w->nameBox()->setEditText(QStringLiteral("   \t"));
        w->buttons()->button(QDialogButtonBox::Ok)->click();
        refused = w->isVisible() && w->hintLabel()->isVisible();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(!rig.start());
    QVERIFY(refused);
    QVERIFY(!rig.run().running());
    QVERIFY(rig.organizer().isVisible()); // the taker is still at the list
    QCOMPARE(rig.keeper->log()->runs().size(), 0);
}

void TestGradebook::name_notAskedWithoutAskName()
{
    ResultsRig rig("{}");
    QVERIFY(rig.start());
    QVERIFY(!rig.keeper->nameWindow());
    QVERIFY(rig.form->close());
    QCOMPARE(rig.results().group()->title(), QString());
    QCOMPARE(rig.keeper->log()->runs().size(), 1);
    QCOMPARE(rig.keeper->log()->runs().first().taker, QString());
    QVERIFY(rig.messages.isEmpty());
}

void TestGradebook::run_everyRunGoesToTheLogWithItsScores()
{
    ResultsRig rig(R"({"askName": true})");
    answerName(QStringLiteral("Вера"));
    QVERIFY(rig.start());
    rig.choose(0);
    rig.choose(1); // both boxes: right
    rig.next();
    QVERIFY(rig.waitForNextQuestion());
    rig.choose(0); // the wrong radio button
    rig.next();
    QVERIFY(rig.waitForNextQuestion());
    rig.next();
    QVERIFY(rig.waitForNextQuestion());
    rig.next();
    QTRY_VERIFY(rig.results().isVisible());
    const QList<RunRecord> runs = rig.keeper->log()->runs();
    QCOMPARE(runs.size(), 1);
    const RunRecord &r = runs.first();
    QCOMPARE(r.taker, QStringLiteral("Вера"));
    QCOMPARE(r.bookName, QStringLiteral("Сети"));
    QCOMPARE(r.testName, QStringLiteral("Арифметика"));
    QCOMPARE(r.ending, RunFinished);
    QCOMPARE(r.maximum, 4);
    QCOMPARE(r.total, 3);
    QCOMPARE(r.percent, 75);
    QCOMPARE(r.answers[0].answer, QStringLiteral("11"));
    QCOMPARE(r.answers[1].answer, QStringLiteral("100"));
    QCOMPARE(r.answers[1].key, QStringLiteral("010"));
    QCOMPARE(r.answers[1].score, 0);
    QVERIFY(r.started <= r.ended);
    QVERIFY(!r.machine.isEmpty());
}

void TestGradebook::sheet_questionsOnlyWithTheTestsPassword()
{
    ResultsRig rig(R"({"askName": true})");
    rig.test().password.setText(QStringLiteral("секрет"));
    answerName(QStringLiteral("Гена"));
    answerNext<TestPasswordDialog>([](TestPasswordDialog *pass) {
        typeText(pass->passwordEdit(), QStringLiteral("секрет"));
        QTest::mouseClick(pass->okButton(), Qt::LeftButton);
    });
    QVERIFY(rig.start());
    QVERIFY(rig.form->close());
    QTRY_VERIFY(rig.results().isVisible());
    QVERIFY(rig.results().printLink()->isVisible());
    QVERIFY(rig.results().pdfLink()->isVisible());

    const QString wrong = rig.dir.filePath(QStringLiteral("wrong.pdf"));
    answerNext<TestPasswordDialog>([](TestPasswordDialog *pass) {
        typeText(pass->passwordEdit(), QStringLiteral("не тот"));
        QTest::mouseClick(pass->okButton(), Qt::LeftButton);
    });
    QVERIFY(rig.keeper->saveSheetPdf(wrong));
    const QString right = rig.dir.filePath(QStringLiteral("right.pdf"));
    answerNext<TestPasswordDialog>([](TestPasswordDialog *pass) {
        typeText(pass->passwordEdit(), QStringLiteral("секрет"));
        QTest::mouseClick(pass->okButton(), Qt::LeftButton);
    });
    QVERIFY(rig.keeper->saveSheetPdf(right));
    const QString without = pdfText(wrong);
    if (without.isEmpty()) {
        QSKIP("pdftotext (poppler-utils) is not installed");
    }
    QVERIFY2(without.contains(QStringLiteral("Гена")), qPrintable(without));
    QVERIFY(without.contains(QStringLiteral("Арифметика")));
    QVERIFY(without.contains(QStringLiteral("0 из 4")));
    QVERIFY(!without.contains(QStringLiteral("неправильно")));
    const QString with = pdfText(right);
    QVERIFY2(with.contains(QStringLiteral("неправильно")), qPrintable(with));
}

void TestGradebook::resultsBook_tableSortsFiltersAndExports()
{
    ResultsRig rig("{}");
    for (const QString &name : { QStringLiteral("Яна"), QStringLiteral("Аня"), QStringLiteral("Петров, Иван") }) {
        QVERIFY(rig.start());
        if (name == QStringLiteral("Аня")) {
            rig.choose(0);
            rig.choose(1);
            rig.next();
            QVERIFY(rig.waitForNextQuestion());
        }
        QVERIFY(rig.form->close());
        rig.results().hide();
        RunRecord r = *rig.keeper->lastRun();
        // Names as if typed: the log keeps what the run said.
        Q_UNUSED(r)
    }
    QCOMPARE(rig.keeper->log()->runs().size(), 3);
    TeacherAddress teacher(rig.dir.filePath(QStringLiteral("teacher.json")));
    ResultsBookWindow book(*rig.state, rig.keeper->settings(), rig.logPath(), teacher);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    book.reload();
    QCOMPARE(book.windowTitle(), QStringLiteral("Результаты"));
    QCOMPARE(book.table()->model()->rowCount(), 3);
    QVERIFY(book.statusLabel()->text().contains(QStringLiteral("Прохождений: 3")));
    QCOMPARE(book.testFilter()->count(), 1 + rig.state->tests.tests.size());

    // Sorting by the score, highest first.
    QHeaderView *header = book.table()->horizontalHeader();
    book.table()->sortByColumn(5, Qt::DescendingOrder);
    QCOMPARE(book.table()->model()->index(0, 5).data().toInt(), 1);
    QCOMPARE(header->sortIndicatorSection(), 5);

    book.testFilter()->setCurrentIndex(2); // test 1: none of these runs
    QCOMPARE(book.table()->model()->rowCount(), 0);
    book.testFilter()->setCurrentIndex(1);
    QCOMPARE(book.table()->model()->rowCount(), 3);
    book.takerFilter()->setText(QStringLiteral("zzz"));
    QCOMPARE(book.table()->model()->rowCount(), 0);
    book.takerFilter()->clear();

    const QString csv = rig.dir.filePath(QStringLiteral("runs.csv"));
    QVERIFY(book.exportCsv(csv));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = parseCsv(file.readAll());
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.first(), runColumnTitles());
    QCOMPARE(rows[1][5], QStringLiteral("1")); // in the table's order

    const QString pdf = rig.dir.filePath(QStringLiteral("class.pdf"));
    QVERIFY(book.saveClassSheetPdf(pdf));
    const QString text = pdfText(pdf);
    if (!text.isEmpty()) {
        QVERIFY2(text.contains(QStringLiteral("Доля правильных ответов")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Прохождений: 3")));
    }
}

void TestGradebook::resultsBook_asksTheTeachersAddressOnce()
{
    ResultsRig rig(R"({"results": "postgresql://class7:pupil@127.0.0.1:1/school"})");
    const QString shared = rig.dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    TeacherAddress teacher(rig.dir.filePath(QStringLiteral("cfg/teacher.json")));
    int asked = 0;
    answerNext<ResultsAddressWindow>([&](ResultsAddressWindow *w) {
        ++asked;
        // The class's address without its user and password.
        QCOMPARE(w->addressEdit()->text(), QStringLiteral("postgresql://127.0.0.1:1/school"));
        QVERIFY(w->userEdit()->text().isEmpty());
        QCOMPARE(w->passwordEdit()->echoMode(), QLineEdit::Password);
        w->addressEdit()->setText(shared);
        QTest::keyClick(w->addressEdit(), Qt::Key_Return);
    });
    ResultsBookWindow book(*rig.state, rig.keeper->settings(), rig.logPath(), teacher);
    book.show();
    book.reload();
    QCOMPARE(asked, 1);
    QCOMPARE(teacher.address(), shared);
    QVERIFY2(book.statusLabel()->text().contains(shared), qPrintable(book.statusLabel()->text()));
    book.reload();
    QCOMPARE(asked, 1);
    ResultsBookWindow again(*rig.state, rig.keeper->settings(), rig.logPath(), teacher);
    again.reload();
    QCOMPARE(asked, 1);
    QVERIFY(!again.statusLabel()->text().contains(QStringLiteral("pupil")));

    // Changing the address keeps the password unless a new one is typed.
    QVERIFY(teacher.setAddress(QStringLiteral("postgresql://teacher:old-secret@127.0.0.1:1/school")));
    answerNext<ResultsAddressWindow>([&](ResultsAddressWindow *w) {
        QCOMPARE(w->userEdit()->text(), QStringLiteral("teacher"));
        QVERIFY(w->passwordEdit()->text().isEmpty()); // never shown
        QVERIFY(!w->addressEdit()->text().contains(QStringLiteral("old-secret")));
        w->addressEdit()->setText(QStringLiteral("postgresql://127.0.0.1:2/school"));
        QTest::keyClick(w->addressEdit(), Qt::Key_Return);
    });
    again.changeAddress();
    QCOMPARE(teacher.address(), QStringLiteral("postgresql://teacher:old-secret@127.0.0.1:2/school"));
}

void TestGradebook::classJsonProblems_areSaidAndRunsStayLocal()
{
    ResultsRig rig(R"({"askName": "yes", "results": "ftp://x"})");
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY(rig.messages.first().contains(QStringLiteral("class.json")));
    QVERIFY(rig.messages.first().contains(QStringLiteral("askName")));
    QVERIFY(rig.messages.first().contains(QStringLiteral("results")));
    QCOMPARE(rig.keeper->delivery()->destination().kind, ResultsDestination::LocalOnly);
    QVERIFY(rig.start()); // no name asked: askName stays false
    QVERIFY(rig.form->close());
    QCOMPARE(rig.keeper->log()->runs().size(), 1);
}

QTEST_MAIN(TestGradebook)
#include "tst_gradebook.moc"
