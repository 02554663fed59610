// A compiled help file (CHM) read through libchm: its files, its contents
// file (.hhc, nested <UL><LI><OBJECT type="text/sitemap"> entries with
// "Name" and "Local"), its default topic and title from #SYSTEM, and its
// language's code page for texts that name no character set of their own.

#include "manual.h"
#include "manualhtml.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <chm_lib.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>

namespace zorvo {

namespace {

using namespace manualhtml;

constexpr qint64 MaxSystemBytes = 1 << 20; // #SYSTEM holds a few short records

// The code page of a Windows language id, by its primary language (and
// the sub-language where the script differs).
QByteArray charsetOfLanguage(std::uint32_t lcid)
{
    // These languages need the sub-language too, so the whole id is looked up first. By its low
    // ten bits alone 0x0C1A would be 0x1A, and Cyrillic Serbian would get windows-1250.
    switch (lcid & 0xFFFF) {
    case 0x0804: // Chinese, PRC
    case 0x1004: // Chinese, Singapore
        return "GBK";
    case 0x0404: // Chinese, Taiwan
    case 0x0C04: // Chinese, Hong Kong
    case 0x1404: // Chinese, Macao
        return "Big5";
    case 0x0C1A: // Serbian, Cyrillic
    case 0x1C1A: // Serbian, Cyrillic (Bosnia)
    case 0x201A: // Bosnian, Cyrillic
    case 0x082C: // Azerbaijani, Cyrillic
    case 0x0843: // Uzbek, Cyrillic
        return "windows-1251";
    default:
        break;
    }
    // The low ten bits are the primary language: 0x0419 gives 0x19, and so windows-1251.
    switch (lcid & 0x3FF) {
    case 0x19:
    case 0x22:
    case 0x23:
    case 0x02:
    case 0x2F:
    case 0x3F:
    case 0x40:
    case 0x44:
    case 0x50:
    case 0x28:
    case 0x6D:
        return "windows-1251"; // Russian, Ukrainian, Belarusian, Bulgarian, Macedonian, Kazakh, Kyrgyz, Tatar, ...
    case 0x05:
    case 0x0E:
    case 0x15:
    case 0x18:
    case 0x1A:
    case 0x1B:
    case 0x1C:
    case 0x24:
        return "windows-1250"; // Czech, Hungarian, Polish, Romanian, Croatian, Slovak, Albanian, Slovenian
    case 0x08:
        return "windows-1253"; // Greek
    case 0x1F:
    case 0x2C:
    case 0x43:
        return "windows-1254"; // Turkish, Azerbaijani, Uzbek (Latin)
    case 0x0D:
        return "windows-1255"; // Hebrew
    case 0x01:
    case 0x29:
    case 0x20:
        return "windows-1256"; // Arabic, Persian, Urdu
    case 0x25:
    case 0x26:
    case 0x27:
        return "windows-1257"; // Estonian, Latvian, Lithuanian
    case 0x2A:
        return "windows-1258"; // Vietnamese
    case 0x1E:
        return "windows-874"; // Thai
    case 0x11:
        return "Shift_JIS"; // Japanese
    case 0x12:
        return "EUC-KR"; // Korean
    case 0x04:
        return "GBK";
    // Unlisted languages end here, and so does an id of 0.
    default:
        return "windows-1252";
    }
}

std::uint32_t littleEndian32(const char *p)
{
    // Each byte passes through an unsigned type first, because a signed char of 0x80 or more would
    // fill the higher bytes with ones. The bytes 19 04 00 00 give 0x0419. The caller must make
    // sure that four bytes are there.
    return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8
        | std::uint32_t(std::uint8_t(p[2])) << 16 | std::uint32_t(std::uint8_t(p[3])) << 24;
}

// Owns the libchm handle and closes it when destroyed, which is why it can be neither copied nor
// moved. m_order and m_units run in parallel, and m_byPath gives a path's index in both.
class ChmFiles : public ManualFiles {
public:
    ChmFiles(chmFile *chm, ImportReport &report)
        : m_chm(chm)
    {
        QList<chmUnitInfo> listed;
        chm_enumerate(m_chm, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, &ChmFiles::collect, &listed);
        // In the order they lie in the file, so that each compressed block
        // is unpacked once rather than again for every name that comes back to it.
        std::stable_sort(listed.begin(), listed.end(), [](const chmUnitInfo &a, const chmUnitInfo &b) {
            return a.space != b.space ? a.space < b.space : a.start < b.start;
        });
        for (const chmUnitInfo &unit : std::as_const(listed)) {
            QString name = QString::fromUtf8(unit.path);
            if (name.startsWith(u'/')) {
                name = name.mid(1);
            }
            if (name.startsWith(u'#') || name.startsWith(u'$')) {
                continue; // the help file's own indexes
            }
            const std::optional<QString> path = insidePath(name);
            if (!path) {
                report.note(QStringLiteral("file %1 leaves the manual's folder; skipped").arg(name));
                continue;
            }
            // Different names may come out as the same path; the first in the sorted order is
            // kept.
            if (m_byPath.contains(*path)) {
                continue;
            }
            // The index is taken before the path is appended, while the list's size is still the
            // place the new path will have.
            m_byPath.insert(*path, m_order.size());
            m_order.append(*path);
            m_units.append(unit);
        }
    }
    ~ChmFiles() override { chm_close(m_chm); }
    Q_DISABLE_COPY_MOVE(ChmFiles)

    QStringList paths() const override { return m_order; }
    QString fileOnDisk(const QString &) const override { return {}; }

    QByteArray read(const QString &path, qint64 limit) override
    {
        const auto at = m_byPath.constFind(path);
        if (at == m_byPath.cend()) {
            // An unknown path throws rather than giving an empty result, which would look like an
            // empty file.
            throw ManualError { path + QStringLiteral(": not in the help file") };
        }
        return retrieve(m_units[*at], limit, path);
    }

    // A file by its name in the help file ("/#SYSTEM"); empty when absent.
    std::optional<QByteArray> special(const char *name, qint64 limit)
    {
        chmUnitInfo unit {};
        // Asks libchm directly, because names that begin with "#" or "$" were left out of
        // m_byPath.
        if (chm_resolve_object(m_chm, name, &unit) != CHM_RESOLVE_SUCCESS) {
            return std::nullopt;
        }
        return retrieve(unit, limit, QString::fromLatin1(name));
    }

    bool has(const QString &path) const { return m_byPath.contains(path); }

private:
    // Static, since libchm takes a plain function pointer; the list to fill arrives through the
    // context pointer.
    static int collect(chmFile *, chmUnitInfo *unit, void *context)
    {
        static_cast<QList<chmUnitInfo> *>(context)->append(*unit);
        return CHM_ENUMERATOR_CONTINUE;
    }

    QByteArray retrieve(chmUnitInfo &unit, qint64 limit, const QString &name)
    {
        // The length is what the help file declares, so it is checked before memory is taken for
        // it. The limit must not be negative, as the cast would turn it into a huge number.
        if (unit.length > std::uint64_t(limit)) {
            throw ManualError {
                QStringLiteral("%1: %2 bytes unpacked, past the limit of %3").arg(name).arg(unit.length).arg(limit)
            };
        }
        QByteArray bytes(qsizetype(unit.length), Qt::Uninitialized);
        if (unit.length > 0) {
            const LONGINT64 got = chm_retrieve_object(m_chm, &unit, reinterpret_cast<unsigned char *>(bytes.data()), 0,
                                                      LONGINT64(unit.length));
            // The buffer was not initialized, so after a short read its tail would hold arbitrary
            // bytes. Anything but the full length is therefore an error.
            if (got != LONGINT64(unit.length)) {
                throw ManualError { name + QStringLiteral(": cannot be read from the help file") };
            }
        }
        return bytes;
    }

    chmFile *m_chm;
    QList<chmUnitInfo> m_units;
    QStringList m_order;
    QHash<QString, qsizetype> m_byPath;
};

// What #SYSTEM says: records of a 16-bit code, a 16-bit length and the data.
struct SystemInfo {
    QByteArray contentsFile;
    QByteArray defaultTopic;
    QByteArray title;
    std::uint32_t language = 0;
};

SystemInfo readSystem(const QByteArray &bytes)
{
    SystemInfo info;
    // A text ends at its first zero byte, or at the end of its record when it has none.
    const auto text = [](const char *p, qsizetype n) {
        const qsizetype end = qsizetype(std::find(p, p + n, '\0') - p);
        return QByteArray(p, end);
    };
    qsizetype at = 4; // the version
    // Each turn needs a whole four-byte record header. The bytes 03 00 05 00 announce a record of
    // code 3 with five bytes of data after them.
    while (at + 4 <= bytes.size()) {
        const int code = std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8;
        const qsizetype length = std::uint8_t(bytes[at + 2]) | std::uint8_t(bytes[at + 3]) << 8;
        at += 4;
        // A record that claims more bytes than are left ends the reading, and what was found
        // before it is kept.
        if (at + length > bytes.size()) {
            break;
        }
        const char *data = bytes.constData() + at;
        switch (code) {
        case 0:
            info.contentsFile = text(data, length);
            break;
        case 2:
            info.defaultTopic = text(data, length);
            break;
        case 3:
            info.title = text(data, length);
            break;
        case 4:
            // A shorter record leaves the language at 0, which makes the caller take it from the
            // file's header.
            if (length >= 4) {
                info.language = littleEndian32(data);
            }
            break;
        default:
            break;
        }
        // Records with other codes are passed over by their length as well, so they do not disturb
        // those that follow.
        at += length;
    }
    return info;
}

// Walks the parsed contents and builds the tree of entries through methods that call one another:
// collect visits a node's children, element tells lists and sitemap objects from mere wrappers,
// item handles one list item, and entry makes the entry and collects what lies below it. The level
// counts how deep entries are nested and is held by the import limits; the depth counts nested
// elements and is held by MaxElementDepth.
class SitemapReader {
public:
    SitemapReader(const QString &contentsPath, const ImportLimits &limits, ImportReport &report)
        : m_contentsPath(contentsPath)
        , m_limits(limits)
        , m_report(report)
    {
    }

    void collect(xmlNode *node, QList<ManualEntry> &out, int level, int depth)
    {
        for (xmlNode *c = node->children; c; c = c->next) {
            element(c, out, level, depth + 1);
        }
    }

    int entries() const { return m_count; }

private:
    // Bounds the recursion, so that a file with extreme nesting cannot exhaust the stack. Elements
    // deeper than this are passed over without a note.
    static constexpr int MaxElementDepth = 512;

    static bool isSitemapObject(const xmlNode *n)
    {
        return isElement(n, "object")
            && attribute(n, "type").compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
    }

    QList<ManualEntry> &below(QList<ManualEntry> &out, int level) const
    {
        // A nested list belongs to the last entry, unless there is none yet or the tree may grow
        // no deeper; then its entries join the same list. With a maximum depth of 2, entries at
        // level 0 get children, while lists below level 1 are flattened into it.
        return out.isEmpty() || level + 1 >= m_limits.maxDepth ? out : out.last().children;
    }

    void element(xmlNode *c, QList<ManualEntry> &out, int level, int depth)
    {
        if (depth >= MaxElementDepth || c->type != XML_ELEMENT_NODE) {
            return;
        }
        if (isElement(c, "ul") || isElement(c, "ol")) {
            for (xmlNode *li = c->children; li; li = li->next) {
                if (isElement(li, "li")) {
                    item(li, out, level, depth + 1);
                } else if (isSitemapObject(li)) {
                    if (!m_taken.contains(li)) {
                        entry(li, li, out, level, depth + 1);
                    }
                } else {
                    // A list straight in a list, as many help files write it,
                    // is the sub-list of the entry before it.
                    element(li, below(out, level), level + 1, depth + 1);
                }
            }
        } else if (isSitemapObject(c)) {
            // Collecting an item's sub-lists passes over the item's own object again. Without this
            // check the entry would be added a second time, as its own child.
            if (!m_taken.contains(c)) {
                entry(c, c, out, level, depth);
            }
        } else {
            // Other elements, such as the page's body, only wrap the lists, so they are walked
            // through without going down a level.
            collect(c, out, level, depth);
        }
    }

    void item(xmlNode *li, QList<ManualEntry> &out, int level, int depth)
    {
        // The search covers the whole item, so the object found may lie inside further elements.
        // An item without one still may hold lists, and these go under the entry before it.
        xmlNode *object = findElement(li, [](const xmlNode *n) { return isSitemapObject(n); });
        if (!object) {
            collect(li, below(out, level), level + 1, depth);
            return;
        }
        entry(object, li, out, level, depth);
    }

    // The entry of `object`; the lists inside `holder` are its sub-entries.
    void entry(xmlNode *object, xmlNode *holder, QList<ManualEntry> &out, int level, int depth)
    {
        // Once the limit is reached nothing more is added, sub-lists included, and the flag keeps
        // the note from being repeated for each entry left out.
        if (m_count >= m_limits.maxEntries) {
            if (!m_full) {
                m_full = true;
                m_report.note(
                    QStringLiteral("contents: more than %1 entries; the rest are left out").arg(m_limits.maxEntries));
            }
            return;
        }
        m_taken.insert(object); // its item's sub-lists are read next, past it
        QString caption;
        QString local;
        for (xmlNode *p = object->children; p; p = p->next) {
            if (!isElement(p, "param")) {
                continue;
            }
            const QString name = attribute(p, "name").toLower();
            // The first value that is not empty wins, for the caption and for the target alike;
            // later parameters of the same name are ignored.
            if (name == QLatin1String("name") && caption.isEmpty()) {
                caption = attribute(p, "value").simplified();
            } else if ((name == QLatin1String("local") || name == QLatin1String("url")) && local.isEmpty()) {
                local = attribute(p, "value");
            }
        }
        ManualEntry e;
        bool keep = true;
        const ResolvedLink to = resolveLink(m_contentsPath, local, false);
        switch (to.kind) {
        case ResolvedLink::Inside:
            e.page = to.path;
            e.fragment = to.fragment;
            e.hasFragment = to.hasFragment;
            break;
        case ResolvedLink::Outside:
            m_report.note(
                QStringLiteral("contents: \"%1\" (%2) leaves the manual's folder; skipped").arg(caption, local));
            keep = false;
            break;
        // The page stays empty here, but the entry is kept, so its sub-entries still have their
        // heading.
        case ResolvedLink::External:
            m_report.note(QStringLiteral("contents: \"%1\" links outside the manual (%2); kept without a page")
                              .arg(caption, local));
            break;
        case ResolvedLink::Empty:
            break;
        }
        QList<ManualEntry> children;
        // An object that stands in a list without an item is its own holder and has no sub-lists
        // to read. Below an entry that is dropped the level does not rise, because its children
        // take its place.
        if (holder != object) {
            collect(holder, children, keep ? level + 1 : level, depth);
        }
        if (!keep) {
            out += children;
            return;
        }
        if (caption.isEmpty()) {
            // "html/intro.htm" gives the caption "intro.htm". Without a slash the search returns
            // -1, so the whole page name is used.
            caption = e.page.mid(e.page.lastIndexOf(u'/') + 1);
        }
        ++m_count;
        e.caption = caption;
        // At the deepest level allowed the children follow their entry in the same list, which
        // keeps them in reading order.
        if (level + 1 >= m_limits.maxDepth) {
            out.append(e);
            out += children;
        } else {
            e.children = children;
            out.append(e);
        }
    }

    QString m_contentsPath;
    const ImportLimits &m_limits;
    ImportReport &m_report;
    QSet<const xmlNode *> m_taken;
    int m_count = 0;
    bool m_full = false;
};

} // namespace

// Throws a ManualError when the file cannot be opened, is no CHM file, or has no contents or no
// entries in them; lesser troubles go into the manual's report.
Manual readChmManual(const QString &file, const ImportLimits &limits)
{
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly)) {
        throw ManualError { file + QStringLiteral(": ") + probe.errorString() };
    }
    // These 24 bytes hold the signature and, in the last four, the language id used further down.
    // Opening the file through Qt first also gives the system's own error text, which a null
    // handle from libchm does not.
    const QByteArray header = probe.read(0x18);
    probe.close();
    if (header.size() < 0x18 || !header.startsWith("ITSF")) {
        throw ManualError { file + QStringLiteral(": not a CHM help file") };
    }
    chmFile *chm = chm_open(QFile::encodeName(file).constData());
    if (!chm) {
        throw ManualError { file + QStringLiteral(": not a readable CHM help file") };
    }
    Manual manual;
    // From here the handle belongs to this object, so each later throw closes it. The report is
    // used only while the object is built, and no reference to it is kept.
    auto files = std::make_unique<ChmFiles>(chm, manual.report);

    SystemInfo system;
    if (const std::optional<QByteArray> bytes = files->special("/#SYSTEM", MaxSystemBytes)) {
        system = readSystem(*bytes);
    }
    if (system.language == 0) {
        system.language = littleEndian32(header.constData() + 0x14);
    }
    const QByteArray charset = charsetOfLanguage(system.language);
    manual.pageCharset = charset;

    // The contents file: the one #SYSTEM names, else the first .hhc.
    QString contents;
    if (!system.contentsFile.isEmpty()) {
        const ResolvedLink named = resolveLink(QString(), decoded(system.contentsFile, charset), false);
        // A contents file that is named but not there is no error; the search below takes over.
        if (named.kind == ResolvedLink::Inside && files->has(named.path)) {
            contents = named.path;
        }
    }
    if (contents.isEmpty()) {
        // The paths come in the order the files lie in the help file, so the first match is the
        // first by position, not by name.
        for (const QString &p : files->paths()) {
            if (p.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive)) {
                contents = p;
                break;
            }
        }
    }
    if (contents.isEmpty()) {
        throw ManualError { file + QStringLiteral(": the help file has no contents (.hhc)") };
    }
    const QByteArray sitemap = files->read(contents, limits.maxContentsBytes);
    const Document document = Document::html(sitemap, charset);
    SitemapReader reader(contents, limits, manual.report);
    // Without a root nothing is collected, and the check for entries below then throws.
    if (xmlNode *root = document.root()) {
        reader.collect(root, manual.entries, 0, 0);
    }
    if (reader.entries() == 0) {
        throw ManualError { file + QStringLiteral(": its contents (%1) hold no entries").arg(contents) };
    }

    manual.title = decoded(system.title, charset).simplified();
    if (!system.defaultTopic.isEmpty()) {
        const ResolvedLink topic = resolveLink(QString(), decoded(system.defaultTopic, charset), false);
        if (topic.kind == ResolvedLink::Inside) {
            manual.startPage = topic.path;
        }
    }
    if (manual.startPage.isEmpty() || !files->has(manual.startPage)) {
        // Looks through the tree depth first, an entry's own page before those of its children. It
        // is a std::function because a lambda held by auto could not call itself by name.
        const std::function<QString(const QList<ManualEntry> &)> firstPage = [&](const QList<ManualEntry> &list) {
            for (const ManualEntry &e : list) {
                if (!e.page.isEmpty()) {
                    return e.page;
                }
                if (QString p = firstPage(e.children); !p.isEmpty()) {
                    return p;
                }
            }
            return QString();
        };
        const QString first = firstPage(manual.entries);
        // A default topic that is not in the help file gives way to the first page of the
        // contents, but it stays when no entry has a page.
        if (!first.isEmpty() || manual.startPage.isEmpty()) {
            manual.startPage = first;
        }
    }
    // Handed over last, since the lookups above still go through this pointer.
    manual.files = std::move(files);
    return manual;
}

} // namespace zorvo
