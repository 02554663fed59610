/*
 * Produces small manuals on disk and turns a book tree back into text that is easy to compare.
 * File lists are held in memory, then written as plain files or packed into an archive by libzip.
 * compileChm instead runs the external chmcmd tool on a folder that must already hold the project
 * and its pages, as writeManualFiles can leave it.
 */
#include "manualfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <functional>

#include <zip.h>

namespace zorvo::testing {

void writeManualFiles(const QString &folder, const FileList &files)
{
    for (const auto &[path, bytes] : files) {
        const QString full = folder + u'/' + path;
        // QFile does not create missing folders, so a path such as OEBPS/a.html needs its parent
        // made first.
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(bytes);
        }
    }
}

bool writeZip(const QString &file, const FileList &entries, QString *error)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        if (error) {
            *error = QStringLiteral("cannot create %1 (%2)").arg(file).arg(code);
        }
        return false;
    }
    // The sources hold pointers into the entries' bytes until zip_close.
    for (const auto &[name, bytes] : entries) {
        zip_source_t *source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = source ? zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add takes over the source only on success; after a failure it is still ours
            // to free.
            if (source) {
                zip_source_free(source);
            }
            if (error) {
                *error = QString::fromUtf8(zip_strerror(zip));
            }
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index),
                                 name == QLatin1String("mimetype") ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    // The archive is written here. On failure it stays open, so the message is read first and
    // zip_discard then frees it.
    if (zip_close(zip) != 0) {
        if (error) {
            *error = QString::fromUtf8(zip_strerror(zip));
        }
        zip_discard(zip);
        return false;
    }
    return true;
}

FileList epubFrame(const QString &packagePath)
{
    // EPUB requires mimetype as the archive's first entry, so further files go behind it.
    return {
        { QStringLiteral("mimetype"), "application/epub+zip" },
        { QStringLiteral("META-INF/container.xml"),
          "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
          "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile full-path=\""
              + packagePath.toUtf8() + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>" },
    };
}

QString compileChm(const QString &folder, const QString &project, QString *log)
{
    const QString chmcmd = QStandardPaths::findExecutable(QStringLiteral("chmcmd"));
    if (chmcmd.isEmpty()) {
        *log = QStringLiteral("chmcmd is not installed (Debian's fp-utils)");
        return {};
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(chmcmd, { QStringLiteral("--no-html-scan"), project });
    process.waitForFinished(60000);
    *log = QString::fromLocal8Bit(process.readAll());
    // Only the last suffix is dropped: a.b.hhp gives a.b.chm.
    const QString chm = QDir(folder).filePath(QFileInfo(project).completeBaseName() + QStringLiteral(".chm"));
    // Success rests on the help file being there, not on chmcmd's exit code.
    return QFileInfo::exists(chm) ? chm : QString();
}

QByteArray page(const QByteArray &body, const QByteArray &head)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">" + head + "</head><body>" + body + "</body></html>\n";
}

QString outline(const TreeItems &tree)
{
    QString out;
    const std::function<void(int, int)> chain = [&](int r, int depth) {
        // The guard caps the steps at the tree's size, so a next link that loops back cannot keep
        // this loop running.
        for (int guard = 0; r >= 0 && r < tree.size() && guard < tree.size(); r = tree[r].next, ++guard) {
            if (tree[r].kind == KindItem) {
                out += QString(depth * 2, u' ') + tree[r].caption.text() + u' ' + tree[r].page.text() + u'\n';
            }
            // first points at a container, which is not printed, so the children start at its
            // next. A child of a top-level item is indented by two spaces, a grandchild by four.
            if (tree[r].first >= 0 && tree[r].first < tree.size()) {
                chain(tree[tree[r].first].next, depth + 1);
            }
        }
    };
    if (!tree.isEmpty()) {
        chain(tree[0].next, 0);
    }
    return out;
}

} // namespace zorvo::testing
