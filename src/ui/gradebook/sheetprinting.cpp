/*
 * Turns a finished sheet of HTML into paper output and picks the place for its PDF. The two
 * functions are independent: one runs a printer dialog and prints at once, the other only returns
 * a path and writes no file.
 */
#include "sheetprinting.h"

#include "results/sheets.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

namespace zorvo {

bool printWithDialog(const QString &html, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    // The dialog edits the printer object itself, so the sheet is laid out with the settings
    // chosen there.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    printSheet(html, printer);
    return true;
}

QString askPdfPath(const QString &suggestedName, QWidget *parent)
{
    QString name = suggestedName;
    // Characters that file names can't hold become underscores, so "7/B: test" turns into "7_B_
    // test".
    name.replace(QRegularExpression(QStringLiteral(R"([/\\:*?"<>|\x00-\x1f])")), QStringLiteral("_"));
    if (name.trimmed().isEmpty()) {
        name = QStringLiteral("результаты");
    }
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить в PDF"),
                                                QDir(dir).filePath(name + QStringLiteral(".pdf")),
                                                QStringLiteral("PDF (*.pdf)"));
    // A cancelled dialog gives an empty path, which must stay empty for the caller to notice;
    // "a.PDF" is left alone.
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    return path;
}

} // namespace zorvo
