#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace zorvo {

// Where the class's results are gathered besides the local log.
struct ResultsDestination {
    enum Kind { LocalOnly, Folder, PostgreSql };
    Kind kind = LocalOnly;
    QString folder; // Folder: an absolute path
    QUrl url; // PostgreSql: postgresql://user:password@host:port/dbname
};

// The teacher's settings for a class, from "class.json" beside the book.
struct ClassSettings {
    // Shared: every reader sends with the login of the "results" address.
    // PerTaker: each pupil logs in to the server with a login of their own,
    // their name, and the password asked with it.
    enum class Login { Shared, PerTaker };
    bool askName = false;
    Login login = Login::Shared;
    QStringList names; // the takers to choose from; empty: the name is typed
    ResultsDestination results;
};

// What was read, and one line per problem found. A problem never stops the
// reader: what is wrong is left at its default, so results stay local.
struct ClassSettingsRead {
    ClassSettings settings;
    QStringList problems;
    bool found = false;
};

inline const QString ClassSettingsFileName = QStringLiteral("class.json");

// Limits on what a teacher's file may hold; past them the rest is dropped
// with a message rather than slowing every reader in the room.
constexpr qint64 MaxClassFileBytes = 4 * 1024 * 1024;
constexpr int MaxClassNames = 1000;
constexpr int MaxNameLength = 100;

ClassSettingsRead readClassSettings(const QByteArray &json, const QString &fileName, const QString &bookDir);
// The file in bookDir; no file is no problem.
ClassSettingsRead readClassSettingsFile(const QString &bookDir);

// The destination of a "results" value: a postgresql:// URL or a folder path,
// relative paths taken from the book's folder. Empty on a bad value, with
// the reason in error.
ResultsDestination parseDestination(const QString &value, const QString &bookDir, QString *error);

// A taker's name as it is kept: control characters dropped, blanks
// collapsed and trimmed, cut to MaxNameLength.
QString cleanName(const QString &name);

// The URL as it may be shown or logged: the password replaced by "***".
QString maskedUrl(const QUrl &url);
// Any postgresql:// URL inside text, its password masked the same way.
QString maskSecrets(const QString &text);

} // namespace zorvo
