#pragma once

#include "importreport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A manual as the importers read it, before it becomes a book: its table of
// contents as nested entries, its start page and title, and its files by
// their paths inside it. Paths inside a manual are relative, with "/"
// between the folders, no "." or ".." segments and no leading "/".

namespace zorvo {

// Why an import was refused as a whole; nothing has been written.
struct ManualError {
    QString message;
};

// The bounds of what one import reads. The defaults are far above any real
// manual; tests state smaller ones.
struct ImportLimits {
    qint64 maxFileBytes = qint64(512) << 20; // one file as it is unpacked
    qint64 maxTotalBytes = qint64(8) << 30; // all the files together
    int maxFiles = 500000;
    int maxEntries = 500000; // entries of the contents, every level
    int maxDepth = 64; // nesting of the contents; deeper entries join the last level
    qint64 maxContentsBytes = qint64(64) << 20; // a contents file or page that is parsed
};

struct ManualEntry {
    QString caption;
    QString page; // a path inside the manual; empty for a heading of no page
    QString fragment; // without "#"
    bool hasFragment = false;
    QList<ManualEntry> children;
};

// The files of a manual, where they are read from: a CHM, a ZIP container
// or a folder.
class ManualFiles {
public:
    virtual ~ManualFiles() = default;
    // Every file's path inside the manual, in the order the manual holds them.
    virtual QStringList paths() const = 0;
    // The file's bytes. A file larger than the limit, or one that is not
    // what its container says, refuses the import.
    virtual QByteArray read(const QString &path, qint64 limit) = 0;
    // The file's own path on disk, for a manual whose files lie in a
    // folder; empty for one packed in a container.
    virtual QString fileOnDisk(const QString &path) const = 0;
};

struct Manual {
    QString title;
    QString startPage; // a path inside the manual; may be empty
    QList<ManualEntry> entries;
    std::unique_ptr<ManualFiles> files;
    // The character set of pages that name none of their own (a CHM's
    // language's code page), for reading the links in them.
    QByteArray pageCharset = "UTF-8";
    ImportReport report;
};

// A link read in a page or a contents file, as a path inside the manual.
struct ResolvedLink {
    enum Kind {
        Inside, // path (and fragment) name a place inside the manual
        Outside, // leaves the manual's folder: "../", an absolute path, a drive letter
        External, // another scheme: http:, mailto:, javascript:
        Empty,
    };
    Kind kind = Empty;
    QString path;
    QString fragment; // without "#"; empty for none
    bool hasFragment = false;
};

// `link` as written in the file at `base` (a path inside the manual); URLs
// are percent-decoded when `url` is set (HTML, EPUB), contents paths of a
// CHM are taken as they stand and backslashes are slashes.
ResolvedLink resolveLink(const QString &base, const QString &link, bool url);
// The path of a file as its container names it, made a path inside the
// manual; nothing when it leaves the folder or names no file.
std::optional<QString> insidePath(const QString &name);
// The folder part of a path inside the manual, with its trailing "/"; empty at the top.
QString folderOf(const QString &path);

// Reads the manuals: each refuses (ManualError) a file that is not of its
// kind or a contents with no entries, before anything is written.
Manual readChmManual(const QString &file, const ImportLimits &limits);
Manual readEpubManual(const QString &file, const ImportLimits &limits);
// `tocSelector`: "#id", ".class", "tag", "tag.class" or "tag#id"; empty
// takes the first element whose id or class holds "toc". Files under
// `skipFolder` (the book being made, when it lies in the manual's folder)
// are not part of the manual.
Manual readHtmlManual(const QString &indexFile, const QString &tocSelector, const ImportLimits &limits,
                      const QString &skipFolder = QString());

enum class ManualFormat { Chm, Epub, Html };
// The format a file's name suggests: .chm, .epub, .htm or .html.
std::optional<ManualFormat> manualFormatOf(const QString &file);
Manual readManual(ManualFormat format, const QString &file, const QString &tocSelector, const ImportLimits &limits,
                  const QString &skipFolder = QString());

} // namespace zorvo
