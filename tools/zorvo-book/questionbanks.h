#pragma once

#include "booktool.h"

#include <optional>

namespace zorvo::booktool {

// "import-tests BANK -o PACKAGE.qzm" and "export-tests FILE -o BANK": a
// question bank of Moodle XML, GIFT or Aiken made into a test package, and
// the tests of a package or book out as Moodle XML or GIFT. Nothing for any
// other command.
std::optional<int> runQuestionBankCommand(const QStringList &arguments, const ToolIo &io);
QString questionBankCommandsUsage();

// The commands that lay out or read rich text, which needs the fonts of a
// graphical application (one without a screen will do).
bool needsFonts(const QStringList &arguments);

} // namespace zorvo::booktool
