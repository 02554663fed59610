#pragma once

#include "classsettings.h"
#include "pgconnection.h"
#include "runrecord.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <memory>

namespace zorvo {

class ResultsLog;
class RunSender;

// What one try made of one run.
struct RunDelivered {
    QUuid runId;
    bool sent = false;
    bool duplicate = false;
    QString refusal; // the destination refused the run for what it holds
};

// Takes every run into the local log and sends the runs to the class's
// destination on a thread of its own, so a slow or absent server never
// stops the reader. What cannot be sent stays in the log, marked unsent,
// and is tried again: at the next run, at the next start, and while the
// reader is open after a pause that grows with each failure. A run the
// destination refuses for what it holds waits aside with the reason, and
// the others go on. A run the log cannot take (a full disk) is kept in
// memory, sent from there, and written when the log takes it again.
// Nothing waits or ticks while everything is sent and written.
class ResultsDelivery : public QObject {
    Q_OBJECT

public:
    static constexpr int FirstRetryMs = 5000;
    static constexpr int LastRetryMs = 5 * 60 * 1000;

    // The log must outlive this object; it is opened when it is not open.
    ResultsDelivery(ResultsLog &log, const ResultsDestination &destination, QObject *parent = nullptr);
    // A sender of one's own (tests); null sends nowhere.
    ResultsDelivery(ResultsLog &log, const ResultsDestination &destination, std::unique_ptr<RunSender> sender,
                    QObject *parent = nullptr);
    ~ResultsDelivery() override;

    const ResultsDestination &destination() const { return m_destination; }
    QString destinationKey() const { return m_key; }

    // Keeps the run in the log, then sends what is unsent. False when the
    // log could not keep it (problem() says why); it is then kept in memory.
    bool record(const RunRecord &run);
    // Puts runs set aside back in the queue, checks the destination and
    // sends what is unsent: at start-up.
    void start();
    // Sends what is unsent now, without waiting for a scheduled retry.
    void sendPending();
    // Writes the runs kept in memory to the log; true when none is left.
    bool writePending();

    // A server's own login for each taker: the runs from now on go, and
    // those of this login waiting from before, with it.
    void setLogin(const QString &user, const QString &password);

    int unsentCount() const;
    // The runs the log could not take, kept in memory only.
    QList<RunRecord> unwrittenRuns() const;
    bool sending() const { return m_inFlight; }
    bool retryScheduled() const { return m_retry.isActive(); }
    int retryDelay() const { return m_delay; }
    void setRetryDelays(int firstMs, int lastMs);

signals:
    // Something the taker or teacher should read; said once until it changes.
    void problem(const QString &message);
    // The destination answered after a problem: everything went.
    void recovered();
    void runSent(const QUuid &runId, bool duplicate);
    // The destination refused the run for what it holds: it waits aside.
    void runSetAside(const QUuid &runId, const QString &reason);
    // Nothing in flight: everything sent, or a retry scheduled.
    void settled();

private:
    class Worker;
    struct Unwritten {
        RunRecord run;
        QString key;
        bool sent = false;
        QString refusal;
    };
    void finished(const QList<RunDelivered> &results, const QString &failure, ServerFailure kind);
    void report(const QString &message);
    void scheduleRetry();
    void startWorker(std::unique_ptr<RunSender> sender);

    ResultsLog &m_log;
    ResultsDestination m_destination;
    QString m_key;
    QThread m_thread;
    Worker *m_worker = nullptr;
    QTimer m_retry;
    QList<Unwritten> m_unwritten;
    int m_first = FirstRetryMs;
    int m_last = LastRetryMs;
    int m_delay = FirstRetryMs;
    bool m_inFlight = false;
    bool m_checkFirst = false;
    QString m_lastProblem;
};

} // namespace zorvo
