#pragma once

#include "searchindex.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

namespace zorvo::search {

class IndexWorker;
class QueryWorker;

// The search of one book for the windows: the index is brought up to date
// on a thread of its own and searched on another, so neither the reader nor
// the typing waits for it. Answers come back as signals on the thread that
// made this object, each with the number its request was given.
class BookSearch : public QObject {
    Q_OBJECT

public:
    // indexFile empty: the book file's place in the user's cache folder.
    BookSearch(const QString &bookFolder, const QString &bookFile, const QString &indexFile = QString(),
               QObject *parent = nullptr);
    ~BookSearch() override;

    // Brings the index up to date with these pages; while an update runs,
    // the newest pages wait for it to end.
    void refresh(const QList<BookPage> &pages);
    bool isUpdating() const { return m_updating; }
    // True once an update has ended and the index can be searched.
    bool isReady() const { return m_ready; }
    QString indexFile() const { return m_indexFile; }

    // Only the newest search is answered; older ones still waiting are dropped.
    int search(const QString &text, int limit = 50);
    int matchedWords(const QString &text, const QString &path);

signals:
    void progress(int done, int total);
    void updateFinished(bool changed, bool ok);
    void resultsReady(int request, const QList<zorvo::search::SearchHit> &hits);
    void wordsReady(int request, const QStringList &words);

private:
    void startUpdate(const QList<BookPage> &pages);

    QString m_indexFile;
    QThread m_indexThread;
    QThread m_queryThread;
    IndexWorker *m_indexWorker = nullptr;
    QueryWorker *m_queryWorker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> m_newestSearch = std::make_shared<std::atomic<int>>(0);
    int m_nextRequest = 0;
    bool m_updating = false;
    bool m_ready = false;
    bool m_pendingRefresh = false;
    QList<BookPage> m_pendingPages;
};

} // namespace zorvo::search
