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

// User and system time of a process, all its threads, in seconds; -1 once it is gone.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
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

// Seconds from the start of the process to the end of its start-up burst.
double timeToReady(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    if (!child.waitForStarted(10000)) {
        std::fprintf(stderr, "startup-big: %s did not start\n", qPrintable(program));
        return -1;
    }
    struct Sample {
        qint64 ms;
        double cpu;
    };
    std::vector<Sample> samples;
    double ready = -1;
    while (clock.elapsed() < GiveUpMs) {
        const double cpu = cpuSeconds(child.processId());
        if (cpu < 0 || child.state() != QProcess::Running) {
            std::fprintf(stderr, "startup-big: %s ended during start-up\n", qPrintable(program));
            return -1;
        }
        const qint64 now = clock.elapsed();
        samples.push_back({ now, cpu });
        // The earliest moment since which the process used at most StillCpu.
        std::size_t k = samples.size() - 1;
        while (k > 0 && cpu - samples[k - 1].cpu <= StillCpuSeconds) {
            --k;
        }
        if (now - samples[k].ms >= StillForMs) {
            ready = double(samples[k].ms) / 1000.0;
            break;
        }
        QThread::msleep(5);
    }
    child.kill();
    child.waitForFinished(10000);
    if (ready < 0) {
        std::fprintf(stderr, "startup-big: %s never settled\n", qPrintable(program));
    }
    return ready;
}

// The big book in dir: its file and its start page.
bool writeBook(const QString &dir)
{
    Book book;
    book.Treearray = makeBigTree(Records);
    SetSettingsDefaults(book.Settings);
    book.Look.count = 0;
    ApplyLookDefaults(book.Look);
    TestPackage package;
    ResetTestPackage(package);
    QString error;
    if (!SaveBook(book, package, dir + QLatin1Char('/') + BookFileName, &error)) {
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
    std::vector<double> floors, readers;
    for (int i = 0; i < runs; ++i) {
        const double f = timeToReady(child, floor);
        const double r = timeToReady(child, reader);
        if (f < 0 || r < 0) {
            return 1;
        }
        floors.push_back(f);
        readers.push_back(r);
    }
    std::printf("records   %d, book file %lld bytes\n", Records,
                static_cast<long long>(QFileInfo(dir.filePath(BookFileName)).size()));
    bench::printTimes("floor", floors);
    bench::printTimes("reader", readers);
    bench::printResult("startup-big", "ratio", bench::median(readers) / bench::median(floors), 1.2);
    return 0;
}
