/*
 * Keeps the words of a book's pages in an SQLite file and answers searches from it. open() takes
 * over an existing file if it passes the checks and otherwise makes a new one; openForSearch()
 * only joins a file already there. update() compares the stored sizes and times with the files,
 * reads changed pages on pool threads and writes them on the calling thread. Each page has a row
 * in "pages" and one in "content", tied by the same number, and the two are written and removed
 * together. A Qt connection belongs to the thread that made it, so an object is opened and used on
 * one thread.
 */
#include "searchindex.h"

#include "htmltext.h"
#include "searchquery.h"
#include "stemtokenizer.h"
#include "wordfold.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <memory>

namespace zorvo::search {

namespace {

// Searches made while the index is built see what is done this often.
constexpr qint64 CommitEveryMs = 2000;
// How far the reading of pages runs ahead of storing them.
constexpr std::size_t MaxPagesAhead = 32;
// Bounds the memory as MaxPagesAhead bounds the count: without it, 32 very large pages could wait
// to be stored at once.
constexpr qint64 MaxBytesAhead = 64 * 1024 * 1024;
// Written into each index and compared on opening. An index with another value is made anew, so a
// change in how words are split or stemmed needs a new value here.
const QString TokenizerVersion = QStringLiteral("stem-ru-en-1");

bool isIndexable(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"html" || suffix == u"htm" || suffix == u"xhtml" || suffix == u"shtml" || suffix == u"txt";
}

// Qt keeps connections by name for the whole process, so each needs a name of its own; the counter
// is atomic because objects on several threads may ask at once.
QString connectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("zorvo-search-%1").arg(++counter);
}

bool exec(QSqlQuery &q, const QString &sql)
{
    return q.exec(sql);
}

// The words inside the marks of a highlighted text.
void collectMarked(const QString &text, QSet<QString> &words)
{
    // Relies on the queries below marking with char(2) and char(3), which have to equal MatchStart
    // and MatchEnd.
    qsizetype at = 0;
    while ((at = text.indexOf(QChar(MatchStart), at)) >= 0) {
        const qsizetype end = text.indexOf(QChar(MatchEnd), at + 1);
        if (end < 0) {
            break;
        }
        const QByteArray span = text.mid(at + 1, end - at - 1).toUtf8();
        // One marked span can hold several words, as when a phrase matched, so it is split again.
        // The words are kept folded, so "Book" and "book" count once.
        forEachWord(std::string_view(span.constData(), std::size_t(span.size())),
                    [&](std::size_t, std::size_t, std::string_view folded) {
                        words.insert(QString::fromUtf8(folded.data(), qsizetype(folded.size())));
                    });
        at = end + 1;
    }
}

int readerThreads()
{
    // Leaves one core for the thread that stores: 8 cores give 3 readers, 2 give 1, and a single
    // core still gives 1.
    return std::clamp(QThread::idealThreadCount() - 1, 1, 3);
}

// A page as the index stores it, read and taken apart.
struct ReadPage {
    // The tree's captions, one a line; without them the page's title, and without that the file's
    // name.
    QString caption;
    QString text;
    QStringList links; // paths inside the folder
};

// Runs on a pool thread and so works from its arguments alone. A page that is too large or can't
// be opened still gets its caption and an empty text, and can be found by the caption.
ReadPage readPage(const QString &file, const QString &path, const QString &treeCaption, qint64 size)
{
    PageText text;
    if (size <= SearchIndex::MaxPageBytes) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            // The size was taken earlier and the file may have grown since, so the reading is
            // bounded as well.
            const QByteArray bytes = f.read(SearchIndex::MaxPageBytes);
            if (QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
                text.text = decodePage(bytes);
            } else {
                text = extractPageText(bytes);
            }
        }
    }
    ReadPage page;
    page.caption = treeCaption;
    if (page.caption.isEmpty()) {
        page.caption = text.title.isEmpty() ? QFileInfo(path).completeBaseName() : text.title;
    }
    for (const QString &link : std::as_const(text.links)) {
        const QString linked = bookRelativePath(link, path);
        if (!linked.isEmpty() && isIndexable(linked) && !page.links.contains(linked)) {
            page.links.append(linked);
        }
    }
    page.text = std::move(text.text);
    return page;
}

} // namespace

// A null fromPage marks a page field of the tree; otherwise the text is a link on that page. From
// "ch1/x.htm" the link "../img/a%20b.htm#top" becomes "ch1/../img/a b.htm" and then "img/a b.htm".
// An empty result means that it names nothing inside the folder.
QString bookRelativePath(const QString &page, const QString &fromPage)
{
    QString path = page.trimmed();
    if (path.isEmpty()) {
        return {};
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // Only a colon before the first slash counts, so "mailto:x" and "C:/x" are refused while
    // "a/b:c" is kept.
    if (colon > 0 && (slash < 0 || colon < slash)) {
        return {}; // a web address, mail, script, or a drive letter
    }
    // Cut before the percent signs are decoded: in "a%23b.htm" the "#" belongs to the file's name
    // and has to survive.
    for (QChar cut : { QLatin1Char('#'), QLatin1Char('?') }) {
        const qsizetype at = path.indexOf(cut);
        if (at >= 0) {
            path.truncate(at);
        }
    }
    if (!fromPage.isNull()) {
        path = QUrl::fromPercentEncoding(path.toUtf8()); // links are written as URLs, page fields as paths
    }
    // A link such as "#top", which stays on its own page, is empty by now and is refused here.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) {
        return {};
    }
    if (!fromPage.isEmpty()) {
        const qsizetype dir = fromPage.lastIndexOf(QLatin1Char('/'));
        if (dir >= 0) {
            path = fromPage.left(dir + 1) + path;
        }
    }
    path = QDir::cleanPath(path);
    // cleanPath() leaves ".." at the front only when the path climbs out of the folder. This looks
    // at the text alone; links in the file system are resolved in lookAhead().
    if (path == u"." || path == u".." || path.startsWith(QLatin1String("../"))) {
        return {};
    }
    return path;
}

QList<BookPage> treePages(const TreeItems &items)
{
    QList<BookPage> pages;
    // Holds places in the list, not pointers, because the list may move as it grows.
    QHash<QString, qsizetype> byPath;
    for (const TreeItem &item : items) {
        if (item.kind == KindContainer || item.page.isEmpty()) {
            continue;
        }
        const QString path = bookRelativePath(item.page.text());
        if (path.isEmpty()) {
            continue;
        }
        const auto it = byPath.constFind(path);
        const QString caption = item.caption.text();
        // Items that lead to different spots of one page become one entry: "a.htm#1" named "A" and
        // "a.htm#2" named "B" give "a.htm" with both captions.
        if (it != byPath.constEnd()) {
            if (!caption.isEmpty()) {
                pages[*it].captions.append(caption);
            }
            continue;
        }
        byPath.insert(path, pages.size());
        pages.append({ path, caption.isEmpty() ? QStringList() : QStringList { caption } });
    }
    return pages;
}

QString indexFileFor(const QString &bookFile)
{
    const QString absolute = QFileInfo(bookFile).absoluteFilePath();
    // Turns a path of any length into a file name of 40 hex digits. The same book in another
    // folder gets another index.
    const QByteArray key = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/zorvo/search/")
        + QString::fromLatin1(key) + QStringLiteral(".sqlite");
}

SearchIndex::SearchIndex(const QString &indexFile, const QString &bookFolder, const QString &bookFile)
    : m_file(indexFile)
    , m_folder(QDir(bookFolder).absolutePath() + QLatin1Char('/'))
    , m_canonicalFolder(QFileInfo(bookFolder).canonicalFilePath())
    , m_bookFile(QFileInfo(bookFile).absoluteFilePath())
{
}

SearchIndex::~SearchIndex()
{
    disconnect();
}

// Finds the longest beginning of the word, no shorter than its stem, that some word of the index
// begins with. If the stem of "walked" is "walk", it tries "walked", "walke" and "walk". If the
// stem changes letters of the word, only the whole word is tried before falling back on the stem.
// A single letter is never tried and comes back as it is.
QString SearchIndex::startOf(const QString &word)
{
    constexpr qsizetype Shortest = 2; // a single letter would gather half the book
    if (!m_stemmer) {
        m_stemmer = std::make_unique<Stemmer>();
    }
    const QString stem = m_stemmer->stem(word);
    const qsizetype stop = word.startsWith(stem) ? std::max(stem.size(), Shortest) : word.size();
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    // In sorted order the words that begin with a text come right after it, so the first term not
    // below it shows whether there are any.
    q.prepare(QStringLiteral("SELECT term FROM temp.terms WHERE term >= ? ORDER BY term LIMIT 1"));
    for (qsizetype length = word.size(); length >= stop; --length) {
        const QString start = word.left(length);
        q.addBindValue(start);
        if (q.exec() && q.next() && q.value(0).toString().startsWith(start)) {
            return start;
        }
    }
    return word.startsWith(stem) ? word : stem;
}

QString SearchIndex::matchExpression(const SearchQuery &query)
{
    return query.matchExpression([this](const QString &word) { return startOf(word); });
}

bool SearchIndex::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool SearchIndex::isOpen() const
{
    // The false keeps Qt from opening a closed connection just because it was asked about.
    return !m_connection.isEmpty() && QSqlDatabase::database(m_connection, false).isOpen();
}

bool SearchIndex::connect()
{
    disconnect();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        return fail(QStringLiteral("Qt's SQLite driver is not installed"));
    }
    m_connection = connectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_file);
    // Another connection may hold the file's lock while it writes; this one then waits up to five
    // seconds instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        return fail(db.lastError().text());
    }
    QString error;
    // SQLite knows a tokenizer per connection, so it is registered on each one before the content
    // table is used.
    if (!registerStemTokenizer(db, &error)) {
        return fail(error);
    }
    // The words of the index, for the starts of words a query asks for.
    QSqlQuery q(db);
    // Lists each term once, however many pages hold it. It lives in the connection's temp space,
    // so the index file itself isn't changed.
    q.exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.terms USING fts5vocab(main, 'content', 'row')"));
    return true;
}

void SearchIndex::disconnect()
{
    if (m_connection.isEmpty()) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

void SearchIndex::removeFiles()
{
    // SQLite's side files go too, since a leftover journal could be applied to a new file of the
    // same name.
    for (const QString &suffix :
         { QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal") }) {
        QFile::remove(m_file + suffix);
    }
}

bool SearchIndex::trusted()
{
    // Any failure here makes open() throw the file away and build it again, which costs time but
    // no data of the user's.
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!exec(q, QStringLiteral("PRAGMA quick_check")) || !q.next() || q.value(0).toString() != u"ok") {
        return false;
    }
    QHash<QString, QString> meta;
    if (!exec(q, QStringLiteral("SELECT key, value FROM meta"))) {
        return false;
    }
    while (q.next()) {
        meta.insert(q.value(0).toString(), q.value(1).toString());
    }
    // The stored path of the book is compared as well, so an index file given for another book is
    // not taken over.
    if (meta.value(QStringLiteral("format")) != QString::number(FormatVersion)
        || meta.value(QStringLiteral("tokenizer")) != TokenizerVersion
        || meta.value(QStringLiteral("book")) != m_bookFile) {
        return false;
    }
    // The tables answer as this program made them.
    return exec(q, QStringLiteral("SELECT id, path, size, mtime, caption, named, links FROM pages LIMIT 1"))
        && exec(q, QStringLiteral("SELECT rowid, caption, body FROM content LIMIT 1"));
}

bool SearchIndex::createSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery q(db);
    // Run in this order, outside a transaction, because SQLite can't switch to WAL inside one.
    // With WAL, searches can read while an update writes. The tables are created without IF NOT
    // EXISTS: if something is already there this fails, and open() starts over with a fresh file.
    const QStringList statements = {
        QStringLiteral("PRAGMA journal_mode=WAL"),
        QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)"),
        QStringLiteral("CREATE TABLE pages(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, size INTEGER, "
                       "mtime INTEGER, caption TEXT, named INTEGER, links TEXT)"),
        QStringLiteral("CREATE VIRTUAL TABLE content USING fts5(caption, body, tokenize='%1')")
            .arg(QLatin1String(StemTokenizerName)),
        // A word in an item's caption weighs as much as eight in its page.
        QStringLiteral("INSERT INTO content(content, rank) VALUES('rank', 'bm25(8.0, 1.0)')"),
    };
    for (const QString &sql : statements) {
        if (!exec(q, sql)) {
            return fail(q.lastError().text());
        }
    }
    q.prepare(QStringLiteral("INSERT INTO meta(key, value) VALUES(?, ?)"));
    const std::pair<QString, QString> meta[] = {
        { QStringLiteral("format"), QString::number(FormatVersion) },
        { QStringLiteral("tokenizer"), TokenizerVersion },
        { QStringLiteral("book"), m_bookFile },
    };
    for (const auto &[key, value] : meta) {
        q.addBindValue(key);
        q.addBindValue(value);
        if (!q.exec()) {
            return fail(q.lastError().text());
        }
    }
    return true;
}

bool SearchIndex::open()
{
    m_rebuilt = false;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // A damaged file is removed and replaced within the first round, which returns true with
    // m_rebuilt set. The second round is for the case that making the new file failed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (QFileInfo::exists(m_file)) {
            if (connect() && trusted()) {
                QSqlQuery q(QSqlDatabase::database(m_connection));
                exec(q, QStringLiteral("PRAGMA journal_mode=WAL"));
                // Under WAL this setting may lose the last commits in a power cut but doesn't
                // damage the file. SQLite doesn't store it, so it is set again for each
                // connection.
                exec(q, QStringLiteral("PRAGMA synchronous=NORMAL"));
                return true;
            }
            disconnect();
            removeFiles();
            m_rebuilt = true;
        }
        if (connect() && createSchema()) {
            QSqlQuery q(QSqlDatabase::database(m_connection));
            exec(q, QStringLiteral("PRAGMA synchronous=NORMAL"));
            return true;
        }
        disconnect();
        removeFiles();
    }
    return false;
}

bool SearchIndex::openForSearch()
{
    // Checked first because opening a missing file would create an empty one.
    if (!QFileInfo::exists(m_file)) {
        return fail(QStringLiteral("the index has not been made yet"));
    }
    if (!connect()) {
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Opening alone proves little, since SQLite reads the file late; a query shows that it is a
    // database with the expected table.
    if (!exec(q, QStringLiteral("SELECT count(*) FROM pages"))) {
        fail(q.lastError().text());
        disconnect();
        return false;
    }
    return true;
}

int SearchIndex::pageCount()
{
    if (!isOpen()) {
        return 0;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection));
    return exec(q, QStringLiteral("SELECT count(*) FROM pages")) && q.next() ? q.value(0).toInt() : 0;
}

// One bringing up to date of the index: what it holds is read, the pages
// to look at are queued (the tree's first, then those they link to), each
// is kept, read again or found gone, and the transaction is committed as it
// goes so that searches see the pages done so far.
class SearchIndex::Updater {
public:
    Updater(SearchIndex &index, const SearchIndex::Progress &progress, const std::atomic<bool> *cancel)
        : m_index(index)
        , m_db(QSqlDatabase::database(index.m_connection))
        , m_progress(progress)
        , m_cancel(cancel)
    {
        m_readers.setMaxThreadCount(readerThreads());
        // The readers take the priority of the calling thread, so an update put on a low-priority
        // thread stays in the background as a whole.
        m_readers.setThreadPriority(QThread::currentThread()->priority());
    }

    UpdateResult run(const QList<BookPage> &treePages)
    {
        if (!readStored()) {
            m_result.ok = false;
            return m_result;
        }
        queueTreePages(treePages);
        prepareStatements();
        // If no transaction can be begun, the update goes on and each statement commits by itself.
        bool inTransaction = m_db.transaction();
        QElapsedTimer sinceCommit;
        sinceCommit.start();
        bool ok = true;
        while (ok) {
            if (cancelled()) {
                m_result.cancelled = true;
                break;
            }
            if (m_progress) {
                // The total can rise from call to call, because stored pages add the pages they
                // link to.
                m_progress(m_done, int(m_queue.size()));
            }
            lookAhead();
            if (m_reading.empty()) {
                // Every page looked at, or stopped while looking: then the
                // pages not looked at are not taken for gone.
                m_result.cancelled = m_next < m_queue.size();
                break;
            }
            ok = storeNext();
            if (ok && inTransaction && sinceCommit.hasExpired(CommitEveryMs)) {
                ok = m_db.commit();
                inTransaction = ok && m_db.transaction();
                sinceCommit.restart();
            }
        }
        m_readers.clear(); // pages not begun are not read when stopping early
        m_readers.waitForDone();
        // After an early stop, pages not reached yet look the same as pages that are gone, so
        // nothing is removed then.
        if (ok && !m_result.cancelled) {
            ok = removeGone();
        }
        if (inTransaction) {
            // A cancelled update still commits, so the next one finds those pages unchanged. An
            // error takes back only what was done since the last commit, and the last "&& ok"
            // keeps it an error even when the rollback succeeds.
            ok = (ok ? m_db.commit() : m_db.rollback()) && ok;
        }
        if (m_progress && ok) {
            m_progress(int(m_queue.size()), int(m_queue.size()));
        }
        m_result.ok = ok;
        return m_result;
    }

private:
    // A page as the index holds it.
    struct Stored {
        qint64 id;
        qint64 size;
        qint64 mtime;
        QString caption;
        // True for a page that an item of the tree leads to, false for one reached only by links.
        bool named;
        QStringList links;
    };
    // A page to look at.
    struct Pending {
        QString path;
        QString caption; // the tree's captions, one a line; empty for a linked page
        bool named;
    };
    // A page being read on another thread.
    struct Reading {
        Pending page;
        qint64 size;
        qint64 mtime;
        qint64 oldId; // 0: the page is new
        std::future<ReadPage> read;
    };

    bool cancelled() const { return m_cancel && m_cancel->load(); }

    bool readStored()
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!exec(q, QStringLiteral("SELECT id, path, size, mtime, caption, named, links FROM pages"))) {
            return m_index.fail(q.lastError().text());
        }
        while (q.next()) {
            // Splitting an empty string would give one empty path, so a page without links is
            // handled apart.
            const QString links = q.value(6).toString();
            m_stored.insert(q.value(1).toString(),
                            { q.value(0).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                              q.value(4).toString(), q.value(5).toBool(),
                              links.isEmpty() ? QStringList() : links.split(QLatin1Char('\n')) });
        }
        return true;
    }

    void queueTreePages(const QList<BookPage> &treePages)
    {
        for (const BookPage &page : treePages) {
            // Tree pages are queued before any link is followed, so a page that is both in the
            // tree and linked keeps its captions.
            if (!m_seen.contains(page.path) && isIndexable(page.path)) {
                m_seen.insert(page.path);
                m_queue.append({ page.path, page.captions.join(QLatin1Char('\n')), true });
            }
        }
    }

    // Links are kept as paths inside the folder, made from the linking page.
    void follow(const QStringList &links)
    {
        for (const QString &path : links) {
            // MaxPages holds back linked pages only; those of the tree are queued whatever their
            // number.
            if (!m_seen.contains(path) && m_seen.size() < MaxPages) {
                m_seen.insert(path);
                m_queue.append({ path, QString(), false });
            }
        }
    }

    void prepareStatements()
    {
        m_insertPage = QSqlQuery(m_db);
        m_insertPage.prepare(QStringLiteral("INSERT INTO pages(path, size, mtime, caption, named, links) "
                                            "VALUES(?, ?, ?, ?, ?, ?)"));
        m_insertContent = QSqlQuery(m_db);
        m_insertContent.prepare(QStringLiteral("INSERT INTO content(rowid, caption, body) VALUES(?, ?, ?)"));
        m_deletePage = QSqlQuery(m_db);
        m_deletePage.prepare(QStringLiteral("DELETE FROM pages WHERE id = ?"));
        m_deleteContent = QSqlQuery(m_db);
        m_deleteContent.prepare(QStringLiteral("DELETE FROM content WHERE rowid = ?"));
    }

    // Both rows go together: a content row left alone would still match but find no page to join.
    bool removeStored(qint64 id)
    {
        m_deleteContent.addBindValue(id);
        m_deletePage.addBindValue(id);
        return m_deleteContent.exec() && m_deletePage.exec();
    }

    // Pages are read and taken apart on other threads while this one stores
    // the pages before them, a few pages ahead and in the queue's order. A
    // page unchanged since it was stored is kept as it is.
    void lookAhead()
    {
        // With nothing being read, the next page is let in whatever its size; otherwise one above
        // MaxBytesAhead would never get its turn.
        while (m_next < m_queue.size() && m_reading.size() < MaxPagesAhead
               && (m_reading.empty() || m_bytesReading < MaxBytesAhead) && !cancelled()) {
            const Pending page = m_queue[m_next++];
            const QFileInfo info(m_index.m_folder + page.path);
            // Resolves links in the file system and is empty for a missing file. The slash added
            // below keeps a folder "/book" from accepting "/book2/a.htm".
            const QString canonical = info.canonicalFilePath();
            if (!info.isFile() || canonical.isEmpty()
                || !canonical.startsWith(m_index.m_canonicalFolder + QLatin1Char('/'))) {
                ++m_done; // missing, or a link that leads out of the folder
                continue;
            }
            const qint64 size = info.size();
            const qint64 mtime = info.lastModified().toMSecsSinceEpoch();
            const auto old = m_stored.constFind(page.path);
            // Captions are compared only for tree pages: a linked page is queued without one,
            // while its stored caption came from its title or file name.
            if (old != m_stored.constEnd() && old->size == size && old->mtime == mtime && old->named == page.named
                && (!page.named || old->caption == page.caption)) {
                m_kept.insert(page.path);
                ++m_result.unchanged;
                ++m_done;
                // The stored links are followed without opening the file, so pages reached only
                // through an unchanged page are still found.
                follow(old->links);
                continue;
            }
            // A packaged_task can't be copied, but the function given to the pool has to be, hence
            // the shared pointer. The task holds copies of what it needs and touches none of this
            // object's members.
            auto task = std::make_shared<std::packaged_task<ReadPage()>>(
                [file = info.absoluteFilePath(), page, size] { return readPage(file, page.path, page.caption, size); });
            m_reading.push_back({ page, size, mtime, old != m_stored.constEnd() ? old->id : 0, task->get_future() });
            m_bytesReading += size;
            m_readers.start([task] { (*task)(); });
        }
    }

    // Stores the first page read, in place of what was stored for it.
    bool storeNext()
    {
        Reading current = std::move(m_reading.front());
        m_reading.pop_front();
        m_bytesReading -= current.size;
        // Waits for the oldest page even if later ones are done, which keeps the storing in the
        // queue's order.
        const ReadPage read = current.read.get();
        // The old rows have to go first, because the path is UNIQUE and the insert would fail
        // beside them.
        bool ok = current.oldId == 0 || removeStored(current.oldId);
        m_insertPage.addBindValue(current.page.path);
        m_insertPage.addBindValue(current.size);
        m_insertPage.addBindValue(current.mtime);
        m_insertPage.addBindValue(read.caption);
        m_insertPage.addBindValue(current.page.named);
        m_insertPage.addBindValue(read.links.join(QLatin1Char('\n')));
        ok = ok && m_insertPage.exec();
        if (ok) {
            // Gives the content row the number of the page row; the searches join the two by it.
            m_insertContent.addBindValue(m_insertPage.lastInsertId());
            m_insertContent.addBindValue(read.caption);
            m_insertContent.addBindValue(read.text);
            ok = m_insertContent.exec();
        }
        if (!ok) {
            return m_index.fail(
                (m_insertPage.lastError().isValid() ? m_insertPage.lastError() : m_insertContent.lastError()).text());
        }
        m_kept.insert(current.page.path);
        ++m_result.indexed;
        ++m_done;
        // Only now are the links of a new or changed page known, so the queue may grow after
        // lookAhead() had come to its end.
        follow(read.links);
        return true;
    }

    // The pages stored before that no longer belong to the book.
    bool removeGone()
    {
        // Takes out pages whose files are missing and also those whose files are still there but
        // which neither the tree nor a link leads to any more.
        for (auto it = m_stored.constBegin(); it != m_stored.constEnd(); ++it) {
            if (!m_kept.contains(it.key())) {
                if (!removeStored(it->id)) {
                    return false;
                }
                ++m_result.removed;
            }
        }
        return true;
    }

    SearchIndex &m_index;
    QSqlDatabase m_db;
    // Held by reference, so the caller's function has to live until run() returns.
    const SearchIndex::Progress &m_progress;
    const std::atomic<bool> *m_cancel;
    UpdateResult m_result;
    QHash<QString, Stored> m_stored;
    QList<Pending> m_queue;
    // Paths that were ever queued; this is what stops pages linking to each other from going round
    // for ever.
    QSet<QString> m_seen;
    // Paths that have rows after this update. What was stored but is not in here is what
    // removeGone() deletes.
    QSet<QString> m_kept;
    qsizetype m_next = 0; // the first page of the queue not looked at yet
    // Counts the pages finished in any way: stored, unchanged or missing.
    int m_done = 0;
    std::deque<Reading> m_reading;
    qint64 m_bytesReading = 0;
    QThreadPool m_readers;
    QSqlQuery m_insertPage;
    QSqlQuery m_insertContent;
    QSqlQuery m_deletePage;
    QSqlQuery m_deleteContent;
};

SearchIndex::UpdateResult SearchIndex::update(const QList<BookPage> &treePages, const Progress &progress,
                                              const std::atomic<bool> *cancel)
{
    if (!isOpen()) {
        UpdateResult result;
        result.ok = false;
        return result;
    }
    return Updater(*this, progress, cancel).run(treePages);
}

QList<SearchHit> SearchIndex::search(const SearchQuery &query, int limit)
{
    QList<SearchHit> hits;
    if (query.isEmpty() || !isOpen() || limit <= 0) {
        return hits;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    // The inner query picks the best rows and the outer one adds their paths and captions; it
    // sorts again because a join promises no order. A lower rank is a better match, so ascending
    // order puts the best first. The snippet comes from the body, column 1, and holds at most 24
    // tokens.
    q.prepare(QStringLiteral("SELECT pages.path, pages.caption, best.snip FROM "
                             "(SELECT rowid AS id, rank AS r, snippet(content, 1, char(2), char(3), '…', 24) AS snip "
                             " FROM content WHERE content MATCH ? ORDER BY rank LIMIT ?) AS best "
                             "JOIN pages ON pages.id = best.id ORDER BY best.r"));
    q.addBindValue(matchExpression(query));
    q.addBindValue(limit);
    // A failed query gives an empty list just as no match does; the text kept by fail() tells them
    // apart.
    if (!q.exec()) {
        fail(q.lastError().text());
        return hits;
    }
    while (q.next()) {
        const QString captions = q.value(1).toString();
        // A page with several captions stores them one a line, and the hit shows the first: "A"
        // for a page stored with "A" and "B".
        const qsizetype line = captions.indexOf(QLatin1Char('\n'));
        hits.append({ q.value(0).toString(), line < 0 ? captions : captions.left(line), q.value(2).toString() });
    }
    return hits;
}

QStringList SearchIndex::matchedWords(const SearchQuery &query, const QString &path)
{
    if (query.isEmpty() || !isOpen()) {
        return {};
    }
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    // Marks the matches in the whole caption and the whole body. The row number allows one row at
    // most, and a path not in the index gives none, so the list is empty then.
    q.prepare(QStringLiteral("SELECT highlight(content, 0, char(2), char(3)), highlight(content, 1, char(2), char(3)) "
                             "FROM content WHERE content MATCH ? AND rowid = (SELECT id FROM pages WHERE path = ?)"));
    q.addBindValue(matchExpression(query));
    q.addBindValue(path);
    if (!q.exec()) {
        fail(q.lastError().text());
        return {};
    }
    QSet<QString> words;
    while (q.next()) {
        collectMarked(q.value(0).toString(), words);
        collectMarked(q.value(1).toString(), words);
    }
    QStringList list(words.begin(), words.end());
    // A set has no fixed order; sorting gives the same list for the same words.
    list.sort();
    return list;
}

} // namespace zorvo::search
