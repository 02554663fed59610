#pragma once

#include "book/bookrecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// The full-text index of a book: every page the tree names and every page
// those pages link to inside the book's folder, with the items' captions,
// in an SQLite FTS5 table whose tokenizer reduces words to their stems. The
// index is a cache in the user's cache folder, one file per book file; it is
// brought up to date from the pages' sizes and times, and a file that is
// damaged or was made for another book is started anew, never trusted.

namespace zorvo::search {

class SearchQuery;
class Stemmer;

// A page the tree names, relative to the book's folder ("pages/ch1.html"),
// and the captions of the items that name it, in tree order.
struct BookPage {
    QString path;
    QStringList captions;
};

// The pages of the tree's items, each once, in record order. Pages outside
// the book's folder, web addresses and empty pages are left out; anchors
// and queries are cut off.
QList<BookPage> treePages(const TreeItems &items);
// A page field or a link as a path inside the book's folder, "/"-separated
// and cleaned; empty when it leads out of the folder or is no file.
QString bookRelativePath(const QString &page, const QString &fromPage = QString());

// Where the index of a book file lives: the user's cache folder, a name
// made from the book file's absolute path.
QString indexFileFor(const QString &bookFile);

// Marks around the matched words in a snippet.
inline constexpr char16_t MatchStart = u'\x02';
inline constexpr char16_t MatchEnd = u'\x03';

struct SearchHit {
    QString path; // relative to the book's folder
    QString caption; // the first item's caption, or the page's title
    QString snippet; // text around the matches, marked with MatchStart / MatchEnd
};

class SearchIndex {
public:
    // Bumped whenever the tables or the tokenizer change what they hold.
    static constexpr int FormatVersion = 1;
    static constexpr qint64 MaxPageBytes = 32 * 1024 * 1024;
    static constexpr int MaxPages = 200000;

    struct UpdateResult {
        int indexed = 0; // pages read and indexed again
        int removed = 0;
        int unchanged = 0;
        bool cancelled = false;
        bool ok = true;
        bool changed() const { return indexed > 0 || removed > 0; }
    };
    // Pages done and pages known so far (the count grows as links are found).
    using Progress = std::function<void(int done, int total)>;

    SearchIndex(const QString &indexFile, const QString &bookFolder, const QString &bookFile);
    ~SearchIndex();
    SearchIndex(const SearchIndex &) = delete;
    SearchIndex &operator=(const SearchIndex &) = delete;

    // Opens the index for updating; a damaged, foreign or older file is
    // removed and made anew (wasRebuilt() then says so).
    bool open();
    // Opens an index that open() has prepared, for searching only.
    bool openForSearch();
    bool isOpen() const;
    bool wasRebuilt() const { return m_rebuilt; }
    QString lastError() const { return m_error; }
    QString indexFile() const { return m_file; }

    UpdateResult update(const QList<BookPage> &treePages, const Progress &progress = {},
                        const std::atomic<bool> *cancel = nullptr);

    // The best pages first, each with a snippet around its matches. The
    // start of a word (a trailing *) is looked for as long as the book has
    // words that begin so, else cut back towards its stem: "сетевы*" finds
    // "сетевой", and "сетев*" does not find "сеть".
    QList<SearchHit> search(const SearchQuery &query, int limit = 50);
    // The words of a page that the query matches, folded ("маршрутизаторы",
    // "маршрутизатора"), for highlighting them where the page is shown.
    QStringList matchedWords(const SearchQuery &query, const QString &path);
    int pageCount();

private:
    class Updater;

    bool connect();
    void disconnect();
    void removeFiles();
    bool trusted();
    bool createSchema();
    bool fail(const QString &message);
    QString matchExpression(const SearchQuery &query);
    QString startOf(const QString &word);

    QString m_file;
    QString m_folder; // with a trailing "/"
    QString m_canonicalFolder;
    QString m_bookFile;
    QString m_connection;
    QString m_error;
    bool m_rebuilt = false;
    std::unique_ptr<Stemmer> m_stemmer;
};

} // namespace zorvo::search
