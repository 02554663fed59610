/*
 * Keeps test runs and their answers in a local SQLite file, with a mark for what was sent and a
 * reason for what was refused. open() must succeed before the other calls do anything: it creates
 * the file, checks it, brings its tables up to date, moves a damaged file aside and later takes
 * back runs from such files when they read whole. A run waits in the queue while sent is 0 and
 * refusal is NULL; add(), markSent(), setAside() and returnSetAside() move it between these
 * states. Most failures leave their words in m_message. Each object has a database connection of
 * its own name.
 */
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
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvo {

namespace {

// Stored in the file's user_version. A higher number found in a file makes openAt() refuse it
// untouched, and a lower one makes createSchema() bring it up to this.
constexpr int SchemaVersion = 2;

// Qt keeps its connections in one table for the whole program, so two logs under the same name
// would replace each other's connection.
QString nextConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("zorvo-results-log-%1").arg(++counter);
}

// Each statement does nothing when its object exists, so the list can run again over an older log
// or one left half made. The primary key on run_id is what lets add() meet the same run twice
// without storing it twice.
const char *const SchemaStatements[] = {
    "CREATE TABLE IF NOT EXISTS runs ("
    " run_id TEXT PRIMARY KEY,"
    " book_name TEXT NOT NULL, book_hash TEXT NOT NULL,"
    " test_number INTEGER NOT NULL, test_name TEXT NOT NULL,"
    " taker TEXT NOT NULL, machine TEXT NOT NULL,"
    " started TEXT NOT NULL, ended TEXT NOT NULL,"
    " time_mode INTEGER NOT NULL, ending TEXT NOT NULL,"
    " total INTEGER NOT NULL, maximum INTEGER NOT NULL, percent INTEGER NOT NULL,"
    " destination TEXT NOT NULL, sent INTEGER NOT NULL DEFAULT 0, refusal TEXT)",
    "CREATE TABLE IF NOT EXISTS answers ("
    " run_id TEXT NOT NULL REFERENCES runs(run_id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL, question INTEGER NOT NULL, question_name TEXT NOT NULL,"
    " answer TEXT NOT NULL, answer_key TEXT NOT NULL, score INTEGER NOT NULL,"
    " PRIMARY KEY (run_id, position))",
    "CREATE INDEX IF NOT EXISTS runs_unsent ON runs (destination, sent)",
};

// The order is a contract: runFromRow() reads the first RunColumnCount values by position, and
// add() binds in this order. A new column needs changes there, in the table and in the number of
// question marks.
const QString RunColumns = QStringLiteral(
    "run_id, book_name, book_hash, test_number, test_name, taker, machine, started, ended, time_mode, ending, total, "
    "maximum, percent");
const QString AnswerColumns = QStringLiteral("position, question, question_name, answer, answer_key, score");

QStringList rowValues(const QSqlQuery &q, int first, int count)
{
    QStringList values;
    values.reserve(count);
    for (int i = first; i < first + count; ++i) {
        values.append(q.value(i).toString());
    }
    return values;
}

RunRecord runFromRow(const QSqlQuery &q)
{
    return runFromColumns(rowValues(q, 0, RunColumnCount));
}

// SQLite's words for a file that is no sound database: damaged, or not one
// at all. Every other fault (a full disk, no right to write, an error of
// the disk) leaves the file as it is.
bool saysDamaged(const QSqlError &error)
{
    bool ok = false;
    // Extended codes keep the primary one in the low byte: 267 & 0xFF is 11, so it counts as
    // damage as well.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF; // the primary code of an extended one
    constexpr int Corrupt = 11;
    constexpr int NotADatabase = 26;
    return ok && (code == Corrupt || code == NotADatabase);
}

// The log and the files SQLite keeps beside it hold every answer key:
// readable by their owner alone. SQLite gives its side files the mode of
// the database.
void keepPrivate(const QString &path)
{
    for (const char *side : { "", "-wal", "-shm" }) {
        const QString file = path + QLatin1String(side);
        if (QFileInfo::exists(file)) {
            ::chmod(QFile::encodeName(file).constData(), 0600);
        }
    }
}

bool createPrivately(const QString &path, QString &error)
{
    if (QFileInfo::exists(path)) {
        return true;
    }
    // The file is made here with mode 0600 before SQLite opens it, so it is not left to the
    // process's umask even for a moment. SQLite takes an empty file as a new, empty database.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return errno == EEXIST;
    }
    ::close(fd);
    return true;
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
    // Does nothing when there is no connection, so open(), its failure paths and the destructor
    // can all call it.
    if (QSqlDatabase::contains(m_connection)) {
        {
            // Held in an inner block because the handle must be gone before removeDatabase(), or
            // Qt warns that the connection is still in use. The false keeps Qt from opening the
            // database just to close it.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
}

// Returning true does not mean that message() is empty: it also tells of a damaged log that was
// replaced or of runs taken back. A fault that is not damage leaves the file where it is and
// returns false, so a full disk or a missing right never costs the user the log.
bool ResultsLog::open()
{
    m_message.clear();
    m_movedAside.clear();
    m_takenBack = 0;
    close();
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        m_message = QStringLiteral("не удаётся создать папку журнала результатов ") + QFileInfo(m_path).absolutePath();
        return false;
    }
    const OpenFault fault = openAt();
    if (fault == OpenFault::None) {
        takeBackMovedAside();
        return true;
    }
    // The connection is closed before the file is renamed, and before a second openAt() adds one
    // under the same name.
    close();
    if (fault == OpenFault::Kept) {
        return false;
    }
    // Copied now, because moveAside() and the second openAt() may write their own words into
    // m_message.
    const QString why = m_message;
    if (!moveAside()) {
        return false;
    }
    if (openAt() != OpenFault::None) {
        close();
        return false;
    }
    m_message = QStringLiteral("Журнал результатов %1 был повреждён (%2). Он сохранён как %3, начат новый журнал.")
                    .arg(m_path, why, m_movedAside);
    return true;
}

// The steps go from reading to writing: the check and the version come first, so a damaged or
// newer file is recognised before its tables or journal mode are changed. m_open is set only at
// the very end; on a fault the caller closes what was opened.
ResultsLog::OpenFault ResultsLog::openAt()
{
    QString error;
    if (!createPrivately(m_path, error)) {
        m_message = QStringLiteral("файл не создаётся: ") + error;
        return OpenFault::Kept;
    }
    keepPrivate(m_path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // Waits up to 5 seconds for a lock held by another connection before a statement fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    const auto fault = [this](const QSqlError &e) {
        m_message = e.text();
        return saysDamaged(e) ? OpenFault::Damaged : OpenFault::Kept;
    };
    if (!db.open()) {
        return fault(db.lastError());
    }
    QSqlQuery q(db);
    // A file that is not a database fails here, before anything is written.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
        return fault(q.lastError());
    }
    // The check can succeed as a query and still report damage: a sound file gives the single row
    // "ok", otherwise the first row describes a fault.
    if (q.value(0).toString() != QLatin1String("ok")) {
        m_message = q.value(0).toString();
        return OpenFault::Damaged;
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        return fault(q.lastError());
    }
    // A new file has version 0 and passes; with SchemaVersion 2, a file marked 3 is refused.
    if (q.value(0).toInt() > SchemaVersion) {
        m_message = QStringLiteral("журнал записан более новой версией программы");
        return OpenFault::Kept;
    }
    // SQLite leaves foreign keys off on each new connection, so this has to be set on every open
    // for the link from answers to runs to hold. WAL lets others read while one connection writes.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))
        || !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        return fault(q.lastError());
    }
    if (!createSchema()) {
        return saysDamaged(q.lastError()) ? OpenFault::Damaged : OpenFault::Kept;
    }
    // Called again because the -wal and -shm files may have come into being only since the first
    // call.
    keepPrivate(m_path);
    m_open = true;
    return OpenFault::None;
}

bool ResultsLog::createSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    const auto failed = [&] {
        m_message = q.lastError().text();
        return false;
    };
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        return failed();
    }
    if (q.value(0).toInt() == SchemaVersion) {
        // Nothing to write: a log on a full disk still opens and reads.
        return true;
    }
    // A file of version 0 or 1 arrives here. The steps are not one transaction, but the version is
    // written last, so an interrupted upgrade is simply run again at the next open.
    for (const char *statement : SchemaStatements) {
        if (!q.exec(QString::fromLatin1(statement))) {
            return failed();
        }
    }
    // A log of the first version: runs set aside came with the second.
    if (!q.exec(QStringLiteral("SELECT refusal FROM runs LIMIT 0"))
        && !q.exec(QStringLiteral("ALTER TABLE runs ADD COLUMN refusal TEXT"))) {
        return failed();
    }
    // The columns this version reads must all be there.
    if (!q.exec(QStringLiteral("SELECT ") + RunColumns
                + QStringLiteral(", destination, sent, refusal FROM runs LIMIT 0"))
        || !q.exec(QStringLiteral("SELECT run_id, ") + AnswerColumns + QStringLiteral(" FROM answers LIMIT 0"))) {
        return failed();
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion))) {
        return failed();
    }
    return true;
}

// Renames the log and keeps its content: results.sqlite becomes results-damaged-, a time stamp and
// .sqlite. takeBackMovedAside() finds files by this pattern, so the two must agree.
bool ResultsLog::moveAside()
{
    const QFileInfo info(m_path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target;
    // Two damaged logs within the same second get -1, -2 and so on before the suffix. The free
    // name matters, because QFile::rename() does not overwrite.
    for (int n = 0;; ++n) {
        target = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-damaged-") + stamp
            + (n ? QLatin1Char('-') + QString::number(n) : QString()) + QLatin1Char('.') + info.suffix();
        if (!QFileInfo::exists(target)) {
            break;
        }
    }
    if (!QFile::rename(m_path, target)) {
        m_message = QStringLiteral("журнал результатов %1 повреждён и не может быть перемещён").arg(m_path);
        return false;
    }
    // SQLite finds these files by the name of the database, so they follow it to the new name.
    // Left behind, they would lie beside the new log, which they do not belong to.
    for (const char *side : { "-wal", "-shm" }) {
        const QString from = m_path + QLatin1String(side);
        if (QFileInfo::exists(from)) {
            QFile::rename(from, target + QLatin1String(side));
        }
    }
    keepPrivate(target);
    m_movedAside = target;
    return true;
}

// Copies runs out of files moved aside earlier, each file in a transaction of its own, so one that
// fails is left as it was and does not undo the others.
void ResultsLog::takeBackMovedAside()
{
    const QFileInfo info(m_path);
    const QString damaged = info.completeBaseName() + QStringLiteral("-damaged-");
    // The pattern ends with the suffix, so the -wal and -shm files are not listed as logs. Sorting
    // by name puts the earliest time stamp first.
    QStringList files = QDir(info.absolutePath())
                            .entryList({ damaged + QStringLiteral("*.") + info.suffix() }, QDir::Files, QDir::Name);
    files.removeAll(QFileInfo(m_movedAside).fileName()); // just found damaged
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QStringList taken;
    // The limit bounds how long one open can take; further files wait for a later one.
    for (const QString &name : files.mid(0, MaxTakenBack)) {
        const QString path = QDir(info.absolutePath()).filePath(name);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS earlier"));
        // Bound as a value, so quotes in the path need no escaping.
        q.addBindValue(path);
        if (!q.exec()) {
            continue;
        }
        // Only a file that still reads whole; a damaged one stays as it is.
        const bool sound = q.exec(QStringLiteral("PRAGMA earlier.quick_check")) && q.next()
            && q.value(0).toString() == QLatin1String("ok")
            && q.exec(QStringLiteral("SELECT ") + RunColumns
                      + QStringLiteral(", destination, sent FROM earlier.runs LIMIT 0"))
            && q.exec(QStringLiteral("SELECT run_id, ") + AnswerColumns
                      + QStringLiteral(" FROM earlier.answers LIMIT 0"));
        int added = 0;
        bool moved = false;
        if (sound && db.transaction()) {
            // Runs go first, because answers refer to them. The row count is read between the two
            // statements, since the second would overwrite it, and the comma expression keeps the
            // chain true. Runs the log already has are skipped. The refusal is not copied, so an
            // unsent run that was set aside comes back into the queue.
            const bool copied
                = q.exec(
                      QStringLiteral("INSERT OR IGNORE INTO runs (") + RunColumns
                      + QStringLiteral(", destination, sent) SELECT ") + RunColumns
                      + QStringLiteral(", destination, sent FROM earlier.runs WHERE run_id NOT IN (SELECT run_id FROM "
                                       "main.runs)"))
                && (added = q.numRowsAffected(), true)
                && q.exec(QStringLiteral("INSERT OR IGNORE INTO answers (run_id, ") + AnswerColumns
                          + QStringLiteral(") SELECT run_id, ") + AnswerColumns
                          + QStringLiteral(" FROM earlier.answers"));
            moved = copied && db.commit();
            if (!moved) {
                db.rollback();
            }
        }
        // Must come after the commit or rollback, as SQLite does not detach a database inside a
        // transaction, and before the renaming, so that the file is no longer in use.
        q.exec(QStringLiteral("DETACH DATABASE earlier"));
        if (!moved) {
            continue;
        }
        // Renamed, so it is taken back once; kept, so nothing is lost.
        QString done = path;
        // results-damaged- becomes results-taken-back-, which the search pattern above no longer
        // matches.
        done.replace(damaged, info.completeBaseName() + QStringLiteral("-taken-back-"));
        for (const char *side : { "", "-wal", "-shm" }) {
            if (QFileInfo::exists(path + QLatin1String(side))) {
                QFile::rename(path + QLatin1String(side), done + QLatin1String(side));
            }
        }
        keepPrivate(done);
        m_takenBack += added;
        taken << name;
    }
    if (!taken.isEmpty()) {
        const QString note = QStringLiteral("Результаты из прежних журналов (%1) возвращены в журнал: %2.")
                                 .arg(taken.join(QStringLiteral(", ")))
                                 .arg(m_takenBack);
        // Added to whatever message is there, so neither hides the other.
        m_message = m_message.isEmpty() ? note : m_message + QLatin1Char(' ') + note;
    }
}

// Stores the run and its answers together or not at all. A run whose id is already in the log
// counts as success and changes nothing, not even its sent mark, so a caller unsure whether an
// earlier try went through may simply add it again.
bool ResultsLog::add(const RunRecord &run, const QString &destination, bool sent)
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
    // Sixteen places: the fourteen of RunColumns, then destination and sent.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO runs (") + RunColumns
              + QStringLiteral(", destination, sent) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const QVariant &v : runColumnValues(run)) {
        q.addBindValue(v);
    }
    q.addBindValue(storedText(destination));
    q.addBindValue(sent ? 1 : 0);
    bool ok = q.exec();
    QString error = ok ? QString() : q.lastError().text();
    // No row is affected when the run was there already; its answers are there too, and inserting
    // them again would break their primary key.
    if (ok && q.numRowsAffected() == 1) {
        QSqlQuery a(db);
        a.prepare(QStringLiteral("INSERT INTO answers (run_id, ") + AnswerColumns
                  + QStringLiteral(") VALUES (?,?,?,?,?,?,?)"));
        for (const AnswerRecord &answer : run.answers) {
            // Running the statement sets the binding back to the first place, so the same prepared
            // query serves each answer.
            a.addBindValue(run.runId.toString(QUuid::WithoutBraces));
            for (const QVariant &v : answerColumnValues(answer)) {
                a.addBindValue(v);
            }
            if (!a.exec()) {
                error = a.lastError().text();
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        m_message = error;
        // Takes the run's own row back as well, so no run is left with only part of its answers.
        db.rollback();
        return false;
    }
    // Writing can still fail here, for example on a full disk; the rollback ends the transaction
    // so that the next add() can begin one.
    if (!db.commit()) {
        m_message = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

// Gives the oldest waiting runs first, up to limit. rowid follows the order of adding and not the
// start time, so runs taken back from an earlier file come after those already here.
QList<RunRecord> ResultsLog::unsent(const QString &destination, int limit) const
{
    QList<RunRecord> list;
    if (!m_open || destination.isEmpty()) {
        return list;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT ") + RunColumns
        + QStringLiteral(" FROM runs WHERE destination = ? AND sent = 0 AND refusal IS NULL ORDER BY rowid LIMIT ?"));
    q.addBindValue(destination);
    q.addBindValue(limit);
    if (!q.exec()) {
        return list;
    }
    while (q.next()) {
        list.append(runFromRow(q));
    }
    // Answers are read after the run query has been gone through, by a second query for each run,
    // which suits the small batches asked for here.
    readAnswers(list);
    return list;
}

void ResultsLog::readAnswers(QList<RunRecord> &runs) const
{
    QSqlQuery a(QSqlDatabase::database(m_connection, false));
    a.prepare(QStringLiteral("SELECT ") + AnswerColumns
              + QStringLiteral(" FROM answers WHERE run_id = ? ORDER BY position"));
    for (RunRecord &r : runs) {
        a.addBindValue(r.runId.toString(QUuid::WithoutBraces));
        if (!a.exec()) {
            continue;
        }
        while (a.next()) {
            r.answers.append(answerFromColumns(rowValues(a, 0, AnswerColumnCount)));
        }
    }
}

// Must use the same conditions as unsent(): the delivery decides from this count whether to ask
// for another batch.
int ResultsLog::unsentCount(const QString &destination) const
{
    if (!m_open || destination.isEmpty()) {
        return 0;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT count(*) FROM runs WHERE destination = ? AND sent = 0 AND refusal IS NULL"));
    q.addBindValue(destination);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// An id that is not in the log changes no row and still returns true; false means that the log is
// closed or the statement failed.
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

bool ResultsLog::setAside(const QUuid &runId, const QString &reason)
{
    if (!m_open) {
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("UPDATE runs SET refusal = ? WHERE run_id = ?"));
    // The queue is told apart by refusal being NULL, and a null QString would be stored as NULL,
    // so an empty reason gets a word of its own to keep the run out of the queue.
    q.addBindValue(reason.isEmpty() ? QStringLiteral("refused") : reason);
    q.addBindValue(runId.toString(QUuid::WithoutBraces));
    if (!q.exec()) {
        m_message = q.lastError().text();
        return false;
    }
    return true;
}

// Clears the reason itself, not just a flag, so the runs take their old places in the queue by
// rowid. Runs for other destinations stay aside.
bool ResultsLog::returnSetAside(const QString &destination)
{
    if (!m_open) {
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(
        QStringLiteral("UPDATE runs SET refusal = NULL WHERE destination = ? AND sent = 0 AND refusal IS NOT NULL"));
    q.addBindValue(destination);
    if (!q.exec()) {
        m_message = q.lastError().text();
        return false;
    }
    return true;
}

// A null destination asks for all of them, while an empty one is a filter like any other; the test
// is isNull() for that reason.
QList<SetAsideRun> ResultsLog::setAsideRuns(const QString &destination) const
{
    QList<SetAsideRun> aside;
    if (!m_open) {
        return aside;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT ") + RunColumns
              + QStringLiteral(", destination, refusal FROM runs WHERE sent = 0 AND refusal IS NOT NULL")
              + (destination.isNull() ? QString() : QStringLiteral(" AND destination = ?"))
              + QStringLiteral(" ORDER BY rowid"));
    if (!destination.isNull()) {
        q.addBindValue(destination);
    }
    if (!q.exec()) {
        return aside;
    }
    QList<RunRecord> runs;
    while (q.next()) {
        runs.append(runFromRow(q));
        // The two extra columns follow the run's own, so destination is at RunColumnCount and
        // refusal right after it. The run itself is filled in below.
        aside.append({ {}, q.value(RunColumnCount).toString(), q.value(RunColumnCount + 1).toString() });
    }
    readAnswers(runs);
    // Both lists grew in step in the loop above, so the same index means the same run. They are
    // apart because readAnswers() works on a plain list of runs.
    for (qsizetype i = 0; i < runs.size(); ++i) {
        aside[i].run = runs.at(i);
    }
    return aside;
}

// Reads everything in two passes, runs and then answers, instead of one query for each run as
// readAnswers() does; this keeps a long log quick to load. A null bookName means all books. Runs
// are ordered by start time, and by the order of adding where that is equal.
QList<RunRecord> ResultsLog::runs(const QString &bookName) const
{
    QList<RunRecord> list;
    if (!m_open) {
        return list;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // Set before the query runs, so that Qt does not keep the rows already passed.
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
    // From the run's id to its place in list. Positions stay right while the list grows, where
    // pointers might not.
    QHash<QString, qsizetype> index;
    while (q.next()) {
        index.insert(q.value(0).toString(), list.size());
        list.append(runFromRow(q));
    }
    QSqlQuery a(db);
    a.setForwardOnly(true);
    if (a.exec(QStringLiteral("SELECT run_id, ") + AnswerColumns
               + QStringLiteral(" FROM answers ORDER BY run_id, position"))) {
        while (a.next()) {
            const auto it = index.constFind(a.value(0).toString());
            // The answers are read for all books, so with a book chosen those of other runs find
            // no entry and are passed over.
            if (it != index.cend()) {
                // Column 0 is the run's id, so the answer's own values begin at 1. The sorting by
                // position puts them in order within each run.
                list[*it].answers.append(answerFromColumns(rowValues(a, 1, AnswerColumnCount)));
            }
        }
    }
    return list;
}

} // namespace zorvo
