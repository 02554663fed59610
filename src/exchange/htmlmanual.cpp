// An HTML manual on disk: the folder of its index page with everything in
// it, and the contents from the nested lists of links in the index page,
// with the contents of the pages they name folded in below them.

#include "manual.h"
#include "manualhtml.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace zorvo {

namespace {

using namespace manualhtml;

// The files of a folder as they were when the object was made: the constructor walks the folder
// once, and paths() and has() answer from that list. Only read() goes back to the disk.
class FolderFiles : public ManualFiles {
public:
    // Throws ManualError when a limit is passed. The report is used during the walk only and is
    // not kept.
    FolderFiles(const QString &folder, const QString &skipFolder, const ImportLimits &limits, ImportReport &report)
        : m_folder(QDir::cleanPath(folder) + u'/')
    {
        // The "/" at the end keeps "/m/book" from matching files in "/m/book2/" as well. The path
        // is made absolute because the full paths below are compared with it.
        QString skip
            = skipFolder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(skipFolder).absoluteFilePath()) + u'/';
        if (skip == m_folder) {
            skip.clear(); // the book is made in the manual's own folder
        }
        // Links to folders are not followed, as the flag for it is not set; links to files do turn
        // up and are checked below.
        QDirIterator it(m_folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString full = it.next();
            if (!skip.isEmpty() && full.startsWith(skip)) {
                continue; // the book being written, inside the manual's folder
            }
            const QFileInfo info = it.fileInfo();
            const QString name = full.mid(m_folder.size());
            if (info.isSymLink()) {
                const QString target = info.canonicalFilePath();
                // Both sides are resolved, so a manual's folder that is itself reached through a
                // link still matches. A link whose target does not exist has an empty canonical
                // path.
                if (target.isEmpty() || !target.startsWith(QFileInfo(m_folder).canonicalFilePath() + u'/')) {
                    report.note(QStringLiteral("file %1 leaves the manual's folder; skipped").arg(name));
                    continue;
                }
            }
            const std::optional<QString> path = insidePath(name);
            if (!path) {
                report.note(QStringLiteral("file %1 cannot be named in the book; skipped").arg(name));
                continue;
            }
            // Checked before the file is added, so a folder with exactly maxFiles files passes.
            // Files skipped above count neither here nor in the total size.
            if (m_order.size() >= limits.maxFiles) {
                throw ManualError { QStringLiteral("the manual's folder holds more than the %1 files an import takes")
                                        .arg(limits.maxFiles) };
            }
            m_total += info.size();
            if (m_total > limits.maxTotalBytes) {
                throw ManualError { QStringLiteral("the manual's files come to more than %1 bytes, past the limit")
                                        .arg(limits.maxTotalBytes) };
            }
            m_order.append(*path);
            m_known.insert(*path);
        }
        // The iterator promises no order, so sorting makes two imports of one folder list the
        // files alike.
        std::sort(m_order.begin(), m_order.end());
    }

    QStringList paths() const override { return m_order; }
    QString fileOnDisk(const QString &path) const override { return m_folder + path; }
    bool has(const QString &path) const { return m_known.contains(path); }

    QByteArray read(const QString &path, qint64 limit) override
    {
        QFile file(m_folder + path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw ManualError { file.fileName() + QStringLiteral(": ") + file.errorString() };
        }
        // Refuses a large file before any of it is read.
        if (file.size() > limit) {
            throw ManualError {
                QStringLiteral("%1: %2 bytes, past the limit of %3").arg(path).arg(file.size()).arg(limit)
            };
        }
        // One byte more than allowed is asked for, so a file that grew after the check, or whose
        // size is not known beforehand, still shows: with a limit of 10, getting 11 bytes means
        // too long.
        QByteArray bytes = file.read(limit + 1);
        if (bytes.size() > limit) {
            throw ManualError { QStringLiteral("%1: more than %2 bytes, past the limit").arg(path).arg(limit) };
        }
        return bytes;
    }

private:
    // Clean and with a "/" at its end, so a path inside the manual can be put right behind it.
    QString m_folder;
    QStringList m_order;
    // The same paths as m_order, for a quick has().
    QSet<QString> m_known;
    qint64 m_total = 0;
};

bool isHtmlPage(const QString &path)
{
    return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".xhtml"), Qt::CaseInsensitive);
}

// The key by which two entries count as the same place. "a.htm" and "a.htm#" differ, since the
// second has a fragment, though an empty one.
QString targetOf(const ManualEntry &e)
{
    return e.hasFragment ? e.page + u'#' + e.fragment : e.page;
}

// Collects the keys of all levels; a heading without a page adds none, but its children are still
// visited.
void targetsOf(const QList<ManualEntry> &entries, QSet<QString> &out)
{
    for (const ManualEntry &e : entries) {
        if (!e.page.isEmpty()) {
            out.insert(targetOf(e));
        }
        targetsOf(e.children, out);
    }
}

// The entries of a followed page that the tree does not hold yet; those it
// holds give way to their sub-entries.
QList<ManualEntry> newEntries(const QList<ManualEntry> &entries, QSet<QString> &present)
{
    QList<ManualEntry> out;
    for (const ManualEntry &e : entries) {
        // The children come first and enter their targets before their parent is looked at. If
        // both name "p.htm", the child is kept and the parent gives way to it.
        QList<ManualEntry> children = newEntries(e.children, present);
        if (e.page.isEmpty() || present.contains(targetOf(e))) {
            out += children;
            continue;
        }
        // Entered at once, so a second entry for the same place, here or in a page followed later,
        // is dropped.
        present.insert(targetOf(e));
        ManualEntry kept = e;
        kept.children = children;
        out.append(kept);
    }
    return out;
}

// Extends the index's contents with those of the pages it names. It works on the manual's entries
// in place and holds references to its arguments, so it must not outlive them.
class Folding {
public:
    Folding(FolderFiles &files, const QString &index, const QString &selector, const ImportLimits &limits,
            Manual &manual, int &count)
        : m_files(files)
        , m_index(index)
        , m_selector(selector)
        , m_limits(limits)
        , m_manual(manual)
        , m_count(count)
    {
        // Needs the index's entries to be in the manual already. The index counts as both present
        // and followed, so links back to it add no entry and it is not read again.
        targetsOf(manual.entries, m_present);
        m_present.insert(index);
        m_followed.insert(index);
    }

    // Each entry of the index's contents whose page has contents of its own
    // takes them in below it; the entries folded in are not followed.
    void fold(QList<ManualEntry> &entries)
    {
        for (ManualEntry &e : entries) {
            // The children go first, while the list holds only the index's own entries; after the
            // addition below, the new ones would be followed too.
            fold(e.children);
            // Pages are compared without their fragment, so of "a.htm#1" and "a.htm#2" only the
            // entry visited first takes in the contents of "a.htm".
            if (e.page.isEmpty() || m_followed.contains(e.page) || !isHtmlPage(e.page) || !m_files.has(e.page)) {
                continue;
            }
            // Marked before it is read, so a page found to have no contents is not parsed a second
            // time.
            m_followed.insert(e.page);
            // The document has to stay alive while its contents are read, since the node found
            // below belongs to its tree. A page over the limit throws and so refuses the whole
            // import.
            const Document page = Document::html(m_files.read(e.page, m_limits.maxContentsBytes), QByteArray());
            xmlNode *contents = findContents(page.root(), m_selector);
            if (!contents) {
                continue;
            }
            // The count goes on from the index's entries and is not started anew for each page.
            ListReading reading { e.page, &m_limits, &m_manual.report, &m_count };
            e.children += newEntries(listEntries(contents, reading), m_present);
        }
    }

private:
    FolderFiles &m_files;
    QString m_index;
    QString m_selector;
    const ImportLimits &m_limits;
    Manual &m_manual;
    int &m_count;
    QSet<QString> m_present;
    // Pages by path alone, whereas m_present holds places with their fragments.
    QSet<QString> m_followed;
};

} // namespace

// The index alone has to yield entries; only then are the pages it names followed. Every refusal
// is a ManualError thrown before a manual is returned.
Manual readHtmlManual(const QString &indexFile, const QString &tocSelector, const ImportLimits &limits,
                      const QString &skipFolder)
{
    const QFileInfo index(indexFile);
    if (!index.isFile()) {
        throw ManualError { indexFile + QStringLiteral(": no such file") };
    }
    Manual manual;
    // The folder is listed first, so its limits apply before any page is parsed.
    auto files = std::make_unique<FolderFiles>(index.absolutePath(), skipFolder, limits, manual.report);
    const QString indexPath = index.fileName();
    const QByteArray bytes = files->read(indexPath, limits.maxContentsBytes);
    const Document document = Document::html(bytes, QByteArray());
    if (document.isNull()) {
        throw ManualError { indexFile + QStringLiteral(": not an HTML page") };
    }
    xmlNode *contents = findContents(document.root(), tocSelector);
    if (!contents) {
        throw ManualError { indexFile
                            + (tocSelector.isEmpty() ? QStringLiteral(": no table of contents found")
                                                     : QStringLiteral(": no element %1").arg(tocSelector)) };
    }
    int count = 0;
    ListReading reading { indexPath, &limits, &manual.report, &count };
    manual.entries = listEntries(contents, reading);
    // Tested before the folding, which has nothing to start from without entries.
    if (count == 0) {
        throw ManualError { indexFile + QStringLiteral(": its table of contents holds no entries") };
    }
    Folding(*files, indexPath, tocSelector, limits, manual, count).fold(manual.entries);
    manual.title = titleOf(document.root());
    manual.startPage = indexPath;
    // Moved last, because the reading and folding above still use the files.
    manual.files = std::move(files);
    return manual;
}

} // namespace zorvo
