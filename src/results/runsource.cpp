#include "runsource.h"

#include "resultslog.h"
#include "senders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace zorvo {

namespace {

constexpr qint64 MaxRunFileBytes = 4 * 1024 * 1024;

QString errorOf(const QSqlQuery &q)
{
    return maskSecrets(q.lastError().text());
}

} // namespace

RunsRead readRunsFromServer(const QUrl &url, const QString &bookName)
{
    RunsRead read;
    const QString connection = openServer(url, read.error);
    if (connection.isEmpty()) {
        return read;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        read.error = checkServerSchema(connection);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const QString where = bookName.isNull() ? QString() : QStringLiteral(" WHERE book_name = ?");
        if (read.error.isEmpty()) {
            q.prepare(
                QStringLiteral("SELECT run_id::text, book_name, book_hash, test_number, test_name, taker, machine, "
                               "to_char(started_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), "
                               "to_char(ended_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), "
                               "time_mode, ending, total, maximum, percent FROM zorvo.runs")
                + where + QStringLiteral(" ORDER BY started_at, run_id"));
            if (!bookName.isNull()) {
                q.addBindValue(bookName);
            }
            if (!q.exec()) {
                read.error = QStringLiteral("таблица zorvo.runs не читается: ") + errorOf(q);
            }
        }
        QHash<QString, qsizetype> index;
        while (read.error.isEmpty() && q.next()) {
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
            index.insert(r.runId.toString(QUuid::WithoutBraces), read.runs.size());
            read.runs.append(r);
        }
        if (read.error.isEmpty()) {
            QSqlQuery a(db);
            a.setForwardOnly(true);
            a.prepare(QStringLiteral("SELECT a.run_id::text, a.position, a.question, a.question_name, a.answer, "
                                     "a.answer_key, a.score FROM zorvo.answers a")
                      + (bookName.isNull() ? QString()
                                           : QStringLiteral(" JOIN zorvo.runs r ON r.run_id = a.run_id "
                                                            "WHERE r.book_name = ?"))
                      + QStringLiteral(" ORDER BY a.run_id, a.position"));
            if (!bookName.isNull()) {
                a.addBindValue(bookName);
            }
            if (!a.exec()) {
                read.error = QStringLiteral("таблица zorvo.answers не читается: ") + errorOf(a);
            }
            while (read.error.isEmpty() && a.next()) {
                const auto it = index.constFind(a.value(0).toString());
                if (it != index.cend()) {
                    read.runs[*it].answers.append({ a.value(1).toInt(), a.value(2).toInt(), a.value(3).toString(),
                                                    a.value(4).toString(), a.value(5).toString(), a.value(6).toInt() });
                }
            }
        }
        if (!read.error.isEmpty()) {
            read.runs.clear();
        }
    }
    closeServer(connection);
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
    if (!QFileInfo::exists(path)) {
        return read; // no run was ever taken here
    }
    ResultsLog log(path);
    if (!log.open()) {
        read.error = log.message();
        return read;
    }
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

QString initServer(const QUrl &adminUrl)
{
    const QString sql = serverSchemaSql();
    if (sql.isEmpty()) {
        return QStringLiteral("the schema is missing from the program");
    }
    QString error;
    const QString connection = openServer(adminUrl, error);
    if (connection.isEmpty()) {
        return error;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        QSqlQuery q(db);
        if (!db.transaction()) {
            error = maskSecrets(db.lastError().text());
        } else if (!q.exec(sql)) {
            error = errorOf(q);
            db.rollback();
        } else if (!db.commit()) {
            error = maskSecrets(db.lastError().text());
        } else {
            error = checkServerSchema(connection);
        }
    }
    closeServer(connection);
    return error;
}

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
            s.right += a.score ? 1 : 0;
        }
    }
    return shares.values();
}

} // namespace zorvo
