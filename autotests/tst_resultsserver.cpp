// The class's results on a real PostgreSQL server: the tables and roles,
// sending runs exactly once, and what happens when the server is away,
// refuses, or dies in the middle of a send.

#include "classload.h"
#include "pgfixture.h"

#include "results/delivery.h"
#include "results/resultslog.h"

#include "booktool.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <barrier>
#include <cmath>
#include <functional>

#include <unistd.h>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// Builds a run whose parts agree with each other, because the server recomputes them and refuses a
// mismatch. With 20 questions, positions 0, 3, 6 up to 18 are answered wrong, which makes 7 wrong
// and 13 right: total 13, maximum 20, percent 65. The forgery tests start from these figures, so a
// change here shifts what their rows mean.
RunRecord sampleRun(const QString &taker, int questions = 20, const QString &book = SampleBook)
{
    RunRecord r;
    // A new id at each call, so two samples for the same taker are two different runs. A test that
    // wants a resend has to keep the record and send it again.
    r.runId = QUuid::createUuid();
    r.bookName = book;
    r.bookHash = SampleBookHash;
    r.testNumber = 1;
    // Cyrillic letters, a comma and double quotes go through JSON, SQL and the local log, and the
    // tests that compare whole records would show a character lost on the way.
    r.testName = QStringLiteral("Протоколы, \"TCP\"");
    r.taker = taker;
    r.machine = QStringLiteral("class-pc-07");
    // The quarter second is there for the whole-record comparisons, which fail if a store drops
    // milliseconds. The server refuses an end later than its own clock or earlier than the book's
    // registration, so this fixed day has to stay between the two.
    r.started = QDateTime(QDate(2026, 3, 2), QTime(9, 15, 0, 250), Qt::UTC);
    r.ended = r.started.addSecs(412);
    r.timeMode = TimeWholeTest;
    r.ending = RunFinished;
    for (int p = 0; p < questions; ++p) {
        // The second number runs backwards, 19 for position 0 and 0 for position 19, so swapping
        // position and question would show. The two choice strings are equal exactly where the
        // score is 1; p = 3 gives "10" against "01" and a score of 0.
        r.answers.append({ p, questions - 1 - p, QStringLiteral("вопрос %1").arg(p), QStringLiteral("10"),
                           p % 3 ? QStringLiteral("10") : QStringLiteral("01"), p % 3 ? 1 : 0 });
        r.total += p % 3 ? 1 : 0;
    }
    r.maximum = questions;
    // 100.0 * 13 / 20 gives 65. A run without questions counts as 100, which also keeps the
    // division away from zero.
    r.percent = questions ? int(std::nearbyint(100.0 * r.total / questions)) : 100;
    return r;
}

ResultsDestination serverAt(const QUrl &url)
{
    ResultsDestination d;
    d.kind = ResultsDestination::PostgreSql;
    d.url = url;
    return d;
}

// Waits until the delivery has nothing in flight.
bool settle(ResultsDelivery &delivery, int timeoutMs = 30000)
{
    // The wait keeps the event loop running, so the delivery can finish its work meanwhile. True
    // means that the try has ended, not that it succeeded: a refused or failed send settles too,
    // and callers look at unsentCount() to tell them apart. False means the time ran out.
    return QTest::qWaitFor([&] { return !delivery.sending(); }, timeoutMs);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the ending. Many checks count whole tables and expect exact
// numbers, so each test relies on a TestDatabase of its own that holds no other runs.
class TestResultsServer : public QObject {
    Q_OBJECT

private slots:
    void init_makesTablesAndRolesThatLimitEachSide();
    void send_eachRunArrivesOnceWithAllItsAnswers();
    void send_thirtyReadersAtTheSameMoment();
    void delivery_serverStoppedKeepsRunsAndSendsThemOnceWhenBack();
    void delivery_serverKilledInTheMiddleLeavesNoHalfRun();
    void delivery_refusalsSayWhyAndLoseNothing_data();
    void delivery_refusalsSayWhyAndLoseNothing();
    void tool_resultsAndInitOnTheServer();
    void tool_asksForAPasswordOnlyWhenTheServerAsks_data();
    void tool_asksForAPasswordOnlyWhenTheServerAsks();
    void submit_forgedRunsAreRefusedWithAReason_data();
    void submit_forgedRunsAreRefusedWithAReason();
    void submit_theServerSetsTheReceiptAndTheLoginItself();
    void delivery_aRefusedRunWaitsAsideWhileTheOthersGo();
    void perTaker_eachPupilSubmitsOnlyAsThemselves();
    void load_aClassThroughARestartSendsEveryRunOnce();
};

using Forgery = std::function<void(RunRecord &)>;
// Lets a QVariant hold the function, so a data row can carry the change to a run itself and QFETCH
// can hand it to the test.
Q_DECLARE_METATYPE(Forgery)

void TestResultsServer::init_makesTablesAndRolesThatLimitEachSide()
{
    ZORVO_NEED_SERVER();
    // Three logins are told apart from here on: admin makes the tables, reader hands in runs,
    // teacher reads them.
    TestDatabase db;
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    QCOMPARE(initServer(db.admin), QString()); // a second time changes nothing

    // The reader adds, and reads or changes nothing.
    const RunRecord run = sampleRun(QStringLiteral("Аня"));
    PostgresSender reader(db.reader);
    QCOMPARE(reader.check(), QString());
    QVERIFY(reader.send(run).sent);
    const QString id = run.runId.toString(QUuid::WithoutBraces);
    // The row names a run that exists and a position outside its 0 to 19, so neither a missing run
    // nor a position already taken can be what stops the insert.
    const QString answerRow = QStringLiteral("('%1', 99, 0, 'q', '1', '1', 1)").arg(id);
    // Each statement goes in a call of its own, so the failure of one can't hide that another was
    // let through. adminExec logs in with the address it is given, here the reader's, and returns
    // an empty text on success; a text that isn't empty is what the test wants.
    for (const QString &sql : QStringList {
             QStringLiteral("SELECT count(*) FROM zorvo.runs"), QStringLiteral("UPDATE zorvo.runs SET total = 99"),
             QStringLiteral("DELETE FROM zorvo.answers"), QStringLiteral("TRUNCATE zorvo.runs CASCADE"),
             QStringLiteral("COPY zorvo.runs TO STDOUT"), QStringLiteral("SELECT * FROM zorvo.books"),
             QString(QStringLiteral("INSERT INTO zorvo.answers VALUES ") + answerRow),
             QStringLiteral("SELECT zorvo.run_text('{}'::jsonb, 'a', 1)") }) {
        QVERIFY2(!adminExec(db.reader, db.name, { sql }).isEmpty(), qPrintable(sql));
    }
    // Still the 20 answers of the one run: the DELETE took none away and the INSERT added none.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.answers")), 20);
    // The teacher reads, and adds nothing.
    const RunsRead read = readRunsFromServer(db.teacher, QString());
    // The empty book name in the read sets no limit to one book, so the single run sent above has
    // to come back.
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.runs.size(), 1);
    QVERIFY(!PostgresSender(db.teacher).send(sampleRun(QStringLiteral("Чужой"))).sent);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs WHERE run_id = '%1'").arg(id)), 1);
}

// Sends one run twice and reads it back as the teacher. The second send goes through a fresh
// PostgresSender, so nothing the first one remembers can be what prevents the double.
void TestResultsServer::send_eachRunArrivesOnceWithAllItsAnswers()
{
    ZORVO_NEED_SERVER();
    TestDatabase db;
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    // The apostrophe would end an SQL string and the double quotes a JSON one, so this name
    // arrives whole only if it is passed as data at both steps.
    const RunRecord run = sampleRun(QStringLiteral("O'Brien, \"Боб\""));
    PostgresSender sender(db.reader);
    const SendOutcome first = sender.send(run);
    QVERIFY2(first.sent, qPrintable(first.message));
    // The same answer for a run that is there already: nobody learns which runs exist.
    const SendOutcome again = PostgresSender(db.reader).send(run);
    // A resend has to count as success. After a lost reply the reader can't know whether the run
    // arrived, and it would keep the run waiting for ever if the second try were reported as a
    // failure.
    QVERIFY(again.sent);
    QCOMPARE(again.duplicate, first.duplicate);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs")), 1);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.answers")), 20);

    const RunsRead read = readRunsFromServer(db.teacher, run.bookName);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.runs.size(), 1);
    // Compares the whole record, with times, texts and the answers in their order, so a field that
    // is stored but read back differently fails here.
    QCOMPARE(read.runs.first(), run);
    QCOMPARE(readRunsFromServer(db.teacher, QStringLiteral("Другая книга")).runs.size(), 0);
}

// Runs the same thirty records through two kinds of crowding: first thirty deliveries, each with a
// log of its own, then thirty bare senders on threads that repeat those runs. The first part shows
// that none is lost, the second that none is doubled.
void TestResultsServer::send_thirtyReadersAtTheSameMoment()
{
    ZORVO_NEED_SERVER();
    TestDatabase db;
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    constexpr int Readers = 30;
    QTemporaryDir logs;
    // The logs are declared before the deliveries built on them, so the deliveries are destroyed
    // first. Holding both by pointer keeps each log at its address while the vectors grow.
    std::vector<std::unique_ptr<ResultsLog>> logList;
    std::vector<std::unique_ptr<ResultsDelivery>> deliveries;
    QList<RunRecord> runs;
    for (int i = 0; i < Readers; ++i) {
        logList.push_back(std::make_unique<ResultsLog>(logs.filePath(QStringLiteral("log%1.sqlite").arg(i))));
        QVERIFY(logList.back()->open());
        deliveries.push_back(std::make_unique<ResultsDelivery>(*logList.back(), serverAt(db.reader)));
        runs.append(sampleRun(QStringLiteral("Ученик %1").arg(i)));
    }
    // Every sender connected, so the runs leave together.
    for (auto &d : deliveries) {
        d->start();
    }
    for (auto &d : deliveries) {
        QVERIFY(settle(*d));
    }
    for (int i = 0; i < Readers; ++i) {
        // Nothing waits between these calls, so the thirty runs are handed over before the first
        // one is waited for. Settling inside this loop would turn the crowd into a queue.
        deliveries[i]->record(runs[i]);
    }
    for (int i = 0; i < Readers; ++i) {
        // The 30 seconds hold for each delivery, not for the loop as a whole. The others go on
        // working while one is waited for, so later rounds usually find 0 at once.
        QTRY_COMPARE_WITH_TIMEOUT(deliveries[i]->unsentCount(), 0, 30000);
    }
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs")), Readers);
    // Thirty rows alone could hide one pupil stored twice and another missing; thirty different
    // names can't.
    QCOMPARE(db.count(QStringLiteral("SELECT count(DISTINCT taker) FROM zorvo.runs")), Readers);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.answers")), Readers * 20);
    // The sum of 600 answers would also come out if one run had 19 and another 21. Grouping by run
    // asks for 20 answers reaching from position 0 to 19 in each of them.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM (SELECT run_id FROM zorvo.answers GROUP BY run_id "
                                     "HAVING count(*) = 20 AND min(position) = 0 AND max(position) = 19) full_runs")),
             Readers);

    // The same thirty again, from threads of their own at one moment: no run twice.
    std::barrier gate(Readers);
    // Counts successes from several threads at once, so it has to be atomic; a plain int could
    // lose an increment.
    std::atomic<int> sent { 0 };
    QList<QThread *> threads;
    for (int i = 0; i < Readers; ++i) {
        // The thread borrows the gate, the counter, the runs and the database by reference, so
        // these must outlive it, which is why the threads are waited for below.
        threads << QThread::create([&, i] {
            PostgresSender sender(db.reader);
            // Connects before the gate, so that the time for logging in doesn't spread the sends
            // out. The gate opens only when all thirty have arrived: an early return put above it
            // would leave the others waiting.
            sender.check();
            gate.arrive_and_wait();
            if (sender.send(runs[i]).sent) {
                ++sent;
            }
        });
        threads.last()->start();
    }
    for (QThread *t : threads) {
        QVERIFY(t->wait(60000));
        delete t;
    }
    // Thirty successes although the runs were already there, since a resend is answered like a
    // first send. The row count below shows that nothing was added.
    QCOMPARE(sent.load(), Readers);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs")), Readers);
}

// Follows a delivery through one sent run, two runs recorded while the server is away, and its
// return. It needs a PrivateServer because the server is stopped and started again, which tests
// sharing one would feel.
void TestResultsServer::delivery_serverStoppedKeepsRunsAndSendsThemOnceWhenBack()
{
    ZORVO_NEED_SERVER();
    PrivateServer server;
    QVERIFY2(server.error.isEmpty(), qPrintable(server.error));
    TestDatabase db(server.url);
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("results.sqlite"));
    QList<RunRecord> runs
        = { sampleRun(QStringLiteral("Аня")), sampleRun(QStringLiteral("Борис")), sampleRun(QStringLiteral("Вера")) };
    {
        ResultsLog log(logPath);
        QVERIFY(log.open());
        ResultsDelivery delivery(log, serverAt(db.reader));
        // Short delays, so that the retry after the restart falls well inside the 20 seconds
        // allowed below.
        delivery.setRetryDelays(300, 1000);
        QSignalSpy problems(&delivery, &ResultsDelivery::problem);
        QVERIFY(delivery.record(runs[0]));
        QVERIFY(settle(delivery));
        QCOMPARE(delivery.unsentCount(), 0);
        QVERIFY(!delivery.retryScheduled()); // nothing waits: no timer

        QVERIFY(server.stop());
        QVERIFY(delivery.record(runs[1]));
        QVERIFY(settle(delivery));
        QVERIFY(delivery.record(runs[2]));
        QVERIFY(settle(delivery));
        // The first run is already gone, so 2 means that both runs recorded during the outage are
        // waiting. Each settle() above let a failed try end, which makes the single problem below
        // the result of more than one failure.
        QCOMPARE(delivery.unsentCount(), 2);
        QVERIFY(delivery.retryScheduled());
        QCOMPARE(problems.size(), 1); // said once, not at every try
        QVERIFY(!problems.first().first().toString().contains(db.reader.password()));

        QVERIFY(server.restart());
        // Nothing calls the delivery between the restart and this wait, so the timer it set itself
        // has to do the sending.
        QTRY_COMPARE_WITH_TIMEOUT(delivery.unsentCount(), 0, 20000);
        QVERIFY(settle(delivery));
        QVERIFY(!delivery.retryScheduled());
    }
    // The next start finds nothing to send and sends nothing twice.
    ResultsLog log(logPath);
    // The first log and delivery ended with the block above, so this opens the same file as a
    // newly started program would.
    QVERIFY(log.open());
    ResultsDelivery next(log, serverAt(db.reader));
    next.start();
    QVERIFY(settle(next));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs")), 3);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.answers")), 60);
    // The local log still holds the three runs after they were sent. Being sent takes a run off
    // the waiting list, not out of the log.
    QCOMPARE(log.runs().size(), 3);
}

// Brings the send to a known point inside its transaction with a table lock, and kills the server
// there. Without the lock the kill would nearly always come before or after the send, and the test
// would pass without testing it.
void TestResultsServer::delivery_serverKilledInTheMiddleLeavesNoHalfRun()
{
    ZORVO_NEED_SERVER();
    PrivateServer server;
    QVERIFY2(server.error.isEmpty(), qPrintable(server.error));
    TestDatabase db(server.url);
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    QTemporaryDir dir;
    ResultsLog log(dir.filePath(QStringLiteral("results.sqlite")));
    QVERIFY(log.open());
    ResultsDelivery delivery(log, serverAt(db.reader));
    delivery.setRetryDelays(200, 500);
    const RunRecord run = sampleRun(QStringLiteral("Аня"));

    // The answers' table held by another session: the run's row goes in,
    // its answers wait; then the server dies.
    QString error;
    // A second session, whose lock lasts as long as its open transaction. ACCESS EXCLUSIVE
    // conflicts with every other lock mode, so the insert into the answers has to wait.
    const std::unique_ptr<ServerConnection> holder = connectServer(db.admin, error);
    QVERIFY2(holder, qPrintable(error));
    {
        QVERIFY(holder->exec(QStringLiteral("BEGIN")).ok);
        QVERIFY(holder->exec(QStringLiteral("LOCK TABLE zorvo.answers IN ACCESS EXCLUSIVE MODE")).ok);
        QVERIFY(delivery.record(run));
        // Polling needs a session outside the holder's transaction: PostgreSQL shows the same
        // picture of pg_stat_activity throughout one transaction, so the holder could go on seeing
        // the state of its first look.
        const std::unique_ptr<ServerConnection> watcher = connectServer(db.admin, error);
        QVERIFY2(watcher, qPrintable(error));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const ServerResult r = watcher->exec(QStringLiteral(
                    "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'zorvo' AND wait_event_type = "
                    "'Lock'"));
                // Looks for exactly one session named zorvo that waits for a lock, which is the
                // delivery's. Values arrive as text, and value(0) gives an empty one if no row
                // came, so a failed query simply means another round.
                return r.ok && r.rows.value(0).value(0) == QLatin1String("1");
            },
            20000));
        // Comes only after the wait has been seen, so the server surely dies with the run's
        // transaction open.
        QVERIFY(server.run(QStringLiteral("kill")).isEmpty() && server.error.isEmpty());
    }
    QVERIFY(settle(delivery));
    QCOMPARE(delivery.unsentCount(), 1);
    // What counts as unsent is kept for each destination, so the log has to be asked with this
    // delivery's key.
    const QList<RunRecord> kept = log.unsent(delivery.destinationKey());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first(), run); // whole in the local log

    QVERIFY(server.restart());
    QTRY_COMPARE_WITH_TIMEOUT(delivery.unsentCount(), 0, 20000);
    // One run with 20 answers: the row written before the kill vanished with its transaction, so
    // the retry under the same id neither met a leftover nor stored a run without answers.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs")), 1);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.answers")), 20);
}

// Each row names a way to fail, the words that must all occur in the message, and words that
// belong to a different failure. The last column catches a message that blames the connection when
// the login was refused, or the other way round.
void TestResultsServer::delivery_refusalsSayWhyAndLoseNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("notSaid"); // the words of another kind of failure
    QTest::newRow("wrong password") << "password"
                                    << QStringList { QStringLiteral("отказал во входе"),
                                                     QStringLiteral("password authentication failed"),
                                                     QStringLiteral("class.json") }
                                    << "нет связи";
    QTest::newRow("no server at the address")
        << "nowhere" << QStringList { QStringLiteral("нет связи с сервером") } << "отказал во входе";
    QTest::newRow("no tables") << "no tables" << QStringList { QStringLiteral("zorvo.submit_run") } << "нет связи";
    QTest::newRow("tables of an earlier version")
        << "columns" << QStringList { QStringLiteral("results-init") } << "нет связи";
    QTest::newRow("read-only shared folder")
        << "folder" << QStringList { QStringLiteral("нельзя записывать") } << "отказал во входе";
}

// Makes the failure the row names, records one run and checks the message, the waiting run and the
// planned retry. For the folder and the missing tables it then mends the cause and lets a new
// delivery send the kept run.
void TestResultsServer::delivery_refusalsSayWhyAndLoseNothing()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, said);
    QFETCH(QString, notSaid);
    QTemporaryDir dir;
    ResultsDestination destination;
    std::unique_ptr<TestDatabase> db;
    const QString secret = QStringLiteral("s3cret-пароль");
    if (kind == QLatin1String("folder")) {
        destination.kind = ResultsDestination::Folder;
        destination.folder = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(destination.folder));
        if (geteuid() == 0) {
            // Root writes into any folder that is only read-only by its mode.
            QCOMPARE(QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), destination.folder }), 0);
        } else {
            // Reading and entering stay allowed and writing doesn't, so the folder is found but
            // can't take the file.
            QFile::setPermissions(destination.folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    } else {
        // Asked for in this branch and not at the top, since the folder case needs no server.
        ZORVO_NEED_SERVER();
        // With false the database starts without tables. "no tables" leaves it so, and "columns"
        // then builds a cut-down schema that has the tables and the grants but no submit_run
        // function.
        db = std::make_unique<TestDatabase>(testServerUrl(),
                                            kind != QLatin1String("no tables") && kind != QLatin1String("columns"));
        QVERIFY2(db->error.isEmpty(), qPrintable(db->error));
        QUrl url = db->reader;
        if (kind == QLatin1String("password")) {
            url.setPassword(secret);
        } else if (kind == QLatin1String("nowhere")) {
            // Name lookups leave this machine, so an address where nothing listens.
            url.setHost(QStringLiteral("127.0.0.3"));
        } else if (kind == QLatin1String("columns")) {
            QCOMPARE(adminExec(db->admin, db->name,
                               { QStringLiteral("CREATE SCHEMA zorvo"),
                                 QStringLiteral("CREATE TABLE zorvo.runs (run_id uuid, taker text)"),
                                 QStringLiteral("CREATE TABLE zorvo.answers (run_id uuid)"),
                                 QStringLiteral("GRANT USAGE ON SCHEMA zorvo TO zorvo_submit"),
                                 QStringLiteral("GRANT INSERT ON zorvo.runs, zorvo.answers TO zorvo_submit") }),
                     QString());
        }
        destination = serverAt(url);
    }
    ResultsLog log(dir.filePath(QStringLiteral("results.sqlite")));
    QVERIFY(log.open());
    {
        ResultsDelivery delivery(log, destination);
        // Delays this long keep a second try out of the test, so exactly one problem can be
        // expected while the retry is still pending.
        delivery.setRetryDelays(60000, 60000);
        QSignalSpy problems(&delivery, &ResultsDelivery::problem);
        const RunRecord run = sampleRun(QStringLiteral("Аня"));
        QVERIFY(delivery.record(run));
        QVERIFY(settle(delivery));
        QCOMPARE(problems.size(), 1);
        const QString message = problems.first().first().toString();
        for (const QString &words : std::as_const(said)) {
            QVERIFY2(message.contains(words), qPrintable(message));
        }
        QVERIFY2(!message.contains(notSaid), qPrintable(message));
        QVERIFY2(!message.contains(secret), qPrintable(message));
        if (db) {
            QVERIFY2(!message.contains(db->reader.password()), qPrintable(message));
        }
        // Failures of the login, the connection, the tables or the folder leave the run waiting
        // with a retry planned. That differs from a run refused for its content, which is set
        // aside.
        QCOMPARE(delivery.unsentCount(), 1);
        QVERIFY(delivery.retryScheduled());
        QCOMPARE(log.unsent(delivery.destinationKey()).first(), run);
    }
    if (kind == QLatin1String("folder")) {
        // The immutable flag has to go first, because it also blocks a change of mode. Left on, it
        // would keep the temporary folder from being deleted.
        if (geteuid() == 0) {
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), destination.folder });
        }
        QFile::setPermissions(destination.folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ResultsDelivery next(log, destination);
        next.start();
        QTRY_COMPARE_WITH_TIMEOUT(next.unsentCount(), 0, 20000);
        QCOMPARE(QDir(destination.folder).entryList({ QStringLiteral("*.json") }, QDir::Files).size(), 1);
        QCOMPARE(readRunsFromFolder(destination.folder, QString()).runs.size(), 1);
    }
    if (db && kind == QLatin1String("no tables")) {
        // Once the tables are there, the kept run goes at the next start.
        QCOMPARE(initServer(db->admin), QString());
        // Tables alone aren't enough: the server takes only runs of books registered with it, so
        // without this the kept run would be refused for its content.
        QCOMPARE(db->registerSampleBook(), QString());
        ResultsDelivery next(log, destination);
        next.start();
        QTRY_COMPARE_WITH_TIMEOUT(next.unsentCount(), 0, 20000);
        QCOMPARE(db->count(QStringLiteral("SELECT count(*) FROM zorvo.answers")), 20);
    }
}

void TestResultsServer::tool_resultsAndInitOnTheServer()
{
    ZORVO_NEED_SERVER();
    TestDatabase db(testServerUrl(), false);
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    QStringList out;
    QStringList err;
    booktool::ToolIo io;
    io.out = [&](const QString &line) { out << line; };
    io.err = [&](const QString &line) { err << line; };
    QUrl admin = db.admin;
    const QString password = admin.password();
    // Takes the password out of the address, so the tool can only get it through askPassword.
    admin.setPassword(QString());
    io.askPassword = [&](const QString &) { return std::optional<QString>(password); };
    QCOMPARE(booktool::runBookTool({ QStringLiteral("results-init"), admin.toString() }, io), 0);
    QVERIFY2(out.join(QLatin1Char('\n')).contains(QStringLiteral("ready")), qPrintable(err.join(QLatin1Char('\n'))));
    QVERIFY(!out.join(QLatin1Char('\n')).contains(password));
}

// A prompt counts even when there is no terminal: the tool asks, gets nothing and gives up, hence
// 1 and not 0 in that row. The wrong password also has 1, so the tool must not ask a second time.
void TestResultsServer::tool_asksForAPasswordOnlyWhenTheServerAsks_data()
{
    QTest::addColumn<QString>("given"); // how the password reaches the tool, if at all
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<int>("prompts"); // how often the tool asks
    QTest::addColumn<QString>("said"); // empty: the tables are made
    QTest::newRow("a server that trusts the caller, no terminal") << "trust" << false << 0 << "";
    QTest::newRow("PGPASSWORD, no terminal") << "PGPASSWORD" << false << 0 << "";
    QTest::newRow("~/.pgpass, no terminal") << "pgpass" << false << 0 << "";
    QTest::newRow("PGSERVICE, no terminal") << "PGSERVICE" << false << 0 << "";
    QTest::newRow("typed on the terminal when asked") << "typed" << true << 1 << "";
    QTest::newRow("asked without a terminal") << "nothing" << false << 1 << "there is no terminal";
    QTest::newRow("a wrong one typed") << "wrong" << true << 1 << "отказал во входе";
}

// Offers the password in one way per row, runs results-init with an address that has none, and
// compares how often the tool asked. The environment belongs to the whole process, so what a row
// sets must be gone before the next row starts.
void TestResultsServer::tool_asksForAPasswordOnlyWhenTheServerAsks()
{
    ZORVO_NEED_SERVER();
    QFETCH(QString, given);
    QFETCH(bool, terminal);
    QFETCH(int, prompts);
    QFETCH(QString, said);
    // A server of the test's own: its socket trusts the caller, its port asks.
    PrivateServer server;
    QVERIFY2(server.error.isEmpty(), qPrintable(server.error));
    TestDatabase db(server.url, false);
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    const QString password = db.admin.password();
    QTemporaryDir dir;
    QList<QByteArray> variables;
    const auto setVariable = [&](const char *name, const QString &value) {
        variables << name;
        qputenv(name, value.toUtf8());
    };
    const QString pgpass = QDir::home().filePath(QStringLiteral(".pgpass"));
    bool wrotePgpass = false;
    // Runs on every way out, including the early returns that a failed check or QSKIP makes. The
    // file is removed only if this test wrote it.
    const auto restore = qScopeGuard([&] {
        for (const QByteArray &name : std::as_const(variables)) {
            qunsetenv(name.constData());
        }
        if (wrotePgpass) {
            QFile::remove(pgpass);
        }
    });
    QUrl address = db.admin;
    address.setPassword(QString());
    const QString port = QString::number(server.url.port());
    if (given == QLatin1String("trust")) {
        // No host in the address, so libpq takes it from PGHOST. A value that starts with a slash
        // is a folder with the server's socket and not a host name, and over the socket no
        // password is asked.
        address = QUrl(QStringLiteral("postgresql://postgres@/") + db.name);
        setVariable("PGHOST", server.dir.filePath(QStringLiteral("socket")));
        setVariable("PGPORT", port);
    } else if (given == QLatin1String("PGPASSWORD")) {
        setVariable("PGPASSWORD", password);
    } else if (given == QLatin1String("pgpass")) {
        if (QFileInfo::exists(pgpass)) {
            QSKIP("the user's own ~/.pgpass is there (the tests' home folder has none)");
        }
        // Set after the check for a file of the user's own, so the guard can't delete that one,
        // and before the file is opened, so a half-written one is removed too.
        wrotePgpass = true;
        QFile file(pgpass);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The fields are host, port, database, user and password. The first four have to match the
        // connection, or libpq passes over the line.
        file.write(QStringLiteral("127.0.0.1:%1:%2:postgres:%3\n").arg(port, db.name, password).toUtf8());
        file.close();
        // libpq ignores a password file that the group or others may read, and the tool would then
        // ask after all.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else if (given == QLatin1String("PGSERVICE")) {
        const QString services = dir.filePath(QStringLiteral("pg_service.conf"));
        QFile file(services);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[class7]\nhost=127.0.0.1\nport=%1\nuser=postgres\npassword=%2\n")
                       .arg(port, password)
                       .toUtf8());
        file.close();
        // One variable says where the service file is, the other which section to use. The address
        // below gives only the database name, so host, port, user and password have to come from
        // that section.
        setVariable("PGSERVICEFILE", services);
        setVariable("PGSERVICE", QStringLiteral("class7"));
        address = QUrl(QStringLiteral("postgresql:///") + db.name);
    }
    int asked = 0;
    QStringList out;
    QStringList err;
    booktool::ToolIo io;
    io.out = [&](const QString &line) { out << line; };
    io.err = [&](const QString &line) { err << line; };
    io.askPassword = [&](const QString &) -> std::optional<QString> {
        // Counted before the terminal is looked at, so an attempt to ask without one is seen as
        // well.
        ++asked;
        if (!terminal) {
            return std::nullopt;
        }
        return given == QLatin1String("wrong") ? QStringLiteral("not it") : password;
    };
    const int status = booktool::runBookTool({ QStringLiteral("results-init"), address.toString() }, io);
    const QString messages = err.join(QLatin1Char('\n'));
    QCOMPARE(asked, prompts);
    // Asks the catalogue whether the function exists, so success is judged by what is in the
    // database and not by what the tool says. A failed run must leave 0.
    const qint64 made = db.count(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'submit_run'"));
    if (said.isEmpty()) {
        QVERIFY2(status == 0, qPrintable(messages));
        QCOMPARE(made, 1);
        return;
    }
    QVERIFY(status != 0);
    QVERIFY2(messages.contains(said), qPrintable(messages));
    QVERIFY2(!messages.contains(password), qPrintable(messages));
    QCOMPARE(made, 0);
}

// Each row spoils one thing in a run that is otherwise right and names a part of the server's
// reason. Figures that would set off a different check are adjusted along with it, so the check in
// question has to do the refusing.
void TestResultsServer::submit_forgedRunsAreRefusedWithAReason_data()
{
    QTest::addColumn<Forgery>("forge");
    QTest::addColumn<QString>("reason");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QTest::newRow("a book the class does not use")
        << Forgery([](RunRecord &r) { r.bookName = QStringLiteral("Чужая книга"); }) << "not one the class uses";
    // The name stays right and only the hash differs, so name and hash have to be checked
    // together.
    QTest::newRow("a version never registered")
        << Forgery([](RunRecord &r) { r.bookHash = QString(64, QLatin1Char('b')); }) << "not one the class uses";
    QTest::newRow("a total of -5") << Forgery([](RunRecord &r) { r.total = -5; }) << "total";
    QTest::newRow("a total above the maximum") << Forgery([](RunRecord &r) { r.total = 21; }) << "total";
    // 13 of 20 is 65 percent, so 100 contradicts the run's own total.
    QTest::newRow("a percentage that disagrees") << Forgery([](RunRecord &r) { r.percent = 100; }) << "percentage";
    QTest::newRow("a maximum of its own") << Forgery([](RunRecord &r) { r.maximum = 10; }) << "questions of its test";
    QTest::newRow("an end in 2100") << Forgery([](RunRecord &r) {
        r.ended = QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
        // The start moves along with the end. Otherwise the row could not tell which of the two
        // times was objected to.
        r.started = r.ended.addSecs(-60);
    }) << "later than now";
    QTest::newRow("an end before the book was registered") << Forgery([](RunRecord &r) {
        r.ended = QDateTime(QDate(2019, 6, 1), QTime(0, 0), Qt::UTC);
        r.started = r.ended.addSecs(-60);
    }) << "before the book was registered";
    QTest::newRow("a start after the end")
        << Forgery([](RunRecord &r) { r.started = r.ended.addSecs(5); }) << "starts after it ends";
    QTest::newRow("answers added to the run") << Forgery([](RunRecord &r) {
        r.answers.append({ 20, 0, QStringLiteral("лишний"), QStringLiteral("1"), QStringLiteral("1"), 1 });
    }) << "questions of its test";
    QTest::newRow("a wrong answer scored right") << Forgery([](RunRecord &r) {
        // Position 0 is one of the wrong answers. With the total raised to 14 and the percentage
        // to 70 the sums agree again, so only comparing the answer with its key shows the forgery.
        r.answers[0].score = 1;
        r.total += 1;
        r.percent = int(std::nearbyint(100.0 * r.total / r.maximum));
    }) << "score of position 0";
    QTest::newRow("positions out of order")
        << Forgery([](RunRecord &r) { std::swap(r.answers[0], r.answers[1]); }) << "order of their positions";
    QTest::newRow("a test the book has not") << Forgery([](RunRecord &r) { r.testNumber = 9; }) << "no such test";
    QTest::newRow("a time mode of its own") << Forgery([](RunRecord &r) { r.timeMode = 7; }) << "timeMode";
    QTest::newRow("an ending of its own")
        << Forgery([](RunRecord &r) { r.ending = QStringLiteral("won"); }) << "ending";
    QTest::newRow("a name of 200 characters")
        << Forgery([](RunRecord &r) { r.taker = QString(200, u'я'); }) << "taker is longer than 100";
    // Far over the limit of 100 characters as well, but the reason expected is the size of the
    // whole record, so that check has to come before the one on the name.
    QTest::newRow("a name of five million characters")
        << Forgery([](RunRecord &r) { r.taker = QString(5'000'000, u'я'); }) << "larger than any run";
    QTest::newRow("an answer that is no choice") << Forgery([](RunRecord &r) {
        // Position 1 is answered right. Changing answer and key to the same text keeps the score
        // of 1 consistent and leaves the form of the choice as the only fault.
        r.answers[1].answer = QStringLiteral("xy");
        r.answers[1].key = QStringLiteral("xy");
    }) << "choices of the same question";
    Q_UNUSED(now)
}

// Sends a genuine run, then a forged one under its own id, then the forged one under the genuine
// id, and checks that the tables still hold just the first.
void TestResultsServer::submit_forgedRunsAreRefusedWithAReason()
{
    ZORVO_NEED_SERVER();
    QFETCH(Forgery, forge);
    QFETCH(QString, reason);
    TestDatabase db;
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    PostgresSender sender(db.reader);
    const RunRecord genuine = sampleRun(QStringLiteral("Аня"));
    QVERIFY(sender.send(genuine).sent);

    RunRecord forged = sampleRun(QStringLiteral("Борис"));
    forge(forged);
    const SendOutcome outcome = sender.send(forged);
    QVERIFY(!outcome.sent);
    // The kind of failure matters as much as the text: this one means that the same run would be
    // refused again, unlike a refused login or a lost connection.
    QCOMPARE(outcome.failure, ServerFailure::ContentRefused);
    // Only the start of the message is shown on failure, which keeps the output short even for the
    // row with the huge name.
    QVERIFY2(outcome.message.contains(reason), qPrintable(outcome.message.left(300)));
    // The same forgery under the genuine run's id changes nothing either.
    forged.runId = genuine.runId;
    // Sending the genuine run again would be reported as sent, so a matching id must not be enough
    // to skip the checks on the content.
    QVERIFY(!sender.send(forged).sent);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs")), 1);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.answers")), 20);
    QCOMPARE(
        db.count(
            QStringLiteral("SELECT count(*) FROM zorvo.runs WHERE taker = 'Аня' AND total = %1").arg(genuine.total)),
        1);
    // The server's own clock, not the caller's, says when it came.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs WHERE received_at > now() - interval '1 "
                                     "minute'")),
             1);
}

// Puts fields into the JSON that a client has no say in, and calls the server's function directly
// instead of through PostgresSender.
void TestResultsServer::submit_theServerSetsTheReceiptAndTheLoginItself()
{
    ZORVO_NEED_SERVER();
    TestDatabase db;
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    // A record that brings a receipt of 2000 and the teacher's login along.
    QJsonObject forged = runToJson(sampleRun(QStringLiteral("Аня")));
    forged.insert(QStringLiteral("receivedAt"), QStringLiteral("2000-01-01T00:00:00.000Z"));
    forged.insert(QStringLiteral("received_at"), QStringLiteral("2000-01-01T00:00:00.000Z"));
    // The login expected in the table is the reader's, so a server that believed this field would
    // store the teacher's name and fail the count below.
    forged.insert(QStringLiteral("login"), db.teacher.userName());
    QString error;
    const std::unique_ptr<ServerConnection> reader = connectServer(db.reader, error);
    QVERIFY2(reader, qPrintable(error));
    const ServerResult r = reader->exec(QStringLiteral("SELECT zorvo.submit_run($1)"),
                                        { QString::fromUtf8(QJsonDocument(forged).toJson()) });
    // The extra fields don't make the server refuse the record. It takes the run and leaves them
    // out of account.
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs WHERE received_at > now() - interval '1 minute' "
                                     "AND login = '%1'")
                          .arg(db.reader.userName())),
             1);
}

// Records a good run, one the server must refuse and another good one, in that order, so a
// delivery that stuck at the refused run would never send the last.
void TestResultsServer::delivery_aRefusedRunWaitsAsideWhileTheOthersGo()
{
    ZORVO_NEED_SERVER();
    TestDatabase db;
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    QTemporaryDir dir;
    ResultsLog log(dir.filePath(QStringLiteral("results.sqlite")));
    QVERIFY(log.open());
    RunRecord first = sampleRun(QStringLiteral("Аня"));
    RunRecord refused = sampleRun(QStringLiteral("Борис"));
    refused.bookName = QStringLiteral("Другая книга");
    // A test name with U+0000, which a book may carry: sent as U+FFFD.
    RunRecord withNul = sampleRun(QStringLiteral("Вера"));
    // PostgreSQL can't store U+0000 in a text, so without a replacement this run would be turned
    // away for a character in the book's own name for the test.
    withNul.testName = QStringLiteral("Тест") + QChar(0) + QStringLiteral("ноль");
    {
        ResultsDelivery delivery(log, serverAt(db.reader));
        delivery.setRetryDelays(60000, 60000);
        QSignalSpy aside(&delivery, &ResultsDelivery::runSetAside);
        QSignalSpy problems(&delivery, &ResultsDelivery::problem);
        for (const RunRecord &r : { first, refused, withNul }) {
            QVERIFY(delivery.record(r));
            QVERIFY(settle(delivery));
        }
        // Reaches 0 although one run never arrived, because a run set aside no longer counts as
        // unsent. It has to be looked for in setAsideRuns().
        QTRY_COMPARE(delivery.unsentCount(), 0);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(aside.first().first().toUuid(), refused.runId);
        QVERIFY(!delivery.retryScheduled()); // nothing waits that a try would mend
        QVERIFY(std::any_of(problems.begin(), problems.end(), [](const QList<QVariant> &p) {
            return p.first().toString().contains(QStringLiteral("not one the class uses"));
        }));
    }
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs")), 2);
    // chr(65533) is U+FFFD, the character that stands in place of the null.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs WHERE test_name = 'Тест' || chr(65533) || "
                                     "'ноль'")),
             1);
    const QList<SetAsideRun> waiting = log.setAsideRuns();
    QCOMPARE(waiting.size(), 1);
    // The run is kept unchanged together with the server's reason, so it can go out later as it
    // was recorded.
    QCOMPARE(waiting.first().run, refused);
    QVERIFY(waiting.first().reason.contains(QStringLiteral("not one the class uses")));

    // At the next start it is tried again, in its place, and once the book
    // is registered it goes.
    QCOMPARE(adminExec(db.server, db.name,
                       { QStringLiteral("INSERT INTO zorvo.books VALUES ('Другая книга', '%1', '{20,20}', "
                                        "'2020-01-01Z')")
                             .arg(SampleBookHash) }),
             QString());
    // The registration above is dated 2020, before the run ended, as the server demands. A new
    // delivery on the same log stands for the next start of the program, which is when runs set
    // aside get another try.
    ResultsDelivery next(log, serverAt(db.reader));
    next.start();
    QTRY_COMPARE_WITH_TIMEOUT(next.unsentCount(), 0, 20000);
    QVERIFY(settle(next));
    QVERIFY(log.setAsideRuns().isEmpty());
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs")), 3);
}

// Has the tool make a login for each pupil on a list, then checks that a pupil can hand in a run
// under that name and not under another's.
void TestResultsServer::perTaker_eachPupilSubmitsOnlyAsThemselves()
{
    ZORVO_NEED_SERVER();
    TestDatabase db;
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    QTemporaryDir dir;
    // Roles belong to the whole server and not to one database, so the names carry the end of this
    // database's name to keep them apart from those of other test runs.
    const QString tag = db.name.right(6);
    const QString anya = QStringLiteral("Аня ") + tag;
    const QString boris = QStringLiteral("Борис ") + tag;
    QFile names(dir.filePath(QStringLiteral("names.txt")));
    QVERIFY(names.open(QIODevice::WriteOnly));
    // The list has an empty line, a name given twice and no line end at the finish. Two pupils are
    // still expected.
    names.write((anya + QStringLiteral("\n\n") + boris + QStringLiteral("\n") + anya).toUtf8());
    names.close();
    QStringList out;
    QStringList err;
    booktool::ToolIo io;
    io.out = [&](const QString &line) { out << line; };
    io.err = [&](const QString &line) { err << line; };
    // The roles would outlive the test's database, so they are dropped by hand. The guard is set
    // before the tool runs, which covers a run that stops halfway.
    const auto dropRoles = qScopeGuard([&] {
        adminExec(db.server, QStringLiteral("postgres"),
                  { QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(anya),
                    QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(boris) });
    });
    QCOMPARE(booktool::runBookTool({ QStringLiteral("results-add-takers"), db.admin.toString(), names.fileName() }, io),
             0);
    const auto passwordOf = [&](const QString &name) {
        // The sheet gives the name on one line and the password on the next. A name that isn't
        // there gives an empty text, which the check on Аня below would catch.
        const qsizetype at = out.indexOf(QStringLiteral("Ученик: ") + name);
        return at >= 0 ? out.value(at + 1).mid(QStringLiteral("Пароль: ").size()) : QString();
    };
    QCOMPARE(out.filter(QStringLiteral("Ученик: ")).size(), 2);
    QVERIFY(!passwordOf(anya).isEmpty());

    QUrl asAnya = db.reader;
    asAnya.setUserName(anya);
    asAnya.setPassword(passwordOf(anya));
    PostgresSender sender(asAnya);
    const SendOutcome own = sender.send(sampleRun(anya));
    QVERIFY2(own.sent, qPrintable(own.message));
    // Same connection and a valid login, but another pupil's name in the run. It is refused for
    // its content, so the login itself is not reported as wrong.
    const SendOutcome other = sender.send(sampleRun(boris));
    QCOMPARE(other.failure, ServerFailure::ContentRefused);
    QVERIFY2(other.message.contains(QStringLiteral("not the one logged in")), qPrintable(other.message));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM zorvo.runs WHERE login = taker")), 1);

    // A wrong password is a refused login, said as such.
    asAnya.setPassword(QStringLiteral("wrong"));
    const SendOutcome refused = PostgresSender(asAnya).send(sampleRun(anya));
    QCOMPARE(refused.failure, ServerFailure::LoginRefused);
    QVERIFY2(refused.message.contains(QStringLiteral("отказал во входе")), qPrintable(refused.message));

    // A second sheet leaves the logins made as they are.
    out.clear();
    // The tool succeeds and prints no pupil, since both logins exist. New passwords here would
    // shut out pupils who already hold the first sheet.
    QCOMPARE(booktool::runBookTool({ QStringLiteral("results-add-takers"), db.admin.toString(), names.fileName() }, io),
             0);
    QVERIFY(out.filter(QStringLiteral("Ученик: ")).isEmpty());
}

// Puts the restart under load: 12 readers with 6 runs each make 72 runs and 1440 answers, and both
// numbers must be exact although some sends are cut off and repeated.
void TestResultsServer::load_aClassThroughARestartSendsEveryRunOnce()
{
    ZORVO_NEED_SERVER();
    PrivateServer server;
    QVERIFY2(server.error.isEmpty(), qPrintable(server.error));
    TestDatabase db(server.url);
    QVERIFY2(db.error.isEmpty(), qPrintable(db.error));
    constexpr int Questions = 20;
    QCOMPARE(adminExec(db.server, db.name, { loadBookRegistration(Questions) }), QString());
    QTemporaryDir logs;
    // Readers on threads of their own, each with its own log and delivery;
    // the server goes away and comes back while runs are ending and in flight.
    ClassLoad load;
    load.readers = 12;
    load.runsPerReader = 6;
    load.questions = Questions;
    load.meanGapMs = 100;
    load.firstRetryMs = 200;
    load.lastRetryMs = 1000;
    load.timeoutMs = 120000;
    // The server is started again only if it stopped properly, and the result tells the load
    // whether both steps worked.
    load.restart = [&] { return server.stop() && server.restart(); };
    const ClassLoadResult result = runClassLoad(db.reader, logs.path(), load);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // Shows that the restart really took place. Without it the counts below would hold just as
    // well and say nothing about an outage.
    QVERIFY(result.restartBegan >= 0);
    const int total = load.readers * load.runsPerReader;
    QCOMPARE(result.runs.size(), total);
    const LoadOnServer counts = countOnServer(db.admin, result.runs, Questions);
    QVERIFY2(counts.error.isEmpty(), qPrintable(counts.error));
    // The runs in the table and those belonging to this load must both be 72: the first rules out
    // extra rows, the second missing ones.
    QCOMPARE(counts.runs, total);
    QCOMPARE(counts.ofTheLoad, total);
    QCOMPARE(counts.answers, total * Questions);
    QCOMPARE(counts.whole, total);
}

// Starts the tests with a QCoreApplication, which gives the waits and timers their event loop and
// needs no display.
QTEST_GUILESS_MAIN(TestResultsServer)
#include "tst_resultsserver.moc"
