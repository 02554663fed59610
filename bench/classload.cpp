/*
 * Puts many result deliveries on one server at once and times each run from its end to its known
 * commit. runClassLoad starts one thread a reader; each thread runs readClass with its own log,
 * delivery and event loop, and writes only to its own list of runs, so the lists need no lock. The
 * threads and the caller meet in Progress, whose mutex guards the counters, the first error and
 * the loop pointers. The caller may restart the server halfway, and joins the threads before it
 * reads the lists. countOnServer then asks the server what arrived, while endedOutside and
 * percentileMs work on the lists alone.
 */
#include "classload.h"

#include "results/delivery.h"
#include "results/resultslog.h"
#include "results/senders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace zorvo {

namespace {

const QString LoadBook = QStringLiteral("Компьютерные сети: нагрузка класса");
const QString LoadBookHash = QString(64, QLatin1Char('c'));
constexpr int LoadTests = 4;

// What the readers share: the clock, how far the load has come, and each
// reader's event loop, so that a failure or the deadline can end them all.
class Progress {
public:
    explicit Progress(int readers)
        : m_loops(std::size_t(readers), nullptr)
    {
        m_clock.start();
    }

    // Needs no lock: the clock is started in the constructor, before any reader's thread exists,
    // and is only read after that.
    double now() const { return double(m_clock.nsecsElapsed()) / 1e9; }

    // False when the load is ending already: the reader does not begin.
    bool enter(int reader, QEventLoop *loop)
    {
        // Storing the loop and looking at the error happen under one lock, the one fail() takes.
        // So a failure either finds this loop and ends it, or is seen here; it cannot slip between
        // the two.
        const std::lock_guard lock(m_mutex);
        m_loops[std::size_t(reader)] = loop;
        return m_error.isEmpty();
    }
    void leave(int reader)
    {
        const std::lock_guard lock(m_mutex);
        // The loop lives on the reader's stack. It must be taken out before readClass returns, or
        // fail() could post to a loop that is gone.
        m_loops[std::size_t(reader)] = nullptr;
        ++m_finished;
        m_changed.notify_all();
    }
    void runEnded()
    {
        const std::lock_guard lock(m_mutex);
        ++m_ended;
        m_changed.notify_all();
    }
    void problemSaid()
    {
        const std::lock_guard lock(m_mutex);
        ++m_problems;
    }
    // The first failure ends every reader.
    void fail(const QString &error)
    {
        const std::lock_guard lock(m_mutex);
        // Later failures are often consequences of the first, so only the first text is kept.
        if (m_error.isEmpty()) {
            m_error = error;
        }
        for (QEventLoop *loop : m_loops) {
            if (loop) {
                // Queued, because fail() may run on another thread than the loop's. A quit posted
                // before exec() has begun also waits in that thread's event queue, where a direct
                // call would have no effect.
                QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
            }
        }
    }

    // Waits until at least `ended` runs have ended, or every reader has
    // finished; false at the deadline.
    bool waitForEnded(int ended, std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        // True does not prove that the count was reached: finished readers or an error also end
        // the wait. That is why runClassLoad asks for error() as well.
        return m_changed.wait_until(lock, deadline, [&] {
            return m_ended >= ended || m_finished == int(m_loops.size()) || !m_error.isEmpty();
        });
    }
    bool waitForAll(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, deadline, [&] { return m_finished == int(m_loops.size()); });
    }

    int ended()
    {
        const std::lock_guard lock(m_mutex);
        return m_ended;
    }
    int problems()
    {
        const std::lock_guard lock(m_mutex);
        return m_problems;
    }
    QString error()
    {
        const std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    QElapsedTimer m_clock;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // One slot a reader, by its index; null before enter() and after leave(). Not owned.
    std::vector<QEventLoop *> m_loops;
    int m_ended = 0;
    int m_finished = 0;
    int m_problems = 0;
    QString m_error;
};

// A run as a reader builds it when it ends: every third answer wrong, the
// scores consistent, as the server checks them.
RunRecord loadRun(int reader, int n, int questions)
{
    RunRecord r;
    r.runId = QUuid::createUuid();
    r.bookName = LoadBook;
    r.bookHash = LoadBookHash;
    // Runs go round the tests: with four tests, n = 5 gives test 1, named as number 2.
    r.testNumber = n % LoadTests;
    r.testName = QStringLiteral("Тест %1").arg(r.testNumber + 1);
    r.taker = QStringLiteral("Ученик %1").arg(reader);
    r.machine = QStringLiteral("class-pc-%1").arg(reader);
    r.ended = QDateTime::currentDateTimeUtc();
    // The run is made in an instant, so its start is set back to let it last ten minutes.
    r.started = r.ended.addSecs(-600);
    r.timeMode = TimeWholeTest;
    r.ending = RunFinished;
    for (int p = 0; p < questions; ++p) {
        // The remainder 0 makes a wrong answer. For reader 0, run 0 and 20 questions, positions 0,
        // 3, ... 18 are wrong: 7 wrong, a total of 13 and 65 percent.
        const int score = (reader + n + p) % 3 ? 1 : 0;
        // The second number steps by 7 round the question count, so it does not repeat within a
        // run unless the count is a multiple of 7: with 20 questions and n = 0 it goes 0, 7, 14,
        // 1. The two answer strings are equal exactly when the score is 1.
        r.answers.append({ p, (p * 7 + n) % questions, QStringLiteral("Вопрос %1").arg(p + 1), QStringLiteral("0110"),
                           score ? QStringLiteral("0110") : QStringLiteral("1000"), score });
        r.total += score;
    }
    r.maximum = questions;
    // A run without questions counts as 100 percent, which also avoids dividing by zero.
    r.percent = questions ? int(std::nearbyint(100.0 * r.total / questions)) : 100;
    return r;
}

// One reader: its log, its delivery, a run ending after each gap, until
// every run it ended is known to be on the server.
void readClass(int reader, const QUrl &url, const QString &logPath, const ClassLoad &load, Progress &progress,
               QList<LoadedRun> &runs)
{
    ResultsLog log(logPath);
    if (!log.open()) {
        progress.fail(QStringLiteral("reader %1: %2").arg(reader).arg(log.message()));
        return;
    }
    ResultsDestination destination;
    destination.kind = ResultsDestination::PostgreSql;
    destination.url = url;
    ResultsDelivery delivery(log, destination);
    if (load.firstRetryMs > 0) {
        // The last pause is raised to the first when it is smaller or left at 0: 200 and 0 become
        // 200 and 200.
        delivery.setRetryDelays(load.firstRetryMs, std::max(load.firstRetryMs, load.lastRetryMs));
    }
    // Declared after the delivery and so destroyed before it. The loop is the context of the
    // connections below, which are cut with it, so nothing the delivery emits while it is
    // destroyed reaches these lambdas.
    QEventLoop loop;
    QTimer next;
    next.setSingleShot(true);
    // The seed depends on the reader alone, so a reader draws the same gaps in every load with the
    // same settings.
    QRandomGenerator random(quint32(0x5A6F0000u + quint32(reader)));
    // bounded() leaves out its upper end, hence the + 1: a mean of 1000 gives 500 to 1500 ms.
    const auto gap = [&] { return int(load.meanGapMs / 2 + int(random.bounded(load.meanGapMs + 1))); };
    QHash<QUuid, qsizetype> places;
    int committed = 0;

    QObject::connect(&delivery, &ResultsDelivery::runSent, &loop, [&](const QUuid &id, bool) {
        // Ids that are not from this load and repeated signals are passed over, so that committed
        // counts each run once.
        const auto at = places.constFind(id);
        if (at == places.cend() || runs[*at].committedAt >= 0) {
            return;
        }
        runs[*at].committedAt = progress.now();
        if (++committed == load.runsPerReader) {
            loop.quit();
        }
    });
    // A refused run would never be counted as committed and the loop would wait for it until the
    // deadline, so the whole load fails at once.
    QObject::connect(&delivery, &ResultsDelivery::runSetAside, &loop, [&](const QUuid &, const QString &reason) {
        progress.fail(QStringLiteral("reader %1: a run was refused: %2").arg(reader).arg(reason));
    });
    QObject::connect(&delivery, &ResultsDelivery::problem, &loop, [&](const QString &) { progress.problemSaid(); });
    QObject::connect(&next, &QTimer::timeout, &loop, [&] {
        const RunRecord run = loadRun(reader, int(runs.size()), load.questions);
        // The place and the entry are made before record(), so that a runSent raised during that
        // call already finds its run. The size before the append is the new entry's index.
        places.insert(run.runId, runs.size());
        runs.append({ run.runId, reader, progress.now(), -1 });
        delivery.record(run); // a run the log cannot take is sent from memory all the same
        progress.runEnded();
        if (runs.size() < load.runsPerReader) {
            next.start(gap());
        }
    });
    if (!progress.enter(reader, &loop)) {
        // A reader that never began still counts as finished, or waitForAll() would wait for it.
        progress.leave(reader);
        return;
    }
    delivery.start(); // connected before the first run, as a reader at start-up
    // The first run falls anywhere within one mean gap, which spreads the readers from the start.
    next.start(int(random.bounded(load.meanGapMs + 1)));
    loop.exec();
    progress.leave(reader);
}

} // namespace

// One count a test: 20 questions give {20,20,20,20}. Name and hash are the ones loadRun puts into
// its runs, so the two must stay in step.
QString loadBookRegistration(int questions)
{
    QStringList counts;
    for (int t = 0; t < LoadTests; ++t) {
        counts << QString::number(questions);
    }
    return QStringLiteral("INSERT INTO zorvo.books (book_name, package_hash, question_counts, registered_at) "
                          "VALUES ('%1', '%2', '{%3}', '2020-01-01Z')")
        .arg(LoadBook, LoadBookHash, counts.join(QLatin1Char(',')));
}

ClassLoadResult runClassLoad(const QUrl &readerUrl, const QString &logFolder, const ClassLoad &load)
{
    Progress progress(load.readers);
    // Sized once and never resized, because each thread holds a reference to its element.
    std::vector<QList<LoadedRun>> runs(std::size_t(load.readers));
    std::vector<std::unique_ptr<QThread>> threads;
    const QDir folder(logFolder);
    for (int r = 0; r < load.readers; ++r) {
        const QString logPath = folder.filePath(QStringLiteral("reader-%1.sqlite").arg(r));
        // r and logPath are copied since they change with each turn; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back(QThread::create(
            [&, r, logPath] { readClass(r, readerUrl, logPath, load, progress, runs[std::size_t(r)]); }));
        threads.back()->start();
    }
    const int total = load.readers * load.runsPerReader;
    // One deadline for both waits, so the time a restart takes comes off what is left for the
    // load.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(load.timeoutMs);
    ClassLoadResult result;
    // Half is rounded up: 5 runs restart after the third.
    if (load.restart && progress.waitForEnded((total + 1) / 2, deadline) && progress.error().isEmpty()) {
        result.restartBegan = progress.now();
        if (!load.restart()) {
            progress.fail(QStringLiteral("the server did not come back after its restart"));
        }
        result.restartEnded = progress.now();
    }
    if (!progress.waitForAll(deadline)) {
        progress.fail(QStringLiteral("not done after %1 s: %2 of %3 runs ended")
                          .arg(load.timeoutMs / 1000)
                          .arg(progress.ended())
                          .arg(total));
    }
    // Only after this are the lists free of writers.
    for (const std::unique_ptr<QThread> &t : threads) {
        t->wait();
    }
    for (const QList<LoadedRun> &own : runs) {
        result.runs.append(own);
    }
    result.problemsSaid = progress.problems();
    result.error = progress.error();
    if (result.error.isEmpty() && result.runs.size() != total) {
        result.error = QStringLiteral("%1 of %2 runs ended").arg(result.runs.size()).arg(total);
    }
    return result;
}

LoadOnServer countOnServer(const QUrl &adminUrl, const QList<LoadedRun> &runs, int questions)
{
    // Its counts stay at -1 when the connection or the query fails, which tells a failure from an
    // empty database.
    LoadOnServer counts;
    const std::unique_ptr<ServerConnection> connection = connectServer(adminUrl, counts.error);
    if (!connection) {
        return counts;
    }
    QStringList ids;
    ids.reserve(runs.size());
    for (const LoadedRun &run : runs) {
        ids << run.runId.toString(QUuid::WithoutBraces);
    }
    // The ids travel as one array literal; an empty list gives {} and matches nothing. The last
    // count asks for 20 rows, 20 distinct positions, lowest 0 and highest 19 when questions is 20,
    // and covers all runs in the database.
    const ServerResult r = connection->exec(
        QStringLiteral("SELECT (SELECT count(*) FROM zorvo.runs), (SELECT count(*) FROM zorvo.answers), "
                       "(SELECT count(*) FROM zorvo.runs WHERE run_id = ANY($1::uuid[])), "
                       "(SELECT count(*) FROM (SELECT run_id FROM zorvo.answers GROUP BY run_id "
                       "HAVING count(*) = $2::integer AND count(DISTINCT position) = $2::integer "
                       "AND min(position) = 0 AND max(position) = $2::integer - 1) whole_runs)"),
        { QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}'), QString::number(questions) });
    if (!r.ok || r.rows.isEmpty()) {
        counts.error = r.message;
        return counts;
    }
    const QStringList &row = r.rows.first();
    counts.runs = row.value(0).toLongLong();
    counts.answers = row.value(1).toLongLong();
    counts.ofTheLoad = row.value(2).toLongLong();
    counts.whole = row.value(3).toLongLong();
    return counts;
}

// Goes by the end, not the commit: a run that ended just before `from` is kept even if it was
// committed much later. With -1 for both bounds every run is kept.
QList<LoadedRun> endedOutside(const QList<LoadedRun> &runs, double from, double to)
{
    QList<LoadedRun> kept;
    for (const LoadedRun &run : runs) {
        if (run.endedAt < from || run.endedAt > to) {
            kept.append(run);
        }
    }
    return kept;
}

double percentileMs(const QList<LoadedRun> &runs, double p)
{
    std::vector<double> times;
    times.reserve(std::size_t(runs.size()));
    for (const LoadedRun &run : runs) {
        // Runs without a known commit are left out, so the figure speaks only for those that
        // arrived.
        if (run.committedAt >= 0) {
            times.push_back((run.committedAt - run.endedAt) * 1e3);
        }
    }
    if (times.empty()) {
        return 0.0;
    }
    std::sort(times.begin(), times.end());
    // Five times and p = 0.5 give 2.5, rounded up to rank 3, index 2: the middle one. The clamp
    // lifts rank 0, from p = 0, to the first.
    const auto rank = std::size_t(std::ceil(p * double(times.size())));
    return times[std::clamp<std::size_t>(rank, 1, times.size()) - 1];
}

} // namespace zorvo
