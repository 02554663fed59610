#pragma once

// A database of its own on the test server for each test, with the results
// tables made as an administrator makes them, a reader's login (insert only)
// and a teacher's (read only). The server is the one .ci/run starts; its
// administrator's address comes in ZORVO_TEST_POSTGRES.

#include "results/runsource.h"
#include "results/senders.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QVariant>

namespace zorvo::testing {

inline QUrl testServerUrl()
{
    return QUrl(qEnvironmentVariable("ZORVO_TEST_POSTGRES"), QUrl::StrictMode);
}

// Skips the test without a server, except in CI, where that is a failure.
#define ZORVO_NEED_SERVER()                                                                                            \
    do {                                                                                                               \
        if (!zorvo::testing::testServerUrl().isValid() || zorvo::testing::testServerUrl().isEmpty()) {                 \
            if (qEnvironmentVariableIsSet("CI")) {                                                                     \
                QFAIL("ZORVO_TEST_POSTGRES is not set: .ci/run starts the server");                                    \
            }                                                                                                          \
            QSKIP("no test server: set ZORVO_TEST_POSTGRES (scripts/pg-cluster start DIR prints one)");                \
        }                                                                                                              \
    } while (false)

// Runs statements as the administrator of url's server in database db.
inline QString adminExec(const QUrl &server, const QString &db, const QStringList &statements)
{
    QUrl url = server;
    url.setPath(QLatin1Char('/') + db);
    QString error;
    const std::unique_ptr<ServerConnection> connection = connectServer(url, error);
    if (!connection) {
        return error;
    }
    for (const QString &s : statements) {
        const ServerResult r = connection->exec(s);
        if (!r.ok) {
            return s + QStringLiteral(": ") + r.message;
        }
    }
    return {};
}

// The book the sample runs come from, registered by every test database.
inline const QString SampleBook = QStringLiteral("Сети");
inline const QString SampleBookHash = QString(64, QLatin1Char('a'));

struct TestDatabase {
    QUrl server; // the administrator's, database "postgres"
    QString name;
    QUrl admin; // the administrator's, in this database
    QUrl reader;
    QUrl teacher;
    QString error;

    explicit TestDatabase(const QUrl &serverUrl = testServerUrl(), bool withTables = true)
        : server(serverUrl)
    {
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(12);
        name = QStringLiteral("zorvo_t_") + tag;
        const QString readerName = QStringLiteral("reader_") + tag;
        const QString teacherName = QStringLiteral("teacher_") + tag;
        error = adminExec(server, QStringLiteral("postgres"), { QStringLiteral("CREATE DATABASE ") + name });
        admin = server;
        admin.setPath(QLatin1Char('/') + name);
        if (error.isEmpty() && withTables) {
            error = initServer(admin);
        }
        if (error.isEmpty()) {
            // Login roles are the server's, not the database's: made per test.
            error = adminExec(
                server, name,
                { QStringLiteral("DO $$ BEGIN CREATE ROLE zorvo_submit NOLOGIN; EXCEPTION WHEN "
                                 "duplicate_object OR unique_violation THEN NULL; END $$"),
                  QStringLiteral("DO $$ BEGIN CREATE ROLE zorvo_review NOLOGIN; EXCEPTION WHEN "
                                 "duplicate_object OR unique_violation THEN NULL; END $$"),
                  QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'r,e:a@d/er' IN ROLE zorvo_submit").arg(readerName),
                  QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'teach' IN ROLE zorvo_review").arg(teacherName) });
        }
        if (error.isEmpty() && withTables) {
            error = registerSampleBook();
        }
        reader = admin;
        reader.setUserName(readerName);
        reader.setPassword(QStringLiteral("r,e:a@d/er"));
        teacher = admin;
        teacher.setUserName(teacherName);
        teacher.setPassword(QStringLiteral("teach"));
    }
    ~TestDatabase()
    {
        adminExec(server, QStringLiteral("postgres"),
                  { QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name),
                    QStringLiteral("DROP ROLE IF EXISTS %1").arg(reader.userName()),
                    QStringLiteral("DROP ROLE IF EXISTS %1").arg(teacher.userName()) });
    }

    // Registered long ago, so the sample runs of any date go in: tests of
    // 20, 20, 3 and no questions.
    QString registerSampleBook() const
    {
        return adminExec(server, name,
                         { QStringLiteral("INSERT INTO zorvo.books (book_name, package_hash, question_counts, "
                                          "registered_at) VALUES ('%1', '%2', '{20,20,3,0}', '2020-01-01Z')")
                               .arg(SampleBook, SampleBookHash) });
    }

    // One number from the database, read as the administrator.
    qint64 count(const QString &sql) const
    {
        QString error;
        const std::unique_ptr<ServerConnection> connection = connectServer(admin, error);
        if (!connection) {
            return -1;
        }
        const ServerResult r = connection->exec(sql);
        return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
    }
};

// A server of the test's own, to stop, kill and start again.
struct PrivateServer {
    QTemporaryDir dir;
    QUrl url;
    QString error;

    PrivateServer()
    {
        const QString out = run(QStringLiteral("start"));
        url = QUrl(out.trimmed(), QUrl::StrictMode);
    }
    ~PrivateServer() { run(QStringLiteral("stop")); }
    QString run(const QString &command)
    {
        QProcess p;
        p.start(QStringLiteral("bash"),
                { QStringLiteral(ZORVO_SOURCE_DIR "/scripts/pg-cluster"), command, dir.path() });
        p.waitForFinished(120000);
        if (p.exitCode() != 0) {
            error = QString::fromLocal8Bit(p.readAllStandardError());
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    bool stop() { return run(QStringLiteral("stop")), error.isEmpty(); }
    bool restart() { return run(QStringLiteral("restart")), error.isEmpty(); }
};

} // namespace zorvo::testing
