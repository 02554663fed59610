#pragma once

#include "classsettings.h"
#include "pgconnection.h"
#include "runrecord.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace zorvo {

// What became of one run sent to the class's destination.
struct SendOutcome {
    bool sent = false; // it is there now (also when it was there before)
    bool duplicate = false; // it was there before, when the destination can tell
    ServerFailure failure = ServerFailure::None; // why not, by kind
    QString message; // why not, for the taker or teacher; no secrets in it
};

// Sends runs to where the class's results are gathered. A sender belongs to
// the thread that first uses it.
class RunSender {
public:
    virtual ~RunSender() = default;
    // Empty when the destination can take runs; else what is wrong, and
    // lastFailure() says of which kind.
    virtual QString check() = 0;
    virtual SendOutcome send(const RunRecord &run) = 0;
    virtual ServerFailure lastFailure() const = 0;
};

// A class's PostgreSQL server: each run goes whole, with its answers, to
// zorvo.submit_run, which checks it and stores it once.
class PostgresSender : public RunSender {
public:
    explicit PostgresSender(QUrl url);
    ~PostgresSender() override;

    QString check() override;
    SendOutcome send(const RunRecord &run) override;
    ServerFailure lastFailure() const override { return m_failure; }

private:
    bool connect(QString &error);
    SendOutcome submit(const RunRecord &run);

    QUrl m_url;
    std::unique_ptr<ServerConnection> m_connection;
    ServerFailure m_failure = ServerFailure::None;
};

// One JSON file per run, <run id>.json, written under a temporary name and
// then renamed, so a reader of the folder never sees half a run.
class FolderSender : public RunSender {
public:
    explicit FolderSender(QString folder);

    QString check() override;
    SendOutcome send(const RunRecord &run) override;
    ServerFailure lastFailure() const override { return m_failure; }

private:
    QString m_folder;
    ServerFailure m_failure = ServerFailure::None;
};

// The sender for a destination; null for the local log alone.
std::unique_ptr<RunSender> makeSender(const ResultsDestination &destination);

// The destination as runs in the local log remember it: the address without
// its password, or the folder.
QString destinationKey(const ResultsDestination &destination);

// What the taker or teacher is told of a failure to reach or use the
// server at url: which of the kinds it was, and what to do about it.
QString serverProblem(ServerFailure failure, const QUrl &url, const QString &detail);

// The connection the server's tables are read and made with; null with the
// reason in error.
std::unique_ptr<ServerConnection> connectServer(const QUrl &url, QString &error);

// What keeps the role of the connection from sending runs: empty when the
// server has the results function and the role may call it.
QString checkSubmitAccess(ServerConnection &connection);
// What is wrong with the tables for a reader of them; empty when they are
// as this program writes them.
QString checkServerSchema(ServerConnection &connection);

} // namespace zorvo
