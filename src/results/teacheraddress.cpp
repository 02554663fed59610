/*
 * Keeps one address as the "results" string of a small JSON file, read afresh at each call, so a
 * saved change shows at the next read.
 */
#include "teacheraddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace zorvo {

QString TeacherAddress::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("zorvo/teacher.json"));
}

TeacherAddress::TeacherAddress(QString path)
    : m_path(std::move(path))
{
}

QString TeacherAddress::address() const
{
    QFile file(m_path);
    // A missing, unreadable or oversized file (above 65536 bytes) gives an empty string, as do
    // broken JSON and a value that is not a string.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("results")).toString();
}

bool TeacherAddress::setAddress(const QString &address)
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Before a byte is written: the address holds a password.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject { { QStringLiteral("results"), address } }).toJson());
    // The old file is replaced only here; a failed write makes commit() return false and leaves
    // the earlier address in place.
    return file.commit();
}

} // namespace zorvo
