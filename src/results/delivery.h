#pragma once

#include "classsettings.h"
#include "runrecord.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <memory>

namespace zorvo {

class ResultsLog;
class RunSender;

// Takes every run into the local log and sends the runs to the class's
// destination on a thread of its own, so a slow or absent server never
// stops the reader. What cannot be sent stays in the log, marked unsent,
// and is tried again: at the next run, at the next start, and while the
// reader is open after a pause that grows with each failure. Nothing waits
// or ticks while everything is sent.
class ResultsDelivery : public QObject {
    Q_OBJECT

public:
    static constexpr int FirstRetryMs = 5000;
    static constexpr int LastRetryMs = 5 * 60 * 1000;

    // The log must be open and outlive this object.
    ResultsDelivery(ResultsLog &log, const ResultsDestination &destination, QObject *parent = nullptr);
    // A sender of one's own (tests); null sends nowhere.
    ResultsDelivery(ResultsLog &log, const ResultsDestination &destination, std::unique_ptr<RunSender> sender,
                    QObject *parent = nullptr);
    ~ResultsDelivery() override;

    const ResultsDestination &destination() const { return m_destination; }
    QString destinationKey() const { return m_key; }

    // Keeps the run in the log, then sends what is unsent. False when the
    // log could not keep it (problem() says why); it is still sent.
    bool record(const RunRecord &run);
    // Checks the destination and sends what is unsent: at start-up.
    void start();
    // Sends what is unsent now, without waiting for a scheduled retry.
    void sendPending();

    int unsentCount() const;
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
    // Nothing in flight: everything sent, or a retry scheduled.
    void settled();

private:
    class Worker;
    void finished(const QList<QUuid> &sent, const QList<bool> &duplicates, const QString &failure);
    void report(const QString &message);

    ResultsLog &m_log;
    ResultsDestination m_destination;
    QString m_key;
    QThread m_thread;
    Worker *m_worker = nullptr;
    QTimer m_retry;
    int m_first = FirstRetryMs;
    int m_last = LastRetryMs;
    int m_delay = FirstRetryMs;
    bool m_inFlight = false;
    bool m_checkFirst = false;
    QString m_lastProblem;
};

} // namespace zorvo
