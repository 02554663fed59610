#pragma once

#include <QString>

namespace zorvo {

// What an item's page field holds for a file the author chose: the path
// relative to the book's folder when the file lies in it or below it, with
// "/" between the folders; otherwise the file's full path, which the reader
// then opens as it stands.
QString pageFieldForFile(const QString &bookDir, const QString &file);

} // namespace zorvo
