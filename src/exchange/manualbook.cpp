/*
 * Brings a manual's files into a book's folder and turns its contents list into tree records that
 * can be grafted onto the book. ManualImport::run() matches page names to real files, picks a
 * place for each file, then unpacks, adjusts and writes them through BookFolderWriter, and builds
 * the tree last. The path list, the folded-path index and the map of placed paths are shared by
 * these steps, so their order matters. New files land at once, while files that replace existing
 * ones wait beside them until commit(); without a commit the writer undoes its work. Record fields
 * hold Windows-1251 text of at most RecordBytes bytes, and much of the naming logic exists to stay
 * within that.
 */
#include "manualbook.h"

#include "book/treemodel.h"
#include "manualhtml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>
#include <QUrl>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace zorvo {

namespace {

constexpr int RecordBytes = ShortString::MaxLength;

// Windows-1251 by table: the byte of each character that has one.
const std::array<std::int16_t, 65536> &cp1251Bytes()
{
    // Built once, on first use. The table takes 128 KiB (65536 entries of two bytes), so it lives
    // on the heap rather than the stack, and -1 marks a character without a byte.
    static const std::unique_ptr<std::array<std::int16_t, 65536>> table = [] {
        auto t = std::make_unique<std::array<std::int16_t, 65536>>();
        t->fill(-1);
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString c = fromCp1251(&byte, 1);
            // A byte that decodes to the replacement character has no character of its own, so
            // U+FFFD keeps its -1 and never counts as storable.
            if (c.size() == 1 && c[0] != QChar(0xFFFD)) {
                (*t)[c[0].unicode()] = std::int16_t(b);
            }
        }
        return t;
    }();
    return *table;
}

bool inCp1251(QChar c)
{
    // The table is indexed by one UTF-16 unit, so half of a surrogate pair is turned away before
    // the lookup.
    return !c.isSurrogate() && cp1251Bytes()[c.unicode()] >= 0;
}

// The key for comparing paths without regard to letter case. Both the stored path and the one
// looked up must pass through here, or the lookup misses.
QString folded(const QString &path)
{
    return path.toCaseFolded();
}

// A name the records can hold and a page field can name: every character
// in Windows-1251, and neither "#" nor "?", which a page field reads as
// the start of a fragment or a query.
bool holdable(const QString &name)
{
    for (const QChar c : name) {
        if (!inCp1251(c) || c == u'#' || c == u'?') {
            return false;
        }
    }
    return true;
}

// Replaces each character that holdable() refuses by "_", so "a#b?.html" becomes "a_b_.html".
// Different names can give the same result, so callers must still check for clashes.
QString holdableName(const QString &name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // A surrogate pair is one character to the reader and gives one underscore, not two.
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i;
            out += u'_';
        } else {
            out += inCp1251(c) && c != u'#' && c != u'?' ? c : QChar(u'_');
        }
    }
    return out;
}

// The text after the last dot, without the dot. A name that only starts with a dot, such as
// ".index", has no extension, and neither has one without any dot.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) {
        return {};
    }
    return name.mid(dot + 1);
}

// Decides by extension alone, ignoring case. rewritten() searches these files for href and src
// links as well as style links.
bool isPageFile(const QString &path)
{
    const QString ext = extensionOf(path.mid(path.lastIndexOf(u'/') + 1)).toLower();
    return ext == QLatin1String("html") || ext == QLatin1String("htm") || ext == QLatin1String("xhtml")
        || ext == QLatin1String("xht") || ext == QLatin1String("shtml");
}

bool isStyleFile(const QString &path)
{
    return path.endsWith(QLatin1String(".css"), Qt::CaseInsensitive);
}

// The link from a file in `fromFolder` (ending in "/" or empty) to `to`.
QString relativeLink(const QString &fromFolder, const QString &to)
{
    const QStringList from = fromFolder.split(u'/', Qt::SkipEmptyParts);
    const QStringList target = to.split(u'/', Qt::SkipEmptyParts);
    qsizetype common = 0;
    // Stopping one short of the target's end keeps its file name out of the common part, so the
    // link always names a file. From "a/b/" to "a/c/x.html" one folder is shared, which gives
    // "../c/x.html".
    while (common < from.size() && common + 1 < target.size() && from[common] == target[common]) {
        ++common;
    }
    QString link;
    for (qsizetype i = common; i < from.size(); ++i) {
        link += QLatin1String("../");
    }
    link += target.mid(common).join(u'/');
    // After percent-encoding only ASCII is left, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(link, "/-._~!$'()*+,;=:@"));
}

// Decodes the five named entities listed here and numeric references in a single pass, so text
// that decoding produces is not decoded again: "&amp;lt;" gives "&lt;", not "<". Other entities
// stay as written.
QString unescapedAttribute(const QString &value)
{
    if (!value.contains(u'&')) {
        return value;
    }
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#[xX][0-9A-Fa-f]+|amp|quot|apos|lt|gt);"));
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = entity.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(value).mid(at, m.capturedStart() - at);
        const QString name = m.captured(1);
        if (name == QLatin1String("amp")) {
            out += u'&';
        } else if (name == QLatin1String("quot")) {
            out += u'"';
        } else if (name == QLatin1String("apos")) {
            out += u'\'';
        } else if (name == QLatin1String("lt")) {
            out += u'<';
        } else if (name == QLatin1String("gt")) {
            out += u'>';
        } else {
            bool ok = false;
            const uint code
                = name[1] == u'x' || name[1] == u'X' ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
            // A number that is zero, too large to parse or past the last Unicode code point adds
            // nothing to the result, so the reference disappears.
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
            }
        }
        at = m.capturedEnd();
    }
    out += QStringView(value).mid(at);
    return out;
}

} // namespace

// --- BookFolderWriter ---

BookFolderWriter::BookFolderWriter(const QString &folder)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()) + u'/')
{
}

// A writer that was neither committed nor rolled back, for instance because an exception passed
// through its owner, takes its files away again.
BookFolderWriter::~BookFolderWriter()
{
    if (!m_done) {
        rollBack();
    }
}

void BookFolderWriter::makeFolder(const QString &relative)
{
    // The folder itself, then each folder of the path, made where missing;
    // a link to another place is not written through.
    QStringList prefixes { QString() };
    QString prefix;
    for (const QString &segment : relative.split(u'/', Qt::SkipEmptyParts)) {
        prefix += segment + u'/';
        prefixes.append(prefix);
    }
    for (const QString &p : std::as_const(prefixes)) {
        // Folders already checked or made are remembered by their relative prefix, so thousands of
        // files in one folder cost one look at the disk.
        if (m_known.contains(p)) {
            continue;
        }
        const QString full = m_folder + p;
        const QFileInfo info(full);
        if (info.isSymLink()) {
            throw ManualError { full + QStringLiteral(": a symbolic link, which the import does not write through") };
        }
        if (!info.exists()) {
            // The book's folder may lie in folders that are not there yet either.
            QStringList missing { full };
            if (p.isEmpty()) {
                // Climbs from the book's folder to the nearest folder that exists and puts each
                // missing one in front. The list then runs from the outermost inward, as mkdir()
                // needs, since it makes one level at a time.
                for (QFileInfo up(QFileInfo(QDir::cleanPath(full)).path()); !up.exists() && !up.isRoot();
                     up = QFileInfo(up.path())) {
                    missing.prepend(up.filePath());
                }
            }
            for (const QString &folder : std::as_const(missing)) {
                if (!QDir().mkdir(folder)) {
                    throw ManualError { folder + QStringLiteral(": the folder cannot be made") };
                }
                // Recorded as soon as it is made, so a failure further down the path still lets
                // rollBack() remove it.
                m_folders.append(folder);
            }
        } else if (!info.isDir()) {
            throw ManualError { full + QStringLiteral(": a file where the import needs a folder") };
        }
        m_known.insert(p, true);
    }
}

namespace {

// Writes the whole buffer to a descriptor opened for it, and closes it;
// the error's text, or empty.
QString writeAndClose(int fd, const QByteArray &bytes)
{
    QString error;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && error.isEmpty()) {
        const ssize_t n = ::write(fd, data, std::size_t(left));
        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes sets no errno, so it is reported as an I/O error; looping on it
        // could go on without end.
        if (n <= 0) {
            error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
            break;
        }
        data += n;
        left -= n;
    }
    // Some file systems report a failed write only at close, so its result counts too. An earlier
    // error is kept because it is nearer the cause.
    if (::close(fd) != 0 && error.isEmpty()) {
        error = QString::fromLocal8Bit(std::strerror(errno));
    }
    return error;
}

} // namespace

// Writes one file, given by its path relative to the book's folder, and throws ManualError on
// failure. A path that is free gets its file at once; an occupied one keeps its old content until
// commit().
void BookFolderWriter::write(const QString &path, const QByteArray &bytes)
{
    makeFolder(folderOf(path));
    const QString full = m_folder + path;
    // A new file is made only where none is, in one step that also finds
    // one there (or a link, which is not written through); that one is
    // written beside and replaced at the commit.
    const QByteArray name = QFile::encodeName(full);
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // Listed before any byte is written, so a file left half written by a full disk is removed
        // by rollBack().
        m_created.append(full);
    } else if (errno == EEXIST) {
        const QFileInfo info(full);
        if (info.isDir() && !info.isSymLink()) {
            throw ManualError { full + QStringLiteral(": a folder where the import writes a file") };
        }
        // For "a/x.html" this is "a/.x.html.importing". It lies in the same folder as its target,
        // hence normally on the same file system, which rename() needs.
        const QString beside = m_folder + folderOf(path) + u'.' + info.fileName() + QStringLiteral(".importing");
        // O_TRUNC reuses a temporary file that an interrupted import left behind, and O_NOFOLLOW
        // makes the open fail if a link sits at that name.
        fd = ::open(QFile::encodeName(beside).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            throw ManualError { beside + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)) };
        }
        m_replacing.append({ beside, full });
    } else {
        throw ManualError { full + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)) };
    }
    if (const QString error = writeAndClose(fd, bytes); !error.isEmpty()) {
        throw ManualError { full + QStringLiteral(": ") + error };
    }
}

// Moves the waiting replacements into place. It is not all or nothing: each file is tried, and
// those that fail keep their old content and are named together in the exception.
void BookFolderWriter::commit()
{
    QStringList failed;
    for (const auto &[temporary, full] : std::as_const(m_replacing)) {
        // rename() puts the new file in the old one's place in one step, and
        // replaces a link rather than the file it points at.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(full).constData()) != 0) {
            QFile::remove(temporary);
            failed << full;
        }
    }
    m_replacing.clear();
    // Set before the throw, so that the destructor does not delete new files while some
    // replacements are already in place.
    m_done = true;
    if (!failed.isEmpty()) {
        throw ManualError { QStringLiteral("these files could not be replaced and keep what they held: ")
                            + failed.join(QStringLiteral(", ")) };
    }
}

// Removes the files and folders this writer made and the temporary files still waiting. Files that
// stood there before have not been touched until commit(), so they need no restoring. Errors are
// ignored, and a second call finds empty lists.
void BookFolderWriter::rollBack()
{
    for (const QString &file : std::as_const(m_created)) {
        QFile::remove(file);
    }
    for (const auto &[temporary, full] : std::as_const(m_replacing)) {
        Q_UNUSED(full)
        QFile::remove(temporary);
    }
    // Files go first and folders follow in reverse order of making, innermost first, because
    // rmdir() removes only empty folders. One that has since gained other content therefore stays.
    for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it) {
        QDir().rmdir(*it);
    }
    m_created.clear();
    m_replacing.clear();
    m_folders.clear();
    m_known.clear();
    m_done = true;
}

// --- Fields ---

QString manualPageField(const QString &path, const QString &fragment, bool hasFragment)
{
    // An empty fragment and no fragment are different: the first still gives a trailing "#".
    if (!hasFragment) {
        return path;
    }
    QString field = path + u'#';
    for (qsizetype i = 0; i < fragment.size(); ++i) {
        const QChar c = fragment[i];
        // Characters of Windows-1251 stay readable; others become percent-encoded UTF-8, so "é"
        // turns into "%C3%A9". A plain "%" becomes "%25", or it would be taken for the start of an
        // escape. With a path that is itself storable, each character of the result is one byte,
        // so callers may use its size() as the record's byte count.
        if (inCp1251(c) && c != u'%') {
            field += c;
            continue;
        }
        const qsizetype n = c.isHighSurrogate() && i + 1 < fragment.size() ? 2 : 1;
        field += QString::fromLatin1(QUrl::toPercentEncoding(fragment.mid(i, n)));
        i += n - 1;
    }
    return field;
}

// Turns a caption into record text: runs of white space become single spaces, and a character
// without a Windows-1251 byte becomes "?". Each such character is added once to "missing", which
// the caller may carry across many captions to report them together.
ShortString manualCaption(const QString &caption, QString &missing)
{
    const QString text = caption.simplified();
    const auto &table = cp1251Bytes();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        std::int16_t b = c.isSurrogate() ? -1 : table[c.unicode()];
        if (b < 0) {
            const qsizetype n = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, n);
            if (!missing.contains(character)) {
                missing += character;
            }
            i += n - 1;
            b = '?';
        }
        bytes.append(char(b));
    }
    // One byte is kept free for the ellipsis, which is a single byte in Windows-1251, so the
    // result is at most RecordBytes long. Spaces at the cut are dropped first so that the ellipsis
    // follows a word.
    if (bytes.size() > RecordBytes) {
        bytes.truncate(RecordBytes - 1);
        while (bytes.endsWith(' ')) {
            bytes.chop(1);
        }
        bytes.append(char(table[u'…']));
    }
    ShortString s;
    s.setRawText(bytes);
    return s;
}

// Returns an empty string when none of the manual's paths is occupied in the book's folder, so the
// files can go straight in. Otherwise returns a free folder name ending in "/", which is the form
// ManualImport puts in front of paths.
QString freeManualFolder(const Manual &manual, const QString &bookDir, const QString &name)
{
    const QDir dir(bookDir);
    const QStringList paths = manual.files->paths();
    const bool clash = std::any_of(paths.cbegin(), paths.cend(), [&](const QString &p) {
        const QFileInfo info(dir.filePath(p));
        // exists() follows links and is false for a dangling one, so links are asked for
        // separately; such a name is occupied all the same.
        return info.exists() || info.isSymLink();
    });
    if (!clash) {
        return {};
    }
    QString base = holdableName(name).trimmed();
    // Covers a name that is empty after trimming and one that would make a hidden folder or mean
    // "." or "..".
    if (base.isEmpty() || base.startsWith(u'.')) {
        base = QStringLiteral("manual");
    }
    base = base.left(64);
    // Tries "guide", then "guide-2", "guide-3" and so on until one is free. Nothing is created
    // here, so the name is free only at the time of the check.
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + u'-' + QString::number(n);
        const QFileInfo info(dir.filePath(candidate));
        if (!info.exists() && !info.isSymLink()) {
            return candidate + u'/';
        }
    }
}

// --- ManualImport ---

ManualImport::ManualImport(Manual &manual, const QString &bookDir, const QString &subfolder)
    : m_manual(manual)
    , m_subfolder(subfolder)
    , m_bookDir(QDir::cleanPath(QDir(bookDir).absolutePath()) + u'/')
    , m_writer(std::make_unique<BookFolderWriter>(bookDir))
{
}

ManualImport::~ManualImport() = default;

// Replaces each page named in the contents, and the start page, by the exact path of a file in the
// manual. place() and makeTree() look pages up by that exact path, so this must run before them.
// The folded index filled here serves rewritten() too.
void ManualImport::resolveTargets()
{
    m_byFoldedPath.clear();
    QSet<QString> known;
    for (const QString &p : std::as_const(m_paths)) {
        known.insert(p);
        m_byFoldedPath.insert(folded(p), p);
    }
    // An exact match wins over a folded one, which matters when two files differ only in letter
    // case.
    const auto find = [&](const QString &page) -> QString {
        if (known.contains(page)) {
            return page;
        }
        return m_byFoldedPath.value(folded(page)); // a help file's links ignore letter case
    };
    const std::function<void(QList<ManualEntry> &)> walk = [&](QList<ManualEntry> &entries) {
        for (ManualEntry &e : entries) {
            if (!e.page.isEmpty()) {
                const QString found = find(e.page);
                if (found.isEmpty()) {
                    m_manual.report.note(
                        QStringLiteral("contents: \"%1\": %2 is not in the manual; kept without a page")
                            .arg(e.caption, e.page));
                    // The entry itself stays, with its caption and children; the fragment goes
                    // too, as it means nothing without a page.
                    e.page.clear();
                    e.hasFragment = false;
                    e.fragment.clear();
                } else {
                    e.page = found;
                }
            }
            walk(e.children);
        }
    };
    walk(m_manual.entries);
    if (!m_manual.startPage.isEmpty()) {
        // An unknown start page becomes empty here without a note, and makeTree() then leaves the
        // root without a page.
        m_manual.startPage = find(m_manual.startPage);
    }
}

// Fills m_placed with the path of each file in the book's folder, subfolder included. Names stay
// unless the records cannot hold them or a page's path and fragment together are too long. It also
// gathers what rewritten() needs to recognise files that link to a moved one.
void ManualImport::place()
{
    // How many bytes each page's longest fragment adds to its field.
    QHash<QString, int> fragmentBytes;
    const std::function<void(const QList<ManualEntry> &)> walk = [&](const QList<ManualEntry> &entries) {
        for (const ManualEntry &e : entries) {
            if (!e.page.isEmpty()) {
                // Measured with an empty path, so the "#" is counted: the fragment "intro" adds 6.
                // Only the longest one per page matters, because a path that fits with it fits
                // with the shorter ones.
                const int extra = e.hasFragment ? int(manualPageField(QString(), e.fragment, true).size()) : 0;
                fragmentBytes[e.page] = std::max(fragmentBytes.value(e.page), extra);
            }
            walk(e.children);
        }
    };
    walk(m_manual.entries);
    if (!m_manual.startPage.isEmpty()) {
        // Gives the start page an entry even when no contents item names it, since the root record
        // must hold its path as well.
        fragmentBytes[m_manual.startPage] = std::max(fragmentBytes.value(m_manual.startPage), 0);
    }

    // Every name that stays, then new names that none of them has.
    QSet<QString> taken;
    for (const QString &p : std::as_const(m_paths)) {
        QString prefix;
        for (const QString &segment : p.split(u'/')) {
            if (!holdable(segment)) {
                break;
            }
            prefix += segment;
            taken.insert(folded(m_subfolder + prefix));
            prefix += u'/';
        }
    }
    const auto unique = [&](const QString &folder, const QString &name) {
        const QString ext = extensionOf(name);
        const QString stem = ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1);
        // The number goes before the extension: if "a_b.html" is taken, "a_b-2.html" is tried
        // next. Names are compared case-folded, so "A.html" counts as taken once "a.html" is.
        for (int n = 1;; ++n) {
            const QString candidate
                = n == 1 ? name : stem + u'-' + QString::number(n) + (ext.isEmpty() ? QString() : u'.' + ext);
            if (!taken.contains(folded(folder + candidate))) {
                taken.insert(folded(folder + candidate));
                return candidate;
            }
        }
    };
    QHash<QString, QString> folders; // folder in the manual -> in the book's folder
    int shortNames = 0;
    m_placed.clear();
    m_anyMoved = false;
    m_movedNames.clear();
    for (const QString &p : std::as_const(m_paths)) {
        const QStringList segments = p.split(u'/');
        QString oldPrefix;
        QString newPrefix = m_subfolder;
        for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
            oldPrefix += segments[i] + u'/';
            // The new name of a folder is chosen once, on its first file, and looked up by its old
            // path afterwards. Without this, files of one renamed folder would scatter over
            // several numbered ones.
            auto it = folders.find(oldPrefix);
            if (it == folders.end()) {
                const QString name = holdable(segments[i]) ? segments[i] : unique(newPrefix, holdableName(segments[i]));
                it = folders.insert(oldPrefix, newPrefix + name + u'/');
            }
            newPrefix = *it;
        }
        const QString &file = segments.last();
        QString placed = newPrefix + (holdable(file) ? file : unique(newPrefix, holdableName(file)));
        const auto page = fragmentBytes.constFind(p);
        // Only pages named by the contents or the start page are in fragmentBytes; no tree record
        // names the other files, so their length does not matter here.
        if (page != fragmentBytes.cend() && placed.size() + *page > RecordBytes) {
            // A page that its record cannot name: a short name in its own
            // folder, or failing that in a folder at the top.
            QString ext = extensionOf(file);
            // An overlong or unstorable extension would defeat the short name, so "html" takes its
            // place.
            if (ext.size() > 8 || !holdable(ext)) {
                ext = QStringLiteral("html");
            }
            // Gives "p1.html", "p2.html" and so on. If the fragment alone is too long even for a
            // page under "pages/", makeTree() later drops the fragment.
            const QString name = QStringLiteral("p%1.").arg(++shortNames) + ext;
            if (newPrefix.size() + name.size() + *page <= RecordBytes) {
                placed = newPrefix + unique(newPrefix, name);
            } else {
                const QString top = m_subfolder + QStringLiteral("pages/");
                placed = top + unique(top, name);
            }
        }
        // Compared with the same path under the subfolder: a manual shifted as a whole keeps its
        // relative links valid, so that alone does not count as a move.
        if (placed != m_subfolder + p) {
            m_anyMoved = true;
            // What a link to it holds, as text and percent-encoded: pages
            // that hold none of these need no reading.
            const QString name = file.isEmpty() ? p : file;
            m_movedNames.insert(name.toUtf8());
            m_movedNames.insert(QUrl::toPercentEncoding(name));
            if (QStringEncoder local(m_manual.pageCharset.constData()); local.isValid()) {
                m_movedNames.insert(local.encode(name));
            }
            m_manual.report.note(QStringLiteral("%1: renamed %2").arg(p, placed.mid(m_subfolder.size())));
        }
        m_placed.insert(p, placed);
    }
}

// Returns the bytes with the links to the manual's own files adapted to the new places of both
// ends. Files that are neither pages nor styles, and those without a link to change, come back as
// they were. It needs the results of resolveTargets() and place().
QByteArray ManualImport::rewritten(const QString &path, const QByteArray &bytes) const
{
    const bool page = isPageFile(path);
    if (!page && !isStyleFile(path)) {
        return bytes;
    }
    if (m_placed.value(path) == m_subfolder + path) {
        // A file that stays where it was changes only where it names one that moved.
        if (std::none_of(m_movedNames.cbegin(), m_movedNames.cend(),
                         [&](const QByteArray &name) { return bytes.contains(name); })) {
            return bytes;
        }
    }
    // What the file declares about itself takes precedence; the manual's charset is only the
    // fallback.
    QByteArray charset = manualhtml::declaredCharset(bytes);
    if (charset.isEmpty()) {
        charset = m_manual.pageCharset;
    }
    const QString newFolder = folderOf(m_placed.value(path));
    // Latin-1 keeps every byte at its place, so the matches are byte offsets.
    const QString text = QString::fromLatin1(bytes);
    static const QRegularExpression attributeLink(
        QStringLiteral("\\b(?:href|src)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression styleLink(
        QStringLiteral(
            "(?:url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^)\\s\"']*))\\s*\\))|(?:@import\\s+(?:\"([^\"]*)\"|'([^']*)'))"),
        QRegularExpression::CaseInsensitiveOption);

    // One replacement in the original bytes: offset, length and new text. Changes are collected
    // first and applied together, so the offsets found by the patterns stay valid.
    struct Change {
        qsizetype start;
        qsizetype length;
        QByteArray with;
    };
    QList<Change> changes;
    const auto consider = [&](const QRegularExpressionMatch &m) {
        // Each way of quoting has its own group in the patterns, and only one takes part in a
        // match. The loop looks for the first group with a start position.
        int group = 1;
        while (group <= m.lastCapturedIndex() && m.capturedStart(group) < 0) {
            ++group;
        }
        if (group > m.lastCapturedIndex()) {
            return;
        }
        const QString raw = m.captured(group);
        // Where the path ends: at the first "#" or "?", or -1 if there is neither. For
        // "a.html?x#y" it is 6. Only the part before it is replaced, so query and fragment survive
        // byte for byte.
        const qsizetype tail = [&] {
            const qsizetype hash = raw.indexOf(u'#');
            const qsizetype query = raw.indexOf(u'?');
            if (hash < 0) {
                return query;
            }
            return query < 0 ? hash : std::min(hash, query);
        }();
        const QString rawPath = tail < 0 ? raw : raw.left(tail);
        // A link such as "#top" points into the same file and holds no path to adapt.
        if (rawPath.isEmpty()) {
            return;
        }
        // The Latin-1 text is turned back into the file's own bytes and then decoded with the real
        // charset; the entities are resolved last, on proper text.
        const QString value = unescapedAttribute(manualhtml::decoded(rawPath.toLatin1(), charset));
        const ResolvedLink to = resolveLink(path, value, true);
        if (to.kind != ResolvedLink::Inside) {
            return;
        }
        QString target = to.path;
        // Falls back to ignoring letter case, as the contents do. A target unknown even then
        // leaves the link untouched.
        if (!m_placed.contains(target)) {
            target = m_byFoldedPath.value(folded(target));
            if (target.isEmpty()) {
                return;
            }
        }
        const QString link = relativeLink(newFolder, m_placed.value(target));
        const QString before = relativeLink(folderOf(path), target);
        // Compares the relative link at the new places with the one at the old places. If they
        // agree the author's spelling is kept, unless the target was found only by ignoring case;
        // then the link is rewritten with the real spelling.
        if (link == before && target == to.path) {
            return; // neither end moved
        }
        QByteArray with = link.toLatin1();
        with.replace('&', "%26");
        changes.append({ m.capturedStart(group), rawPath.size(), with });
    };
    if (page) {
        for (auto it = attributeLink.globalMatch(text); it.hasNext();) {
            consider(it.next());
        }
    }
    for (auto it = styleLink.globalMatch(text); it.hasNext();) {
        consider(it.next());
    }
    if (changes.isEmpty()) {
        return bytes;
    }
    // The style pattern runs after the attribute pattern, so changes in a page are not yet in file
    // order, while the copying below only moves forward.
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.start < b.start; });
    QByteArray out;
    out.reserve(bytes.size() + 64);
    qsizetype at = 0;
    for (const Change &c : std::as_const(changes)) {
        if (c.start < at) {
            continue; // the two patterns met the same link
        }
        out += bytes.mid(at, c.start - at);
        out += c.with;
        at = c.start + c.length;
    }
    out += bytes.mid(at);
    return out;
}

// Builds the record list with the root at index 0. Records refer to each other by index: "next"
// leads to the following record of a chain, "first" to the container that heads an item's
// sub-list, and -1 ends either. It depends on the paths chosen by place().
void ManualImport::makeTree()
{
    m_tree.clear();
    m_items = 0;
    QString missing;
    TreeItem root = TreeItem::newRoot();
    if (!m_manual.startPage.isEmpty()) {
        root.page.setText(m_placed.value(m_manual.startPage));
    }
    m_tree.append(root);
    TreeItem base = newItemRecord(TreeItem::newRoot());
    base.kind = KindItem;
    base.state = StateLeaf;
    base.next = -1;
    base.first = -1;

    // Appends one chain after the record "head" and recurses for sub-lists. For A with child B,
    // followed by C, the records are root 0, A 1, container 2, B 3 and C 4, with links 0 to 1 to
    // 4, 1.first = 2 and 2.next = 3.
    const std::function<void(const QList<ManualEntry> &, int)> chain
        = [&](const QList<ManualEntry> &entries, int head) {
              int previous = head;
              for (const ManualEntry &e : entries) {
                  const int id = int(m_tree.size());
                  TreeItem record = base;
                  record.caption = manualCaption(e.caption, missing);
                  if (!e.page.isEmpty()) {
                      const QString placed = m_placed.value(e.page);
                      QString field = manualPageField(placed, e.fragment, e.hasFragment);
                      // The page is still reachable without its fragment, so the fragment is given
                      // up rather than the item.
                      if (field.size() > RecordBytes) {
                          m_manual.report.note(QStringLiteral("contents: \"%1\": the place #%2 is too long for the "
                                                              "record; the item shows the top of its page")
                                                   .arg(e.caption, e.fragment));
                          field = placed;
                      }
                      record.page.setText(field);
                  }
                  m_tree.append(record);
                  // Records are reached by index throughout, because appending may move the list's
                  // storage and leave a reference dangling.
                  m_tree[previous].next = id;
                  previous = id;
                  ++m_items;
                  if (!e.children.isEmpty()) {
                      const int container = int(m_tree.size());
                      // An empty record reserves the index, since the recursion needs a head to
                      // attach the first child to. It is filled in afterwards, when that child
                      // exists.
                      m_tree.append(TreeItem {});
                      m_tree[id].first = container;
                      m_tree[id].state = StateClosed;
                      chain(e.children, container);
                      // The container carries its first sub-item's fields, as one
                      // made by the authoring menu does.
                      TreeItem holder = m_tree[m_tree[container].next];
                      holder.kind = KindContainer;
                      holder.state = StateNone;
                      holder.first = -1;
                      holder.open = 0;
                      // The copy brought the first child's own "next" with it. The container must
                      // point at that child instead, or the child would be skipped.
                      holder.next = m_tree[container].next;
                      m_tree[container] = holder;
                  }
              }
          };
    chain(m_manual.entries, 0);
    // One note covers the whole tree. Surrogate pairs are kept together when the collected text is
    // split into characters.
    if (!missing.isEmpty()) {
        QStringList characters;
        for (qsizetype i = 0; i < missing.size(); ++i) {
            const qsizetype n = missing[i].isHighSurrogate() && i + 1 < missing.size() ? 2 : 1;
            characters << missing.mid(i, n);
            i += n - 1;
        }
        m_manual.report.note(QStringLiteral("captions: characters that Windows-1251 lacks, stored as \"?\": %1")
                                 .arg(characters.join(u' ')));
    }
}

// Does the whole import short of replacing existing files, which waits for commit(). On a
// ManualError it undoes what was written and passes the error on.
void ManualImport::run(const ImportLimits &limits)
{
    // The files are unpacked here and written on a thread of their own, a
    // batch at a time: making thousands of small files costs the system
    // as much as unpacking them.
    constexpr qsizetype BatchFiles = 256;
    constexpr qsizetype BatchBytes = 8 << 20;
    using Batch = QList<std::pair<QString, QByteArray>>;
    std::future<void> writing;
    // Also hands on an exception thrown by the writing thread. get() leaves the future invalid, so
    // a repeated call does nothing and an error comes out once.
    const auto waitForWriting = [&] {
        if (writing.valid()) {
            writing.get();
        }
    };
    try {
        m_paths = m_manual.files->paths();
        if (m_paths.size() > limits.maxFiles) {
            throw ManualError { QStringLiteral("the manual holds %1 files, more than the %2 an import takes")
                                    .arg(m_paths.size())
                                    .arg(limits.maxFiles) };
        }
        resolveTargets();
        place();
        qint64 total = 0;
        Batch batch;
        qsizetype batchBytes = 0;
        const auto handOver = [&] {
            // At most one batch is being written while the next one fills, which bounds the memory
            // in use. The wait also means m_writer is used by one thread at a time.
            waitForWriting();
            writing = std::async(std::launch::async, [this, files = std::move(batch)] {
                for (const auto &[path, bytes] : files) {
                    m_writer->write(path, bytes);
                }
            });
            // The list was moved into the task, so a fresh one is put in its place before more
            // files are added.
            batch = Batch();
            batchBytes = 0;
        };
        for (const QString &p : std::as_const(m_paths)) {
            // A manual already in the book's folder keeps its files that stay as they are.
            const QString onDisk = m_manual.files->fileOnDisk(p);
            // True when the source file and its destination are the same file in the book's
            // folder.
            const bool inPlace
                = !onDisk.isEmpty() && QFileInfo(onDisk).absoluteFilePath() == m_bookDir + m_placed.value(p);
            if (inPlace && !m_anyMoved) {
                continue;
            }
            QByteArray bytes = m_manual.files->read(p, limits.maxFileBytes);
            total += bytes.size();
            // Checked after each file, on the bytes unpacked so far. Files skipped above as
            // already in place are not counted.
            if (total > limits.maxTotalBytes) {
                throw ManualError { QStringLiteral("the manual's files come to more than %1 bytes, past the limit")
                                        .arg(limits.maxTotalBytes) };
            }
            if (m_anyMoved) {
                QByteArray changed = rewritten(p, bytes);
                // Even after names have moved, a file in place whose links did not change need not
                // be written again.
                if (inPlace && changed == bytes) {
                    continue;
                }
                bytes = std::move(changed);
            }
            batchBytes += bytes.size();
            batch.append({ m_placed.value(p), std::move(bytes) });
            if (batch.size() >= BatchFiles || batchBytes >= BatchBytes) {
                handOver();
            }
        }
        // Sends off the last, partly filled batch. The tree is built meanwhile, as it uses neither
        // the writer nor the files' bytes.
        handOver();
        makeTree();
        // Without this wait run() could return before the last files are written, and their errors
        // would not reach the handler below.
        waitForWriting();
    } catch (const ManualError &) {
        // The writer finishes (or fails) its batch before it is undone.
        try {
            // The first error is the one reported; a second one from the batch still running is
            // dropped. Rolling back while that batch runs would race with it and could leave files
            // behind.
            waitForWriting();
        } catch (const ManualError &) {
        }
        m_writer->rollBack();
        throw;
    }
}

// To be called after a successful run(). Destroying the import without it removes the new files,
// through the writer's destructor.
void ManualImport::commit()
{
    m_writer->commit();
}

// --- Grafting ---

TreeItems manualAsItem(const TreeItems &manual, const QString &caption)
{
    TreeItems out;
    if (manual.isEmpty()) {
        return out;
    }
    // The manual's root becomes the item, in its place; its top chain,
    // behind a new container at the end, the item's sub-list.
    QString missing;
    TreeItem item = newItemRecord(TreeItem::newRoot());
    item.kind = KindItem;
    item.page = manual.first().page;
    item.caption = manualCaption(caption, missing);
    item.next = -1;
    item.first = -1;
    item.state = StateLeaf;
    // The item takes over index 0 and the other records keep their places, so the links between
    // them need no adjusting.
    out = manual;
    out[0] = item;
    const std::int32_t top = manual.first().next;
    // A manual without a valid first item gets no container, and the item stays a leaf that shows
    // only the start page.
    if (top > 0 && top < manual.size()) {
        TreeItem container = manual[top];
        container.kind = KindContainer;
        container.state = StateNone;
        container.first = -1;
        container.open = 0;
        container.next = top;
        // With 5 records whose top chain starts at 1, the container becomes record 5: the item's
        // "first" is 5 and the container's "next" is 1.
        out[0].first = std::int32_t(out.size());
        out[0].state = StateClosed;
        out.append(container);
    }
    return out;
}

// Appends the records of an item, as manualAsItem() makes them with the item at index 0, to the
// book and links it at the end of the parent's sub-list. Returns the item's index in the book, or
// -1 if there is nothing to add. An empty book first gets a root.
int addManualItem(TreeItems &book, int parent, const TreeItems &item)
{
    if (item.isEmpty()) {
        return -1;
    }
    if (book.isEmpty()) {
        book.append(TreeItem::newRoot());
    }
    const int offset = int(book.size());
    for (TreeItem r : item) {
        // Indexes move by the book's old size, so in a book of 10 records a "first" of 5 becomes
        // 15. Negative values mean "none" and stay.
        r.next = r.next < 0 ? r.next : r.next + offset;
        r.first = r.first < 0 ? r.first : r.first + offset;
        book.append(r);
    }
    // The last record of the chain the item joins.
    int last = -1;
    // A parent that is the root, out of range or not an item puts the new item on the book's top
    // chain, which starts at record 0.
    if (parent <= 0 || parent >= offset || book[parent].kind != KindItem) {
        last = 0;
    } else if (book[parent].first < 0 || book[parent].first >= offset) {
        // The parent has no sub-list yet, so it gets a container that copies the new item's
        // fields. Its "next" starts at -1 and is set by the linking at the end.
        TreeItem container = book[offset];
        container.kind = KindContainer;
        container.state = StateNone;
        container.first = -1;
        container.open = 0;
        container.next = -1;
        const int c = int(book.size());
        book.append(container);
        book[parent].first = c;
        // Only a state that says there are no sub-items is changed; a parent in some other state
        // keeps it.
        if (book[parent].state == StateLeaf || book[parent].state == StateNone) {
            book[parent].state = StateClosed;
        }
        last = c;
    } else {
        last = book[parent].first;
    }
    // Walk to the chain's end; a damaged chain ends at the first record met twice.
    QSet<int> seen;
    // Only records that were in the book before are followed, so an index past them ends the chain
    // as -1 does. In a loop 0, 1, 2, 1 the walk stops at 2, and linking the item there also breaks
    // the loop.
    while (book[last].next >= 0 && book[last].next < offset && !seen.contains(book[last].next)) {
        seen.insert(last);
        last = book[last].next;
    }
    book[last].next = offset;
    return offset;
}

} // namespace zorvo
