/*
 * Wraps libxml2 for the manual importers: bytes become an element tree, the tree is searched for
 * the contents list and the title, and nested lists become ManualEntry trees. A caller builds a
 * Document, takes its root(), gives that to findContents or titleOf, and passes the holder it gets
 * to listEntries. The node pointers handed out point into the Document's tree, so the Document
 * must outlive their use. Searches share the recursive walks findFrom and findAll, while
 * ListReader reads the lists; each of these walks stops at MaxElementDepth.
 */
#include "manualhtml.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

namespace zorvo::manualhtml {

namespace {

// Deeper than any list of contents; a document nested further is read no
// further, which keeps the walks' recursion bounded.
constexpr int MaxElementDepth = 512;

void initialise()
{
    // The initialiser of a function-local static runs once, even when several threads arrive
    // together, so libxml2's global state is set up before the first parse here.
    static const bool done = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(done)
}

QString fromXml(const xmlChar *text)
{
    // libxml2 keeps text as UTF-8 whatever the page's own character set was. A null pointer gives
    // a null QString, so callers need not test node contents.
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

bool isListElement(const xmlNode *node)
{
    return isElement(node, "ul") || isElement(node, "ol") || isElement(node, "dl") || isElement(node, "menu");
}

bool isHidden(const xmlNode *node)
{
    return isElement(node, "script") || isElement(node, "style") || isElement(node, "head");
}

// Appends to `out` without tidying white space; callers run simplified() on the result. Only the
// children are tested with isHidden, so the text of a <title> inside the head can still be read by
// starting at the title itself.
void gatherText(const xmlNode *node, QString &out, bool skipLists, int depth)
{
    for (const xmlNode *c = node->children; c && depth < MaxElementDepth; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            out += fromXml(c->content);
        } else if (c->type == XML_ELEMENT_NODE && !isHidden(c) && !(skipLists && isListElement(c))) {
            gatherText(c, out, skipLists, depth + 1);
            // Without the space, "One<br>Two" would be read as "OneTwo".
            if (isElement(c, "br")) {
                out += u' ';
            }
        }
    }
}

// Walks the descendants depth first and leaves out `node` itself. With `intoLists` false a list
// can still match, but nothing inside it is looked at.
xmlNode *findFrom(xmlNode *node, const std::function<bool(const xmlNode *)> &match, bool intoLists, int depth)
{
    for (xmlNode *c = node->children; c && depth < MaxElementDepth; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (match(c)) {
            return c;
        }
        if (!intoLists && isListElement(c)) {
            continue;
        }
        if (xmlNode *found = findFrom(c, match, intoLists, depth + 1)) {
            return found;
        }
    }
    return nullptr;
}

void findAll(xmlNode *node, const std::function<bool(const xmlNode *)> &match, QList<xmlNode *> &out, int depth)
{
    for (xmlNode *c = node->children; c && depth < MaxElementDepth; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (match(c)) {
            out.append(c);
        }
        // The walk goes on below a match, so nested matches are listed too, each outer one before
        // its inner ones.
        findAll(c, match, out, depth + 1);
    }
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Turns lists into entries by mutual recursion: element() recognises a list and gives its items to
// item(), which calls collect() for what lies below, which calls element() again. `level` counts
// the nesting of entries and is held against maxDepth; `depth` counts the nesting of elements and
// bounds the recursion.
class ListReader {
public:
    explicit ListReader(const ListReading &reading)
        : m_reading(reading)
    {
    }

    void collect(xmlNode *node, QList<ManualEntry> &out, int level, int depth)
    {
        for (xmlNode *c = node->children; c; c = c->next) {
            element(c, out, level, depth + 1);
        }
    }

    void element(xmlNode *c, QList<ManualEntry> &out, int level, int depth)
    {
        if (depth >= MaxElementDepth || c->type != XML_ELEMENT_NODE || isHidden(c)) {
            return;
        }
        if (isElement(c, "ul") || isElement(c, "ol") || isElement(c, "menu")) {
            for (xmlNode *li = c->children; li; li = li->next) {
                if (isElement(li, "li")) {
                    item(li, out, level, depth + 1);
                } else {
                    // A list put straight into a list belongs to the item before it.
                    element(li, out.isEmpty() ? out : subList(out, level), level + 1, depth + 1);
                }
            }
        } else if (isElement(c, "dl")) {
            for (xmlNode *d = c->children; d; d = d->next) {
                if (isElement(d, "dt")) {
                    item(d, out, level, depth + 1);
                } else if (isElement(d, "dd")) {
                    collect(d, out.isEmpty() ? out : subList(out, level), level + 1, depth + 1);
                }
            }
        } else {
            // A wrapper such as a <div> or <span> adds no entry level, so `level` stays while
            // `depth` grows.
            collect(c, out, level, depth);
        }
    }

private:
    // Where the sub-entries of the last entry of `out` go: below it, or
    // beside it past the deepest level kept.
    QList<ManualEntry> &subList(QList<ManualEntry> &out, int level) const
    {
        // `out` must not be empty, which the callers test first. With maxDepth 3, an entry at
        // level 1 takes sub-entries as children (2 < 3), while at level 2 they go into `out`
        // beside it (3 >= 3).
        return level + 1 >= m_reading.limits->maxDepth ? out : out.last().children;
    }

    void item(xmlNode *element, QList<ManualEntry> &out, int level, int depth)
    {
        // Returning here also leaves out the item's sub-lists. The count belongs to the caller and
        // may span several readings; m_full keeps the note to one per reader.
        if (*m_reading.entryCount >= m_reading.limits->maxEntries) {
            if (!m_full) {
                m_full = true;
                m_reading.report->note(QStringLiteral("contents: more than %1 entries; the rest are left out")
                                           .arg(m_reading.limits->maxEntries));
            }
            return;
        }
        // Nested lists are not searched: an item that is only a heading over a sub-list would
        // otherwise take the link of its first sub-entry.
        const xmlNode *link = findFrom(
            element, [](const xmlNode *n) { return isElement(n, "a") && hasAttribute(n, "href"); }, false, depth);
        ManualEntry entry;
        QString caption;
        if (link) {
            caption = textOf(link);
            // A link around nothing but a picture has no text, so its title attribute serves as
            // the caption.
            if (caption.isEmpty()) {
                caption = attribute(link, "title").simplified();
            }
        } else {
            // Lists are skipped so that the captions of sub-entries do not run into this one.
            gatherText(element, caption, true, depth);
            caption = caption.simplified();
        }
        bool keep = true;
        if (link) {
            const QString href = attribute(link, "href");
            const ResolvedLink to = resolveLink(m_reading.page, href, true);
            switch (to.kind) {
            case ResolvedLink::Inside:
                entry.page = to.path;
                entry.fragment = to.fragment;
                entry.hasFragment = to.hasFragment;
                if (caption.isEmpty()) {
                    caption = fileNameOf(to.path);
                }
                break;
            case ResolvedLink::Outside:
                m_reading.report->note(
                    QStringLiteral("contents: \"%1\" (%2) leaves the manual's folder; skipped").arg(caption, href));
                keep = false;
                break;
            case ResolvedLink::External:
                m_reading.report->note(
                    QStringLiteral("contents: \"%1\" links outside the manual (%2); kept without a page")
                        .arg(caption, href));
                // The entry keeps its caption and sub-entries, with `page` left empty.
                break;
            case ResolvedLink::Empty:
                break;
            }
        }
        // A dropped entry's sub-entries take its place.
        QList<ManualEntry> children;
        // For a dropped entry the sub-entries are read at the entry's own level, since they will
        // stand where it would have stood; this keeps the maxDepth test right for them.
        collect(element, children, keep ? level + 1 : level, depth);
        if (!keep) {
            out += children;
            return;
        }
        // An item with no caption, page or sub-entries makes no entry and does not count against
        // the limit.
        if (caption.isEmpty() && entry.page.isEmpty() && children.isEmpty()) {
            return;
        }
        ++*m_reading.entryCount;
        entry.caption = caption;
        // At the deepest level kept, sub-entries follow their parent as siblings. With maxDepth 2,
        // a third-level item lands right after its second-level parent.
        if (level + 1 >= m_reading.limits->maxDepth) {
            out.append(entry);
            out += children;
        } else {
            entry.children = children;
            out.append(entry);
        }
    }

    // Held by reference, so the ListReading must outlive the reader.
    const ListReading &m_reading;
    bool m_full = false;
};

} // namespace

void Document::Free::operator()(xmlDoc *doc) const
{
    // Frees every node of the tree with it, which ends the life of the pointers got from root().
    xmlFreeDoc(doc);
}

Document Document::html(const QByteArray &bytes, const QByteArray &fallback)
{
    initialise();
    QByteArray charset = declaredCharset(bytes);
    if (charset.isEmpty()) {
        charset = fallback;
    }
    const int options
        = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NOBLANKS;
    Document d;
    // The character set is passed explicitly, so the one found by declaredCharset, or else the
    // fallback, decides. With neither, null leaves the detection to libxml2.
    d.m_doc.reset(htmlReadMemory(bytes.constData(), int(bytes.size()), "",
                                 charset.isEmpty() ? nullptr : charset.constData(), options));
    if (!d.m_doc && !charset.isEmpty()) {
        // A character set the parser does not know: it guesses.
        d.m_doc.reset(htmlReadMemory(bytes.constData(), int(bytes.size()), "", nullptr, options));
    }
    return d;
}

Document Document::xml(const QByteArray &bytes)
{
    initialise();
    // No entities substituted, no external files or network: a package
    // file cannot make the reader fetch or expand anything.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    Document d;
    d.m_doc.reset(xmlReadMemory(bytes.constData(), int(bytes.size()), "", nullptr, options));
    // XML_PARSE_RECOVER is not among the options, so a file that is not well formed gives no
    // document and comes here. UTF-8, the default of XML without a declaration, applies when the
    // file names no character set.
    if (!d.m_doc) {
        return html(bytes, "UTF-8");
    }
    return d;
}

xmlNode *Document::root() const
{
    return m_doc ? xmlDocGetRootElement(m_doc.get()) : nullptr;
}

QByteArray declaredCharset(const QByteArray &bytes)
{
    // The result is in lower case because the bytes are lowered before matching.
    const QByteArray head = bytes.left(4096).toLower();
    static const QRegularExpression xmlDeclaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([\\w.:-]+)"));
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([\\w.:-]+)"));
    // Latin-1 gives each byte one character, so the patterns can run before the real encoding is
    // known. From content="text/html; charset=windows-1251" in a <meta>, the second pattern takes
    // "windows-1251"; an XML declaration goes first.
    const QString text = QString::fromLatin1(head);
    QRegularExpressionMatch m = xmlDeclaration.match(text);
    if (!m.hasMatch()) {
        m = meta.match(text);
    }
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

QString decoded(const QByteArray &bytes, const QByteArray &charset)
{
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid()) {
        return QString::fromLatin1(bytes);
    }
    return decoder.decode(bytes);
}

QString nameOf(const xmlNode *node)
{
    if (!node || node->type != XML_ELEMENT_NODE) {
        return {};
    }
    QString name = fromXml(node->name).toLower();
    return name.mid(name.lastIndexOf(u':') + 1); // "dc:title" where a file was read as HTML
}

bool isElement(const xmlNode *node, const char *name)
{
    if (!node || node->type != XML_ELEMENT_NODE || !node->name) {
        return false;
    }
    const char *own = reinterpret_cast<const char *>(node->name);
    // The HTML parser leaves a prefix in the name, so "ncx:text" must be cut to "text" before
    // comparing. Letter case is ignored.
    if (const char *colon = std::strrchr(own, ':')) {
        own = colon + 1;
    }
    return qstricmp(own, name) == 0;
}

namespace {

// Unlike element names, attribute names are compared with their prefix: "type" does not match
// epub:type. The prefix is joined on from the namespace for XML; in a file read as HTML it may
// already be part of the name.
const xmlAttr *findAttribute(const xmlNode *node, const char *name)
{
    if (!node || node->type != XML_ELEMENT_NODE) {
        return nullptr;
    }
    for (const xmlAttr *a = node->properties; a; a = a->next) {
        QByteArray full;
        if (a->ns && a->ns->prefix) {
            full = QByteArray(reinterpret_cast<const char *>(a->ns->prefix)) + ':';
        }
        full += reinterpret_cast<const char *>(a->name);
        if (qstricmp(full.constData(), name) == 0) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

QString attribute(const xmlNode *node, const char *name)
{
    const xmlAttr *a = findAttribute(node, name);
    if (!a) {
        return {};
    }
    QString value;
    // libxml2 can split a value over several child nodes, so they are joined. Absent and empty
    // values both come out empty; hasAttribute tells them apart.
    for (const xmlNode *c = a->children; c; c = c->next) {
        value += fromXml(c->content);
    }
    return value;
}

bool hasAttribute(const xmlNode *node, const char *name)
{
    return findAttribute(node, name) != nullptr;
}

QString textOf(const xmlNode *node)
{
    QString text;
    if (node) {
        gatherText(node, text, false, 0);
    }
    return text.simplified();
}

xmlNode *findElement(xmlNode *from, const std::function<bool(const xmlNode *)> &match)
{
    if (!from) {
        return nullptr;
    }
    // findFrom looks at descendants only, so the starting element is tested here.
    if (from->type == XML_ELEMENT_NODE && match(from)) {
        return from;
    }
    return findFrom(from, match, true, 0);
}

xmlNode *findContents(xmlNode *root, const QString &selector)
{
    if (!root) {
        return nullptr;
    }
    xmlNode *body = findElement(root, [](const xmlNode *n) { return isElement(n, "body"); });
    xmlNode *from = body ? body : root;
    std::function<bool(const xmlNode *)> match;
    if (selector.isEmpty()) {
        match = [](const xmlNode *n) {
            // This is a loose substring test that even a class "stock" passes, hence the check for
            // links on the candidates below.
            return attribute(n, "id").contains(QLatin1String("toc"), Qt::CaseInsensitive)
                || attribute(n, "class").contains(QLatin1String("toc"), Qt::CaseInsensitive);
        };
    } else {
        static const QRegularExpression simple(QStringLiteral("^([A-Za-z][A-Za-z0-9-]*)?(?:([#.])([^\\s#.]+))?$"));
        const QRegularExpressionMatch m = simple.match(selector.trimmed());
        // Each part of the pattern is optional, so it also matches blank text, which the second
        // test refuses. "div.toc" gives tag "div", kind "." and name "toc"; "ul li" does not match
        // at all.
        if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(3).isEmpty())) {
            throw ManualError { QStringLiteral("%1: not a selector this import reads (\"#id\", \".class\", \"tag\", "
                                               "\"tag.class\" or \"tag#id\")")
                                    .arg(selector) };
        }
        const QString tag = m.captured(1).toLower();
        const QString kind = m.captured(2);
        const QString name = m.captured(3);
        match = [tag, kind, name](const xmlNode *n) {
            // Tags are compared in lower case, but ids and class names must match exactly. A class
            // attribute is split at spaces, so ".toc" does not match "toc-list".
            if (!tag.isEmpty() && nameOf(n) != tag) {
                return false;
            }
            if (kind == QLatin1String("#")) {
                return attribute(n, "id") == name;
            }
            if (kind == QLatin1String(".")) {
                return attribute(n, "class").split(u' ', Qt::SkipEmptyParts).contains(name);
            }
            return true;
        };
    }
    QList<xmlNode *> candidates;
    // findAll leaves out its starting node, so it starts at the parent to let <body> or the root
    // match as well.
    findAll(from->parent ? from->parent : from, match, candidates, 0);
    // A selector given by the caller is taken at its word: its first match is returned without
    // looking for links in it.
    if (!selector.isEmpty()) {
        return candidates.isEmpty() ? nullptr : candidates.first();
    }
    // The first that holds a list of links: an anchor named "toc" holds none.
    for (xmlNode *candidate : std::as_const(candidates)) {
        if (findFrom(
                candidate,
                [](const xmlNode *n) {
                    return isListElement(n)
                        && findFrom(
                               const_cast<xmlNode *>(n), [](const xmlNode *a) { return isElement(a, "a"); }, true, 0);
                },
                true, 0)
            || isListElement(candidate)) {
            return candidate;
        }
    }
    // No such element: the first list of links in the page.
    return findFrom(
        from,
        [](const xmlNode *n) {
            return isListElement(n)
                && findFrom(
                       const_cast<xmlNode *>(n), [](const xmlNode *a) { return isElement(a, "a"); }, true, 0);
        },
        true, 0);
}

QString titleOf(xmlNode *root)
{
    if (const xmlNode *title = findElement(root, [](const xmlNode *n) { return isElement(n, "title"); })) {
        if (const QString text = textOf(title); !text.isEmpty()) {
            return text;
        }
    }
    // The first heading in document order wins whatever its level, so an <h3> ahead of an <h1> is
    // taken.
    const xmlNode *heading = findElement(root, [](const xmlNode *n) {
        const QString name = nameOf(n);
        return name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6';
    });
    return textOf(heading);
}

QList<ManualEntry> listEntries(xmlNode *holder, const ListReading &reading)
{
    QList<ManualEntry> entries;
    if (holder) {
        // Starts with element() and not collect(), so that `holder` may itself be the list. The
        // limits, report and entryCount pointers are used without a null test and must be set.
        ListReader(reading).element(holder, entries, 0, 0);
    }
    return entries;
}

} // namespace zorvo::manualhtml
