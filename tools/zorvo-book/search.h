#pragma once

#include "booktool.h"

namespace zorvo::booktool {

// "index BOOK" and "search BOOK QUERY...": the book's full-text index, as
// the reader keeps it in the user's cache folder, brought up to date first.
// BOOK is the book file or the folder that holds it.
int runSearchCommand(const QStringList &arguments, const ToolIo &io, const QString &usage);

} // namespace zorvo::booktool
