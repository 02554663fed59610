/*
 * Delivers a run to the class's PostgreSQL server or folder, and checks beforehand that the
 * destination can take it. makeSender picks the sender by the destination's kind; both senders
 * report through SendOutcome and keep the kind of the last failure in m_failure. The server sender
 * connects when first checked or used and holds the connection from run to run, while the folder
 * sender looks at the folder anew for each run. Sending needs only the submit function, so
 * checkServerSchema, which looks at the tables, is for their readers.
 */
#include "senders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

namespace zorvo {

namespace {

// The argument type is part of the name because to_regprocedure looks a function up by its
// signature. Keep it in step with the call in submit().
const QString SubmitFunction = QStringLiteral("zorvo.submit_run(text)");

// checkServerSchema compares names only, not types or order. A name added here makes every server
// without that column fail the check.
const QStringList RunsColumns
    = { QStringLiteral("run_id"),      QStringLiteral("book_name"),  QStringLiteral("book_hash"),
        QStringLiteral("test_number"), QStringLiteral("test_name"),  QStringLiteral("taker"),
        QStringLiteral("machine"),     QStringLiteral("started_at"), QStringLiteral("ended_at"),
        QStringLiteral("time_mode"),   QStringLiteral("ending"),     QStringLiteral("total"),
        QStringLiteral("maximum"),     QStringLiteral("percent"),    QStringLiteral("login") };
const QStringList AnswersColumns
    = { QStringLiteral("run_id"),        QStringLiteral("position"), QStringLiteral("question"),
        QStringLiteral("question_name"), QStringLiteral("answer"),   QStringLiteral("answer_key"),
        QStringLiteral("score") };

const QString InitHint = QStringLiteral("их создаёт администратор командой zorvo-book results-init");

} // namespace

// Takes the raw address and reason and masks both itself, so callers need not. Both go into one
// arg() call, which fills the markers in a single pass: a sequence such as %2F in the address is
// not mistaken for the second marker.
QString serverProblem(ServerFailure failure, const QUrl &url, const QString &detail)
{
    const QString where = maskedUrl(url);
    const QString why = maskSecrets(detail);
    switch (failure) {
    case ServerFailure::Unreachable:
        return QStringLiteral("нет связи с сервером %1: %2").arg(where, why);
    case ServerFailure::LoginRefused:
        return QStringLiteral("сервер %1 отказал во входе: %2. Исправьте имя и пароль в class.json (или адрес учителя)")
            .arg(where, why);
    case ServerFailure::ContentRefused:
        return QStringLiteral("сервер %1 не принял результат: %2").arg(where, why);
    case ServerFailure::NotReady:
    // A failure whose kind was left at None still gets a message here, since callers take an empty
    // text for success.
    case ServerFailure::None:
        break;
    }
    return QStringLiteral("сервер %1 не готов принимать результаты: %2").arg(where, why);
}

std::unique_ptr<ServerConnection> connectServer(const QUrl &url, QString &error)
{
    auto connection = std::make_unique<ServerConnection>();
    if (!connection->open(url)) {
        error = serverProblem(connection->failure(), url, connection->error());
        return nullptr;
    }
    return connection;
}

QString checkSubmitAccess(ServerConnection &connection)
{
    // For an unknown function to_regprocedure gives null, where a cast to regprocedure would raise
    // an error.
    const ServerResult r = connection.exec(QStringLiteral("SELECT to_regprocedure($1) IS NOT NULL AND "
                                                          "has_function_privilege($1, 'EXECUTE')"),
                                           { SubmitFunction });
    if (!r.ok) {
        return QStringLiteral("сервер не ответил на проверку: ") + r.message;
    }
    // value() gives an empty string when there is no row, so an empty reply counts as no access.
    // PostgreSQL writes a true boolean as "t" in text form.
    if (r.rows.value(0).value(0) != QLatin1String("t")) {
        return QStringLiteral("на сервере нет функции приёма результатов zorvo.submit_run (или её нельзя вызывать "
                              "этому пользователю); ")
            + InitHint;
    }
    return {};
}

QString checkServerSchema(ServerConnection &connection)
{
    // Lists only the columns this role may use: enough, as it needs them all.
    const ServerResult r
        = connection.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                         "WHERE table_schema = 'zorvo' AND table_name IN ('runs', 'answers')"));
    if (!r.ok) {
        return QStringLiteral("сервер не ответил на проверку таблиц: ") + r.message;
    }
    QSet<QString> runs;
    QSet<QString> answers;
    // The query admits two table names only, so a row that is not for runs is for answers.
    for (const QStringList &row : r.rows) {
        (row.value(0) == QLatin1String("runs") ? runs : answers).insert(row.value(1));
    }
    // Only when both tables are absent is the server called uninitialised. With runs complete and
    // answers absent, the check goes on and lists all seven answers columns as missing.
    if (runs.isEmpty() && answers.isEmpty()) {
        return QStringLiteral("на сервере нет таблиц результатов zorvo.runs и zorvo.answers (или к ним нет доступа); ")
            + InitHint;
    }
    // Walks the wanted list rather than the set, so the message names columns in a fixed order.
    const auto missing = [](const QStringList &wanted, const QSet<QString> &have) {
        QStringList list;
        for (const QString &c : wanted) {
            if (!have.contains(c)) {
                list << c;
            }
        }
        return list;
    };
    const QStringList missingRuns = missing(RunsColumns, runs);
    const QStringList missingAnswers = missing(AnswersColumns, answers);
    if (!missingRuns.isEmpty() || !missingAnswers.isEmpty()) {
        QStringList parts;
        if (!missingRuns.isEmpty()) {
            parts << QStringLiteral("в zorvo.runs нет столбцов ") + missingRuns.join(QStringLiteral(", "));
        }
        if (!missingAnswers.isEmpty()) {
            parts << QStringLiteral("в zorvo.answers нет столбцов ") + missingAnswers.join(QStringLiteral(", "));
        }
        return QStringLiteral("таблицы результатов на сервере не такие, как нужно: ") + parts.join(QStringLiteral("; "))
            + QStringLiteral(" (zorvo-book results-init приводит их в порядок)");
    }
    return {};
}

PostgresSender::PostgresSender(QUrl url)
    : m_url(std::move(url))
{
}

PostgresSender::~PostgresSender() = default;

// An open connection is reused without asking about the function again; rights withdrawn meanwhile
// show up as a failed submit. Each path that returns false sets both m_failure and error.
bool PostgresSender::connect(QString &error)
{
    if (m_connection && m_connection->isOpen()) {
        return true;
    }
    m_connection = std::make_unique<ServerConnection>();
    if (!m_connection->open(m_url)) {
        // The kind and text of the failure belong to the connection, so they are read before it is
        // dropped.
        m_failure = m_connection->failure();
        error = serverProblem(m_failure, m_url, m_connection->error());
        m_connection.reset();
        return false;
    }
    const QString problem = checkSubmitAccess(*m_connection);
    if (!problem.isEmpty()) {
        m_failure = ServerFailure::NotReady;
        error = serverProblem(m_failure, m_url, problem);
        // Dropped although it is open: if kept, the next call would take the shortcut above and
        // report a server without the function as ready.
        m_connection.reset();
        return false;
    }
    m_failure = ServerFailure::None;
    return true;
}

// The connection made here stays open for the send that follows. The returned bool can be ignored
// because error is empty exactly when connect succeeds.
QString PostgresSender::check()
{
    QString error;
    connect(error);
    return error;
}

SendOutcome PostgresSender::send(const RunRecord &run)
{
    // Noted before submit(), which may itself make a connection. A failure on a brand new
    // connection is not tried again, as a second attempt would only repeat it.
    const bool wasOpen = m_connection != nullptr;
    SendOutcome outcome = submit(run);
    if (!outcome.sent && wasOpen && outcome.failure == ServerFailure::Unreachable) {
        // A connection the server dropped since the last run: once more on a new one.
        m_connection.reset();
        // The first attempt may have been stored before the link broke, so this relies on the
        // server function storing a run only once.
        outcome = submit(run);
    }
    // Refused content is a matter of this run alone, and the connection stays for the next one.
    // After other failures the next send connects and checks the function afresh.
    if (!outcome.sent && outcome.failure != ServerFailure::ContentRefused) {
        m_connection.reset();
    }
    m_failure = outcome.failure;
    return outcome;
}

// One attempt, with no retry. NUL characters are taken out before the JSON is made, because
// PostgreSQL text cannot hold them.
SendOutcome PostgresSender::submit(const RunRecord &run)
{
    SendOutcome outcome;
    if (!connect(outcome.message)) {
        outcome.failure = m_failure;
        return outcome;
    }
    // The whole run in one call: the function checks it and stores it, with
    // its answers, in one transaction of its own.
    const QByteArray json = QJsonDocument(runToJson(withoutNulCharacters(run))).toJson(QJsonDocument::Compact);
    // The JSON travels as a bound parameter, so quotes in names or answers need no escaping.
    const ServerResult r
        = m_connection->exec(QStringLiteral("SELECT zorvo.submit_run($1)"), { QString::fromUtf8(json) });
    if (!r.ok) {
        outcome.failure = r.failure;
        outcome.message = serverProblem(r.failure, m_url, r.message);
        return outcome;
    }
    // The rows of the reply are not read, so duplicate stays false for a server.
    outcome.sent = true;
    return outcome;
}

FolderSender::FolderSender(QString folder)
    : m_folder(std::move(folder))
{
}

QString FolderSender::check()
{
    const QFileInfo info(m_folder);
    if (!info.exists() || !info.isDir()) {
        return QStringLiteral("папка результатов %1 не найдена").arg(m_folder);
    }
    if (!info.isWritable()) {
        return QStringLiteral("в папку результатов %1 нельзя записывать").arg(m_folder);
    }
    return {};
}

SendOutcome FolderSender::send(const RunRecord &run)
{
    SendOutcome outcome;
    outcome.message = check();
    // A folder not there is a share not mounted now; one that cannot be
    // written waits for its rights to be given.
    m_failure = outcome.message.isEmpty() ? ServerFailure::None
        : QFileInfo(m_folder).isDir()     ? ServerFailure::NotReady
                                          : ServerFailure::Unreachable;
    outcome.failure = m_failure;
    if (!outcome.message.isEmpty()) {
        return outcome;
    }
    // The name comes from the run id alone, so sending the same run again leads to the same file.
    const QString path = QDir(m_folder).filePath(run.runId.toString(QUuid::WithoutBraces) + QStringLiteral(".json"));
    // An existing file counts as this run without being opened; commit() below puts only complete
    // files under this name.
    if (QFileInfo::exists(path)) {
        outcome.sent = true;
        outcome.duplicate = true;
        return outcome;
    }
    QSaveFile file(path);
    // Without the fallback, open() fails where no temporary file can be made, instead of writing
    // straight into the final file and exposing half a run.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.message = QStringLiteral("результат не записан в папку %1: %2").arg(m_folder, file.errorString());
        outcome.failure = m_failure = ServerFailure::Unreachable;
        return outcome;
    }
    // The result of write() need not be tested: QSaveFile remembers a write error and commit()
    // then returns false, leaving no file under the final name.
    file.write(QJsonDocument(runToJson(run)).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        outcome.message = QStringLiteral("результат не записан в папку %1: %2").arg(m_folder, file.errorString());
        outcome.failure = m_failure = ServerFailure::Unreachable;
        return outcome;
    }
    outcome.sent = true;
    return outcome;
}

// Building a sender touches neither server nor folder; that waits for check() or send(). Callers
// must be ready for null.
std::unique_ptr<RunSender> makeSender(const ResultsDestination &destination)
{
    switch (destination.kind) {
    case ResultsDestination::PostgreSql:
        return std::make_unique<PostgresSender>(destination.url);
    case ResultsDestination::Folder:
        return std::make_unique<FolderSender>(destination.folder);
    case ResultsDestination::LocalOnly:
        break;
    }
    return nullptr;
}

QString destinationKey(const ResultsDestination &destination)
{
    switch (destination.kind) {
    case ResultsDestination::PostgreSql: {
        // Works on a copy, so the destination keeps its password. User, host, port and path stay
        // in the key: a new password or changed query options leave it the same, while another
        // database or user gives a new one.
        QUrl u = destination.url;
        u.setPassword(QString());
        u.setQuery(QString());
        u.setFragment(QString());
        return u.toString();
    }
    case ResultsDestination::Folder:
        return destination.folder;
    case ResultsDestination::LocalOnly:
        break;
    }
    return {};
}

} // namespace zorvo
