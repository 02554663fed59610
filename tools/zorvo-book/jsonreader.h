#pragma once

#include "diagnostics.h"

#include "book/bookrecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVarLengthArray>

// Reading the manifest: every value is checked for its type and range, every
// key must be known, and a fault names its field.

namespace zorvo::booktool {

QString jsonTypeName(const QJsonValue &value);

class JsonObject {
public:
    JsonObject(Diagnostics &diagnostics, const QJsonValue &value, QString path);

    Diagnostics &diagnostics() const { return *m_diagnostics; }
    const QString &path() const { return m_path; }
    QString pathOf(QStringView key) const { return childPath(m_path, key.toString()); }

    bool has(QStringView key) const { return m_object.contains(key); }
    // The value of a key, marked as read; undefined when the key is absent.
    QJsonValue take(QStringView key);
    // Fails on the first key that nothing read.
    void finish() const;

    [[noreturn]] void fail(QStringView key, const QString &text) const { m_diagnostics->fail(pathOf(key), text); }

    // Typed readers: each leaves `out` alone when the key is absent and
    // returns whether it was there.
    bool text(QStringView key, ShortString &out);
    bool string(QStringView key, QString &out);
    bool flag(QStringView key, std::uint8_t &out);
    bool integer(QStringView key, std::int32_t &out, qint64 min = INT32_MIN, qint64 max = INT32_MAX);
    bool color(QStringView key, std::int32_t &out);
    bool cursor(QStringView key, std::int16_t &out);
    bool font(QStringView key, FontRecord &out);
    bool array(QStringView key, QJsonArray &out);

private:
    Diagnostics *m_diagnostics;
    QJsonObject m_object;
    QString m_path;
    // Hashes of the keys read, to find an unknown key without a set per object.
    QVarLengthArray<std::size_t, 24> m_read;
};

// A text for a short string: cut to 255 characters with a warning, and a
// warning for characters that Windows-1251 does not hold.
ShortString storedText(Diagnostics &diagnostics, const QString &path, const QString &text);

std::int32_t colorFromJson(const JsonObject &object, QStringView key, const QJsonValue &value);
QJsonValue colorToJson(std::int32_t color);
std::int16_t cursorFromJson(const JsonObject &object, QStringView key, const QJsonValue &value);
QJsonValue cursorToJson(std::int16_t cursor);
// The fields of `font` that differ from `defaults`; style as far as its four
// known bits go.
QJsonObject fontToJson(const FontRecord &font, const FontRecord &defaults);

} // namespace zorvo::booktool
