#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace zorvo {

// Why talking to a server failed, as the program tells the taker and the
// teacher; each kind is handled its own way.
enum class ServerFailure {
    None,
    Unreachable, // no server answered, or it is starting or stopping: try again later
    LoginRefused, // it answered and refused the login: a password or an address to fix
    ContentRefused, // it refused what was sent: trying the same again changes nothing
    NotReady, // no results tables or function there, or another server error
};

// The outcome of one statement: its rows as text (a NULL as a null QString).
struct ServerResult {
    bool ok = false;
    ServerFailure failure = ServerFailure::None;
    QString sqlState; // the server's five-character code, when it gave one
    QString message; // the server's words, no password in them
    QList<QStringList> rows;
    qint64 affected = 0;
};

// A connection to a PostgreSQL server through libpq, in the calling thread.
// Values travel as protocol parameters, never inside the statement's text.
// What the address leaves out, libpq finds as PostgreSQL's own clients do:
// PGHOST, PGPORT, PGUSER, PGPASSWORD, ~/.pgpass and PGSERVICE.
class ServerConnection {
public:
    static constexpr int ConnectTimeoutSeconds = 5;
    // A statement kept waiting this long (a lock held on the server) gives
    // up, rather than holding the caller for ever.
    static constexpr int StatementTimeoutMs = 30000;

    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // Connects; false with failure() and error() saying why.
    bool open(const QUrl &url);
    void close();
    bool isOpen() const;

    ServerFailure failure() const { return m_failure; }
    const QString &error() const { return m_error; }
    // The server asked for a password and none was given or found.
    bool neededPassword() const { return m_neededPassword; }

    ServerResult exec(const QString &sql, const QStringList &parameters = {});
    // The SCRAM-SHA-256 verifier of a password, made here, so that the
    // password itself never reaches the server or its logs.
    QString passwordVerifier(const QString &role, const QString &password) const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    ServerFailure m_failure = ServerFailure::None;
    QString m_error;
    bool m_neededPassword = false;
};

// The kind of failure a server's code names.
ServerFailure failureOfState(const QString &sqlState);

} // namespace zorvo
