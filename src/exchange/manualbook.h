#pragma once

#include "book/bookrecords.h"
#include "manual.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// A manual made a book: its files copied into the book's folder, keeping
// their relative paths, and its contents made tree records. A path that the
// records cannot hold (longer than a record's 255 Windows-1251 bytes with its
// fragment, or with characters Windows-1251 lacks) gives its file a new name,
// and the links to it in the manual's pages are rewritten.

namespace zorvo {

// Writes files into a folder all or none: a file that would replace one
// already there is written beside it and takes its place at commit();
// without a commit, everything written is taken away again, and the
// folders made for it.
class BookFolderWriter {
public:
    explicit BookFolderWriter(const QString &folder);
    ~BookFolderWriter();
    Q_DISABLE_COPY_MOVE(BookFolderWriter)

    // `path` is relative to the folder, with "/" between its folders.
    void write(const QString &path, const QByteArray &bytes);
    // Puts every file written beside another in its place; a file that
    // cannot be is named in the ManualError thrown once all were tried.
    void commit();
    void rollBack();

private:
    void makeFolder(const QString &relative);

    QString m_folder; // with a trailing "/"
    QStringList m_created; // files new to the folder
    QList<std::pair<QString, QString>> m_replacing; // written beside, then put in place
    QStringList m_folders; // folders made, outermost first
    QHash<QString, bool> m_known; // folders known to exist
    bool m_done = false;
};

class ManualImport {
public:
    // The files go into bookDir/subfolder (subfolder "" or ending in "/").
    ManualImport(Manual &manual, const QString &bookDir, const QString &subfolder = QString());
    ~ManualImport();
    Q_DISABLE_COPY_MOVE(ManualImport)

    // Copies the files and makes the tree; refuses (ManualError) a file past
    // the limits, rolling back what it wrote.
    void run(const ImportLimits &limits);
    // The written files take their places.
    void commit();

    // The manual's records: the root, whose page is the start page, then its
    // items in display order.
    const TreeItems &tree() const { return m_tree; }
    int itemCount() const { return m_items; }
    const ImportReport &report() const { return m_manual.report; }
    QString title() const { return m_manual.title; }

private:
    void resolveTargets();
    void place();
    QByteArray rewritten(const QString &path, const QByteArray &bytes) const;
    void makeTree();

    Manual &m_manual;
    QString m_subfolder;
    QString m_bookDir; // absolute, with a trailing "/"
    std::unique_ptr<BookFolderWriter> m_writer;
    QStringList m_paths; // the files to copy
    QHash<QString, QString> m_byFoldedPath; // case-folded path -> path, for links that differ in case
    QHash<QString, QString> m_placed; // path in the manual -> path in the book's folder (subfolder included)
    bool m_anyMoved = false;
    QSet<QByteArray> m_movedNames; // the names of the files that moved, as links may write them

    TreeItems m_tree;
    int m_items = 0;
};

// The page field of a record for a file of the book's folder and a
// fragment: fragment characters that Windows-1251 lacks are percent-encoded.
QString manualPageField(const QString &path, const QString &fragment, bool hasFragment);

// A caption as a record holds it: Windows-1251, at most 255 bytes, cut at a
// character with "…"; characters without a byte become "?" and are added
// to `missing`.
ShortString manualCaption(const QString &caption, QString &missing);

// A subfolder of the book's folder into which the manual's files go without
// replacing any file there: "" when none of them is there yet, else `name`,
// "name-2", ... ending in "/".
QString freeManualFolder(const Manual &manual, const QString &bookDir, const QString &name);

// The manual's records as one item captioned `caption`, whose page is the
// start page and whose sub-items are the manual's items, in display order.
TreeItems manualAsItem(const TreeItems &manual, const QString &caption);
// Appends the records of an item (as manualAsItem gives) to the book's tree
// as the last sub-item of record `parent`, or at the end of the top level
// when parent is the root or -1. Returns the item's index.
int addManualItem(TreeItems &book, int parent, const TreeItems &item);

} // namespace zorvo
