#pragma once

#include "runrecord.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace zorvo {

// Whether a field that a spreadsheet would take for a formula is kept as
// it is (an exact copy) or written with a ' before it, as a spreadsheet
// shows text.
enum class CsvFields { Safe, Raw };

// A field beginning with =, +, -, @, a tab or a carriage return, with a '
// in front, so that a spreadsheet that opens the file runs nothing.
QString spreadsheetSafe(const QString &field);

// Comma-separated values as RFC 4180 has them: fields quoted when they hold
// a comma, a quote or a line break, quotes doubled, lines ended by CRLF;
// UTF-8 without a byte-order mark.
QByteArray csvLine(const QStringList &fields, CsvFields kind = CsvFields::Safe);
QList<QStringList> parseCsv(const QByteArray &bytes);

// The columns the teacher sees, for the table, the terminal and the files.
QStringList runColumnTitles();
QStringList runRow(const RunRecord &run);
QByteArray runsToCsv(const QList<RunRecord> &runs, CsvFields kind = CsvFields::Safe);

// How a run ended, as the teacher reads it.
QString endingText(const QString &ending);
// "12:05" for a duration in seconds; hours as "1:02:03".
QString durationText(qint64 seconds);
// The local time a run started, as the teacher reads it.
QString localTimeText(const QDateTime &utc);

} // namespace zorvo
