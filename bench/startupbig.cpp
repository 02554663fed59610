// Start-up on a 100,000-record book: the reader against a floor program that
// reads the same book file with the project's reader, fills a QTreeWidget
// with its tree and shows the start page in a QWebEngineView. Fresh
// processes, the two alternating.
//
// Ready is the end of the start-up burst of the main process: the moment
// after which it used no more than StillCpu of CPU time, once that has held
// for StillFor. The CPU time (all its threads, not the web engine's own
// processes) is read from /proc every few milliseconds; both programs are
// measured the same way.
//
//   zorvo_bench_startupbig [runs]
//   zorvo_bench_startupbig --write DIR   only writes the book into DIR (to try it by hand)

#include "benchutil.h"
#include "synthetic.h"

#include "book/bookfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

using namespace zorvo;

namespace {

constexpr int Records = 100000;
constexpr qint64 StillForMs = 1500;
constexpr double StillCpuSeconds = 0.02;
constexpr qint64 GiveUpMs = 60000;

// User and system time of a process (all its threads, or its main thread
// alone), in seconds; -1 once it is gone.
double cpuSeconds(qint64 pid, bool mainThreadOnly = false)
{
    QFile stat(mainThreadOnly ? QStringLiteral("/proc/%1/task/%1/stat").arg(pid)
                              : QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return -1;
    }
    // utime and stime are fields 14 and 15 of the whole line: 12 and 13 after the name.
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Seconds from the start of the process to the end of its start-up burst,
// and to the end of its main thread's.
struct Ready {
    double process = -1;
    double mainThread = -1;
};

// The earliest moment since which the CPU time grew by at most StillCpu,
// once that has held for StillFor; -1 while it has not.
struct Burst {
    struct Sample {
        qint64 ms;
        double cpu;
    };
    std::vector<Sample> samples;
    double end = -1;

    void add(qint64 now, double cpu)
    {
        if (end >= 0) {
            return;
        }
        samples.push_back({ now, cpu });
        std::size_t k = samples.size() - 1;
        while (k > 0 && cpu - samples[k - 1].cpu <= StillCpuSeconds) {
            --k;
        }
        if (now - samples[k].ms >= StillForMs) {
            end = double(samples[k].ms) / 1000.0;
        }
    }
};

Ready timeToReady(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    if (!child.waitForStarted(10000)) {
        std::fprintf(stderr, "startup-big: %s did not start\n", qPrintable(program));
        return {};
    }
    Burst process, mainThread;
    while (clock.elapsed() < GiveUpMs && (process.end < 0 || mainThread.end < 0)) {
        const double cpu = cpuSeconds(child.processId());
        const double mainCpu = cpuSeconds(child.processId(), true);
        if (cpu < 0 || mainCpu < 0 || child.state() != QProcess::Running) {
            std::fprintf(stderr, "startup-big: %s ended during start-up\n", qPrintable(program));
            return {};
        }
        const qint64 now = clock.elapsed();
        process.add(now, cpu);
        mainThread.add(now, mainCpu);
        QThread::msleep(5);
    }
    child.kill();
    child.waitForFinished(10000);
    if (process.end < 0 || mainThread.end < 0) {
        std::fprintf(stderr, "startup-big: %s never settled\n", qPrintable(program));
        return {};
    }
    return { process.end, mainThread.end };
}

// The big book in dir: its file and its start page.
bool writeBook(const QString &dir)
{
    Book book;
    book.tree = makeBigTree(Records);
    setSettingsDefaults(book.settings);
    book.look.count = 0;
    applyLookDefaults(book.look);
    TestPackage package;
    resetTestPackage(package);
    QString error;
    if (!saveBook(book, package, dir + QLatin1Char('/') + BookFileName, &error)) {
        std::fprintf(stderr, "startup-big: %s\n", qPrintable(error));
        return false;
    }
    QDir(dir).mkpath(QStringLiteral("pages"));
    QFile page(dir + QStringLiteral("/pages/index.html"));
    if (!page.open(QIODevice::WriteOnly)) {
        return false;
    }
    page.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Start</title></head>"
               "<body><h1>Большой учебник</h1><p>Выберите главу в оглавлении слева.</p></body></html>\n");
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        const QString target = QString::fromLocal8Bit(argv[2]);
        return QDir().mkpath(target) && writeBook(target) ? 0 : 1;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString child = QCoreApplication::applicationDirPath() + QStringLiteral("/zorvo_bench_startup_child");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_LOGGING_RULES", "*.debug=false;js=false");

    QTemporaryDir dir;
    if (!dir.isValid() || !writeBook(dir.path())) {
        return 1;
    }
    const QStringList reader { QStringLiteral("reader"), dir.path() };
    const QStringList floor { QStringLiteral("floor"), dir.path() };
    timeToReady(child, floor); // warm the caches once
    timeToReady(child, reader);
    std::vector<double> floors, readers, floorMains, readerMains;
    for (int i = 0; i < runs; ++i) {
        const Ready f = timeToReady(child, floor);
        const Ready r = timeToReady(child, reader);
        if (f.process < 0 || r.process < 0) {
            return 1;
        }
        floors.push_back(f.process);
        readers.push_back(r.process);
        floorMains.push_back(f.mainThread);
        readerMains.push_back(r.mainThread);
    }
    std::printf("records   %d, book file %lld bytes\n", Records,
                static_cast<long long>(QFileInfo(dir.filePath(BookFileName)).size()));
    // The main thread's own burst: the windows' start-up without the work
    // the program does on threads of its own meanwhile.
    bench::printTimes("floor-gui", floorMains);
    bench::printTimes("reader-gui", readerMains);
    bench::printTimes("floor", floors);
    bench::printTimes("reader", readers);
    bench::printResult("startup-big", "ratio", bench::median(readers) / bench::median(floors), 1.2);
    return 0;
}
