// results-send: runs of 20 questions sent one by one to a PostgreSQL server
// of the benchmark's own (scripts/pg-cluster), as a reader sends them when
// each run ends. Figure: the 95th percentile of the time from a run's end
// (it is handed to the delivery) to its commit on the server being known,
// against 50 ms.

#include "benchutil.h"

#include "results/delivery.h"
#include "results/resultslog.h"
#include "results/runsource.h"
#include "results/senders.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <cmath>

using namespace zorvo;

namespace {

// With 20 questions each, these runs should leave exactly 1,000 run rows and 20,000 answer rows,
// which main counts on the server at the end.
constexpr int Runs = 1000;
constexpr int QuestionCount = 20;
constexpr double TargetMs = 50.0;

// Runs the script and waits up to two minutes for it. A non-zero exit code yields a null string,
// which main's check on the admin address turns into a failed start.
QString cluster(const QString &command, const QString &dir)
{
    QProcess p;
    p.start(QStringLiteral("bash"), { QStringLiteral(ZORVO_SOURCE_DIR "/scripts/pg-cluster"), command, dir });
    p.waitForFinished(120000);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
        return {};
    }
    // Main parses the address strictly, so the line end that the script prints must be gone by
    // then.
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Runs the statements in order over one connection and stops at the first that fails. Those before
// it stay in effect, as no transaction is opened here; CREATE DATABASE could not run inside one.
bool adminExec(const QUrl &url, const QStringList &statements)
{
    QString error;
    const std::unique_ptr<ServerConnection> connection = connectServer(url, error);
    if (!connection) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    for (const QString &s : statements) {
        if (!connection->exec(s).ok) {
            std::fprintf(stderr, "%s\n", qPrintable(s));
            return false;
        }
    }
    return true;
}

// Builds a run that depends only on n, apart from its id and times. An answer is wrong where n + p
// divides by 3: for n = 0 these are positions 0, 3, ... 18, so 7 are wrong, the total is 13 and
// the percentage 65.
RunRecord makeRun(int n)
{
    RunRecord r;
    r.runId = QUuid::createUuid();
    r.bookName = QStringLiteral("Введение в компьютерные сети");
    // Name and hash are the same as in the row main inserts into zorvo.books, and n % 4 stays
    // within the four tests of 20 questions listed there. Change them together.
    r.bookHash = QString(64, QLatin1Char('a'));
    r.testNumber = n % 4;
    r.testName = QStringLiteral("Тест %1").arg(n % 4);
    r.taker = QStringLiteral("Ученик %1").arg(n % 30);
    r.machine = QStringLiteral("class-pc");
    r.started = QDateTime::currentDateTimeUtc().addSecs(-600);
    r.ended = QDateTime::currentDateTimeUtc();
    for (int p = 0; p < QuestionCount; ++p) {
        const int score = (n + p) % 3 ? 1 : 0;
        // As 7 and 20 share no factor, the second value takes every number from 0 to 19 once per
        // run. The two bit strings are equal exactly when the score is 1.
        r.answers.append({ p, (p * 7 + n) % QuestionCount, QStringLiteral("вопрос %1").arg(p), QStringLiteral("0110"),
                           score ? QStringLiteral("0110") : QStringLiteral("1000"), score });
        r.total += score;
    }
    r.maximum = QuestionCount;
    r.percent = int(std::nearbyint(100.0 * r.total / QuestionCount));
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QTemporaryDir server; // handed to the server's owner as it is
    const QString serverDir = server.path();
    const QUrl admin(cluster(QStringLiteral("start"), serverDir), QUrl::StrictMode);
    if (!admin.isValid() || admin.isEmpty()) {
        std::fprintf(stderr, "results-send: the server did not start\n");
        return 1;
    }
    // The problem handler, the sending loop and the final count share this status. The block that
    // follows closes the delivery and the log before the server is stopped.
    int status = 0;
    {
        QUrl db = admin;
        db.setPath(QStringLiteral("/results"));
        QUrl reader = db;
        reader.setUserName(QStringLiteral("class7"));
        reader.setPassword(QStringLiteral("pupils"));
        // The order matters: the database must exist before initServer can connect to it, and the
        // role zorvo_submit before class7 can join it. initServer returns an error text, so empty
        // means success.
        if (!adminExec(admin, { QStringLiteral("CREATE DATABASE results") }) || !initServer(db).isEmpty()
            || !adminExec(db,
                          { QStringLiteral("CREATE ROLE class7 LOGIN PASSWORD 'pupils' IN ROLE zorvo_submit"),
                            QStringLiteral("INSERT INTO zorvo.books VALUES ('Введение в компьютерные сети', '%1', "
                                           "'{20,20,20,20}', '2020-01-01Z')")
                                .arg(QString(64, QLatin1Char('a'))) })) {
            std::fprintf(stderr, "results-send: the tables could not be made\n");
            cluster(QStringLiteral("stop"), serverDir);
            return 1;
        }
        ResultsLog log(dir.filePath(QStringLiteral("results.sqlite")));
        if (!log.open()) {
            std::fprintf(stderr, "results-send: %s\n", qPrintable(log.message()));
            cluster(QStringLiteral("stop"), serverDir);
            return 1;
        }
        ResultsDestination destination;
        destination.kind = ResultsDestination::PostgreSql;
        // Runs go out under the class7 role; the administrator's address is kept for the set-up
        // and the final count.
        destination.url = reader;
        ResultsDelivery delivery(log, destination);
        QEventLoop loop;
        // Id of the run being timed. A runSent for another run does not end the wait.
        QUuid waiting;
        QObject::connect(&delivery, &ResultsDelivery::runSent, &loop, [&](const QUuid &id, bool) {
            if (id == waiting) {
                loop.quit();
            }
        });
        // Any problem reported ends the benchmark: the wait is released, the sending loop stops at
        // its next check, and no figures are printed.
        QObject::connect(&delivery, &ResultsDelivery::problem, [&](const QString &message) {
            std::fprintf(stderr, "results-send: %s\n", qPrintable(message));
            status = 1;
            loop.quit();
        });
        delivery.start(); // connected before the first run, as a reader at start-up
        // The quit is queued before the loop starts, so exec() handles pending events and returns
        // instead of waiting for a run that has not been recorded.
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();

        std::vector<double> times;
        times.reserve(Runs);
        for (int n = 0; n < Runs && status == 0; ++n) {
            const RunRecord run = makeRun(n);
            // Set before the run is handed over, because the runSent handler compares against it.
            // Building the run stays outside the timed part.
            waiting = run.runId;
            // Times from record() until the handler quits the loop. The next run starts only after
            // that, so runs never queue behind one another.
            times.push_back(bench::secondsOf([&] {
                delivery.record(run);
                loop.exec();
            }));
        }
        QString error;
        // If the counts cannot be read they stay at -1, which can't match the expected numbers, so
        // the benchmark then fails.
        qint64 runs = -1;
        qint64 answers = -1;
        if (const std::unique_ptr<ServerConnection> connection = connectServer(db, error)) {
            const ServerResult r = connection->exec(
                QStringLiteral("SELECT (SELECT count(*) FROM zorvo.runs), (SELECT count(*) FROM zorvo.answers)"));
            if (r.ok && !r.rows.isEmpty()) {
                runs = r.rows.first().value(0).toLongLong();
                answers = r.rows.first().value(1).toLongLong();
            }
        }
        if (status == 0) {
            std::vector<double> sorted = times;
            std::sort(sorted.begin(), sorted.end());
            // Nearest-rank percentile: for 1,000 times the rank is 950, hence index 949, and 50
            // sorted values lie above it. The list can't be empty here, since status 0 means all
            // the runs were timed. The factor turns seconds into milliseconds.
            const double p95 = sorted[std::size_t(std::ceil(0.95 * double(sorted.size()))) - 1] * 1e3;
            std::printf("sent      %lld runs, %lld answers on the server (%d runs of %d questions)\n",
                        static_cast<long long>(runs), static_cast<long long>(answers), Runs, QuestionCount);
            bench::printTimes("send", times);
            std::printf("p95       %9.3f ms from a run's end to its commit (target %.0f ms)\n", p95, TargetMs);
            if (runs != Runs || answers != qint64(Runs) * QuestionCount) {
                std::fprintf(stderr, "results-send: the server holds other counts than were sent\n");
                status = 1;
            }
            bench::printResult("results-send", "ratio", p95 / TargetMs, 1);
        }
    }
    cluster(QStringLiteral("stop"), serverDir);
    return status;
}
