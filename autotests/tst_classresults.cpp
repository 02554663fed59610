// The results of runs without a server: the class's settings, the record of
// a run, the local log, the CSV the teacher saves and the sheets.

#include "results/classsettings.h"
#include "results/csv.h"
#include "results/delivery.h"
#include "results/resultslog.h"
#include "results/runsource.h"
#include "results/senders.h"
#include "results/sheets.h"
#include "results/teacheraddress.h"

#include "quiz/componentrules.h"

#include "smalldisk.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zorvo;
using zorvo::testing::SmallDisk;

namespace {

RunRecord sampleRun(const QString &taker, int testNumber = 0, int questions = 3)
{
    RunRecord r;
    r.runId = QUuid::createUuid();
    r.bookName = QStringLiteral("Сети");
    r.bookHash = QStringLiteral("00ff");
    r.testNumber = testNumber;
    r.testName = QStringLiteral("Тест, \"первый\"");
    r.taker = taker;
    r.machine = QStringLiteral("pc");
    r.started = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    r.ended = r.started.addSecs(125);
    for (int p = 0; p < questions; ++p) {
        r.answers.append({ p, p, QStringLiteral("в%1").arg(p), QStringLiteral("1"), QStringLiteral("1"), p ? 1 : 0 });
        r.total += p ? 1 : 0;
    }
    r.maximum = questions;
    r.percent = questions ? int(std::nearbyint(100.0 * r.total / questions)) : 100;
    return r;
}

ComponentRecord choice(ComponentKind kind, bool checked)
{
    ComponentRecord r = newComponentRec(kind, 10, 10, 0, FontRecord {});
    r.checked = checked ? 1 : 0;
    return r;
}

} // namespace

class TestClassResults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void classSettings_readsWhatTheTeacherWrote();
    void classSettings_hostileFilesSayWhatIsWrongAndKeepResultsLocal_data();
    void classSettings_hostileFilesSayWhatIsWrongAndKeepResultsLocal();
    void classSettings_bigFilesAndLongListsAreCut();
    void secrets_areMaskedWhereverTheyShow_data();
    void secrets_areMaskedWhereverTheyShow();

    void record_builtFromTheRunsState();
    void record_jsonRoundTripAndBadFields();

    void log_keepsEveryRunWholeInWalMode();
    void log_damagedDatabaseIsMovedAsideAndAFreshOneStarted();
    void log_faultsOfTheDiskKeepTheLogAndTheRuns_data();
    void log_faultsOfTheDiskKeepTheLogAndTheRuns();
    void log_movedAsideLogThatReadsIsTakenBack();
    void delivery_localOnlySchedulesNothing();
    void delivery_sharedFolderGetsOneFilePerRun();

    void csv_quotingRoundTrip_data();
    void csv_quotingRoundTrip();
    void csv_survivesLibreOfficeCalc();
    void csv_formulasAreNeutralisedUnlessRaw_data();
    void csv_formulasAreNeutralisedUnlessRaw();

    void sheets_shareOfRightAnswersPerQuestion();
    void sheets_takerSheetNeverShowsTheKey();
    void sheets_pdfIsWrittenAndRenders();

    void teacherAddress_isKeptForTheTeacherAlone();
};

void TestClassResults::classSettings_readsWhatTheTeacherWrote()
{
    const QByteArray json = R"({"askName": true, "names": ["Аня", " Борис  Петров ", "Аня"],
                                "results": "postgresql://class7:p%40ss@school.lan:5433/results"})";
    const ClassSettingsRead read = readClassSettings(json, QStringLiteral("class.json"), QStringLiteral("/books/nets"));
    QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join(QLatin1Char('\n'))));
    QVERIFY(read.settings.askName);
    QCOMPARE(read.settings.names, QStringList({ QStringLiteral("Аня"), QStringLiteral("Борис Петров") }));
    QCOMPARE(read.settings.results.kind, ResultsDestination::PostgreSql);
    QCOMPARE(read.settings.results.url.host(), QStringLiteral("school.lan"));
    QCOMPARE(read.settings.results.url.port(), 5433);
    QCOMPARE(read.settings.results.url.password(), QStringLiteral("p@ss"));

    const ClassSettingsRead folder
        = readClassSettings(R"({"results": "../shared"})", QStringLiteral("class.json"), QStringLiteral("/books/nets"));
    QCOMPARE(folder.settings.results.kind, ResultsDestination::Folder);
    QCOMPARE(folder.settings.results.folder, QStringLiteral("/books/shared"));
    QVERIFY(!folder.settings.askName);

    QTemporaryDir dir;
    QCOMPARE(readClassSettingsFile(dir.path()).found, false); // no file, no message
    QVERIFY(readClassSettingsFile(dir.path()).problems.isEmpty());
}

void TestClassResults::classSettings_hostileFilesSayWhatIsWrongAndKeepResultsLocal_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("said");
    QTest::newRow("not json") << QByteArray("{askName: yes") << "не JSON";
    QTest::newRow("a list") << QByteArray("[1, 2]") << "один объект";
    QTest::newRow("askName a string") << QByteArray(R"({"askName": "yes"})") << "ключ \"askName\"";
    QTest::newRow("names an object") << QByteArray(R"({"names": {"a": 1}})") << "ключ \"names\"";
    QTest::newRow("names of numbers") << QByteArray(R"({"names": [1, 2, null]})") << "ключ \"names\"";
    QTest::newRow("results a number") << QByteArray(R"({"results": 5})") << "ключ \"results\"";
    QTest::newRow("results http") << QByteArray(R"({"results": "http://x/y"})") << "postgresql://";
    QTest::newRow("results without database")
        << QByteArray(R"({"results": "postgresql://u:p@host/"})") << "нет базы данных";
    QTest::newRow("results bad port") << QByteArray(R"({"results": "postgresql://u:p@host:99999/db"})") << "ключ";
    QTest::newRow("unknown key") << QByteArray(R"({"askname": true})") << "неизвестный ключ";
    QTest::newRow("control characters in a key") << QByteArray("{\"a\\u0007\\u001b[2Jb\": 1}") << "ключ \"a [2Jb\"";
}

void TestClassResults::classSettings_hostileFilesSayWhatIsWrongAndKeepResultsLocal()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, said);
    const ClassSettingsRead read = readClassSettings(json, QStringLiteral("/b/class.json"), QStringLiteral("/b"));
    QVERIFY(!read.problems.isEmpty());
    const QString text = read.problems.join(QLatin1Char('\n'));
    QVERIFY2(text.contains(said), qPrintable(text));
    QVERIFY2(text.startsWith(QStringLiteral("/b/class.json")), qPrintable(text));
    QCOMPARE(read.settings.results.kind, ResultsDestination::LocalOnly);
    QVERIFY(!text.contains(QLatin1String("\x1b")) && !text.contains(QLatin1String("\x07")));
}

void TestClassResults::classSettings_bigFilesAndLongListsAreCut()
{
    // 100,000 names, some with control characters.
    QJsonArray names;
    for (int i = 0; i < 100000; ++i) {
        names.append(QStringLiteral("Ученик\t%1\n\u200b").arg(i));
    }
    const QByteArray many
        = QJsonDocument(QJsonObject { { QStringLiteral("names"), names } }).toJson(QJsonDocument::Compact);
    QVERIFY(many.size() < MaxClassFileBytes);
    const ClassSettingsRead list = readClassSettings(many, QStringLiteral("c"), {});
    QCOMPARE(list.settings.names.size(), MaxClassNames);
    QCOMPARE(list.settings.names.first(), QStringLiteral("Ученик 0"));
    QVERIFY(list.problems.join(QLatin1Char('\n')).contains(QString::number(MaxClassNames)));

    // A 10 MB file is not read at all, and says so.
    QTemporaryDir dir;
    QFile file(dir.filePath(ClassSettingsFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"names\": [\"");
    file.write(QByteArray(10 * 1024 * 1024, 'a'));
    file.write("\"]}");
    file.close();
    const ClassSettingsRead big = readClassSettingsFile(dir.path());
    QVERIFY(big.found);
    QCOMPARE(big.problems.size(), 1);
    QVERIFY(big.problems.first().contains(QStringLiteral("больше")));
    QVERIFY(big.settings.names.isEmpty());

    // Thousands of wrong keys make one short message.
    QJsonObject keys;
    for (int i = 0; i < 5000; ++i) {
        keys.insert(QStringLiteral("key%1").arg(i), i);
    }
    const ClassSettingsRead wrong = readClassSettings(QJsonDocument(keys).toJson(), QStringLiteral("c"), {});
    QVERIFY(wrong.problems.size() <= 11);
    QCOMPARE(cleanName(QString(500, QLatin1Char('x'))).size(), MaxNameLength);
}

void TestClassResults::secrets_areMaskedWhereverTheyShow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("secret");
    QTest::newRow("url") << "postgresql://class7:Secret-1@host:5432/db"
                         << "Secret-1";
    QTest::newRow("in a sentence") << "нет связи с postgres://u:p4ss%2Fw@h/db: refused"
                                   << "p4ss";
    QTest::newRow("at sign in it") << "postgresql://u:a@b@h/db"
                                   << "a@b";
}

void TestClassResults::secrets_areMaskedWhereverTheyShow()
{
    QFETCH(QString, text);
    QFETCH(QString, secret);
    const QString masked = maskSecrets(text);
    QVERIFY2(!masked.contains(secret), qPrintable(masked));
    QVERIFY(masked.contains(QStringLiteral("***")));
    const QUrl url(QStringLiteral("postgresql://class7:Secret-1@host:5432/db"));
    QVERIFY(!maskedUrl(url).contains(QStringLiteral("Secret-1")));
    ResultsDestination d;
    d.kind = ResultsDestination::PostgreSql;
    d.url = url;
    QVERIFY(!destinationKey(d).contains(QStringLiteral("Secret-1")));
}

void TestClassResults::record_builtFromTheRunsState()
{
    TestPackage package;
    Test test;
    test.name.setText(QStringLiteral("Арифметика"));
    test.timeMode = TimePerQuestion;
    Question boxes;
    boxes.name.setText(QStringLiteral("два флажка"));
    boxes.components = { choice(ComponentKind::CheckBox, true), choice(ComponentKind::Label, false),
                         choice(ComponentKind::CheckBox, true) };
    Question radios;
    radios.name.setText(QStringLiteral("выбор"));
    radios.components = { choice(ComponentKind::RadioButton, false), choice(ComponentKind::RadioButton, true) };
    test.questions = { boxes, radios };
    package.tests = { Test(), test };

    TestRun run;
    run.order = { 1, 0 };
    run.positionCorrect = { true, false };
    run.answers = { ChoiceStates { true, false, false }, ChoiceStates { false, true } };

    RunContext context;
    context.bookName = QStringLiteral("Книга");
    context.taker = QStringLiteral("Аня");
    context.started = QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC);
    context.ended = context.started.addSecs(61);
    context.ending = RunClosed;
    const RunRecord r = buildRunRecord(context, package, 1, run);
    QVERIFY(!r.runId.isNull());
    QCOMPARE(r.testNumber, 1);
    QCOMPARE(r.testName, QStringLiteral("Арифметика"));
    QCOMPARE(r.timeMode, int(TimePerQuestion));
    QCOMPARE(r.ending, RunClosed);
    QCOMPARE(r.answers.size(), 2);
    QCOMPARE(r.answers[0].question, 1);
    QCOMPARE(r.answers[0].questionName, QStringLiteral("выбор"));
    QCOMPARE(r.answers[0].answer, QStringLiteral("01"));
    QCOMPARE(r.answers[0].key, QStringLiteral("01"));
    QCOMPARE(r.answers[0].score, 1);
    QCOMPARE(r.answers[1].answer, QStringLiteral("10")); // the label is no choice
    QCOMPARE(r.answers[1].key, QStringLiteral("11"));
    QCOMPARE(r.answers[1].score, 0);
    QCOMPARE(r.total, 1);
    QCOMPARE(r.maximum, 2);
    QCOMPARE(r.percent, 50);
    QCOMPARE(r.durationSeconds(), 61);
    QCOMPARE(isoUtc(r.started), QStringLiteral("2026-01-05T10:00:00.000Z"));
}

void TestClassResults::record_jsonRoundTripAndBadFields()
{
    const RunRecord r = sampleRun(QStringLiteral("Аня \"А\""));
    const std::optional<RunRecord> back = runFromJson(runToJson(r));
    QVERIFY(back);
    QCOMPARE(*back, r);

    QJsonObject wrong = runToJson(r);
    wrong.insert(QStringLiteral("total"), QStringLiteral("many"));
    QString error;
    QVERIFY(!runFromJson(wrong, &error));
    QVERIFY(error.contains(QStringLiteral("total")));
    QJsonObject answers = runToJson(r);
    QJsonArray list = answers.value(QStringLiteral("answers")).toArray();
    list[1] = QJsonObject { { QStringLiteral("position"), 1.5 } };
    answers.insert(QStringLiteral("answers"), list);
    QVERIFY(!runFromJson(answers, &error));
    QVERIFY2(error.contains(QStringLiteral("answers[1]")), qPrintable(error));
    QVERIFY(!runFromJson(QJsonObject {}, &error));
}

void TestClassResults::log_keepsEveryRunWholeInWalMode()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/results.sqlite"));
    const RunRecord a = sampleRun(QStringLiteral("Аня"));
    const RunRecord b = sampleRun(QStringLiteral("Борис"), 1, 0);
    {
        ResultsLog log(path);
        QVERIFY2(log.open(), qPrintable(log.message()));
        QVERIFY(log.message().isEmpty());
        QVERIFY(log.add(a, QStringLiteral("dest")));
        QVERIFY(log.add(b, QString()));
        QVERIFY(log.add(a, QStringLiteral("dest"))); // the same run once
        QCOMPARE(log.unsentCount(QStringLiteral("dest")), 1);
        QCOMPARE(log.unsentCount(QStringLiteral("other")), 0);
    }
    ResultsLog log(path);
    QVERIFY(log.open());
    const QList<RunRecord> runs = log.runs();
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0], a);
    QCOMPARE(runs[1], b);
    QCOMPARE(log.unsent(QStringLiteral("dest")).first(), a);
    QVERIFY(log.markSent(a.runId));
    QCOMPARE(log.unsentCount(QStringLiteral("dest")), 0);
    QCOMPARE(log.runs(QStringLiteral("Другая")).size(), 0);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
}

void TestClassResults::log_damagedDatabaseIsMovedAsideAndAFreshOneStarted()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results.sqlite"));
    QFile junk(path);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("SQLite format 3") + QByteArray(5000, '\x5a'));
    junk.close();
    ResultsLog log(path);
    QVERIFY(log.open());
    QVERIFY(!log.movedAside().isEmpty());
    QVERIFY(QFileInfo::exists(log.movedAside()));
    QVERIFY(log.movedAside().contains(QStringLiteral("-damaged-")));
    QVERIFY2(log.message().contains(log.movedAside()), qPrintable(log.message()));
    QFile kept(log.movedAside());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll().size(), 15 + 5000); // nothing of it dropped
    QVERIFY(log.add(sampleRun(QStringLiteral("Аня")), QString()));
    QCOMPARE(log.runs().size(), 1);
}

void TestClassResults::log_faultsOfTheDiskKeepTheLogAndTheRuns_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    // SQLite's own words for a full disk vary with where it finds it out.
    QTest::newRow("full disk") << "full"
                               << "results.sqlite";
    QTest::newRow("read-only folder") << "read-only"
                                      << "журнал";
    QTest::newRow("a log of a newer version") << "newer"
                                              << "более новой версией";
}

void TestClassResults::log_faultsOfTheDiskKeepTheLogAndTheRuns()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    SmallDisk disk(2 * 1024 * 1024);
    if (!disk.isMounted()) {
        QSKIP(qPrintable(disk.whyNot()));
    }
    const QString path = disk.filePath(QStringLiteral("zorvo/results.sqlite"));
    const RunRecord before = sampleRun(QStringLiteral("Аня"));
    {
        ResultsLog log(path);
        QVERIFY(log.open());
        QVERIFY(log.add(before, QString()));
        if (fault == QLatin1String("newer")) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=99")));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    for (const char *mode : { "", "-wal", "-shm" }) {
        const QString file = path + QLatin1String(mode);
        if (QFileInfo::exists(file)) {
            QCOMPARE(int(QFileInfo(file).permissions() & 0x0777), int(QFileDevice::ReadUser | QFileDevice::WriteUser));
        }
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (fault == QLatin1String("full")) {
        QVERIFY(disk.fill());
    } else if (fault == QLatin1String("read-only")) {
        QCOMPARE(QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), folder, path }), 0);
    }
    const RunRecord during = sampleRun(QStringLiteral("Борис"));
    {
        ResultsLog log(path);
        log.open(); // may read; writes fail
        ResultsDelivery delivery(log, ResultsDestination {});
        delivery.setRetryDelays(60000, 60000);
        QSignalSpy problems(&delivery, &ResultsDelivery::problem);
        QVERIFY(!delivery.record(during));
        QCOMPARE(problems.size(), 1);
        const QString message = problems.first().first().toString();
        QVERIFY2(message.contains(said, Qt::CaseInsensitive), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("в памяти")), qPrintable(message));
        QCOMPARE(delivery.unwrittenRuns(), QList<RunRecord> { during });
        // The log stays where it was, nothing moved aside.
        QVERIFY(QDir(folder).entryList(QDir::Files).contains(QFileInfo(path).fileName()));
        QVERIFY(QDir(folder).entryList({ QStringLiteral("*damaged*") }).isEmpty());

        // Once the disk takes writes again, the run kept in memory is written.
        if (fault == QLatin1String("full")) {
            QVERIFY(QFile::remove(disk.filePath(QStringLiteral("filler"))));
        } else if (fault == QLatin1String("read-only")) {
            QCOMPARE(QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), folder, path }), 0);
        } else {
            QVERIFY(!delivery.writePending()); // a newer log is never written by this one
            return;
        }
        QVERIFY2(delivery.writePending(), qPrintable(log.message()));
        QVERIFY(delivery.unwrittenRuns().isEmpty());
    }
    ResultsLog log(path);
    QVERIFY(log.open());
    QCOMPARE(log.runs(), (QList<RunRecord> { before, during }));
}

void TestClassResults::log_movedAsideLogThatReadsIsTakenBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results.sqlite"));
    const QString earlier = dir.filePath(QStringLiteral("results-damaged-20260101-090000.sqlite"));
    const RunRecord waiting = sampleRun(QStringLiteral("Аня"));
    const RunRecord sent = sampleRun(QStringLiteral("Борис"));
    {
        ResultsLog log(earlier);
        QVERIFY(log.open());
        QVERIFY(log.add(waiting, QStringLiteral("dest")));
        QVERIFY(log.add(sent, QStringLiteral("dest")));
        QVERIFY(log.markSent(sent.runId));
    }
    ResultsLog log(path);
    QVERIFY(log.open());
    QCOMPARE(log.takenBack(), 2);
    QVERIFY2(log.message().contains(QStringLiteral("возвращены")), qPrintable(log.message()));
    QCOMPARE(log.unsent(QStringLiteral("dest")), QList<RunRecord> { waiting });
    QCOMPARE(log.runs().size(), 2);
    QVERIFY(!QFileInfo::exists(earlier));
    const QString kept = dir.filePath(QStringLiteral("results-taken-back-20260101-090000.sqlite"));
    QVERIFY(QFileInfo::exists(kept));
    QCOMPARE(int(QFileInfo(kept).permissions() & 0x0777), int(QFileDevice::ReadUser | QFileDevice::WriteUser));
    // Taken back once only.
    ResultsLog again(dir.filePath(QStringLiteral("other.sqlite")));
    QVERIFY(again.open());
    QCOMPARE(again.takenBack(), 0);
    QVERIFY(again.runs().isEmpty());
}

void TestClassResults::delivery_localOnlySchedulesNothing()
{
    QTemporaryDir dir;
    ResultsLog log(dir.filePath(QStringLiteral("r.sqlite")));
    QVERIFY(log.open());
    ResultsDelivery delivery(log, ResultsDestination {});
    QSignalSpy problems(&delivery, &ResultsDelivery::problem);
    delivery.start();
    QVERIFY(delivery.record(sampleRun(QStringLiteral("Аня"))));
    QVERIFY(!delivery.sending());
    QVERIFY(!delivery.retryScheduled());
    QCOMPARE(delivery.unsentCount(), 0);
    QCOMPARE(problems.size(), 0);
    QCOMPARE(log.runs().size(), 1);
}

void TestClassResults::delivery_sharedFolderGetsOneFilePerRun()
{
    QTemporaryDir dir;
    ResultsDestination folder;
    folder.kind = ResultsDestination::Folder;
    folder.folder = dir.filePath(QStringLiteral("shared"));
    ResultsLog log(dir.filePath(QStringLiteral("r.sqlite")));
    QVERIFY(log.open());
    ResultsDelivery delivery(log, folder);
    delivery.setRetryDelays(100, 200);
    QSignalSpy problems(&delivery, &ResultsDelivery::problem);
    const RunRecord a = sampleRun(QStringLiteral("Аня"));
    QVERIFY(delivery.record(a)); // no folder yet: kept
    QTRY_VERIFY(!delivery.sending());
    QCOMPARE(delivery.unsentCount(), 1);
    QCOMPARE(problems.size(), 1);
    QVERIFY(delivery.retryScheduled());
    QVERIFY(QDir().mkpath(folder.folder));
    QTRY_COMPARE(delivery.unsentCount(), 0);
    QVERIFY(delivery.record(sampleRun(QStringLiteral("Борис"))));
    QTRY_COMPARE(delivery.unsentCount(), 0);
    QTRY_VERIFY(!delivery.sending());
    QVERIFY(!delivery.retryScheduled());
    const QStringList files = QDir(folder.folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 2); // no temporary file left
    QVERIFY(files.contains(a.runId.toString(QUuid::WithoutBraces) + QStringLiteral(".json")));
    QFile(QDir(folder.folder).filePath(QStringLiteral("junk.json"))).open(QIODevice::WriteOnly);
    const RunsRead read = readRunsFromFolder(folder.folder, QStringLiteral("Сети"));
    QCOMPARE(read.runs.size(), 2);
    QVERIFY(read.runs.contains(a));
    QCOMPARE(read.warnings.size(), 1);
    // Sent again, a run stays one file.
    FolderSender again(folder.folder);
    QVERIFY(again.send(a).duplicate);
}

void TestClassResults::csv_quotingRoundTrip_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << QStringList { "a", "b", "" };
    QTest::newRow("comma") << QStringList { "Петров, Иван", "x" };
    QTest::newRow("quotes") << QStringList { "О\"Нил", "\"\"" };
    QTest::newRow("line breaks") << QStringList { "две\nстроки", "cr\r\nlf" };
    QTest::newRow("blanks at the ends") << QStringList { " a ", "b" };
}

void TestClassResults::csv_quotingRoundTrip()
{
    QFETCH(QStringList, fields);
    const QByteArray line = csvLine(fields);
    QVERIFY(line.endsWith("\r\n"));
    const QList<QStringList> rows = parseCsv(line + csvLine({ QStringLiteral("next") }));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first(), fields);

    QList<RunRecord> runs = { sampleRun(fields.first()), sampleRun(QStringLiteral("Яна")) };
    const QList<QStringList> table = parseCsv(runsToCsv(runs));
    QCOMPARE(table.size(), 3);
    QCOMPARE(table.first(), runColumnTitles());
    QCOMPARE(table[1].first(), fields.first());
    QCOMPARE(table[1][2], runs.first().testName);
}

void TestClassResults::csv_formulasAreNeutralisedUnlessRaw_data()
{
    QTest::addColumn<QString>("taker");
    QTest::addColumn<bool>("neutralised");
    QTest::newRow("equals") << "=HYPERLINK(\"http://x\",\"a\")" << true;
    QTest::newRow("plus") << "+1+1" << true;
    QTest::newRow("minus") << "-2+3" << true;
    QTest::newRow("at") << "@SUM(A1:A9)" << true;
    QTest::newRow("tab") << "\t=1" << true;
    QTest::newRow("carriage return") << "\r=1" << true;
    QTest::newRow("inside, not first") << "Аня=1" << false;
    QTest::newRow("blank first") << " =1" << false;
}

void TestClassResults::csv_formulasAreNeutralisedUnlessRaw()
{
    QFETCH(QString, taker);
    QFETCH(bool, neutralised);
    RunRecord run = sampleRun(taker);
    run.testName = taker;
    const QList<QStringList> safe = parseCsv(runsToCsv({ run }));
    QCOMPARE(safe.size(), 2);
    QCOMPARE(safe.first(), runColumnTitles());
    const QString expected = neutralised ? QLatin1Char('\'') + taker : taker;
    QCOMPARE(safe[1][0], expected);
    QCOMPARE(safe[1][2], expected);
    QCOMPARE(safe[1][5], QString::number(run.total)); // numbers stay numbers
    const QList<QStringList> raw = parseCsv(runsToCsv({ run }, CsvFields::Raw));
    QCOMPARE(raw[1][0], taker);
    QCOMPARE(raw[1][2], taker);
}

void TestClassResults::csv_survivesLibreOfficeCalc()
{
    // LibreOffice may be here with Writer alone, which cannot load a CSV file:
    // the spreadsheet is what the check needs.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("localc")).isEmpty()) {
        QSKIP("LibreOffice Calc is not installed here");
    }
    QTemporaryDir dir;
    const QList<RunRecord> runs
        = { sampleRun(QStringLiteral("Петров, Иван \"Ваня\"")), sampleRun(QStringLiteral("O'Neil; Ёлкина")) };
    QFile in(dir.filePath(QStringLiteral("runs.csv")));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write(runsToCsv(runs));
    in.close();
    // CSV to a spreadsheet and back, read as UTF-8 (76), comma (44), quote (34).
    const QString filter = QStringLiteral("44,34,76,1");
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    p.setProcessEnvironment(env);
    p.start(office,
            { QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:") + filter, QStringLiteral("--convert-to"),
              QStringLiteral("ods"), QStringLiteral("runs.csv") });
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(QFileInfo::exists(dir.filePath(QStringLiteral("runs.ods"))), p.readAllStandardError().constData());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("back")));
    p.start(office,
            { QStringLiteral("--headless"), QStringLiteral("--convert-to"),
              QStringLiteral("csv:Text - txt - csv (StarCalc):") + filter, QStringLiteral("--outdir"),
              QStringLiteral("back"), QStringLiteral("runs.ods") });
    QVERIFY(p.waitForFinished(120000));
    QFile back(dir.filePath(QStringLiteral("back/runs.csv")));
    QVERIFY2(back.open(QIODevice::ReadOnly), p.readAllStandardError().constData());
    const QList<QStringList> table = parseCsv(back.readAll());
    QCOMPARE(table.size(), 3);
    QCOMPARE(table.first(), runColumnTitles());
    QCOMPARE(table[1][0], runs[0].taker);
    QCOMPARE(table[2][0], runs[1].taker);
    QCOMPARE(table[1][2], runs[0].testName);
}

void TestClassResults::sheets_shareOfRightAnswersPerQuestion()
{
    RunRecord a = sampleRun(QStringLiteral("Аня"));
    RunRecord b = sampleRun(QStringLiteral("Борис"));
    b.answers[0].score = 1;
    const RunRecord other = sampleRun(QStringLiteral("Вера"), 1);
    const QList<QuestionShare> shares = questionShares({ a, b, other }, 0);
    QCOMPARE(shares.size(), 3);
    QCOMPARE(shares[0].asked, 2);
    QCOMPARE(shares[0].right, 1);
    QCOMPARE(shares[0].percent(), 50);
    QCOMPARE(shares[1].percent(), 100);
    QCOMPARE(filterRuns({ a, b, other }, 0, QStringLiteral("бор")).size(), 1);
    QCOMPARE(filterRuns({ a, b, other }, -1, QString()).size(), 3);
    const QString html = classSheetHtml(QStringLiteral("Сети <b>"), { a, b, other });
    QVERIFY(html.contains(QStringLiteral("Сети &lt;b&gt;")));
    QVERIFY(html.contains(QStringLiteral("1 из 2")));
}

void TestClassResults::sheets_takerSheetNeverShowsTheKey()
{
    RunRecord r = sampleRun(QStringLiteral("Аня"));
    r.answers[0].key = QStringLiteral("KEY-0110");
    r.answers[0].answer = QStringLiteral("ANS-1001");
    const QString summary = takerSheetHtml(r, false);
    QVERIFY(summary.contains(QStringLiteral("Аня")));
    QVERIFY(summary.contains(QStringLiteral("2 из 3 (67%)")));
    QVERIFY(!summary.contains(QStringLiteral("неправильно")));
    const QString detailed = takerSheetHtml(r, true);
    QVERIFY(detailed.contains(QStringLiteral("неправильно")));
    QVERIFY(!detailed.contains(QStringLiteral("KEY-")) && !detailed.contains(QStringLiteral("ANS-")));
}

void TestClassResults::sheets_pdfIsWrittenAndRenders()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("class.pdf"));
    QVERIFY(writeSheetPdf(classSheetHtml(QStringLiteral("Сети"), { sampleRun(QStringLiteral("Аня")) }), pdf,
                          QStringLiteral("Сети")));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(!writeSheetPdf(QStringLiteral("x"), dir.filePath(QStringLiteral("no/such/dir/x.pdf")), QString()));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) {
        QSKIP("pdftoppm (poppler-utils) is not installed");
    }
    QCOMPARE(QProcess::execute(pdftoppm,
                               { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                 QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page")) }),
             0);
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    QVERIFY(page.height() > page.width()); // A4 upright
    int ink = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    QVERIFY2(ink > 500, qPrintable(QString::number(ink))); // text was drawn
}

void TestClassResults::teacherAddress_isKeptForTheTeacherAlone()
{
    QTemporaryDir dir;
    TeacherAddress teacher(dir.filePath(QStringLiteral("zorvo/teacher.json")));
    QCOMPARE(teacher.address(), QString());
    QVERIFY(teacher.setAddress(QStringLiteral("postgresql://t:pw@h/db")));
    QCOMPARE(teacher.address(), QStringLiteral("postgresql://t:pw@h/db"));
    QCOMPARE(QFile::permissions(teacher.path()) & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

QTEST_MAIN(TestClassResults)
#include "tst_classresults.moc"
