/*
 * Turns a test run into a flat record and carries it through two stored forms, JSON objects and
 * rows of database columns. buildRunRecord makes the record from the run's state; runToJson and
 * runFromJson are one round trip, the column functions the other. Both depend on matching names or
 * positions, so a field added on one side has to be added on the other. Reading JSON is strict and
 * reports the first bad field, while reading columns falls back to defaults. The hash functions at
 * the end identify a file's bytes and a package's serialised form.
 */
#include "runrecord.h"

#include "quiz/testpackage.h"
#include "quiz/testrun.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>

namespace zorvo {

namespace {

bool isChoice(const ComponentRecord &r)
{
    const ComponentKind kind = r.kind();
    return kind == ComponentKind::CheckBox || kind == ComponentKind::RadioButton;
}

} // namespace

RunRecord buildRunRecord(const RunContext &context, const TestPackage &package, int testNumber, const TestRun &run)
{
    RunRecord r;
    r.runId = QUuid::createUuid();
    r.bookName = context.bookName;
    r.bookHash = context.bookHash;
    r.testNumber = testNumber;
    r.taker = context.taker;
    r.machine = context.machine;
    r.started = context.started.toUTC();
    r.ended = context.ended.toUTC();
    r.ending = context.ending;
    // A test number outside the package gives null: the run is still recorded with its scores, but
    // without test name, question names, keys and answers.
    const Test *test = testNumber >= 0 && testNumber < package.tests.size() ? &package.tests.at(testNumber) : nullptr;
    if (test) {
        r.testName = test->name.text();
        r.timeMode = test->timeMode;
    }
    for (int p = 0; p < run.order.size(); ++p) {
        AnswerRecord a;
        a.position = p;
        a.question = run.order.at(p);
        // Scores are looked up by position, the taker's answers by question. With order {2, 0},
        // position 0 takes its score from positionCorrect[0] but its answers from run.answers[2].
        a.score = p < run.positionCorrect.size() && run.positionCorrect.at(p) ? 1 : 0;
        if (test && a.question >= 0 && a.question < test->questions.size()) {
            const Question &question = test->questions.at(a.question);
            a.questionName = question.name.text();
            const ChoiceStates answers = a.question < run.answers.size() ? run.answers.at(a.question) : ChoiceStates();
            // i counts all components because the answer states are indexed that way too. For a
            // label, a checked box and an unchecked radio button the key is "10", compared with
            // states 1 and 2.
            for (qsizetype i = 0; i < question.components.size(); ++i) {
                const ComponentRecord &c = question.components.at(i);
                if (!isChoice(c)) {
                    continue;
                }
                a.key += c.checked ? QLatin1Char('1') : QLatin1Char('0');
                // A missing state counts as unchecked, so answer and key have the same length.
                a.answer += i < answers.size() && answers.at(i) ? QLatin1Char('1') : QLatin1Char('0');
            }
        }
        r.total += a.score;
        r.answers.append(a);
    }
    r.maximum = int(r.answers.size());
    r.percent = resultPercent(run.positionCorrect);
    return r;
}

// A time of 12:30 at two hours east of UTC is written as 10:30:00.000Z.
QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime fromIsoUtc(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    // When both formats fail the result stays invalid, which runFromJson tests for. A text without
    // "Z" or an offset is read as local time and then shifted to UTC.
    if (!t.isValid()) {
        t = QDateTime::fromString(text, Qt::ISODate);
    }
    return t.toUTC();
}

// The field names are the ones runFromJson asks for; changing one here makes records unreadable
// there.
QJsonObject runToJson(const RunRecord &run)
{
    QJsonArray answers;
    for (const AnswerRecord &a : run.answers) {
        answers.append(QJsonObject { { QStringLiteral("position"), a.position },
                                     { QStringLiteral("question"), a.question },
                                     { QStringLiteral("questionName"), a.questionName },
                                     { QStringLiteral("answer"), a.answer },
                                     { QStringLiteral("key"), a.key },
                                     { QStringLiteral("score"), a.score } });
    }
    return QJsonObject {
        { QStringLiteral("runId"), run.runId.toString(QUuid::WithoutBraces) },
        { QStringLiteral("bookName"), run.bookName },
        { QStringLiteral("bookHash"), run.bookHash },
        { QStringLiteral("testNumber"), run.testNumber },
        { QStringLiteral("testName"), run.testName },
        { QStringLiteral("taker"), run.taker },
        { QStringLiteral("machine"), run.machine },
        { QStringLiteral("started"), isoUtc(run.started) },
        { QStringLiteral("ended"), isoUtc(run.ended) },
        { QStringLiteral("timeMode"), run.timeMode },
        { QStringLiteral("ending"), run.ending },
        { QStringLiteral("answers"), answers },
        { QStringLiteral("total"), run.total },
        { QStringLiteral("maximum"), run.maximum },
        { QStringLiteral("percent"), run.percent },
    };
}

namespace {

// Reads fields of one object, remembering the first that is missing or wrong.
class FieldReader {
public:
    FieldReader(const QJsonObject &object, QString prefix)
        : m_object(object)
        , m_prefix(std::move(prefix))
    {
    }
    QString text(const char *name)
    {
        // A missing field gives an undefined value, which is no string either, so absence and a
        // wrong type end in the same error.
        const QJsonValue v = m_object.value(QLatin1String(name));
        if (!v.isString()) {
            fail(name, "text");
            return {};
        }
        return v.toString();
    }
    int number(const char *name)
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        const double d = v.toDouble(-1e300);
        // JSON does not tell whole numbers from fractions, so the value goes through int and back:
        // 3.0 passes, 3.5 comes back as 3 and is refused.
        if (!v.isDouble() || d != double(int(d))) {
            fail(name, "a whole number");
            return 0;
        }
        return int(d);
    }
    QJsonArray list(const char *name)
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        if (!v.isArray()) {
            fail(name, "a list");
        }
        return v.toArray();
    }
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    // Keeps the first error and ignores later ones, so a caller can read its fields in a row and
    // check once at the end.
    void fail(const char *name, const char *what)
    {
        if (m_error.isEmpty()) {
            m_error = m_prefix + QLatin1String(name) + QStringLiteral(" must be ") + QLatin1String(what);
        }
    }
    // A reference, not a copy: the object must outlive the reader.
    const QJsonObject &m_object;
    QString m_prefix;
    QString m_error;
};

constexpr int MaxAnswers = 100000;

} // namespace

std::optional<RunRecord> runFromJson(const QJsonObject &object, QString *error)
{
    FieldReader f(object, QString());
    RunRecord r;
    r.runId = QUuid::fromString(f.text("runId"));
    r.bookName = f.text("bookName");
    r.bookHash = f.text("bookHash");
    r.testNumber = f.number("testNumber");
    r.testName = f.text("testName");
    r.taker = f.text("taker");
    r.machine = f.text("machine");
    r.started = fromIsoUtc(f.text("started"));
    r.ended = fromIsoUtc(f.text("ended"));
    r.timeMode = f.number("timeMode");
    r.ending = f.text("ending");
    const QJsonArray answers = f.list("answers");
    r.total = f.number("total");
    r.maximum = f.number("maximum");
    r.percent = f.number("percent");
    // Field errors come before the checks on content. A missing runId also gives a null UUID, and
    // the message about the field is the more exact one.
    QString problem = f.error();
    if (problem.isEmpty() && r.runId.isNull()) {
        problem = QStringLiteral("runId must be a UUID");
    }
    if (problem.isEmpty() && (!r.started.isValid() || !r.ended.isValid())) {
        problem = QStringLiteral("started and ended must be ISO 8601 times");
    }
    // Checked before the loop, so an oversized list is refused without converting its entries.
    if (problem.isEmpty() && answers.size() > MaxAnswers) {
        problem = QStringLiteral("answers holds too many entries");
    }
    // Stops at the first bad entry. An entry that is not an object becomes an empty one and fails
    // on its first field, as in "answers[2].position must be a whole number".
    for (qsizetype i = 0; problem.isEmpty() && i < answers.size(); ++i) {
        const QJsonObject o = answers.at(i).toObject();
        FieldReader a(o, QStringLiteral("answers[%1].").arg(i));
        AnswerRecord answer;
        answer.position = a.number("position");
        answer.question = a.number("question");
        answer.questionName = a.text("questionName");
        answer.answer = a.text("answer");
        answer.key = a.text("key");
        answer.score = a.number("score");
        problem = a.error();
        r.answers.append(answer);
    }
    if (!problem.isEmpty()) {
        if (error) {
            *error = problem;
        }
        return std::nullopt;
    }
    return r;
}

// Works on its own copy, so the caller's run is unchanged. One character replaces one, so text
// lengths stay the same.
RunRecord withoutNulCharacters(RunRecord run)
{
    const auto clean = [](QString &text) { text.replace(QChar(0), QChar::ReplacementCharacter); };
    for (QString *text : { &run.bookName, &run.bookHash, &run.testName, &run.taker, &run.machine, &run.ending }) {
        clean(*text);
    }
    for (AnswerRecord &a : run.answers) {
        for (QString *text : { &a.questionName, &a.answer, &a.key }) {
            clean(*text);
        }
    }
    return run;
}

// Never fails: a column missing from the list reads as empty text, 0 or an invalid time. The
// answers stay empty for the caller to append.
RunRecord runFromColumns(const QStringList &values)
{
    RunRecord r;
    r.runId = QUuid::fromString(values.value(0));
    r.bookName = storedText(values.value(1));
    r.bookHash = storedText(values.value(2));
    r.testNumber = values.value(3).toInt();
    r.testName = storedText(values.value(4));
    r.taker = storedText(values.value(5));
    r.machine = storedText(values.value(6));
    r.started = fromIsoUtc(values.value(7));
    r.ended = fromIsoUtc(values.value(8));
    r.timeMode = values.value(9).toInt();
    r.ending = storedText(values.value(10));
    r.total = values.value(11).toInt();
    r.maximum = values.value(12).toInt();
    r.percent = values.value(13).toInt();
    return r;
}

// Same order as runFromColumns reads. storedText keeps a null QString from being bound as SQL
// NULL.
QVariantList runColumnValues(const RunRecord &run)
{
    return { run.runId.toString(QUuid::WithoutBraces),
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
             run.percent };
}

// Fills AnswerRecord by the order of its fields, so reordering the struct changes what lands
// where. Column 0 must be the position; a leading run id has to be cut off first.
AnswerRecord answerFromColumns(const QStringList &values)
{
    return { values.value(0).toInt(),     values.value(1).toInt(),     storedText(values.value(2)),
             storedText(values.value(3)), storedText(values.value(4)), values.value(5).toInt() };
}

QVariantList answerColumnValues(const AnswerRecord &answer)
{
    return { answer.position,           answer.question,        storedText(answer.questionName),
             storedText(answer.answer), storedText(answer.key), answer.score };
}

QString fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The file is fed to the hash as a device, so it need not be loaded whole. An empty file still
    // gives 64 hex digits; an empty result therefore means it could not be read.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace zorvo

namespace zorvo {

// Depends on the exact bytes writeTestPackage produces: a change in that format changes the hash
// of a book whose tests are the same.
QString packageHash(const TestPackage &package)
{
    return QString::fromLatin1(QCryptographicHash::hash(writeTestPackage(package), QCryptographicHash::Sha256).toHex());
}

} // namespace zorvo
