#include "classsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace zorvo {

namespace {

bool isPostgresScheme(const QString &scheme)
{
    return scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres");
}

QString where(const QString &fileName, const QString &key)
{
    return fileName + QStringLiteral(": ключ \"") + key + QStringLiteral("\": ");
}

} // namespace

QString cleanName(const QString &name)
{
    QString kept;
    kept.reserve(std::min<qsizetype>(name.size(), MaxNameLength * 2));
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_NotAssigned
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            kept += QLatin1Char(' ');
        } else {
            kept += c;
        }
        if (kept.size() > MaxNameLength * 4) {
            break; // the rest would be cut anyway
        }
    }
    kept = kept.simplified();
    if (kept.size() > MaxNameLength) {
        kept.truncate(MaxNameLength);
        if (kept.back().isHighSurrogate()) {
            kept.chop(1);
        }
        kept = kept.trimmed();
    }
    return kept;
}

QString maskedUrl(const QUrl &url)
{
    if (url.password().isEmpty()) {
        return url.toDisplayString();
    }
    QUrl shown = url;
    shown.setPassword(QStringLiteral("***"));
    return shown.toDisplayString();
}

QString maskSecrets(const QString &text)
{
    // user:password@ after the scheme; the password ends at the last '@'
    // before the host, as a URL parser reads it.
    static const QRegularExpression secret(QStringLiteral(R"((postgres(?:ql)?://[^:/@\s]*:)[^\s]*@)"));
    QString masked = text;
    masked.replace(secret, QStringLiteral("\\1***@"));
    return masked;
}

ResultsDestination parseDestination(const QString &value, const QString &bookDir, QString *error)
{
    ResultsDestination d;
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        return d;
    }
    const int colon = int(text.indexOf(QLatin1String("://")));
    if (colon > 0) {
        const QUrl url(text, QUrl::StrictMode);
        if (!isPostgresScheme(url.scheme())) {
            if (error) {
                *error = QStringLiteral("понимаются только адреса postgresql:// и пути к папкам");
            }
            return {};
        }
        if (!url.isValid() || url.host().isEmpty()) {
            if (error) {
                *error = QStringLiteral("адрес не понят (нужен postgresql://пользователь:пароль@сервер:порт/база)");
            }
            return {};
        }
        const QString db = url.path().mid(1);
        if (db.isEmpty() || db.contains(QLatin1Char('/'))) {
            if (error) {
                *error = QStringLiteral("в адресе нет базы данных (postgresql://пользователь:пароль@сервер:порт/база)");
            }
            return {};
        }
        if (url.port() == 0) {
            if (error) {
                *error = QStringLiteral("порт должен быть числом от 1 до 65535");
            }
            return {};
        }
        d.kind = ResultsDestination::PostgreSql;
        d.url = url;
        return d;
    }
    d.kind = ResultsDestination::Folder;
    d.folder = QDir::cleanPath(QDir(bookDir).absoluteFilePath(text));
    return d;
}

ClassSettingsRead readClassSettings(const QByteArray &json, const QString &fileName, const QString &bookDir)
{
    ClassSettingsRead read;
    read.found = true;
    if (json.size() > MaxClassFileBytes) {
        read.problems << fileName + QStringLiteral(": файл больше %1 КБ и не прочитан").arg(MaxClassFileBytes / 1024);
        return read;
    }
    QJsonParseError parseError {};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        read.problems << fileName
                + QStringLiteral(": это не JSON (байт %1: %2)").arg(parseError.offset).arg(parseError.errorString());
        return read;
    }
    if (!doc.isObject()) {
        read.problems << fileName + QStringLiteral(": в файле должен быть один объект JSON");
        return read;
    }
    const QJsonObject object = doc.object();
    ClassSettings &s = read.settings;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        if (key == QLatin1String("askName")) {
            if (value.isBool()) {
                s.askName = value.toBool();
            } else {
                read.problems << where(fileName, cleanName(key)) + QStringLiteral("должно быть true или false");
            }
        } else if (key == QLatin1String("login")) {
            if (value == QJsonValue(QStringLiteral("per-taker"))) {
                s.login = ClassSettings::Login::PerTaker;
            } else if (value != QJsonValue(QStringLiteral("shared"))) {
                read.problems << where(fileName, key) + QStringLiteral("должен быть \"per-taker\" или \"shared\"");
            }
        } else if (key == QLatin1String("names")) {
            if (!value.isArray()) {
                read.problems << where(fileName, key) + QStringLiteral("должен быть списком имён");
                continue;
            }
            const QJsonArray list = value.toArray();
            bool wrongEntries = false;
            for (const QJsonValue &entry : list) {
                if (!entry.isString()) {
                    wrongEntries = true;
                    continue;
                }
                const QString name = cleanName(entry.toString());
                if (name.isEmpty()) {
                    wrongEntries = true;
                    continue;
                }
                if (s.names.size() >= MaxClassNames) {
                    read.problems << where(fileName, key)
                            + QStringLiteral("больше %1 имён, предлагаются первые %1").arg(MaxClassNames);
                    break;
                }
                if (!s.names.contains(name)) {
                    s.names << name;
                }
            }
            if (wrongEntries) {
                read.problems << where(fileName, key)
                        + QStringLiteral("записи, которые не являются именами, пропущены");
            }
        } else if (key == QLatin1String("results")) {
            if (value.isNull()) {
                continue;
            }
            if (!value.isString()) {
                read.problems << where(fileName, key)
                        + QStringLiteral("должен быть путём к папке или адресом postgresql://; результаты остаются на "
                                         "этом компьютере");
                continue;
            }
            QString error;
            const ResultsDestination d = parseDestination(value.toString(), bookDir, &error);
            if (!error.isEmpty()) {
                read.problems << where(fileName, key) + error
                        + QStringLiteral("; результаты остаются на этом компьютере");
            } else {
                s.results = d;
            }
        } else {
            read.problems << where(fileName, cleanName(key)) + QStringLiteral("неизвестный ключ, пропущен");
        }
    }
    if (s.login == ClassSettings::Login::PerTaker) {
        s.askName = true; // the name is the login
    }
    constexpr int MaxProblems = 10; // one message box, not a scroll of them
    if (read.problems.size() > MaxProblems) {
        const qsizetype more = read.problems.size() - MaxProblems;
        read.problems.resize(MaxProblems);
        read.problems << fileName + QStringLiteral(": и ещё %1 замечаний").arg(more);
    }
    return read;
}

ClassSettingsRead readClassSettingsFile(const QString &bookDir)
{
    const QString path = QDir(bookDir).filePath(ClassSettingsFileName);
    const QFileInfo info(path);
    if (!info.exists()) {
        return {};
    }
    QFile file(path);
    if (info.size() > MaxClassFileBytes) {
        ClassSettingsRead read;
        read.found = true;
        read.problems << path + QStringLiteral(": файл больше %1 КБ и не прочитан").arg(MaxClassFileBytes / 1024);
        return read;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ClassSettingsRead read;
        read.found = true;
        read.problems << path + QStringLiteral(": не читается (") + file.errorString() + QLatin1Char(')');
        return read;
    }
    return readClassSettings(file.read(MaxClassFileBytes + 1), path, bookDir);
}

} // namespace zorvo
