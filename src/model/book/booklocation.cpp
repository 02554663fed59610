#include "booklocation.h"

#include "bookfile.h"

#include <QDir>
#include <QFileInfo>

namespace zorvo {

namespace {

QString withTrailingSeparator(const QString &dir)
{
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}

} // namespace

BookLocation locateBook(const QString &folderOrFile)
{
    const QFileInfo info(folderOrFile);
    // A book file that is not there is named as one, so that start-up says
    // it is missing rather than looking for a book inside it.
    const bool file = info.exists() ? !info.isDir() : info.suffix().compare(u"ful", Qt::CaseInsensitive) == 0;
    if (file) {
        return { withTrailingSeparator(info.absolutePath()), info.fileName() };
    }
    return { withTrailingSeparator(folderOrFile), BookFileName };
}

QString sampleBookFolder(const QString &programDir)
{
    const QDir bin(programDir);
    for (const QString &relative : { QStringLiteral("../share/zorvo/sample-book"), QStringLiteral("../sample-book") }) {
        const QString folder = QDir::cleanPath(bin.absoluteFilePath(relative));
        if (QFileInfo(QDir(folder).filePath(BookFileName)).isFile()) {
            return folder;
        }
    }
    return {};
}

} // namespace zorvo
