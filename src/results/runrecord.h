#pragma once

#include "quiz/testrecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <optional>

namespace zorvo {

// One question of a run as it was scored. The choices are the question's
// check boxes and radio buttons in record order, one character each: "1"
// checked, "0" not.
struct AnswerRecord {
    int position = 0; // 0-based place in the run's order
    int question = 0; // index of the question in its test
    QString questionName;
    QString answer; // what the taker left checked
    QString key; // what the author designed checked
    int score = 0; // 1 when correct, else 0

    bool operator==(const AnswerRecord &) const = default;
};

// How a run ended.
inline const QString RunFinished = QStringLiteral("finished");
inline const QString RunClosed = QStringLiteral("closed");
inline const QString RunTimedOut = QStringLiteral("timed out");

// A run as it is kept and sent: who took which test of which book, when,
// and how every question was answered.
struct RunRecord {
    QUuid runId;
    QString bookName;
    QString bookHash; // SHA-256 of the book file, hex; empty without a file
    int testNumber = 0;
    QString testName;
    QString taker;
    QString machine;
    QDateTime started; // UTC
    QDateTime ended; // UTC
    int timeMode = TimeUnlimited;
    QString ending = RunFinished;
    QList<AnswerRecord> answers;
    int total = 0; // questions answered correctly
    int maximum = 0; // questions in the run
    int percent = 0;

    qint64 durationSeconds() const { return started.secsTo(ended); }
    bool operator==(const RunRecord &) const = default;
};

// What the run does not know itself.
struct RunContext {
    QString bookName;
    QString bookHash;
    QString taker;
    QString machine;
    QDateTime started;
    QDateTime ended;
    QString ending = RunFinished;
};

// The record of the run of test testNumber from the run's state after its
// end; a fresh run id.
RunRecord buildRunRecord(const RunContext &context, const TestPackage &package, int testNumber, const TestRun &run);

// Times as they are written: UTC, ISO 8601 with milliseconds and "Z".
QString isoUtc(const QDateTime &time);
QDateTime fromIsoUtc(const QString &text);

QJsonObject runToJson(const RunRecord &run);
// Null on a record that lacks a field or holds one of a wrong type; error
// names the field.
std::optional<RunRecord> runFromJson(const QJsonObject &object, QString *error = nullptr);

// The run with every U+0000 of its texts as U+FFFD: PostgreSQL text cannot
// hold that character, whatever carries it there.
RunRecord withoutNulCharacters(RunRecord run);

// A run's columns as the log keeps them and the server gives them back:
// run id, book name, book hash, test number, test name, taker, machine,
// start, end (ISO 8601), time mode, ending, total, maximum, percent.
inline constexpr int RunColumnCount = 14;
// The run from the texts of those columns; its answers apart.
RunRecord runFromColumns(const QStringList &values);
// An answer's columns: position, question, question name, answer, key, score.
inline constexpr int AnswerColumnCount = 6;
AnswerRecord answerFromColumns(const QStringList &values);
QVariantList answerColumnValues(const AnswerRecord &answer);
QVariantList runColumnValues(const RunRecord &run);

// Text as the databases take it: never null, so an empty answer is "".
inline QString storedText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// SHA-256 of the file's bytes in hex; empty when it cannot be read.
QString fileHash(const QString &path);
// SHA-256 in hex of the test package as the book file stores it: what names
// the version of a book's tests, to the server that registers the book.
QString packageHash(const TestPackage &package);

} // namespace zorvo
