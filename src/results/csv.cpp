#include "csv.h"

namespace zorvo {

QString spreadsheetSafe(const QString &field)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!field.isEmpty() && formulaStarts.contains(field.front())) {
        return QLatin1Char('\'') + field;
    }
    return field;
}

QByteArray csvLine(const QStringList &fields, CsvFields kind)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i) {
            line += ',';
        }
        const QString f = kind == CsvFields::Safe ? spreadsheetSafe(fields.at(i)) : fields.at(i);
        const bool quoted = f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"'))
            || f.contains(QLatin1Char('\n')) || f.contains(QLatin1Char('\r')) || f.startsWith(QLatin1Char(' '))
            || f.endsWith(QLatin1Char(' '));
        if (quoted) {
            QString doubled = f;
            doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            line += '"' + doubled.toUtf8() + '"';
        } else {
            line += f.toUtf8();
        }
    }
    line += "\r\n";
    return line;
}

QList<QStringList> parseCsv(const QByteArray &bytes)
{
    QList<QStringList> rows;
    const QString text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    QStringList row;
    QString field;
    bool inQuotes = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        any = true;
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
            row << field;
            field.clear();
            rows << row;
            row.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any) {
        row << field;
        rows << row;
    }
    return rows;
}

QStringList runColumnTitles()
{
    return { QStringLiteral("Ученик"),    QStringLiteral("Тест №"),         QStringLiteral("Тест"),
             QStringLiteral("Начало"),    QStringLiteral("Длительность"),   QStringLiteral("Баллы"),
             QStringLiteral("Максимум"),  QStringLiteral("Процент"),        QStringLiteral("Компьютер"),
             QStringLiteral("Окончание"), QStringLiteral("Код прохождения") };
}

QString durationText(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    if (seconds >= 3600) {
        return QString::number(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':')
            + two(seconds % 60);
    }
    return QString::number(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
}

QString endingText(const QString &ending)
{
    if (ending == RunFinished) {
        return QStringLiteral("пройден");
    }
    if (ending == RunClosed) {
        return QStringLiteral("прерван");
    }
    if (ending == RunTimedOut) {
        return QStringLiteral("время вышло");
    }
    return ending;
}

QString localTimeText(const QDateTime &utc)
{
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QStringList runRow(const RunRecord &run)
{
    return { run.taker,
             QString::number(run.testNumber),
             run.testName,
             localTimeText(run.started),
             durationText(run.durationSeconds()),
             QString::number(run.total),
             QString::number(run.maximum),
             QString::number(run.percent),
             run.machine,
             endingText(run.ending),
             run.runId.toString(QUuid::WithoutBraces) };
}

QByteArray runsToCsv(const QList<RunRecord> &runs, CsvFields kind)
{
    QByteArray csv = csvLine(runColumnTitles(), kind);
    for (const RunRecord &r : runs) {
        csv += csvLine(runRow(r), kind);
    }
    return csv;
}

} // namespace zorvo
