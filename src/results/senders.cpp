#include "senders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace zorvo {

namespace {

constexpr int ConnectTimeoutSeconds = 5;
// A statement kept waiting this long (a lock held on the server) gives up,
// and the run stays unsent, rather than holding the sender for ever.
constexpr int StatementTimeoutMs = 30000;
// Rows of answers per INSERT; well under the server's limit of parameters.
constexpr int AnswersPerStatement = 500;

QString nextConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("zorvo-results-server-%1").arg(++counter);
}

QString serverError(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) {
        text = error.text().trimmed();
    }
    return maskSecrets(text);
}

const QStringList RunsColumns
    = { QStringLiteral("run_id"),      QStringLiteral("book_name"),  QStringLiteral("book_hash"),
        QStringLiteral("test_number"), QStringLiteral("test_name"),  QStringLiteral("taker"),
        QStringLiteral("machine"),     QStringLiteral("started_at"), QStringLiteral("ended_at"),
        QStringLiteral("time_mode"),   QStringLiteral("ending"),     QStringLiteral("total"),
        QStringLiteral("maximum"),     QStringLiteral("percent") };
const QStringList AnswersColumns
    = { QStringLiteral("run_id"),        QStringLiteral("position"), QStringLiteral("question"),
        QStringLiteral("question_name"), QStringLiteral("answer"),   QStringLiteral("answer_key"),
        QStringLiteral("score") };

} // namespace

QString openServer(const QUrl &url, QString &error)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        error = QStringLiteral("нет драйвера PostgreSQL для Qt (пакет libqt6sql6-psql)");
        return {};
    }
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setConnectOptions(
            QStringLiteral("connect_timeout=%1;application_name=zorvo;options='-c statement_timeout=%2'")
                .arg(ConnectTimeoutSeconds)
                .arg(StatementTimeoutMs));
        if (db.open()) {
            return name;
        }
        error = QStringLiteral("нет связи с сервером %1: %2").arg(maskedUrl(url), serverError(db.lastError()));
    }
    QSqlDatabase::removeDatabase(name);
    return {};
}

void closeServer(const QString &connection)
{
    if (connection.isEmpty() || !QSqlDatabase::contains(connection)) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QString checkServerSchema(const QString &connection)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // Lists only the columns this role may use: enough, as it needs them all.
    if (!q.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                               "WHERE table_schema = 'zorvo' AND table_name IN ('runs', 'answers')"))) {
        return QStringLiteral("сервер не ответил на проверку таблиц: ") + serverError(q.lastError());
    }
    QSet<QString> runs;
    QSet<QString> answers;
    while (q.next()) {
        (q.value(0).toString() == QLatin1String("runs") ? runs : answers).insert(q.value(1).toString());
    }
    if (runs.isEmpty() && answers.isEmpty()) {
        return QStringLiteral("на сервере нет таблиц результатов zorvo.runs и zorvo.answers (или к ним нет доступа); "
                              "их создаёт администратор командой zorvo-book results-init");
    }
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
            + QStringLiteral(" (zorvo-book results-init создаёт их заново в пустой базе)");
    }
    return {};
}

PostgresSender::PostgresSender(QUrl url)
    : m_url(std::move(url))
{
}

PostgresSender::~PostgresSender()
{
    disconnect();
}

void PostgresSender::disconnect()
{
    closeServer(m_connection);
    m_connection.clear();
    m_checked = false;
}

bool PostgresSender::connect(QString &error)
{
    if (!m_connection.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) {
            return true;
        }
        disconnect();
    }
    m_connection = openServer(m_url, error);
    m_unreachable = m_connection.isEmpty();
    if (m_unreachable) {
        return false;
    }
    error = checkServerSchema(m_connection);
    if (!error.isEmpty()) {
        disconnect();
        return false;
    }
    m_checked = true;
    return true;
}

QString PostgresSender::check()
{
    QString error;
    connect(error);
    return error;
}

SendOutcome PostgresSender::send(const RunRecord &run)
{
    SendOutcome outcome = insert(run);
    if (!outcome.sent && !m_connection.isEmpty()) {
        // A connection the server dropped since the last run: once more on a new one.
        disconnect();
        outcome = insert(run);
    }
    if (!outcome.sent) {
        disconnect();
    }
    return outcome;
}

SendOutcome PostgresSender::insert(const RunRecord &run)
{
    SendOutcome outcome;
    QString error;
    if (!connect(error)) {
        outcome.message = error;
        return outcome;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const auto failed = [&](const QSqlError &e) {
        outcome.message = QStringLiteral("сервер %1 не принял результат: %2").arg(maskedUrl(m_url), serverError(e));
        db.rollback();
        return outcome;
    };
    if (!db.transaction()) {
        return failed(db.lastError());
    }
    const QString id = run.runId.toString(QUuid::WithoutBraces);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO zorvo.runs (") + RunsColumns.join(QStringLiteral(", "))
              + QStringLiteral(") VALUES (?::uuid, ?, ?, ?, ?, ?, ?, ?::timestamptz, ?::timestamptz, ?, ?, ?, ?, ?) "
                               "ON CONFLICT DO NOTHING"));
    for (const QVariant &v :
         { QVariant(id), QVariant(storedText(run.bookName)), QVariant(storedText(run.bookHash)),
           QVariant(run.testNumber), QVariant(storedText(run.testName)), QVariant(storedText(run.taker)),
           QVariant(storedText(run.machine)), QVariant(isoUtc(run.started)), QVariant(isoUtc(run.ended)),
           QVariant(run.timeMode), QVariant(storedText(run.ending)), QVariant(run.total), QVariant(run.maximum),
           QVariant(run.percent) }) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        return failed(q.lastError());
    }
    outcome.duplicate = q.numRowsAffected() == 0;
    for (qsizetype from = 0; !outcome.duplicate && from < run.answers.size(); from += AnswersPerStatement) {
        const qsizetype count = std::min<qsizetype>(AnswersPerStatement, run.answers.size() - from);
        QString sql = QStringLiteral("INSERT INTO zorvo.answers (") + AnswersColumns.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES ");
        for (qsizetype i = 0; i < count; ++i) {
            sql += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?::uuid, ?, ?, ?, ?, ?, ?)");
        }
        QSqlQuery a(db);
        a.prepare(sql);
        for (qsizetype i = from; i < from + count; ++i) {
            const AnswerRecord &answer = run.answers.at(i);
            a.addBindValue(id);
            a.addBindValue(answer.position);
            a.addBindValue(answer.question);
            a.addBindValue(storedText(answer.questionName));
            a.addBindValue(storedText(answer.answer));
            a.addBindValue(storedText(answer.key));
            a.addBindValue(answer.score);
        }
        if (!a.exec()) {
            return failed(a.lastError());
        }
    }
    if (!db.commit()) {
        return failed(db.lastError());
    }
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
    if (!outcome.message.isEmpty()) {
        return outcome;
    }
    const QString path = QDir(m_folder).filePath(run.runId.toString(QUuid::WithoutBraces) + QStringLiteral(".json"));
    if (QFileInfo::exists(path)) {
        outcome.sent = true;
        outcome.duplicate = true;
        return outcome;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.message = QStringLiteral("результат не записан в папку %1: %2").arg(m_folder, file.errorString());
        return outcome;
    }
    file.write(QJsonDocument(runToJson(run)).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        outcome.message = QStringLiteral("результат не записан в папку %1: %2").arg(m_folder, file.errorString());
        return outcome;
    }
    outcome.sent = true;
    return outcome;
}

bool FolderSender::unreachable() const
{
    return !QFileInfo(m_folder).isDir();
}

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
