/*
 * Collects kept runs from a results server, a folder of JSON files or the local log, and hands
 * them back in one form whatever the source. readRuns picks the source; when a source fails as a
 * whole, the result carries an error and no runs, while lesser trouble becomes a warning beside
 * the runs that were read. Two further functions prepare a server, by installing the schema and
 * registering a book's version. The last two work on runs already in memory, narrowing the list
 * and counting right answers by question.
 */
#include "runsource.h"

#include "resultslog.h"
#include "senders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>

#include <cmath>

namespace zorvo {

namespace {

// The limit is 4,194,304 bytes; a file of just that size is still read.
constexpr qint64 MaxRunFileBytes = 4 * 1024 * 1024;

} // namespace

RunsRead readRunsFromServer(const QUrl &url, const QString &bookName)
{
    RunsRead read;
    const std::unique_ptr<ServerConnection> connection = connectServer(url, read.error);
    if (!connection) {
        return read;
    }
    read.error = checkServerSchema(*connection);
    if (!read.error.isEmpty()) {
        return read;
    }
    // Null means every book, while an empty but non-null name selects runs whose book name is
    // empty. The name travels as a parameter, so quotes in it cannot change the statement.
    const QString where = bookName.isNull() ? QString() : QStringLiteral(" WHERE r.book_name = $1");
    const QStringList parameters = bookName.isNull() ? QStringList() : QStringList { bookName };
    // The columns stand in the order runFromColumns expects, and the times are formatted as isoUtc
    // writes them. The run id in the sort settles equal start times.
    const ServerResult runs = connection->exec(
        QStringLiteral("SELECT r.run_id::text, r.book_name, r.book_hash, r.test_number, r.test_name, r.taker, "
                       "r.machine, to_char(r.started_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), "
                       "to_char(r.ended_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), "
                       "r.time_mode, r.ending, r.total, r.maximum, r.percent FROM zorvo.runs r")
            + where + QStringLiteral(" ORDER BY r.started_at, r.run_id"),
        parameters);
    if (!runs.ok) {
        read.error = QStringLiteral("таблица zorvo.runs не читается: ") + runs.message;
        return read;
    }
    // Maps a run id to its place in read.runs. Places stay valid while the list grows, where
    // pointers to its elements might not.
    QHash<QString, qsizetype> index;
    for (const QStringList &row : runs.rows) {
        index.insert(row.value(0), read.runs.size());
        read.runs.append(runFromColumns(row));
    }
    // One query fetches the answers of all selected runs. The join supplies the alias r that the
    // shared filter needs, and the sort puts each run's answers in position order.
    const ServerResult answers = connection->exec(
        QStringLiteral("SELECT a.run_id::text, a.position, a.question, a.question_name, a.answer, a.answer_key, "
                       "a.score FROM zorvo.answers a JOIN zorvo.runs r ON r.run_id = a.run_id")
            + where + QStringLiteral(" ORDER BY a.run_id, a.position"),
        parameters);
    if (!answers.ok) {
        read.error = QStringLiteral("таблица zorvo.answers не читается: ") + answers.message;
        // Runs without their answers would pass for complete ones, so none are returned.
        read.runs.clear();
        return read;
    }
    for (const QStringList &row : answers.rows) {
        const auto it = index.constFind(row.value(0));
        if (it != index.cend()) {
            // Drops the leading run id so that the position becomes column 0.
            read.runs[*it].answers.append(answerFromColumns(row.mid(1)));
        }
    }
    return read;
}

RunsRead readRunsFromFolder(const QString &folder, const QString &bookName)
{
    RunsRead read;
    const QDir dir(folder);
    if (!dir.exists()) {
        read.error = QStringLiteral("папка результатов %1 не найдена").arg(folder);
        return read;
    }
    // Name order matters later: the stable sort by start time keeps it for runs that started
    // together.
    const QFileInfoList files = dir.entryInfoList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        if (info.size() > MaxRunFileBytes) {
            read.warnings << info.fileName() + QStringLiteral(": файл слишком велик, пропущен");
            continue;
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            read.warnings << info.fileName() + QStringLiteral(": не читается, пропущен");
            continue;
        }
        QJsonParseError parseError {};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
        QString error;
        std::optional<RunRecord> run;
        if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
            error = QStringLiteral("не JSON-объект");
        } else {
            run = runFromJson(doc.object(), &error);
        }
        if (!run) {
            read.warnings << info.fileName() + QStringLiteral(": ") + error + QStringLiteral(", пропущен");
            continue;
        }
        // The book is known only after parsing, so an unreadable file gives a warning even when
        // one book was asked for.
        if (bookName.isNull() || run->bookName == bookName) {
            read.runs.append(*run);
        }
    }
    std::stable_sort(read.runs.begin(), read.runs.end(),
                     [](const RunRecord &a, const RunRecord &b) { return a.started < b.started; });
    return read;
}

RunsRead readRunsFromLog(const QString &path, const QString &bookName)
{
    RunsRead read;
    // Opening the log would create a missing database, so a mere read stops here first.
    if (!QFileInfo::exists(path)) {
        return read; // no run was ever taken here
    }
    ResultsLog log(path);
    if (!log.open()) {
        read.error = log.message();
        return read;
    }
    // open() can succeed and still have something to tell, such as a damaged log moved aside.
    if (!log.message().isEmpty()) {
        read.warnings << log.message();
    }
    read.runs = log.runs(bookName);
    return read;
}

RunsRead readRuns(const ResultsDestination &from, const QString &logPath, const QString &bookName)
{
    switch (from.kind) {
    case ResultsDestination::PostgreSql:
        return readRunsFromServer(from.url, bookName);
    case ResultsDestination::Folder:
        return readRunsFromFolder(from.folder, bookName);
    case ResultsDestination::LocalOnly:
        // Leads to the local log below, the one source that uses logPath.
        break;
    }
    return readRunsFromLog(logPath, bookName);
}

QString serverSchemaSql()
{
    QFile file(QStringLiteral(":/results/schema.sql"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Returns an empty text on success, otherwise the reason.
QString initServer(const QUrl &adminUrl)
{
    const QString sql = serverSchemaSql();
    if (sql.isEmpty()) {
        return QStringLiteral("the schema is missing from the program");
    }
    QString error;
    const std::unique_ptr<ServerConnection> connection = connectServer(adminUrl, error);
    if (!connection) {
        return error;
    }
    // One transaction: the script is whole on the server, or not there.
    const ServerResult r = connection->exec(QStringLiteral("BEGIN;\n") + sql + QStringLiteral("\nCOMMIT;"));
    if (!r.ok) {
        // Ends the failed transaction on this connection; the message returned is still that of
        // the script.
        connection->exec(QStringLiteral("ROLLBACK"));
        return r.message;
    }
    return checkServerSchema(*connection);
}

QString registerBook(const QUrl &adminUrl, const BookVersion &book)
{
    QString error;
    const std::unique_ptr<ServerConnection> connection = connectServer(adminUrl, error);
    if (!connection) {
        return error;
    }
    QStringList counts;
    // Builds a PostgreSQL array literal: counts 3 and 12 become "{3,12}", no counts "{}".
    for (const int n : book.questionCounts) {
        counts << QString::number(n);
    }
    const ServerResult r = connection->exec(
        QStringLiteral("INSERT INTO zorvo.books (book_name, package_hash, question_counts) "
                       "VALUES ($1, $2, $3::integer[]) ON CONFLICT DO NOTHING"),
        { book.name, book.packageHash, QLatin1Char('{') + counts.join(QLatin1Char(',')) + QLatin1Char('}') });
    // A row skipped because of a conflict is a success too, so registering the same version again
    // does no harm, and an empty result does not prove that a row was added.
    return r.ok ? QString() : r.message;
}

// A negative test number lets every test through and a blank text every taker; otherwise both must
// match. " 7b " finds "Class 7B". The order of the runs is kept.
QList<RunRecord> filterRuns(const QList<RunRecord> &runs, int testNumber, const QString &takerContains)
{
    QList<RunRecord> kept;
    const QString text = takerContains.trimmed();
    for (const RunRecord &r : runs) {
        if (testNumber >= 0 && r.testNumber != testNumber) {
            continue;
        }
        if (!text.isEmpty() && !r.taker.contains(text, Qt::CaseInsensitive)) {
            continue;
        }
        kept.append(r);
    }
    return kept;
}

QList<QuestionShare> questionShares(const QList<RunRecord> &runs, int testNumber)
{
    // Keyed by question index, so the result comes in test order even when runs asked the
    // questions in another. A question no run asked has no entry.
    QMap<int, QuestionShare> shares;
    for (const RunRecord &r : runs) {
        if (r.testNumber != testNumber) {
            continue;
        }
        for (const AnswerRecord &a : r.answers) {
            QuestionShare &s = shares[a.question];
            s.question = a.question;
            if (s.name.isEmpty()) {
                s.name = a.questionName;
            }
            ++s.asked;
            // Any score but 0 adds one, so right cannot outgrow asked: three runs with scores 1, 0
            // and 1 give 2 of 3.
            s.right += a.score ? 1 : 0;
        }
    }
    return shares.values();
}

} // namespace zorvo
