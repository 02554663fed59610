#pragma once

#include <QString>

class QWidget;

namespace zorvo {

// Asks for a printer and prints the sheet; false when cancelled.
bool printWithDialog(const QString &html, QWidget *parent);
// Asks where a PDF goes, suggesting a file name from the text; empty when cancelled.
QString askPdfPath(const QString &suggestedName, QWidget *parent);

} // namespace zorvo
