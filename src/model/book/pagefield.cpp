#include "pagefield.h"

#include <QDir>
#include <QFileInfo>

namespace zorvo {

QString pageFieldForFile(const QString &bookDir, const QString &file)
{
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    QString dir = QDir::cleanPath(QDir(bookDir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    // Folder names are compared as the file system does: letter case counts.
    if (path.startsWith(dir)) {
        return path.mid(dir.size());
    }
    return path;
}

} // namespace zorvo
