#pragma once

#include "booktool.h"

#include "exchange/manual.h"

namespace zorvo::booktool {

// "import-chm FILE.chm -o BOOKDIR", "import-epub FILE.epub -o BOOKDIR" and
// "import-html INDEX.html -o BOOKDIR [--toc-selector SELECTOR]": the
// manual's files copied into BOOKDIR and its contents made the book's tree.
// Nothing is written when the import is refused. Other commands: nothing.
std::optional<int> runImportCommand(const QStringList &arguments, const ToolIo &io);
QString importCommandsUsage();

// The import itself, for the tests: the book's item count; throws ManualError.
int importManualBook(ManualFormat format, const QString &input, const QString &bookDir, const QString &tocSelector,
                     const ImportLimits &limits, QStringList &lines);

} // namespace zorvo::booktool
