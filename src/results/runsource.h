#pragma once

#include "classsettings.h"
#include "runrecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cmath>

namespace zorvo {

// The runs a teacher looks at, from wherever they were gathered.
struct RunsRead {
    QList<RunRecord> runs; // oldest first
    QStringList warnings; // files or rows left out, and why
    QString error; // nothing could be read; empty on success
};

// With a null bookName every book's runs.
RunsRead readRunsFromServer(const QUrl &url, const QString &bookName);
RunsRead readRunsFromFolder(const QString &folder, const QString &bookName);
RunsRead readRunsFromLog(const QString &path, const QString &bookName);
RunsRead readRuns(const ResultsDestination &from, const QString &logPath, const QString &bookName);

// The SQL that makes the tables and roles on a server, as kept in the program.
QString serverSchemaSql();
// Runs it with an administrator's address; empty on success, else why not.
QString initServer(const QUrl &adminUrl);

// A version of a book whose runs the server takes: its name, the hash of its
// test package (packageHash) and the number of questions of each test.
struct BookVersion {
    QString name;
    QString packageHash;
    QList<int> questionCounts;
};
// Registers it, beside the versions there already; empty on success.
QString registerBook(const QUrl &adminUrl, const BookVersion &book);

// Only runs of one test (testNumber >= 0) and whose taker contains the text.
QList<RunRecord> filterRuns(const QList<RunRecord> &runs, int testNumber, const QString &takerContains);

// Each question of one test over its runs: how often it was right.
struct QuestionShare {
    int question = 0;
    QString name;
    int right = 0;
    int asked = 0;
    int percent() const { return asked ? int(std::lround(100.0 * right / asked)) : 0; }
};
QList<QuestionShare> questionShares(const QList<RunRecord> &runs, int testNumber);

} // namespace zorvo
