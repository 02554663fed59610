/*
 * Keeps a book's search index up to date and answers searches on two background threads, so that
 * refresh, search and matchedWords return at once. BookSearch stays on its creator's thread and
 * posts queued calls to a writing and a reading worker, each with its own SearchIndex on the same
 * file; answers come back as signals carrying the request number. Two atomics are shared across
 * the threads: one tells a running update to stop, the other holds the newest search so that
 * outdated ones can be dropped.
 */
#include "booksearch.h"

#include "searchquery.h"

namespace zorvo::search {

// Lives on the index thread: owns the connection that writes.
class IndexWorker : public QObject {
    Q_OBJECT

public:
    IndexWorker(const QString &indexFile, const QString &bookFolder, const QString &bookFile,
                std::shared_ptr<std::atomic<bool>> cancel)
        : m_indexFile(indexFile)
        , m_bookFolder(bookFolder)
        , m_bookFile(bookFile)
        , m_cancel(std::move(cancel))
    {
    }
    ~IndexWorker() override = default;

    // The index is opened here and not in the constructor, which runs on the creator's thread,
    // while the connection must belong to this one. After a failed opening m_index is null again,
    // so the next update tries anew.
    void update(const QList<zorvo::search::BookPage> &pages)
    {
        if (!m_index) {
            m_index = std::make_unique<SearchIndex>(m_indexFile, m_bookFolder, m_bookFile);
            if (!m_index->open()) {
                m_index.reset();
                // Each way out of update() must emit finished: BookSearch clears m_updating on it,
                // and without it later refreshes would be held back for good.
                emit finished(false, false);
                return;
            }
            emit opened();
        }
        const SearchIndex::UpdateResult result = m_index->update(
            pages, [this](int done, int total) { emit progress(done, total); }, m_cancel.get());
        emit finished(result.changed(), result.ok);
    }

    // The index thread's connection goes on the index thread.
    void close() { m_index.reset(); }

signals:
    void opened();
    void progress(int done, int total);
    void finished(bool changed, bool ok);

private:
    QString m_indexFile;
    QString m_bookFolder;
    QString m_bookFile;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::unique_ptr<SearchIndex> m_index;
};

// Lives on the query thread: owns the connection that reads.
class QueryWorker : public QObject {
    Q_OBJECT

public:
    QueryWorker(const QString &indexFile, const QString &bookFolder, const QString &bookFile,
                std::shared_ptr<std::atomic<int>> newest)
        : m_indexFile(indexFile)
        , m_bookFolder(bookFolder)
        , m_bookFile(bookFile)
        , m_newest(std::move(newest))
    {
    }

    // After every update: the file may have been made anew.
    void reopen()
    {
        // If opening fails the index is left null, and requests are answered with empty lists
        // until a later reopen succeeds.
        m_index = std::make_unique<SearchIndex>(m_indexFile, m_bookFolder, m_bookFile);
        if (!m_index->openForSearch()) {
            m_index.reset();
        }
    }

    void search(int request, const QString &text, int limit)
    {
        // If searches 5 and 6 were posted while 4 was running, 5 is skipped here as 5 < 6. A
        // skipped search sends no signal, so callers cannot count on an answer for each number.
        if (request < m_newest->load()) {
            return; // a newer search is on its way
        }
        QList<SearchHit> hits;
        if (m_index) {
            hits = m_index->search(SearchQuery::parse(text), limit);
        }
        emit resultsReady(request, hits);
    }

    // Unlike search(), this answers each request it gets, even when newer ones are waiting.
    void words(int request, const QString &text, const QString &path)
    {
        QStringList found;
        if (m_index) {
            found = m_index->matchedWords(SearchQuery::parse(text), path);
        }
        emit wordsReady(request, found);
    }

    void close() { m_index.reset(); }

signals:
    void resultsReady(int request, const QList<zorvo::search::SearchHit> &hits);
    void wordsReady(int request, const QStringList &words);

private:
    QString m_indexFile;
    QString m_bookFolder;
    QString m_bookFile;
    std::shared_ptr<std::atomic<int>> m_newest;
    std::unique_ptr<SearchIndex> m_index;
};

BookSearch::BookSearch(const QString &bookFolder, const QString &bookFile, const QString &indexFile, QObject *parent)
    : QObject(parent)
    , m_indexFile(indexFile.isEmpty() ? indexFileFor(bookFile) : indexFile)
{
    // Signals that cross threads are queued with copies of their arguments, which needs these
    // types known to the meta-object system.
    qRegisterMetaType<QList<zorvo::search::SearchHit>>();
    qRegisterMetaType<QList<zorvo::search::BookPage>>();
    m_indexThread.setObjectName(QStringLiteral("search index"));
    m_queryThread.setObjectName(QStringLiteral("search queries"));

    // The workers have no parent, because Qt refuses to move an object with a parent to another
    // thread.
    m_queryWorker = new QueryWorker(m_indexFile, bookFolder, bookFile, m_newestSearch);
    m_queryWorker->moveToThread(&m_queryThread);
    m_indexWorker = new IndexWorker(m_indexFile, bookFolder, bookFile, m_cancel);
    m_indexWorker->moveToThread(&m_indexThread);
    // The deferred deletion is carried out on the worker's own thread as it ends, so nothing here
    // deletes the workers directly.
    connect(&m_indexThread, &QThread::finished, m_indexWorker, &QObject::deleteLater);
    connect(m_indexWorker, &IndexWorker::progress, this, &BookSearch::progress);
    // Searches find the pages done so far while the first update runs.
    connect(m_indexWorker, &IndexWorker::opened, m_queryWorker, &QueryWorker::reopen);
    // With this as context the lambda runs on the thread of BookSearch, so m_updating, m_ready and
    // the pending pages need no lock.
    connect(m_indexWorker, &IndexWorker::finished, this, [this](bool changed, bool ok) {
        m_updating = false;
        // The reading side opens the file again: it may have been made anew.
        QMetaObject::invokeMethod(m_queryWorker, &QueryWorker::reopen, Qt::QueuedConnection);
        m_ready = ok;
        if (m_pendingRefresh) {
            m_pendingRefresh = false;
            startUpdate(std::exchange(m_pendingPages, {}));
        }
        // Emitted after the reopen was posted, so a search started from a slot of this signal
        // reaches the query thread behind it and sees the reopened file. A held-back update may
        // already be under way by now.
        emit updateFinished(changed, ok);
    });

    connect(&m_queryThread, &QThread::finished, m_queryWorker, &QObject::deleteLater);
    connect(m_queryWorker, &QueryWorker::resultsReady, this, [this](int request, const QList<SearchHit> &hits) {
        // A second check, since a newer search can be started after the worker passed its own:
        // hits for 5 that arrive when 6 is the newest are dropped.
        if (request == m_newestSearch->load()) {
            emit resultsReady(request, hits);
        }
    });
    connect(m_queryWorker, &QueryWorker::wordsReady, this, &BookSearch::wordsReady);

    m_indexThread.start(QThread::LowPriority);
    m_queryThread.start();
}

BookSearch::~BookSearch()
{
    // Set first, so that an update in progress can stop early and the waits below stay short.
    m_cancel->store(true);
    // Each connection is closed on the thread that opened it.
    QMetaObject::invokeMethod(m_indexWorker, &IndexWorker::close, Qt::QueuedConnection);
    QMetaObject::invokeMethod(m_queryWorker, &QueryWorker::close, Qt::QueuedConnection);
    m_indexThread.quit();
    m_queryThread.quit();
    // Both threads must have ended before their QThread members are destroyed, as destroying a
    // running QThread aborts the program.
    m_indexThread.wait();
    m_queryThread.wait();
}

// One update runs at a time, and only the latest pages are held back: if B and then C arrive while
// A is being indexed, B is discarded and C follows A.
void BookSearch::refresh(const QList<BookPage> &pages)
{
    if (m_updating) {
        m_pendingRefresh = true;
        m_pendingPages = pages;
        return;
    }
    startUpdate(pages);
}

void BookSearch::startUpdate(const QList<BookPage> &pages)
{
    m_updating = true;
    // The pages are captured by value, so the caller may change or drop its list before the index
    // thread gets to it.
    QMetaObject::invokeMethod(
        m_indexWorker, [worker = m_indexWorker, pages] { worker->update(pages); }, Qt::QueuedConnection);
}

int BookSearch::search(const QString &text, int limit)
{
    const int request = ++m_nextRequest;
    // Stored before posting, so older searches still in the queue see at once that they are
    // outdated.
    m_newestSearch->store(request);
    QMetaObject::invokeMethod(
        m_queryWorker, [worker = m_queryWorker, request, text, limit] { worker->search(request, text, limit); },
        Qt::QueuedConnection);
    return request;
}

int BookSearch::matchedWords(const QString &text, const QString &path)
{
    // Takes a number from the same counter but leaves m_newestSearch alone. If search 7 is
    // followed by word request 8, the newest search is still 7 and its hits are delivered.
    const int request = ++m_nextRequest;
    QMetaObject::invokeMethod(
        m_queryWorker, [worker = m_queryWorker, request, text, path] { worker->words(request, text, path); },
        Qt::QueuedConnection);
    return request;
}

} // namespace zorvo::search

#include "booksearch.moc"
