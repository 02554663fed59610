#include "resultslog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>

namespace zorvo {

namespace {

constexpr int SchemaVersion = 1;

QString nextConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("zorvo-results-log-%1").arg(++counter);
}

const char *const SchemaStatements[] = {
    "CREATE TABLE IF NOT EXISTS runs ("
    " run_id TEXT PRIMARY KEY,"
    " book_name TEXT NOT NULL, book_hash TEXT NOT NULL,"
    " test_number INTEGER NOT NULL, test_name TEXT NOT NULL,"
    " taker TEXT NOT NULL, machine TEXT NOT NULL,"
    " started TEXT NOT NULL, ended TEXT NOT NULL,"
    " time_mode INTEGER NOT NULL, ending TEXT NOT NULL,"
    " total INTEGER NOT NULL, maximum INTEGER NOT NULL, percent INTEGER NOT NULL,"
    " destination TEXT NOT NULL, sent INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS answers ("
    " run_id TEXT NOT NULL REFERENCES runs(run_id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL, question INTEGER NOT NULL, question_name TEXT NOT NULL,"
    " answer TEXT NOT NULL, answer_key TEXT NOT NULL, score INTEGER NOT NULL,"
    " PRIMARY KEY (run_id, position))",
    "CREATE INDEX IF NOT EXISTS runs_unsent ON runs (destination, sent)",
};

const QString RunColumns = QStringLiteral(
    "run_id, book_name, book_hash, test_number, test_name, taker, machine, started, ended, time_mode, ending, total, "
    "maximum, percent");

RunRecord runFromRow(const QSqlQuery &q)
{
    RunRecord r;
    r.runId = QUuid::fromString(q.value(0).toString());
    r.bookName = q.value(1).toString();
    r.bookHash = q.value(2).toString();
    r.testNumber = q.value(3).toInt();
    r.testName = q.value(4).toString();
    r.taker = q.value(5).toString();
    r.machine = q.value(6).toString();
    r.started = fromIsoUtc(q.value(7).toString());
    r.ended = fromIsoUtc(q.value(8).toString());
    r.timeMode = q.value(9).toInt();
    r.ending = q.value(10).toString();
    r.total = q.value(11).toInt();
    r.maximum = q.value(12).toInt();
    r.percent = q.value(13).toInt();
    return r;
}

} // namespace

QString ResultsLog::defaultPath()
{
    // The reader's AppDataLocation, named so that zorvo-book finds it too.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(dir).filePath(QStringLiteral("zorvo/results.sqlite"));
}

ResultsLog::ResultsLog(QString path)
    : m_path(std::move(path))
    , m_connection(nextConnectionName())
{
}

ResultsLog::~ResultsLog()
{
    close();
}

void ResultsLog::close()
{
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
}

bool ResultsLog::open()
{
    m_message.clear();
    m_movedAside.clear();
    close();
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        m_message = QStringLiteral("Не удаётся создать папку журнала результатов ") + QFileInfo(m_path).absolutePath();
        return false;
    }
    if (openAt()) {
        return true;
    }
    const QString why = m_message;
    close();
    if (!QFileInfo::exists(m_path) || !moveAside(why)) {
        return false;
    }
    if (!openAt()) {
        close();
        return false;
    }
    m_message = QStringLiteral("Журнал результатов %1 был повреждён (%2). Он сохранён как %3, начат новый журнал.")
                    .arg(m_path, why, m_movedAside);
    return true;
}

bool ResultsLog::openAt()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        m_message = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // A file that is not a database fails here, before anything is written.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
        m_message = q.lastError().text();
        return false;
    }
    if (q.value(0).toString() != QLatin1String("ok")) {
        m_message = q.value(0).toString();
        return false;
    }
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))
        || !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        m_message = q.lastError().text();
        return false;
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        m_message = q.lastError().text();
        return false;
    }
    const int version = q.value(0).toInt();
    if (version > SchemaVersion) {
        m_message = QStringLiteral("журнал записан более новой версией программы");
        return false;
    }
    if (!createSchema()) {
        return false;
    }
    m_open = true;
    return true;
}

bool ResultsLog::createSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    for (const char *statement : SchemaStatements) {
        if (!q.exec(QString::fromLatin1(statement))) {
            m_message = q.lastError().text();
            return false;
        }
    }
    // The columns this version reads must all be there.
    if (!q.exec(QStringLiteral("SELECT ") + RunColumns + QStringLiteral(", destination, sent FROM runs LIMIT 0"))
        || !q.exec(QStringLiteral("SELECT run_id, position, question, question_name, answer, answer_key, score "
                                  "FROM answers LIMIT 0"))) {
        m_message = q.lastError().text();
        return false;
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion))) {
        m_message = q.lastError().text();
        return false;
    }
    return true;
}

bool ResultsLog::moveAside(const QString &why)
{
    Q_UNUSED(why)
    const QFileInfo info(m_path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target;
    for (int n = 0;; ++n) {
        target = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-damaged-") + stamp
            + (n ? QLatin1Char('-') + QString::number(n) : QString()) + QLatin1Char('.') + info.suffix();
        if (!QFileInfo::exists(target)) {
            break;
        }
    }
    if (!QFile::rename(m_path, target)) {
        m_message = QStringLiteral("Журнал результатов %1 повреждён и не может быть перемещён").arg(m_path);
        return false;
    }
    for (const char *side : { "-wal", "-shm" }) {
        const QString from = m_path + QLatin1String(side);
        if (QFileInfo::exists(from)) {
            QFile::rename(from, target + QLatin1String(side));
        }
    }
    m_movedAside = target;
    return true;
}

bool ResultsLog::add(const RunRecord &run, const QString &destination)
{
    if (!m_open) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_message = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO runs (") + RunColumns
              + QStringLiteral(", destination, sent) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)"));
    const QVariantList values = { run.runId.toString(QUuid::WithoutBraces),
                                  storedText(run.bookName),
                                  storedText(run.bookHash),
                                  run.testNumber,
                                  storedText(run.testName),
                                  storedText(run.taker),
                                  storedText(run.machine),
                                  isoUtc(run.started),
                                  isoUtc(run.ended),
                                  run.timeMode,
                                  storedText(run.ending),
                                  run.total,
                                  run.maximum,
                                  run.percent,
                                  storedText(destination) };
    for (const QVariant &v : values) {
        q.addBindValue(v);
    }
    bool ok = q.exec();
    QString error = ok ? QString() : q.lastError().text();
    if (ok && q.numRowsAffected() == 1) {
        QSqlQuery a(db);
        a.prepare(QStringLiteral("INSERT INTO answers (run_id, position, question, question_name, answer, answer_key, "
                                 "score) VALUES (?,?,?,?,?,?,?)"));
        for (const AnswerRecord &answer : run.answers) {
            a.addBindValue(run.runId.toString(QUuid::WithoutBraces));
            a.addBindValue(answer.position);
            a.addBindValue(answer.question);
            a.addBindValue(storedText(answer.questionName));
            a.addBindValue(storedText(answer.answer));
            a.addBindValue(storedText(answer.key));
            a.addBindValue(answer.score);
            if (!a.exec()) {
                error = a.lastError().text();
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        m_message = error;
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        m_message = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

QList<RunRecord> ResultsLog::unsent(const QString &destination, int limit) const
{
    QList<RunRecord> list;
    if (!m_open || destination.isEmpty()) {
        return list;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ") + RunColumns
              + QStringLiteral(" FROM runs WHERE destination = ? AND sent = 0 ORDER BY rowid LIMIT ?"));
    q.addBindValue(destination);
    q.addBindValue(limit);
    if (!q.exec()) {
        return list;
    }
    while (q.next()) {
        list.append(runFromRow(q));
    }
    QSqlQuery a(db);
    a.prepare(QStringLiteral("SELECT position, question, question_name, answer, answer_key, score FROM answers "
                             "WHERE run_id = ? ORDER BY position"));
    for (RunRecord &r : list) {
        a.addBindValue(r.runId.toString(QUuid::WithoutBraces));
        if (!a.exec()) {
            continue;
        }
        while (a.next()) {
            r.answers.append({ a.value(0).toInt(), a.value(1).toInt(), a.value(2).toString(), a.value(3).toString(),
                               a.value(4).toString(), a.value(5).toInt() });
        }
    }
    return list;
}

int ResultsLog::unsentCount(const QString &destination) const
{
    if (!m_open || destination.isEmpty()) {
        return 0;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT count(*) FROM runs WHERE destination = ? AND sent = 0"));
    q.addBindValue(destination);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

bool ResultsLog::markSent(const QUuid &runId)
{
    if (!m_open) {
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("UPDATE runs SET sent = 1 WHERE run_id = ?"));
    q.addBindValue(runId.toString(QUuid::WithoutBraces));
    if (!q.exec()) {
        m_message = q.lastError().text();
        return false;
    }
    return true;
}

QList<RunRecord> ResultsLog::runs(const QString &bookName) const
{
    QList<RunRecord> list;
    if (!m_open) {
        return list;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + RunColumns
              + (bookName.isNull() ? QStringLiteral(" FROM runs ORDER BY started, rowid")
                                   : QStringLiteral(" FROM runs WHERE book_name = ? ORDER BY started, rowid")));
    if (!bookName.isNull()) {
        q.addBindValue(bookName);
    }
    if (!q.exec()) {
        return list;
    }
    QHash<QString, qsizetype> index;
    while (q.next()) {
        index.insert(q.value(0).toString(), list.size());
        list.append(runFromRow(q));
    }
    QSqlQuery a(db);
    a.setForwardOnly(true);
    if (a.exec(QStringLiteral("SELECT run_id, position, question, question_name, answer, answer_key, score FROM "
                              "answers ORDER BY run_id, position"))) {
        while (a.next()) {
            const auto it = index.constFind(a.value(0).toString());
            if (it != index.cend()) {
                list[*it].answers.append({ a.value(1).toInt(), a.value(2).toInt(), a.value(3).toString(),
                                           a.value(4).toString(), a.value(5).toString(), a.value(6).toInt() });
            }
        }
    }
    return list;
}

} // namespace zorvo
