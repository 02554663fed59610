/*
 * Carries finished test runs from the local log to a server without blocking the caller. record(),
 * start() and the retry timer lead to sendPending(), which hands one batch to a worker on a second
 * thread. The worker posts the outcome back to finished(), which updates the log and then settles,
 * starts another batch or schedules a retry. The log, m_unwritten and the flags are touched on the
 * delivery's own thread and the sender does its work on the worker's, so there are no locks.
 * m_inFlight keeps it to one batch at a time.
 */
#include "delivery.h"

#include "resultslog.h"
#include "senders.h"

namespace zorvo {

namespace {

// Bounds one trip to the worker. finished() asks for another batch while runs remain, so 120
// waiting runs go as 50, 50 and 20.
constexpr int RunsPerBatch = 50;

QString failureText(ServerFailure kind, const QString &failure)
{
    switch (kind) {
    case ServerFailure::LoginRefused:
        return QStringLiteral("Результаты не отправлены: ") + failure
            + QStringLiteral(". Они сохранены на этом компьютере и ждут отправки.");
    case ServerFailure::NotReady:
        return QStringLiteral("Результаты пока не отправлены (они сохранены на этом компьютере и будут отправлены, "
                              "когда сервер будет готов): ")
            + failure;
    case ServerFailure::Unreachable:
    case ServerFailure::ContentRefused:
    case ServerFailure::None:
        break;
    }
    return QStringLiteral("Результаты пока не отправлены (они сохранены на этом компьютере и будут отправлены "
                          "позже): ")
        + failure;
}

} // namespace

// Lives on the delivery's thread and owns the sender there.
class ResultsDelivery::Worker : public QObject {
public:
    explicit Worker(std::unique_ptr<RunSender> sender)
        : m_sender(std::move(sender))
    {
    }
    // Sends in order and stops at the first failure that a later try may
    // mend, which keeps the order the runs were taken in; a run refused for
    // what it holds is passed over.
    void sendAll(const QList<RunRecord> &runs, bool checkFirst, ResultsDelivery *delivery)
    {
        QList<RunDelivered> results;
        QString failure;
        ServerFailure kind = ServerFailure::None;
        if (checkFirst && m_sender) {
            failure = m_sender->check();
            kind = m_sender->lastFailure();
            if (runs.isEmpty() && kind == ServerFailure::Unreachable) {
                // Nothing waits to be sent: a server that is away now is
                // worth a word only when a run cannot reach it.
                failure.clear();
            }
        }
        // A check that failed leaves failure set, so the loop then sends nothing.
        for (qsizetype i = 0; m_sender && failure.isEmpty() && i < runs.size(); ++i) {
            const SendOutcome outcome = m_sender->send(runs.at(i));
            RunDelivered result { runs.at(i).runId, outcome.sent, outcome.duplicate, {} };
            if (!outcome.sent && outcome.failure == ServerFailure::ContentRefused) {
                result.refusal = outcome.message;
            } else if (!outcome.sent) {
                // The run that failed is left out of results and so stays unsent. If A is sent, B
                // refused for its content and C finds no server, results hold A and B, and failure
                // is C's.
                failure = outcome.message;
                kind = outcome.failure;
                break;
            }
            results.append(result);
        }
        // Queued to the delivery's thread, with copies of the results: the log's database
        // connection may be used only in the thread that made it.
        QMetaObject::invokeMethod(delivery,
                                  [delivery, results, failure, kind] { delivery->finished(results, failure, kind); });
    }
    void setSender(std::unique_ptr<RunSender> sender) { m_sender = std::move(sender); }
    void shutdown() { m_sender.reset(); }

private:
    std::unique_ptr<RunSender> m_sender;
};

ResultsDelivery::ResultsDelivery(ResultsLog &log, const ResultsDestination &destination, QObject *parent)
    : ResultsDelivery(log, destination, makeSender(destination), parent)
{
}

ResultsDelivery::ResultsDelivery(ResultsLog &log, const ResultsDestination &destination,
                                 std::unique_ptr<RunSender> sender, QObject *parent)
    : QObject(parent)
    , m_log(log)
    , m_destination(destination)
    , m_key(sender ? zorvo::destinationKey(destination) : QString())
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // Written before sending, so that runs held in memory reach the log in their order and are
        // then read from there.
        writePending();
        sendPending();
    });
    if (sender) {
        startWorker(std::move(sender));
    }
}

void ResultsDelivery::startWorker(std::unique_ptr<RunSender> sender)
{
    // Made without a parent, since Qt does not move an object that has one to another thread; the
    // destructor deletes it.
    m_worker = new Worker(std::move(sender));
    m_worker->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("results sender"));
    m_thread.start();
}

ResultsDelivery::~ResultsDelivery()
{
    if (m_worker) {
        // The sender's connection belongs to the worker's thread: it is closed there.
        Worker *worker = m_worker;
        // Blocks until the worker has finished the batch it is busy with, which also keeps the
        // delivery pointer in sendAll() valid. Deleting the worker from this thread is allowed
        // only after wait() has seen its thread end.
        QMetaObject::invokeMethod(
            worker, [worker] { worker->shutdown(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_worker;
    }
}

void ResultsDelivery::setRetryDelays(int firstMs, int lastMs)
{
    // Keeps 1 <= m_first <= m_last: firstMs 0 with lastMs -5 gives 1 and 1. A retry already
    // running keeps its old delay.
    m_first = std::max(1, firstMs);
    m_last = std::max(m_first, lastMs);
    m_delay = m_first;
}

void ResultsDelivery::setLogin(const QString &user, const QString &password)
{
    if (m_destination.kind != ResultsDestination::PostgreSql) {
        return;
    }
    m_destination.url.setUserName(user);
    m_destination.url.setPassword(password);
    m_key = zorvo::destinationKey(m_destination);
    // Forgotten so that the new login's first problem is reported even when its words are the same
    // as before.
    m_lastProblem.clear();
    if (!m_worker) {
        startWorker(nullptr);
    }
    Worker *worker = m_worker;
    // Released to a plain pointer because a lambda holding a unique_ptr could not be copied; the
    // lambda takes ownership again when it runs. It is queued ahead of any batch sendPending()
    // posts below, so that batch uses the new login.
    RunSender *sender = makeSender(m_destination).release();
    // After whatever the worker is doing now; the sender is its from then on.
    QMetaObject::invokeMethod(worker, [worker, sender] { worker->setSender(std::unique_ptr<RunSender>(sender)); });
    sendPending();
}

int ResultsDelivery::unsentCount() const
{
    int waiting = 0;
    for (const Unwritten &u : m_unwritten) {
        // The same conditions by which sendPending() picks runs from memory; the two must change
        // together.
        waiting += !u.sent && u.refusal.isEmpty() && u.key == m_key && !m_key.isEmpty() ? 1 : 0;
    }
    return m_log.unsentCount(m_key) + waiting;
}

// Includes runs already sent from memory, as they too are missing from the log.
QList<RunRecord> ResultsDelivery::unwrittenRuns() const
{
    QList<RunRecord> runs;
    for (const Unwritten &u : m_unwritten) {
        runs.append(u.run);
    }
    return runs;
}

bool ResultsDelivery::writePending()
{
    if (m_unwritten.isEmpty()) {
        return true;
    }
    if (!m_log.isOpen() && !m_log.open()) {
        return false;
    }
    while (!m_unwritten.isEmpty()) {
        // Oldest first, and removed only once the log has it, so a failure midway leaves the rest
        // in order. The run keeps the key it was recorded under, even if setLogin() has changed
        // m_key since.
        const Unwritten &u = m_unwritten.first();
        if (!m_log.add(u.run, u.key, u.sent)) {
            return false;
        }
        if (!u.refusal.isEmpty()) {
            m_log.setAside(u.run.runId, u.refusal);
        }
        m_unwritten.removeFirst();
    }
    if (!m_lastProblem.isEmpty() && !m_inFlight && unsentCount() == 0) {
        m_lastProblem.clear();
        emit recovered();
    }
    return true;
}

bool ResultsDelivery::record(const RunRecord &run)
{
    // Runs kept in memory first, so the log keeps the order they were taken in.
    bool kept = writePending();
    // The new run may go into the log only when no older one is left in memory, or it would
    // overtake them.
    if (kept) {
        kept = (m_log.isOpen() || m_log.open()) && m_log.add(run, m_key);
    }
    if (!kept) {
        m_unwritten.append({ run, m_key, false, {} });
        report(QStringLiteral("Результат теста не записан в журнал на этом компьютере (%1): %2. Он хранится в памяти "
                              "программы и будет записан, когда это станет возможно.")
                   .arg(m_log.path(), m_log.message()));
        scheduleRetry();
    }
    sendPending();
    return kept;
}

void ResultsDelivery::start()
{
    m_log.returnSetAside(m_key);
    // Stays set if a batch is in flight now; the next batch then does the check.
    m_checkFirst = true;
    sendPending();
}

void ResultsDelivery::sendPending()
{
    if (!m_worker || m_inFlight || m_key.isEmpty()) {
        // While a batch is out, finished() will emit settled() itself.
        if (!m_inFlight) {
            emit settled();
        }
        return;
    }
    QList<RunRecord> runs = m_log.unsent(m_key, RunsPerBatch);
    for (const Unwritten &u : std::as_const(m_unwritten)) {
        if (!u.sent && u.refusal.isEmpty() && u.key == m_key && runs.size() < RunsPerBatch) {
            runs.append(u.run);
        }
    }
    if (runs.isEmpty() && !m_checkFirst) {
        // The timer goes on while memory holds runs, even sent ones, because it also drives
        // writePending().
        if (m_unwritten.isEmpty()) {
            m_retry.stop();
        }
        emit settled();
        return;
    }
    m_retry.stop();
    m_inFlight = true;
    const bool checkFirst = std::exchange(m_checkFirst, false);
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, runs, checkFirst, this] { worker->sendAll(runs, checkFirst, this); });
}

void ResultsDelivery::finished(const QList<RunDelivered> &results, const QString &failure, ServerFailure kind)
{
    m_inFlight = false;
    for (const RunDelivered &r : results) {
        // A run sent from memory may have been written to the log while the batch was out, so its
        // place is looked up now, not remembered from the sending.
        auto memory = std::find_if(m_unwritten.begin(), m_unwritten.end(),
                                   [&](const Unwritten &u) { return u.run.runId == r.runId; });
        if (r.sent) {
            if (memory != m_unwritten.end()) {
                // The log has no row to mark yet; writePending() passes this flag on when it adds
                // the run.
                memory->sent = true;
            } else {
                m_log.markSent(r.runId);
            }
            emit runSent(r.runId, r.duplicate);
            continue;
        }
        if (memory != m_unwritten.end()) {
            memory->refusal = r.refusal;
        } else {
            m_log.setAside(r.runId, r.refusal);
        }
        report(QStringLiteral("Результат одного теста отложен на этом компьютере: %1. Остальные результаты "
                              "отправляются.")
                   .arg(r.refusal));
        emit runSetAside(r.runId, r.refusal);
    }
    if (!failure.isEmpty()) {
        // m_delay is not reset on this path, so each further failure waits longer.
        report(failureText(kind, failure));
        if (unsentCount() > 0) {
            scheduleRetry();
        }
        emit settled();
        return;
    }
    m_delay = m_first;
    // A refusal in this batch has just been reported as a problem, and recovered() must not take
    // it back at once.
    const bool anyRefused
        = std::any_of(results.begin(), results.end(), [](const RunDelivered &r) { return !r.refusal.isEmpty(); });
    if (!m_lastProblem.isEmpty() && !anyRefused && m_unwritten.isEmpty()) {
        m_lastProblem.clear();
        emit recovered();
    }
    if (unsentCount() > 0) {
        sendPending(); // more than one batch, or runs that came meanwhile
        return;
    }
    if (!m_unwritten.isEmpty()) {
        scheduleRetry(); // sent, and still to be written here
    }
    emit settled();
}

void ResultsDelivery::scheduleRetry()
{
    // A running timer is left alone, so repeated calls neither put the retry off nor lengthen the
    // delay.
    if (m_retry.isActive()) {
        return;
    }
    m_retry.start(m_delay);
    // With the default limits the waits are 5, 10, 20, 40, 80 and 160 seconds, then 300, since 320
    // is over the limit.
    m_delay = std::min(m_last, m_delay * 2);
}

void ResultsDelivery::report(const QString &message)
{
    if (message == m_lastProblem) {
        return;
    }
    m_lastProblem = message;
    emit problem(message);
}

} // namespace zorvo
