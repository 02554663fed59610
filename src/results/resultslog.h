#pragma once

#include "runrecord.h"

#include <QString>

#include <optional>

namespace zorvo {

// A run the destination refused for what it holds: it waits aside, with
// the reason, and the runs after it go on.
struct SetAsideRun {
    RunRecord run;
    QString destination;
    QString reason;
};

// The results of every run on this computer, in an SQLite database that
// only its owner may read (it holds every run's answer key): each run in
// one transaction, so a crash loses at most the run in progress. A run is
// kept with the destination it was meant for and whether it got there, so
// unsent runs are found again at the next start.
class ResultsLog {
public:
    // The database in the user's data folder.
    static QString defaultPath();
    // Moved-aside logs taken back at one open, at most.
    static constexpr int MaxTakenBack = 20;

    explicit ResultsLog(QString path = defaultPath());
    ~ResultsLog();

    ResultsLog(const ResultsLog &) = delete;
    ResultsLog &operator=(const ResultsLog &) = delete;

    // Opens the database, creating it when missing. Only a file that SQLite
    // finds damaged or not a database is moved aside under a dated name and
    // a fresh one started; a full disk, a folder that cannot be written, an
    // error of the disk or a log of a newer version leave the file where it
    // is and make open() false. message() says why in either case. Runs of
    // earlier moved-aside logs that still read are taken back.
    bool open();
    bool isOpen() const { return m_open; }
    // What the taker or teacher should be told about the last open or write.
    const QString &message() const { return m_message; }
    QString path() const { return m_path; }
    // Where a damaged database was moved, when it was.
    const QString &movedAside() const { return m_movedAside; }
    // The runs taken back from moved-aside logs at the last open.
    int takenBack() const { return m_takenBack; }

    // Adds the run, meant for destination (empty: for no other place); sent
    // when it got there before it could be written here.
    bool add(const RunRecord &run, const QString &destination, bool sent = false);
    // The runs meant for destination that have not reached it and wait for
    // it, oldest first: none set aside.
    QList<RunRecord> unsent(const QString &destination, int limit = 1000) const;
    int unsentCount(const QString &destination) const;
    bool markSent(const QUuid &runId);
    // Puts a run aside with the destination's reason for refusing it.
    bool setAside(const QUuid &runId, const QString &reason);
    // Puts the runs set aside for destination back in the queue, in their
    // places: at a start, when the server may have been put right since.
    bool returnSetAside(const QString &destination);
    // Every run waiting aside; with destination, only those meant for it.
    QList<SetAsideRun> setAsideRuns(const QString &destination = QString()) const;
    // Every run kept, oldest first; with bookName only that book's.
    QList<RunRecord> runs(const QString &bookName = QString()) const;

private:
    enum class OpenFault { None, Damaged, Kept };
    OpenFault openAt();
    bool createSchema();
    void close();
    bool moveAside();
    void takeBackMovedAside();
    void readAnswers(QList<RunRecord> &runs) const;

    QString m_path;
    QString m_connection;
    QString m_message;
    QString m_movedAside;
    int m_takenBack = 0;
    bool m_open = false;
};

} // namespace zorvo
