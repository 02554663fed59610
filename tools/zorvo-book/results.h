#pragma once

#include "booktool.h"

#include <optional>

namespace zorvo::booktool {

// "results" and "results-init"; nothing for any other command.
std::optional<int> RunResultsCommand(const QStringList &arguments, const ToolIo &io);
QString ResultsCommandsUsage();

} // namespace zorvo::booktool
