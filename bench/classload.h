#pragma once

// A class of readers at once against one results server: each reader on a
// thread of its own, with a local log of its own and the reader's own
// delivery (and so a connection of its own), ends runs at a steady pace and
// hands each to the delivery as a reader does when a run ends. The server
// may be restarted once, when half the runs have ended. Shared by the
// results-load benchmark and its small-scale test.

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>

namespace zorvo {

struct ClassLoad {
    int readers = 200;
    int runsPerReader = 50;
    int questions = 20;
    // The mean time between two runs' ends on one reader; each gap is drawn
    // between half and one and a half of it, so the readers do not end in step.
    int meanGapMs = 1000;
    // Called once on the calling thread when half the runs have ended; false
    // when the server did not come back. Empty: no restart.
    std::function<bool()> restart;
    // The delivery's pauses between tries; the reader's own unless set.
    int firstRetryMs = 0;
    int lastRetryMs = 0;
    // The whole load gives up after this long.
    int timeoutMs = 15 * 60 * 1000;
};

// One run of the load, its times in seconds from the load's start.
struct LoadedRun {
    QUuid runId;
    int reader = 0;
    double endedAt = 0; // handed to the delivery
    double committedAt = -1; // its commit on the server known to the reader; -1: never
};

struct ClassLoadResult {
    QList<LoadedRun> runs;
    double restartBegan = -1; // seconds from the load's start; -1: no restart
    double restartEnded = -1;
    int problemsSaid = 0; // the deliveries' messages to their takers, over all readers
    QString error; // empty when every reader ended and sent every run
};

// What the server holds of the load's runs, read as its administrator.
struct LoadOnServer {
    qint64 runs = -1; // every run in the database
    qint64 answers = -1; // every answer in the database
    qint64 ofTheLoad = -1; // runs whose id is one of the load's
    qint64 whole = -1; // runs with every one of their answers, each position once
    QString error;
};

// The book the load's runs come from, as an administrator registers it:
// four tests of `questions` questions each.
QString loadBookRegistration(int questions);

// Runs the load against the server at readerUrl (a login of the submit
// role); the readers' logs go into logFolder.
ClassLoadResult runClassLoad(const QUrl &readerUrl, const QString &logFolder, const ClassLoad &load);

LoadOnServer countOnServer(const QUrl &adminUrl, const QList<LoadedRun> &runs, int questions);

// The runs that ended outside [from, to] (seconds from the load's start).
QList<LoadedRun> endedOutside(const QList<LoadedRun> &runs, double from, double to);

// The share p (0..1) of the sorted times from end to commit, in
// milliseconds: the nearest-rank percentile.
double percentileMs(const QList<LoadedRun> &runs, double p);

} // namespace zorvo
