// An EPUB 2 or 3 read through libzip: the package file that
// META-INF/container.xml names, its title, manifest and spine, and the
// contents from the navigation document (EPUB 3) or the NCX (EPUB 2).

#include "manual.h"
#include "manualhtml.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <libxml/tree.h>
#include <zip.h>

namespace zorvo {

namespace {

using namespace manualhtml;

// Indexes the archive by cleaned path once, when built, and unpacks an entry only when read() asks
// for it. The zip handle must therefore stay open as long as the object lives, and paths passed to
// has() and read() must have the form insidePath() gives.
class ZipFiles : public ManualFiles {
public:
    ZipFiles(zip_t *zip, const ImportLimits &limits, ImportReport &report)
        : m_zip(zip)
    {
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        // The raw number of entries is tested, so folders and entries skipped further down count
        // towards the limit as well.
        if (count > limits.maxFiles) {
            throw ManualError { QStringLiteral("the container holds %1 entries, more than the %2 an import takes")
                                    .arg(count)
                                    .arg(limits.maxFiles) };
        }
        qint64 total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            // An entry without a readable name cannot be addressed by any link, so it is passed
            // over without a note.
            if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
                continue;
            }
            const QString name = QString::fromUtf8(stat.name);
            if (name.endsWith(u'/')) {
                continue; // a folder
            }
            const std::optional<QString> path = insidePath(name);
            if (!path) {
                report.note(QStringLiteral("file %1 leaves the manual's folder; skipped").arg(name));
                continue;
            }
            // A size the archive does not state becomes -1, which the next test refuses just like
            // one that is too large: without a declared size neither the total nor read() would
            // have anything to hold the entry to.
            const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : -1;
            // What an entry says it inflates to is weighed before anything
            // is unpacked; read() holds it to that.
            if (size < 0 || size > limits.maxFileBytes) {
                throw ManualError { QStringLiteral("%1: inflates to %2 bytes, past the limit of %3")
                                        .arg(name)
                                        .arg(size)
                                        .arg(limits.maxFileBytes) };
            }
            // Each file can pass its own limit and the sum still fail: with a total limit of 100,
            // files of 60 and 50 bytes stop at the second, when the sum reaches 110.
            total += size;
            if (total > limits.maxTotalBytes) {
                throw ManualError { QStringLiteral("the container inflates to more than %1 bytes, past the limit")
                                        .arg(limits.maxTotalBytes) };
            }
            // Compared by the cleaned path, so two entries with different raw names that come out
            // the same count as duplicates too. Keeping the first means a later one cannot replace
            // a file already indexed.
            if (m_entries.contains(*path)) {
                report.note(QStringLiteral("file %1 is in the container twice; the first is taken").arg(name));
                continue;
            }
            m_entries.insert(*path, { zip_uint64_t(i), size });
            // The container's own files stay out of the book.
            if (*path != QLatin1String("mimetype") && !path->startsWith(QLatin1String("META-INF/"))) {
                // Only the listing leaves these out. They stay in m_entries, because
                // readEpubManual() fetches META-INF/container.xml through has() and read().
                m_order.append(*path);
            }
        }
    }
    // Closes the archive without writing anything back to it.
    ~ZipFiles() override { zip_discard(m_zip); }
    Q_DISABLE_COPY_MOVE(ZipFiles)

    QStringList paths() const override { return m_order; }
    // The contents exist only inside the archive, so there is no path on disk to give, whatever
    // file is asked for.
    QString fileOnDisk(const QString &) const override { return {}; }
    bool has(const QString &path) const { return m_entries.contains(path); }

    // Returns the whole entry or throws ManualError; a partial result is never handed back after
    // an error. An entry that ends before its declared size is accepted at the length it really
    // has.
    QByteArray read(const QString &path, qint64 limit) override
    {
        const auto at = m_entries.constFind(path);
        if (at == m_entries.cend()) {
            throw ManualError { path + QStringLiteral(": not in the container") };
        }
        const qint64 size = at->size;
        // The caller's limit may be tighter than the one the constructor applied, as with
        // maxContentsBytes, so the declared size is tested again before the buffer is allocated.
        if (size > limit) {
            throw ManualError {
                QStringLiteral("%1: inflates to %2 bytes, past the limit of %3").arg(path).arg(size).arg(limit)
            };
        }
        zip_file_t *file = zip_fopen_index(m_zip, at->index, 0);
        if (!file) {
            throw ManualError { path + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_zip)) };
        }
        // One byte more than it declared: an entry that inflates further
        // than it says is refused, not believed.
        QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
        // For an entry declaring 10 bytes the buffer holds 11. Reading 7 gives a 7-byte result,
        // reading 10 gives all 10, and an 11th byte makes got exceed size and is refused. However
        // much the entry would inflate to, no more than size + 1 bytes are unpacked.
        qint64 got = 0;
        // zip_fread() may deliver less than asked for, so reading goes on until the buffer is full
        // or it returns 0 at the end of the entry.
        while (got < bytes.size()) {
            const zip_int64_t n = zip_fread(file, bytes.data() + got, zip_uint64_t(bytes.size() - got));
            if (n < 0) {
                // The message belongs to the open file and has to be copied before zip_fclose()
                // frees it.
                const QString error = QString::fromUtf8(zip_file_strerror(file));
                zip_fclose(file);
                throw ManualError { path + QStringLiteral(": ") + error };
            }
            if (n == 0) {
                break;
            }
            got += n;
        }
        zip_fclose(file);
        if (got > size) {
            throw ManualError { path + QStringLiteral(": inflates past the %1 bytes it declares").arg(size) };
        }
        // Cuts off the spare byte and any part of the uninitialised buffer that was not filled.
        bytes.truncate(qsizetype(got));
        return bytes;
    }

private:
    // The index, not the name, opens the entry later: the key in m_entries is a cleaned path that
    // may differ from the stored name, and a name can occur twice.
    struct Entry {
        zip_uint64_t index;
        qint64 size;
    };
    zip_t *m_zip;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
};

// One item of the package's manifest, with its href already resolved against the package file. The
// properties stay as the space-separated list they were written as, to be tested with hasWord().
struct ManifestItem {
    QString path; // inside the manual
    QString mediaType;
    QString properties;
};

// Matches whole words and minds case: "nav" is found in "scripted nav" but not in "navigation".
bool hasWord(const QString &list, QLatin1String word)
{
    return list.split(u' ', Qt::SkipEmptyParts).contains(word);
}

// Turns the navPoint children of a node into entries, calling itself for nested ones. The count is
// shared by the whole recursion, so maxEntries applies to the tree and not to each list; level
// decides where nesting is flattened, while depth only bounds the recursion.
QList<ManualEntry> ncxEntries(xmlNode *node, const QString &ncxPath, const ImportLimits &limits, ImportReport &report,
                              int &count, int level, int depth)
{
    QList<ManualEntry> out;
    // Stops very deep nesting from exhausting the stack; what lies below is left out.
    if (depth > 512) {
        return out;
    }
    for (xmlNode *c = node->children; c; c = c->next) {
        if (!isElement(c, "navPoint")) {
            continue;
        }
        if (count >= limits.maxEntries) {
            report.note(QStringLiteral("contents: more than %1 entries; the rest are left out").arg(limits.maxEntries));
            count = limits.maxEntries + 1;
            return out;
        }
        ManualEntry e;
        QList<ManualEntry> children = ncxEntries(c, ncxPath, limits, report, count, level + 1, depth + 1);
        bool keep = true;
        for (xmlNode *p = c->children; p; p = p->next) {
            // The first label with text and the first content that gives a page win; later ones
            // are ignored.
            if (isElement(p, "navLabel") && e.caption.isEmpty()) {
                e.caption = textOf(p);
            } else if (isElement(p, "content") && e.page.isEmpty()) {
                // The src is relative to the NCX file, not to the package file or the container's
                // root.
                const QString src = attribute(p, "src");
                const ResolvedLink to = resolveLink(ncxPath, src, true);
                if (to.kind == ResolvedLink::Inside) {
                    e.page = to.path;
                    e.fragment = to.fragment;
                    e.hasFragment = to.hasFragment;
                } else if (to.kind == ResolvedLink::Outside) {
                    keep = false;
                    report.note(QStringLiteral("contents: \"%1\" (%2) leaves the manual's folder; skipped")
                                    .arg(textOf(c), src));
                }
            }
        }
        // Only the entry itself is dropped. Its children take its place in the list, and it does
        // not add to the count.
        if (!keep) {
            out += children;
            continue;
        }
        ++count;
        // At the deepest level allowed, children follow their parent as siblings instead of going
        // inside it. With maxDepth 3, levels 0 and 1 nest; an entry at level 2 is appended and its
        // descendants come right after it, in document order, so nothing is lost but the
        // indentation.
        if (level + 1 >= limits.maxDepth) {
            out.append(e);
            out += children;
        } else {
            e.children = children;
            out.append(e);
        }
    }
    return out;
}

// Gathers the pages named at any depth; entries that have a caption but no page add nothing.
void pagesNamed(const QList<ManualEntry> &entries, QSet<QString> &pages)
{
    for (const ManualEntry &e : entries) {
        if (!e.page.isEmpty()) {
            pages.insert(e.page);
        }
        pagesNamed(e.children, pages);
    }
}

// The entries in display order, each with the list that holds it.
void inOrder(QList<ManualEntry> &entries, QList<ManualEntry *> &out)
{
    // Parents come before their children. The pointers lead into the lists themselves, so
    // inserting into one of those lists can leave pointers to its elements dangling.
    for (ManualEntry &e : entries) {
        out.append(&e);
        inOrder(e.children, out);
    }
}

// Falls back to the file name when the page has no title: "text/ch02.xhtml" gives "ch02.xhtml".
// Without a slash lastIndexOf() returns -1, and mid(0) keeps the whole path.
QString captionOfPage(const QByteArray &bytes, const QString &path)
{
    const Document page = Document::xml(bytes);
    QString title = titleOf(page.root());
    if (title.isEmpty()) {
        title = path.mid(path.lastIndexOf(u'/') + 1);
    }
    return title;
}

} // namespace

// Works from the container to the package, then to the contents, and last adds the spine pages the
// contents miss. Throws ManualError when there is no archive, no container.xml, no package file or
// no contents entry; lesser losses go to manual.report.
Manual readEpubManual(const QString &file, const ImportLimits &limits)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!zip) {
        // Separates a file that cannot be opened or read from one that opens but is not a ZIP
        // archive, so that the message points to the right cause.
        if (error == ZIP_ER_NOENT || error == ZIP_ER_OPEN || error == ZIP_ER_READ) {
            throw ManualError { file + QStringLiteral(": cannot be read") };
        }
        throw ManualError { file + QStringLiteral(": not an EPUB (no ZIP container)") };
    }
    Manual manual;
    auto files = std::make_unique<ZipFiles>(zip, limits, manual.report);
    const QString containerPath = QStringLiteral("META-INF/container.xml");
    if (!files->has(containerPath)) {
        throw ManualError { file + QStringLiteral(": not an EPUB (no META-INF/container.xml)") };
    }
    const Document container = Document::xml(files->read(containerPath, limits.maxContentsBytes));
    QString packagePath;
    // A rootfile without a media type is accepted too; one that states another type is passed
    // over.
    if (const xmlNode *rootfile = findElement(container.root(), [](const xmlNode *n) {
            return isElement(n, "rootfile")
                && (attribute(n, "media-type").isEmpty()
                    || attribute(n, "media-type") == QLatin1String("application/oebps-package+xml"));
        })) {
        // The empty base makes full-path count from the container's root, although container.xml
        // itself lies in META-INF.
        const ResolvedLink to = resolveLink(QString(), attribute(rootfile, "full-path"), true);
        if (to.kind == ResolvedLink::Inside && files->has(to.path)) {
            packagePath = to.path;
        }
    }
    if (packagePath.isEmpty()) {
        throw ManualError { file + QStringLiteral(": not an EPUB (its container names no package file)") };
    }
    const Document package = Document::xml(files->read(packagePath, limits.maxContentsBytes));
    xmlNode *root = package.root();

    if (const xmlNode *title = findElement(root, [](const xmlNode *n) { return isElement(n, "title"); })) {
        manual.title = textOf(title);
    }
    QHash<QString, ManifestItem> manifest;
    if (xmlNode *list = findElement(root, [](const xmlNode *n) { return isElement(n, "manifest"); })) {
        for (xmlNode *item = list->children; item; item = item->next) {
            if (!isElement(item, "item")) {
                continue;
            }
            // An href counts from the package file's folder: with the package at
            // "OEBPS/content.opf", "text/ch1.xhtml" becomes "OEBPS/text/ch1.xhtml". Items that
            // lead outside the manual are left out, so a spine reference to one finds nothing.
            const ResolvedLink to = resolveLink(packagePath, attribute(item, "href"), true);
            if (to.kind != ResolvedLink::Inside) {
                continue;
            }
            // Keyed by id, since the spine's idref and toc attributes refer to items that way. A
            // repeated id keeps the later item.
            manifest.insert(attribute(item, "id"),
                            { to.path, attribute(item, "media-type"), attribute(item, "properties") });
        }
    }
    QStringList spine;
    QString ncxId;
    if (xmlNode *list = findElement(root, [](const xmlNode *n) { return isElement(n, "spine"); })) {
        ncxId = attribute(list, "toc");
        for (xmlNode *ref = list->children; ref; ref = ref->next) {
            if (isElement(ref, "itemref")) {
                const auto item = manifest.constFind(attribute(ref, "idref"));
                // Unknown ids, files absent from the container and repeated pages are dropped, so
                // each page stands in the spine once, at its first place.
                if (item != manifest.cend() && files->has(item->path) && !spine.contains(item->path)) {
                    spine.append(item->path);
                }
            }
        }
    }

    // The contents: the navigation document's "toc" nav, else the NCX.
    int count = 0;
    QString coverPage;
    for (const ManifestItem &item : std::as_const(manifest)) {
        if (!hasWord(item.properties, QLatin1String("nav")) || !files->has(item.path)) {
            continue;
        }
        const Document nav = Document::xml(files->read(item.path, limits.maxContentsBytes));
        // A nav is recognised either by a word in epub:type or by the matching role, such as
        // "doc-toc" for "toc".
        const auto navOfType = [&](QLatin1String type) {
            return findElement(nav.root(), [type](const xmlNode *n) {
                return isElement(n, "nav")
                    && (hasWord(attribute(n, "epub:type"), type)
                        || attribute(n, "role") == QLatin1String("doc-") + type);
            });
        };
        xmlNode *toc = navOfType(QLatin1String("toc"));
        if (!toc) {
            // With no nav marked as the contents, any nav element is taken.
            toc = findElement(nav.root(), [](const xmlNode *n) { return isElement(n, "nav"); });
        }
        // The reading carries a pointer to count; if that is still 0 after the navigation
        // document, the NCX gets its turn.
        ListReading reading { item.path, &limits, &manual.report, &count };
        manual.entries = listEntries(toc, reading);
        if (xmlNode *landmarks = navOfType(QLatin1String("landmarks"))) {
            if (const xmlNode *cover = findElement(landmarks, [](const xmlNode *n) {
                    return isElement(n, "a") && hasWord(attribute(n, "epub:type"), QLatin1String("cover"));
                })) {
                const ResolvedLink to = resolveLink(item.path, attribute(cover, "href"), true);
                if (to.kind == ResolvedLink::Inside) {
                    coverPage = to.path;
                }
            }
        }
        break;
    }
    // Also reached by an EPUB 3 whose navigation document gave no entries, not only by an EPUB 2.
    if (count == 0) {
        QString ncxPath;
        // The id in the spine's toc attribute comes first; if the manifest does not know it, an
        // item with the NCX media type is looked for.
        if (manifest.contains(ncxId)) {
            ncxPath = manifest.value(ncxId).path;
        } else {
            for (const ManifestItem &item : std::as_const(manifest)) {
                if (item.mediaType == QLatin1String("application/x-dtbncx+xml")) {
                    ncxPath = item.path;
                    break;
                }
            }
        }
        if (!ncxPath.isEmpty() && files->has(ncxPath)) {
            const Document ncx = Document::xml(files->read(ncxPath, limits.maxContentsBytes));
            if (xmlNode *map = findElement(ncx.root(), [](const xmlNode *n) { return isElement(n, "navMap"); })) {
                manual.entries = ncxEntries(map, ncxPath, limits, manual.report, count, 0, 0);
            }
        }
    }
    if (count == 0) {
        throw ManualError { file + QStringLiteral(": its navigation holds no entries") };
    }

    // Pages of the spine that no entry names, in spine order, each under
    // the entry nearest before it in reading order.
    QSet<QString> named;
    // Taken before any page is added, so it holds only what the book's own contents name.
    pagesNamed(manual.entries, named);
    QList<ManualEntry> before; // spine pages before the first entry's page
    {
        QList<ManualEntry *> order;
        inOrder(manual.entries, order);
        QHash<QString, ManualEntry *> lastNaming; // the last entry, in display order, that names a page
        for (ManualEntry *e : std::as_const(order)) {
            if (!e->page.isEmpty()) {
                lastNaming.insert(e->page, e);
            }
        }
        QList<std::pair<ManualEntry *, ManualEntry>> additions;
        ManualEntry *nearest = nullptr;
        // With a spine of a, b, c, d and entries for b and d, a goes to before, b becomes nearest,
        // c is noted as an addition under b's entry, and d then becomes nearest.
        for (const QString &page : std::as_const(spine)) {
            if (named.contains(page)) {
                // Never null here: named and lastNaming are built from the same entries, so a page
                // in one is in the other.
                nearest = lastNaming.value(page);
                continue;
            }
            ManualEntry added;
            added.page = page;
            // The page is unpacked and parsed just for its title. read() throws on failure, so an
            // unlisted page past maxContentsBytes ends the import.
            added.caption = captionOfPage(files->read(page, limits.maxContentsBytes), page);
            if (nearest) {
                additions.append({ nearest, added });
            } else {
                before.append(added);
            }
        }
        // Added once the walk is over: the pointers stay good until then.
        QHash<ManualEntry *, QList<ManualEntry>> byEntry;
        // The hash has no order of its own, so parents keeps the order in which entries were first
        // given a page. Pages under the same entry stay in spine order.
        QList<ManualEntry *> parents;
        for (const auto &[parent, added] : std::as_const(additions)) {
            if (!byEntry.contains(parent)) {
                parents.append(parent);
            }
            byEntry[parent].append(added);
        }
        // Deepest first in display order, so that adding to an entry never
        // moves one still to be added to (an entry's children lie after it).
        for (auto it = parents.crbegin(); it != parents.crend(); ++it) {
            (*it)->children += byEntry.value(*it);
        }
    }
    manual.entries = before + manual.entries;

    // The package's guide is asked only when the navigation document's landmarks gave no cover.
    if (coverPage.isEmpty()) {
        if (xmlNode *guide = findElement(root, [](const xmlNode *n) { return isElement(n, "guide"); })) {
            if (const xmlNode *cover = findElement(guide, [](const xmlNode *n) {
                    return isElement(n, "reference") && attribute(n, "type").toLower() == QLatin1String("cover");
                })) {
                const ResolvedLink to = resolveLink(packagePath, attribute(cover, "href"), true);
                if (to.kind == ResolvedLink::Inside && files->has(to.path)) {
                    coverPage = to.path;
                }
            }
        }
    }
    // Without a cover the first spine page opens the manual; value(0) yields an empty string if
    // the spine is empty too.
    manual.startPage = !coverPage.isEmpty() ? coverPage : spine.value(0);
    // Passes on the open archive together with its index, so pages can be read after this function
    // returns. It comes last because files is null from here on.
    manual.files = std::move(files);
    return manual;
}

} // namespace zorvo
