#pragma once

#include "runrecord.h"

#include <QString>

class QPagedPaintDevice;

namespace zorvo {

// The taker's sheet of one run: book, test, name, date and score, and each
// question right or wrong only when shown the analysis may be (never the key).
QString takerSheetHtml(const RunRecord &run, bool withQuestions);

// The class's sheet: for every test among the runs, the runs with their
// scores and each question's share of right answers.
QString classSheetHtml(const QString &bookName, const QList<RunRecord> &runs);

// Lays the page out on A4 (a printer's own page when it has one) and paints it.
void printSheet(const QString &html, QPagedPaintDevice &device);
// Writes a PDF; false when the file cannot be written.
bool writeSheetPdf(const QString &html, const QString &path, const QString &title);

} // namespace zorvo
