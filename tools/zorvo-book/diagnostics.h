#pragma once

#include <QString>
#include <QStringList>

namespace zorvo::booktool {

// Bad input: the message names the file and the field; the command stops
// and writes nothing.
struct InputError {
    QString message;
};

// Where the messages of one manifest or one file go. `source` starts every
// message ("sample/book.json"), `path` is the field within it.
class Diagnostics {
public:
    explicit Diagnostics(QString source)
        : m_source(std::move(source))
    {
    }

    const QString &source() const { return m_source; }

    [[noreturn]] void fail(const QString &path, const QString &text) const { throw InputError { line(path, text) }; }
    void warn(const QString &path, const QString &text) { m_warnings.append(line(path, text)); }
    const QStringList &warnings() const { return m_warnings; }
    void addWarnings(const QStringList &lines) { m_warnings += lines; }

    QString line(const QString &path, const QString &text) const
    {
        if (path.isEmpty()) {
            return m_source + QLatin1String(": ") + text;
        }
        return m_source + QLatin1String(": ") + path + QLatin1String(": ") + text;
    }

private:
    QString m_source;
    QStringList m_warnings;
};

// Paths of fields inside a manifest: "tree.items[2].leafPicture".
inline QString childPath(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}
// "1 picture", "4 pictures".
inline QString counted(qsizetype n, const char *noun)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(noun) + (n == 1 ? QString() : QStringLiteral("s"));
}

inline QString elementPath(const QString &path, qsizetype index)
{
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

} // namespace zorvo::booktool
