#pragma once

#include "classsettings.h"
#include "runrecord.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace zorvo {

// What became of one run sent to the class's destination.
struct SendOutcome {
    bool sent = false; // it is there now (also when it was there before)
    bool duplicate = false; // it was there before
    QString message; // why not, for the taker or teacher; no secrets in it
};

// Sends runs to where the class's results are gathered. A sender belongs to
// the thread that first uses it.
class RunSender {
public:
    virtual ~RunSender() = default;
    // Empty when the destination can take runs; else what is wrong.
    virtual QString check() = 0;
    virtual SendOutcome send(const RunRecord &run) = 0;
    // The last failure was not reaching the destination at all (no server
    // answering, a shared folder not there), rather than being refused.
    virtual bool unreachable() const { return false; }
};

// The runs of a PostgreSQL server's zorvo.runs and zorvo.answers: a run and
// its answers in one transaction, a run already there left as it is.
class PostgresSender : public RunSender {
public:
    explicit PostgresSender(QUrl url);
    ~PostgresSender() override;

    QString check() override;
    SendOutcome send(const RunRecord &run) override;
    bool unreachable() const override { return m_unreachable; }

private:
    bool connect(QString &error);
    void disconnect();
    SendOutcome insert(const RunRecord &run);

    QUrl m_url;
    QString m_connection;
    bool m_checked = false;
    bool m_unreachable = false;
};

// One JSON file per run, <run id>.json, written under a temporary name and
// then renamed, so a reader of the folder never sees half a run.
class FolderSender : public RunSender {
public:
    explicit FolderSender(QString folder);

    QString check() override;
    SendOutcome send(const RunRecord &run) override;
    bool unreachable() const override;

private:
    QString m_folder;
};

// The sender for a destination; null for the local log alone.
std::unique_ptr<RunSender> makeSender(const ResultsDestination &destination);

// The destination as runs in the local log remember it: the address without
// its password, or the folder.
QString destinationKey(const ResultsDestination &destination);

// A connection to the server in url, made in the calling thread: the name
// to use with QSqlDatabase::database(), or empty with the reason in error.
QString openServer(const QUrl &url, QString &error);
void closeServer(const QString &connection);

// What is wrong with the tables on the server; empty when they are as this
// program writes them.
QString checkServerSchema(const QString &connection);

} // namespace zorvo
