#pragma once

#include "runrecord.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace zorvo {

// Comma-separated values as RFC 4180 has them: fields quoted when they hold
// a comma, a quote or a line break, quotes doubled, lines ended by CRLF;
// UTF-8 without a byte-order mark.
QByteArray csvLine(const QStringList &fields);
QList<QStringList> parseCsv(const QByteArray &bytes);

// The columns the teacher sees, for the table, the terminal and the files.
QStringList runColumnTitles();
QStringList runRow(const RunRecord &run);
QByteArray runsToCsv(const QList<RunRecord> &runs);

// How a run ended, as the teacher reads it.
QString endingText(const QString &ending);
// "12:05" for a duration in seconds; hours as "1:02:03".
QString durationText(qint64 seconds);
// The local time a run started, as the teacher reads it.
QString localTimeText(const QDateTime &utc);

} // namespace zorvo
