#pragma once

#include "runrecord.h"

#include <QString>

#include <optional>

namespace zorvo {

// The results of every run on this computer, in an SQLite database: each
// run in one transaction, so a crash loses at most the run in progress.
// A run is kept with the destination it was meant for and whether it got
// there, so unsent runs are found again at the next start.
class ResultsLog {
public:
    // The database in the user's data folder.
    static QString defaultPath();

    explicit ResultsLog(QString path = defaultPath());
    ~ResultsLog();

    ResultsLog(const ResultsLog &) = delete;
    ResultsLog &operator=(const ResultsLog &) = delete;

    // Opens the database, creating it when missing. A damaged one is moved
    // aside under a dated name and a fresh one started; then message() says
    // so. False when no database can be had at all (message() says why).
    bool open();
    bool isOpen() const { return m_open; }
    // What the taker or teacher should be told about the last open or write.
    const QString &message() const { return m_message; }
    QString path() const { return m_path; }
    // Where a damaged database was moved, when it was.
    const QString &movedAside() const { return m_movedAside; }

    // Adds the run, meant for destination (empty: for no other place).
    bool add(const RunRecord &run, const QString &destination);
    // The runs meant for destination that have not reached it, oldest first.
    QList<RunRecord> unsent(const QString &destination, int limit = 1000) const;
    int unsentCount(const QString &destination) const;
    bool markSent(const QUuid &runId);
    // Every run kept, oldest first; with bookName only that book's.
    QList<RunRecord> runs(const QString &bookName = QString()) const;

private:
    bool openAt();
    bool createSchema();
    void close();
    bool moveAside(const QString &why);

    QString m_path;
    QString m_connection;
    QString m_message;
    QString m_movedAside;
    bool m_open = false;
};

} // namespace zorvo
