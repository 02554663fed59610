// results-load: a class of 200 readers at once, each on a thread of its own
// with its own local log and the reader's own delivery (a connection of its
// own), ends 50 runs of 20 questions, one every second on average, and sends
// each to a PostgreSQL server of the benchmark's own (scripts/pg-cluster),
// which is stopped and started again when half the runs have ended. Every
// one of the 10,000 runs and 200,000 answers must be on the server exactly
// once. Figure: the 95th percentile of the time from a run's end (it is
// handed to the delivery) to its commit being known to its reader, leaving
// out the runs that end within 5 s of the restart, against 250 ms.
//
//   zorvo_bench_resultsload [mean gap in ms between a reader's runs, 1000]

#include "benchutil.h"
#include "classload.h"

#include "results/runsource.h"
#include "results/senders.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <sched.h>
#include <sys/resource.h>

using namespace zorvo;

namespace {

constexpr int Readers = 200;
constexpr int RunsPerReader = 50;
constexpr int Questions = 20;
constexpr int MeanGapMs = 1000;
constexpr double TargetMs = 250.0;
constexpr double AroundRestartSeconds = 5.0;
// Every reader holds a connection, and the administrator one more.
constexpr int ServerConnections = Readers + 50;

// The output of a pg-cluster command, or nothing when it failed.
std::optional<QString> cluster(const QString &command, const QString &dir)
{
    QProcess p;
    p.start(QStringLiteral("bash"), { QStringLiteral(ZORVO_SOURCE_DIR "/scripts/pg-cluster"), command, dir });
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "pg-cluster %s: %s", qPrintable(command), p.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString adminExec(const QUrl &url, const QStringList &statements)
{
    QString error;
    const std::unique_ptr<ServerConnection> connection = connectServer(url, error);
    if (!connection) {
        return error;
    }
    for (const QString &s : statements) {
        const ServerResult r = connection->exec(s);
        if (!r.ok) {
            return s + QStringLiteral(": ") + r.message;
        }
    }
    return {};
}

int coresOfThisProcess()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

// Each reader keeps a log, its side files and a socket open.
void allowEnoughFiles()
{
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

int load(const QString &serverDir, const QUrl &admin, int meanGapMs)
{
    QUrl db = admin;
    db.setPath(QStringLiteral("/results"));
    QUrl reader = db;
    reader.setUserName(QStringLiteral("class7"));
    reader.setPassword(QStringLiteral("pupils"));
    QString error = adminExec(admin,
                              { QStringLiteral("ALTER SYSTEM SET max_connections = %1").arg(ServerConnections),
                                QStringLiteral("CREATE DATABASE results") });
    if (error.isEmpty()
        && (!cluster(QStringLiteral("stop"), serverDir) || !cluster(QStringLiteral("restart"), serverDir))) {
        error = QStringLiteral("the server did not start again with room for every reader");
    }
    if (error.isEmpty()) {
        error = initServer(db);
    }
    if (error.isEmpty()) {
        error = adminExec(db,
                          { QStringLiteral("CREATE ROLE class7 LOGIN PASSWORD 'pupils' IN ROLE zorvo_submit"),
                            loadBookRegistration(Questions) });
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "results-load: the server could not be made ready: %s\n", qPrintable(error));
        return 1;
    }

    QTemporaryDir logs;
    ClassLoad classLoad;
    classLoad.readers = Readers;
    classLoad.runsPerReader = RunsPerReader;
    classLoad.questions = Questions;
    classLoad.meanGapMs = meanGapMs;
    classLoad.restart
        = [&] { return cluster(QStringLiteral("stop"), serverDir) && cluster(QStringLiteral("restart"), serverDir); };
    const ClassLoadResult result = runClassLoad(reader, logs.path(), classLoad);
    const LoadOnServer counts = countOnServer(db, result.runs, Questions);
    if (!result.error.isEmpty() || !counts.error.isEmpty()) {
        std::fprintf(stderr, "results-load: %s\n", qPrintable(result.error.isEmpty() ? counts.error : result.error));
        return 1;
    }

    const qint64 total = qint64(Readers) * RunsPerReader;
    const QList<LoadedRun> kept = endedOutside(result.runs, result.restartBegan - AroundRestartSeconds,
                                               result.restartEnded + AroundRestartSeconds);
    const double span = result.runs.isEmpty()
        ? 0.0
        : std::max_element(result.runs.cbegin(), result.runs.cend(), [](const LoadedRun &a, const LoadedRun &b) {
              return a.committedAt < b.committedAt;
          })->committedAt;
    std::printf("cores     %d (this process may run on), %d threads ideal\n", coresOfThisProcess(),
                QThread::idealThreadCount());
    std::printf("readers   %d on threads of their own, %d runs of %d questions each, one every %d ms on average\n",
                Readers, RunsPerReader, Questions, meanGapMs);
    std::printf("server    %lld runs (%lld of this load), %lld answers, %lld runs whole (sent: %lld runs, %lld "
                "answers)\n",
                static_cast<long long>(counts.runs), static_cast<long long>(counts.ofTheLoad),
                static_cast<long long>(counts.answers), static_cast<long long>(counts.whole),
                static_cast<long long>(total), static_cast<long long>(total * Questions));
    std::printf("restart   at %.1f s, back at %.1f s; %d messages to the takers; all committed at %.1f s\n",
                result.restartBegan, result.restartEnded, result.problemsSaid, span);
    std::printf("all       p50 %8.1f ms   p95 %8.1f ms   max %8.1f ms   (%lld runs)\n", percentileMs(result.runs, 0.5),
                percentileMs(result.runs, 0.95), percentileMs(result.runs, 1.0),
                static_cast<long long>(result.runs.size()));
    const double p95 = percentileMs(kept, 0.95);
    std::printf("kept      p50 %8.1f ms   p95 %8.1f ms   max %8.1f ms   (%lld runs, those ending within %.0f s of "
                "the restart left out)\n",
                percentileMs(kept, 0.5), p95, percentileMs(kept, 1.0), static_cast<long long>(kept.size()),
                AroundRestartSeconds);
    std::printf("p95       %9.1f ms from a run's end to its commit (target %.0f ms)\n", p95, TargetMs);
    if (counts.runs != total || counts.ofTheLoad != total || counts.answers != total * Questions
        || counts.whole != total) {
        std::fprintf(stderr, "results-load: the server holds other runs than were sent\n");
        return 1;
    }
    bench::printResult("results-load", "ratio", p95 / TargetMs, 1);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    allowEnoughFiles();
    QTemporaryDir server; // handed to the server's owner as it is
    const QString serverDir = server.path();
    const std::optional<QString> address = cluster(QStringLiteral("start"), serverDir);
    const QUrl admin(address.value_or(QString()), QUrl::StrictMode);
    if (!admin.isValid() || admin.isEmpty()) {
        std::fprintf(stderr, "results-load: the server did not start\n");
        return 1;
    }
    const int meanGapMs = std::clamp(app.arguments().value(1).toInt(), 0, 60000);
    const int status = load(serverDir, admin, meanGapMs > 0 ? meanGapMs : MeanGapMs);
    cluster(QStringLiteral("stop"), serverDir);
    return status;
}
