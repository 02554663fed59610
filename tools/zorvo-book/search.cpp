/*
 * Serves the index and search commands over one shared path: the book argument is resolved to a
 * file, the book is loaded for its tree, and the tree's pages go through the index's update before
 * anything is printed. The index command then reports the update's counts and the index file; the
 * search command runs its query and prints one line of three tab-separated fields for each hit. A
 * failed step writes an error line to io.err and ends the command with ExitBadInput.
 */
#include "search.h"

#include "book/book.h"
#include "book/bookfile.h"
#include "quiz/testrecords.h"
#include "search/searchindex.h"
#include "search/searchquery.h"

#include <QFileInfo>

namespace zorvo::booktool {

namespace {

const QString BookFile = QStringLiteral("bookconfig.ful");

// A book named by its file or by the folder that holds it.
QString bookFileOf(const QString &argument)
{
    const QFileInfo info(argument);
    // A path that does not exist is not a directory, so it passes as a file name and is left for
    // loadBook to turn down.
    return info.isDir() ? info.absoluteFilePath() + QLatin1Char('/') + BookFile : info.absoluteFilePath();
}

// One field of a result line: tabs, line breaks and backslashes escaped.
QString field(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The backslash is doubled so that the escapes stay unambiguous: a real tab becomes \t,
        // while a caption holding a backslash and a t becomes \\t.
        if (c == u'\\') {
            out += QLatin1String("\\\\");
        } else if (c == u'\t') {
            out += QLatin1String("\\t");
        } else if (c == u'\n') {
            out += QLatin1String("\\n");
        } else if (c == u'\r') {
            out += QLatin1String("\\r");
        } else if (c != QChar(search::MatchStart) && c != QChar(search::MatchEnd)) {
            // The match marks fall through to no branch and are dropped, so a snippet comes out as
            // plain text.
            out += c;
        }
    }
    return out;
}

// Opens the book's index and brings it up to date; false after an error line.
bool upToDate(const QString &argument, std::unique_ptr<search::SearchIndex> &index,
              search::SearchIndex::UpdateResult &result, const ToolIo &io)
{
    const QString bookFile = bookFileOf(argument);
    Book book;
    TestPackage package;
    QString error;
    switch (loadBook(book, package, bookFile, &error)) {
    case BookLoadResult::Loaded:
        break;
    case BookLoadResult::Empty:
        io.err(QStringLiteral("error: %1 is empty").arg(bookFile));
        return false;
    case BookLoadResult::Damaged:
        io.err(QStringLiteral("error: %1 is not a sound book file").arg(bookFile));
        return false;
    case BookLoadResult::Unreadable:
        io.err(QStringLiteral("error: ") + (error.isEmpty() ? bookFile : error));
        return false;
    }
    const QString folder = QFileInfo(bookFile).absolutePath();
    index = std::make_unique<search::SearchIndex>(search::indexFileFor(bookFile), folder, bookFile);
    if (!index->open()) {
        io.err(QStringLiteral("error: the index %1 cannot be opened: %2").arg(index->indexFile(), index->lastError()));
        return false;
    }
    // This runs for a search too, so that hits come from the tree as just loaded.
    result = index->update(search::treePages(book.tree));
    if (!result.ok) {
        io.err(QStringLiteral("error: the index %1 cannot be written: %2").arg(index->indexFile(), index->lastError()));
        return false;
    }
    return true;
}

} // namespace

int runSearchCommand(const QStringList &arguments, const ToolIo &io, const QString &usage)
{
    const QString command = arguments.value(0);
    const bool isIndex = command == u"index";
    // The counts include the command's own name: index BOOK is 2, and the shortest search, with a
    // one-word query, is 3.
    if ((isIndex && arguments.size() != 2) || (!isIndex && arguments.size() < 3)) {
        io.err(isIndex ? QStringLiteral("zorvo-book: index takes one book")
                       : QStringLiteral("zorvo-book: search takes a book and a query"));
        io.err(usage);
        return ExitBadInput;
    }
    std::unique_ptr<search::SearchIndex> index;
    search::SearchIndex::UpdateResult result;
    if (!upToDate(arguments[1], index, result, io)) {
        return ExitBadInput;
    }
    if (isIndex) {
        io.out(
            QStringLiteral("%1 pages: %2 indexed, %3 unchanged, %4 removed%5")
                .arg(index->pageCount())
                .arg(result.indexed)
                .arg(result.unchanged)
                .arg(result.removed)
                .arg(index->wasRebuilt() ? QStringLiteral(" (a damaged or foreign index was made anew)") : QString()));
        io.out(index->indexFile());
        return ExitOk;
    }
    // The words after the book form one query, so search B red fox looks for "red fox" without
    // shell quotes. No hits print nothing and still end in ExitOk.
    const search::SearchQuery query = search::SearchQuery::parse(arguments.mid(2).join(QLatin1Char(' ')));
    for (const search::SearchHit &hit : index->search(query)) {
        io.out(field(hit.caption) + QLatin1Char('\t') + field(hit.path) + QLatin1Char('\t') + field(hit.snippet));
    }
    return ExitOk;
}

} // namespace zorvo::booktool
