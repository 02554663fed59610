#pragma once

#include "booktool.h"

#include <optional>

namespace zorvo::booktool {

// "results" and "results-init"; nothing for any other command.
std::optional<int> runResultsCommand(const QStringList &arguments, const ToolIo &io);
QString resultsCommandsUsage();

} // namespace zorvo::booktool
