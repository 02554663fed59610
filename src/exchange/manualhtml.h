#pragma once

#include "manual.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// The manuals' HTML and XML files read into a tree of elements (libxml2,
// which takes the tag soup of help files and documentation generators as a
// browser does), and what the importers look for in them: the element that
// holds the contents, the nested lists of links in it, the title.

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace zorvo::manualhtml {

class Document {
public:
    // HTML in the character set the page declares, else in `fallback`.
    static Document html(const QByteArray &bytes, const QByteArray &fallback);
    // XML (a package file, a navigation document, an NCX); a file that is not
    // well formed is read as HTML.
    static Document xml(const QByteArray &bytes);

    bool isNull() const { return !m_doc; }
    xmlNode *root() const;

private:
    struct Free {
        void operator()(xmlDoc *doc) const;
    };
    std::unique_ptr<xmlDoc, Free> m_doc;
};

// The character set a page or contents file names in its first bytes
// (<meta charset>, http-equiv, <?xml encoding?>); empty when none.
QByteArray declaredCharset(const QByteArray &bytes);
// Text in a named character set; Latin-1 for a name not known.
QString decoded(const QByteArray &bytes, const QByteArray &charset);

// An element's name without its prefix, in lower case; empty for text.
QString nameOf(const xmlNode *node);
bool isElement(const xmlNode *node, const char *name);
// The attribute's value ("epub:type" matches a prefixed attribute too); empty when absent.
QString attribute(const xmlNode *node, const char *name);
bool hasAttribute(const xmlNode *node, const char *name);
// The text under the element, its white space made single spaces.
QString textOf(const xmlNode *node);
// The first element in document order that satisfies `match`.
xmlNode *findElement(xmlNode *from, const std::function<bool(const xmlNode *)> &match);
// The first element the selector names ("#id", ".class", "tag", "tag.class",
// "tag#id"); with an empty selector the first whose id or class holds "toc".
xmlNode *findContents(xmlNode *root, const QString &selector);
// The page's <title>, else its first heading.
QString titleOf(xmlNode *root);

// Reads the nested lists under `holder` into entries: every <li> of a <ul>
// or <ol>, every <dt> of a <dl> (its <dd> holding the sub-list), with the
// caption and the link of its first <a href>; elements around the lists are
// passed through. Links are resolved from `page`; a link that leaves the
// manual's folder drops its entry (its sub-entries take its place) with a
// line in the report.
struct ListReading {
    QString page;
    const ImportLimits *limits = nullptr;
    ImportReport *report = nullptr;
    int *entryCount = nullptr; // entries read so far, every level, against the limit
};
QList<ManualEntry> listEntries(xmlNode *holder, const ListReading &reading);

} // namespace zorvo::manualhtml
