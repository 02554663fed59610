/*
 * Talks to a PostgreSQL server through libpq and sorts what goes wrong into the few kinds of
 * ServerFailure that callers act on. open() turns the address into libpq parameters and drives the
 * connection step by step under one deadline; exec() then runs statements and copies their rows
 * out as text. Failures while connecting are judged by how far the connection got and by the
 * server's words, later ones by the SQLSTATE code. An open() always drops the earlier connection
 * first, and both exec() and passwordVerifier() need a connection made before them.
 */
#include "pgconnection.h"

#include "classsettings.h"

#include <QDeadlineTimer>
#include <QUrlQuery>

#include <cerrno>
#include <vector>

#include <libpq-fe.h>
#include <poll.h>

namespace zorvo {

namespace {

// Address parameters passed on to libpq as they are.
const char *const PassedQueryItems[] = { "sslmode", "sslrootcert", "service" };

// Words of a server that answered but takes no logins for a moment: it is
// starting, stopping or full, and will take them again.
const char *const PassingStates[] = { "starting up",      "shutting down",     "in recovery",  "too many",
                                      "connection slots", "not yet accepting", "not accepting" };

// A null text gives an empty string, which exec() relies on when it looks for a message. Trimming
// takes off the line break libpq puts at the end.
QString libpqText(const char *text)
{
    return maskSecrets(QString::fromUtf8(text).trimmed());
}

// Text parameters cannot hold U+0000: the protocol ends a value there.
QByteArray parameterBytes(const QString &value)
{
    if (!value.contains(QChar(0))) {
        return value.toUtf8();
    }
    // The character is replaced, not dropped, so the rest of the value still arrives and the place
    // stays visible.
    QString kept = value;
    kept.replace(QChar(0), QChar::ReplacementCharacter);
    return kept.toUtf8();
}

} // namespace

// Defined here so that the header needs no libpq types.
struct ServerConnection::Handle {
    PGconn *conn = nullptr;
    ~Handle()
    {
        if (conn) {
            PQfinish(conn);
        }
    }
};

// Sorts by the first two characters, the class of the code, with a few full codes picked out. A
// statement stopped by the timeout reports 57014, class 57, and so counts as Unreachable and worth
// another try. A missing table, 42P01, matches nothing here and ends as NotReady, while 42501 of
// the same class is a matter of rights and counts as LoginRefused.
ServerFailure failureOfState(const QString &sqlState)
{
    // No code means that the words came from libpq and not from the server.
    if (sqlState.isEmpty()) {
        return ServerFailure::Unreachable;
    }
    const QString cls = sqlState.left(2);
    if (cls == QLatin1String("08") || cls == QLatin1String("57") || cls == QLatin1String("53")
        || cls == QLatin1String("40") || cls == QLatin1String("58") || sqlState == QLatin1String("55P03")) {
        return ServerFailure::Unreachable;
    }
    if (cls == QLatin1String("28") || sqlState == QLatin1String("3D000") || sqlState == QLatin1String("42501")) {
        return ServerFailure::LoginRefused;
    }
    if (cls == QLatin1String("22") || cls == QLatin1String("23") || cls == QLatin1String("54")
        || cls == QLatin1String("ZR")) {
        return ServerFailure::ContentRefused;
    }
    return ServerFailure::NotReady;
}

ServerConnection::ServerConnection()
    : m_handle(std::make_unique<Handle>())
{
}

// Defaulted here and not in the header, because unique_ptr can delete a Handle only where the type
// is complete.
ServerConnection::~ServerConnection() = default;

void ServerConnection::close()
{
    if (m_handle->conn) {
        PQfinish(m_handle->conn);
        // Cleared so that the Handle's destructor does not finish the same connection twice.
        m_handle->conn = nullptr;
    }
}

bool ServerConnection::isOpen() const
{
    // This is the state libpq last saw; nothing is sent to ask. A server that has gone away may
    // show only when the next statement fails.
    return m_handle->conn && PQstatus(m_handle->conn) == CONNECTION_OK;
}

bool ServerConnection::open(const QUrl &url)
{
    close();
    m_failure = ServerFailure::None;
    m_error.clear();
    m_neededPassword = false;

    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    const auto add = [&](const char *key, const QString &value) {
        // An empty part is left out altogether, which lets libpq look for it in its own places.
        if (!value.isEmpty()) {
            keys.emplace_back(key);
            values.push_back(value.toUtf8());
        }
    };
    add("host", url.host());
    add("port", url.port() > 0 ? QString::number(url.port()) : QString());
    // The path starts with a slash: "/school" names the database "school".
    add("dbname", url.path().mid(1));
    add("user", url.userName());
    add("password", url.password());
    const QUrlQuery query(url);
    for (const char *item : PassedQueryItems) {
        add(item, query.queryItemValue(QLatin1String(item), QUrl::FullyDecoded));
    }
    add("application_name", QStringLiteral("zorvo"));
    add("client_encoding", QStringLiteral("UTF8"));
    // Set as the session starts, so the limit covers the statements run on this connection without
    // a further round trip.
    add("options", QStringLiteral("-c statement_timeout=%1").arg(StatementTimeoutMs));
    std::vector<const char *> keyPointers;
    std::vector<const char *> valuePointers;
    // Pointers are taken only after both lists are complete, so no later growth can move what they
    // point to. The two lists run in parallel, and libpq finds their end by the null entry.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keyPointers.push_back(keys[i].constData());
        valuePointers.push_back(values[i].constData());
    }
    keyPointers.push_back(nullptr);
    valuePointers.push_back(nullptr);

    // The last argument 0 keeps libpq from reading a database name as a whole connection string.
    PGconn *conn = PQconnectStartParams(keyPointers.data(), valuePointers.data(), 0);
    m_handle->conn = conn;
    if (!conn) {
        m_failure = ServerFailure::Unreachable;
        m_error = QStringLiteral("out of memory");
        return false;
    }
    // Polled here rather than by PQconnectdb, to learn whether the server
    // was reached at all: a refusal then is the server's, not the network's.
    bool reached = false;
    bool timedOut = false;
    // One deadline for the whole exchange; each poll gets only what is left of it, so many small
    // steps cannot add up to more.
    QDeadlineTimer deadline(ConnectTimeoutSeconds * 1000);
    // libpq asks that the first wait be for writing, before PQconnectPoll has been called at all.
    PostgresPollingStatusType polling = PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
        // The socket is asked for anew on each turn, since libpq may change it while connecting,
        // for example when it tries another address.
        pollfd wait { PQsocket(conn), short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0 };
        const int ready = ::poll(&wait, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            timedOut = true;
            break;
        }
        polling = PQconnectPoll(conn);
        const ConnStatusType status = PQstatus(conn);
        // Once true it stays true: the status turns bad on a refusal, but by then the server has
        // been reached.
        reached = reached || (status != CONNECTION_STARTED && status != CONNECTION_NEEDED && status != CONNECTION_BAD);
    }
    if (!timedOut && PQstatus(conn) == CONNECTION_OK) {
        return true;
    }
    // Both this and the error text are read from the connection, so they must come before close().
    m_neededPassword = PQconnectionNeedsPassword(conn) == 1;
    m_error = timedOut ? QStringLiteral("no answer within %1 s").arg(ConnectTimeoutSeconds)
                       : libpqText(PQerrorMessage(conn));
    if (m_neededPassword) {
        m_failure = ServerFailure::LoginRefused;
    } else if (!reached || timedOut) {
        m_failure = ServerFailure::Unreachable;
    } else {
        m_failure = ServerFailure::LoginRefused;
        // A server that was reached but is starting up or full sends a refusal too; its words move
        // it back to the kind that is tried again.
        for (const char *words : PassingStates) {
            if (m_error.contains(QLatin1String(words), Qt::CaseInsensitive)) {
                m_failure = ServerFailure::Unreachable;
            }
        }
    }
    close();
    return false;
}

ServerResult ServerConnection::exec(const QString &sql, const QStringList &parameters)
{
    ServerResult result;
    if (!m_handle->conn) {
        result.failure = ServerFailure::Unreachable;
        result.message = QStringLiteral("not connected");
        return result;
    }
    std::vector<QByteArray> bytes;
    std::vector<const char *> pointers;
    // bytes owns the text that pointers refers to and has to live until the statement has run; the
    // room is reserved so that it does not move.
    bytes.reserve(std::size_t(parameters.size()));
    for (const QString &p : parameters) {
        bytes.push_back(p.isNull() ? QByteArray() : parameterBytes(p));
        // A null QString goes as SQL NULL, an empty one as an empty text.
        pointers.push_back(p.isNull() ? nullptr : bytes.back().constData());
    }
    // Without parameters a script of several statements may go as it is.
    const QByteArray text = sql.toUtf8();
    PGresult *res = pointers.empty() ? PQexec(m_handle->conn, text.constData())
                                     : PQexecParams(m_handle->conn, text.constData(), int(pointers.size()), nullptr,
                                                    pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        result.ok = true;
        // A statement that returns no rows gives 0 here, so the loop is skipped and rows stays
        // empty.
        const int rows = PQntuples(res);
        const int columns = PQnfields(res);
        result.rows.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QStringList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                row.append(PQgetisnull(res, r, c) ? QString()
                                                  : QString::fromUtf8(PQgetvalue(res, r, c), PQgetlength(res, r, c)));
            }
            result.rows.append(row);
        }
        // The count comes as text, and is empty for statements that have none, which reads as 0.
        result.affected = QByteArray(PQcmdTuples(res)).toLongLong();
    } else {
        if (res) {
            result.sqlState = QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE));
            result.message = libpqText(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
        }
        if (result.message.isEmpty()) {
            result.message = libpqText(PQerrorMessage(m_handle->conn));
        }
        // A broken connection outweighs the code: whatever the statement reported, it is worth
        // trying again later.
        result.failure
            = PQstatus(m_handle->conn) == CONNECTION_BAD ? ServerFailure::Unreachable : failureOfState(result.sqlState);
    }
    PQclear(res);
    return result;
}

// Returns a null string without a connection or when libpq cannot make the verifier, so the caller
// must check before using it.
QString ServerConnection::passwordVerifier(const QString &role, const QString &password) const
{
    if (!m_handle->conn) {
        return {};
    }
    char *made = PQencryptPasswordConn(m_handle->conn, password.toUtf8().constData(), role.toUtf8().constData(),
                                       "scram-sha-256");
    const QString verifier = made ? QString::fromLatin1(made) : QString();
    // Memory given out by libpq goes back through its own function, after the text has been
    // copied.
    PQfreemem(made);
    return verifier;
}

} // namespace zorvo
