#include "delivery.h"

#include "resultslog.h"
#include "senders.h"

namespace zorvo {

namespace {

constexpr int RunsPerBatch = 50;

} // namespace

// Lives on the delivery's thread and owns the sender there.
class ResultsDelivery::Worker : public QObject {
public:
    explicit Worker(std::unique_ptr<RunSender> sender)
        : m_sender(std::move(sender))
    {
    }
    // Sends in order and stops at the first failure, which keeps the order
    // the runs were taken in.
    void sendAll(const QList<RunRecord> &runs, bool checkFirst, ResultsDelivery *delivery)
    {
        QList<QUuid> sent;
        QList<bool> duplicates;
        QString failure;
        if (checkFirst && m_sender) {
            failure = m_sender->check();
            if (runs.isEmpty() && m_sender->unreachable()) {
                // Nothing waits to be sent: a server that is away now is
                // worth a word only when a run cannot reach it.
                failure.clear();
            }
        }
        for (qsizetype i = 0; failure.isEmpty() && i < runs.size(); ++i) {
            const SendOutcome outcome = m_sender->send(runs.at(i));
            if (!outcome.sent) {
                failure = outcome.message;
                break;
            }
            sent.append(runs.at(i).runId);
            duplicates.append(outcome.duplicate);
        }
        QMetaObject::invokeMethod(
            delivery, [delivery, sent, duplicates, failure] { delivery->finished(sent, duplicates, failure); });
    }
    void shutdown() { m_sender.reset(); }
    bool hasSender() const { return m_sender != nullptr; }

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
    connect(&m_retry, &QTimer::timeout, this, &ResultsDelivery::sendPending);
    if (sender) {
        m_worker = new Worker(std::move(sender));
        m_worker->moveToThread(&m_thread);
        m_thread.setObjectName(QStringLiteral("results sender"));
        m_thread.start();
    }
}

ResultsDelivery::~ResultsDelivery()
{
    if (m_worker) {
        // The sender's connection belongs to the worker's thread: it is closed there.
        Worker *worker = m_worker;
        QMetaObject::invokeMethod(
            worker, [worker] { worker->shutdown(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_worker;
    }
}

void ResultsDelivery::setRetryDelays(int firstMs, int lastMs)
{
    m_first = std::max(1, firstMs);
    m_last = std::max(m_first, lastMs);
    m_delay = m_first;
}

int ResultsDelivery::unsentCount() const
{
    return m_log.unsentCount(m_key);
}

bool ResultsDelivery::record(const RunRecord &run)
{
    const bool kept = m_log.add(run, m_key);
    if (!kept) {
        report(QStringLiteral("Результат теста не записан в журнал на этом компьютере: ") + m_log.message());
        if (m_worker) {
            // Not in the log, so never retried: at least one try now.
            Worker *worker = m_worker;
            const QList<RunRecord> one = { run };
            m_inFlight = true;
            QMetaObject::invokeMethod(worker, [worker, one, this] { worker->sendAll(one, false, this); });
        }
        return false;
    }
    sendPending();
    return true;
}

void ResultsDelivery::start()
{
    m_checkFirst = true;
    sendPending();
}

void ResultsDelivery::sendPending()
{
    if (!m_worker || m_inFlight) {
        return;
    }
    m_retry.stop();
    const QList<RunRecord> runs = m_log.unsent(m_key, RunsPerBatch);
    if (runs.isEmpty() && !m_checkFirst) {
        emit settled();
        return;
    }
    m_inFlight = true;
    const bool checkFirst = std::exchange(m_checkFirst, false);
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, runs, checkFirst, this] { worker->sendAll(runs, checkFirst, this); });
}

void ResultsDelivery::finished(const QList<QUuid> &sent, const QList<bool> &duplicates, const QString &failure)
{
    m_inFlight = false;
    for (qsizetype i = 0; i < sent.size(); ++i) {
        m_log.markSent(sent.at(i));
        emit runSent(sent.at(i), duplicates.at(i));
    }
    if (!failure.isEmpty()) {
        report(QStringLiteral("Результаты пока не отправлены (они сохранены на этом компьютере и будут отправлены "
                              "позже): ")
               + failure);
        if (unsentCount() > 0) {
            m_retry.start(m_delay);
            m_delay = std::min(m_last, m_delay * 2);
        }
        emit settled();
        return;
    }
    m_delay = m_first;
    if (!m_lastProblem.isEmpty()) {
        m_lastProblem.clear();
        emit recovered();
    }
    if (unsentCount() > 0) {
        sendPending(); // more than one batch, or runs that came meanwhile
        return;
    }
    emit settled();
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
