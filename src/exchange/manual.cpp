/*
 * Sorts out the links and file names of a manual and picks the reader for its format.
 * resolveLink() takes a link as written and the page it stands in, and settles where it leads,
 * while insidePath() does the stricter check for names that a container or folder gives its files.
 * Both work on the text alone, without looking at the disk, and give paths of the same form, so
 * their results can be compared.
 */
#include "manual.h"

#include <QUrl>

namespace zorvo {

namespace {

// Only ASCII letters count. It has to be asked before schemeOf(), which would take the "c" of
// "c:/x" for a scheme.
bool isDriveLetter(QStringView s)
{
    return s.size() >= 2 && s[1] == u':' && s[0].isLetter() && s[0].unicode() < 128;
}

// The scheme of a link ("http" of "http://..."); empty for a relative path.
QString schemeOf(QStringView link)
{
    // Any character that a scheme cannot hold ends the search, so "a/b:c" is a relative path
    // because of its "/".
    for (qsizetype i = 0; i < link.size(); ++i) {
        const QChar c = link[i];
        if (c == u':') {
            return i > 0 ? link.left(i).toString().toLower() : QString();
        }
        const bool letter = c.unicode() < 128 && c.isLetter();
        if (!(letter || (i > 0 && (c.isDigit() || c == u'+' || c == u'-' || c == u'.')))) {
            return {};
        }
    }
    return {};
}

QString percentDecoded(const QString &s)
{
    if (!s.contains(u'%')) {
        return s;
    }
    return QUrl::fromPercentEncoding(s.toUtf8());
}

} // namespace

// "a/b.htm" gives "a/", and "b.htm" gives an empty string.
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

ResolvedLink resolveLink(const QString &base, const QString &link, bool url)
{
    ResolvedLink out;
    QString text = link.trimmed();
    QString folder = folderOf(base);
    if (!url) {
        // A CHM names its own pages "ms-its:file.chm::/page.htm" too.
        const qsizetype inside = text.indexOf(QLatin1String("::"));
        // "ms-its:file.chm::/page.htm" is cut to "/page.htm" here and to "page.htm" below. Such a
        // path starts at the top, so the folder of the base is dropped.
        if (inside >= 0) {
            text = text.mid(inside + 2);
            folder.clear();
        }
        text.replace(u'\\', u'/');
        if (text.startsWith(u'/') && !text.startsWith(QLatin1String("//"))) {
            text = text.mid(1); // from the CHM's own top
            folder.clear();
        }
    }
    if (text.isEmpty()) {
        return out;
    }
    // Asked once more below, as decoding can bring a drive letter to light: "C%3A/x" becomes
    // "C:/x".
    if (isDriveLetter(text)) {
        out.kind = ResolvedLink::Outside;
        return out;
    }
    const QString scheme = schemeOf(text);
    if (scheme == QLatin1String("file")) {
        out.kind = ResolvedLink::Outside;
        return out;
    }
    if (!scheme.isEmpty()) {
        out.kind = ResolvedLink::External;
        return out;
    }
    // The fragment is cut off before the query, because a "?" behind the "#" belongs to the
    // fragment.
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0) {
        out.hasFragment = true;
        out.fragment = text.mid(hash + 1);
        text.truncate(hash);
    }
    const qsizetype query = text.indexOf(u'?');
    if (query >= 0) {
        text.truncate(query);
    }
    // Decoded only after the cuts, so that "a%23b.htm" names the file "a#b.htm", and before the
    // checks below, so that an encoded ".." or "/" is judged like a plain one.
    if (url) {
        text = percentDecoded(text);
        out.fragment = percentDecoded(out.fragment);
    }
    text.replace(u'\\', u'/');
    if (text.startsWith(u'/')) {
        out.kind = ResolvedLink::Outside;
        return out;
    }
    if (isDriveLetter(text)) {
        out.kind = ResolvedLink::Outside;
        return out;
    }
    if (text.isEmpty()) {
        // A bare "#top" points into the base page itself; a bare "?x", or a fragment without a
        // base, leads nowhere and comes back as Empty.
        if (!out.hasFragment || base.isEmpty()) {
            return ResolvedLink {};
        }
        out.kind = ResolvedLink::Inside;
        out.path = base; // a place in the same page
        return out;
    }
    // From "a/b/c.htm", the link "../d.htm" starts with the segments a and b, loses b and ends as
    // "a/d.htm". A ".." with no segment left to take away leaves the manual.
    QStringList segments = folder.split(u'/', Qt::SkipEmptyParts);
    for (const QString &segment : text.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".")) {
            continue;
        }
        if (segment == QLatin1String("..")) {
            if (segments.isEmpty()) {
                out.kind = ResolvedLink::Outside;
                return out;
            }
            segments.removeLast();
            continue;
        }
        segments.append(segment);
    }
    if (segments.isEmpty() || text.endsWith(u'/')) {
        return ResolvedLink {}; // a folder, no page
    }
    out.kind = ResolvedLink::Inside;
    out.path = segments.join(u'/');
    return out;
}

// Stricter than resolveLink(): any ".." refuses the name, even in "a/../b". Doubled slashes and
// "." are dropped, so "a//b/./c" becomes "a/b/c".
std::optional<QString> insidePath(const QString &name)
{
    QString text = name;
    text.replace(u'\\', u'/');
    if (text.isEmpty() || text.startsWith(u'/') || isDriveLetter(text) || text.endsWith(u'/')) {
        return std::nullopt;
    }
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() < 0x20 || c == u'\x7f') {
            return std::nullopt; // no file system holds such a name as it is meant
        }
    }
    QStringList segments;
    for (const QString &segment : text.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("..")) {
            return std::nullopt;
        }
        if (segment != QLatin1String(".")) {
            segments.append(segment);
        }
    }
    if (segments.isEmpty()) {
        return std::nullopt;
    }
    return segments.join(u'/');
}

// Goes by the ending alone, in any case of letters; the file is not opened.
std::optional<ManualFormat> manualFormatOf(const QString &file)
{
    const QString name = file.toLower();
    if (name.endsWith(QLatin1String(".chm"))) {
        return ManualFormat::Chm;
    }
    if (name.endsWith(QLatin1String(".epub"))) {
        return ManualFormat::Epub;
    }
    if (name.endsWith(QLatin1String(".html")) || name.endsWith(QLatin1String(".htm"))
        || name.endsWith(QLatin1String(".xhtml"))) {
        return ManualFormat::Html;
    }
    return std::nullopt;
}

// The selector and the folder to skip matter to HTML manuals only; the other two readers do not
// get them.
Manual readManual(ManualFormat format, const QString &file, const QString &tocSelector, const ImportLimits &limits,
                  const QString &skipFolder)
{
    switch (format) {
    case ManualFormat::Chm:
        return readChmManual(file, limits);
    case ManualFormat::Epub:
        return readEpubManual(file, limits);
    case ManualFormat::Html:
        break;
    }
    return readHtmlManual(file, tocSelector, limits, skipFolder);
}

} // namespace zorvo
