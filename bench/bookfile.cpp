// Saving and loading the synthetic book against plain write()/read() of the
// same number of bytes.
//
//   zorvo_bench_bookfile save [runs]   saveBook (with its sync to disk) against write()+fsync()
//   zorvo_bench_bookfile load [runs]   loadBook against read(), and the load's peak memory
//   zorvo_bench_bookfile load-memory FILE
//                                      one load in a fresh process; prints its peak memory

#include "benchutil.h"
#include "synthetic.h"

#include "book/bookfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorvo;

namespace {

// benchLoad relies on both effects in its child process: it takes a non-zero exit code as failure
// and repeats the child's standard error in its own message.
[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "error: %s\n", qPrintable(text));
    std::exit(1);
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
long long statusBytes(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f) {
        // Failure shows as a negative number: -1 if the file cannot be opened, and -1024 if the
        // field is absent, since kb then keeps its -1.
        return -1;
    }
    char line[256];
    long long kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        // The colon must follow at once, or a field name would also match a longer one that begins
        // with it.
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            // atoll skips the blanks and stops at the unit: "VmRSS:   2048 kB" gives 2048,
            // returned as 2097152 bytes.
            kb = std::atoll(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return kb * 1024;
}

// Lets VmHWM start again from the current resident size.
bool resetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) {
        return false;
    }
    // Linux takes the character 5 in this file as the request to set the peak back to the current
    // resident size.
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

void rawWrite(const char *path, const char *data, qsizetype size)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        die(QStringLiteral("cannot create %1").arg(QString::fromLocal8Bit(path)));
    }
    // write() may take fewer bytes than offered, so the loop goes on from where it stopped: of 10
    // bytes with 6 taken, the next call offers 4 from data + 6.
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, std::size_t(size - done));
        if (n <= 0) {
            die(QStringLiteral("write failed"));
        }
        done += n;
    }
    // The sync is part of the measured work because saveBook syncs too; without it the raw time
    // would mostly be a copy into the page cache.
    if (::fsync(fd) != 0) {
        die(QStringLiteral("fsync failed"));
    }
    ::close(fd);
}

// Reads the whole file into a fresh buffer, as any loader must.
std::unique_ptr<char[]> rawRead(const char *path, qsizetype size)
{
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        die(QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(path)));
    }
    // new char[] leaves the buffer uninitialised, so the raw time holds no pass that fills it with
    // zeros, as std::make_unique would add.
    std::unique_ptr<char[]> buffer(new char[std::size_t(size)]);
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::read(fd, buffer.get() + done, std::size_t(size - done));
        // read() gives 0 at the end of the file, so a file shorter than size ends here instead of
        // looping forever.
        if (n <= 0) {
            die(QStringLiteral("read failed"));
        }
        done += n;
    }
    ::close(fd);
    return buffer;
}

SyntheticBook makeBook()
{
    SyntheticBook synthetic;
    // Making the book is timed on its own and only reported; it is part of no ratio.
    const double seconds = bench::secondsOf([&] { synthetic = makeSyntheticBook(); });
    qsizetype components = 0, questions = 0;
    for (const Test &test : synthetic.package.tests) {
        questions += test.questions.size();
        for (const Question &q : test.questions) {
            components += q.components.size();
        }
    }
    std::printf("book      %lld tree records, %lld pictures, %lld tests, %lld questions, %lld components"
                " (made in %.0f ms)\n",
                static_cast<long long>(synthetic.book.tree.size()),
                static_cast<long long>(synthetic.book.pictures.size()),
                static_cast<long long>(synthetic.package.tests.size()), static_cast<long long>(questions),
                static_cast<long long>(components), seconds * 1e3);
    return synthetic;
}

void printFileSize(qsizetype size)
{
    std::printf("file      %lld bytes (%.1f MiB)\n", static_cast<long long>(size), double(size) / (1 << 20));
}

int benchSave(int runs)
{
    SyntheticBook synthetic = makeBook();
    QTemporaryDir dir;
    if (!dir.isValid()) {
        die(QStringLiteral("no temporary directory"));
    }
    const QString path = dir.filePath(BookFileName);
    // The raw file lies in the same directory as the book, so both go to the same file system. The
    // POSIX calls need the name in the file system's encoding.
    const QByteArray rawPath = QFile::encodeName(dir.filePath(QStringLiteral("raw.bin")));

    QString error;
    auto save = [&] {
        if (!saveBook(synthetic.book, synthetic.package, path, &error)) {
            die(error);
        }
        // No sync of our own: QSaveFile syncs the data before it renames the file.
    };
    // This first save is not timed. It yields the size and the bytes for the raw write, and every
    // timed save then replaces an existing file.
    save();
    const qsizetype size = QFileInfo(path).size();
    printFileSize(size);
    QByteArray content;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            die(file.errorString());
        }
        content = file.readAll();
    }
    rawWrite(rawPath.constData(), content.constData(), size);

    std::vector<double> saveTimes, rawTimes, writeBookTimes;
    for (int r = 0; r < runs; ++r) {
        // Raw write and save take turns, so a slow spell of the disk falls on both series and not
        // on one side of the ratio.
        rawTimes.push_back(bench::secondsOf([&] { rawWrite(rawPath.constData(), content.constData(), size); }));
        saveTimes.push_back(bench::secondsOf(save));
    }
    // In memory only: how much of the save is building the bytes.
    for (int r = 0; r < runs; ++r) {
        writeBookTimes.push_back(bench::secondsOf([&] {
            const QByteArray bytes = writeBook(synthetic.book, synthetic.package);
            // The bytes built in memory must be as many as the saved file has, or the two times
            // would not describe the same work.
            if (bytes.size() != size) {
                die(QStringLiteral("WriteBook gave %1 bytes").arg(bytes.size()));
            }
        }));
    }

    const double saveTime = bench::median(saveTimes);
    const double rawTime = bench::median(rawTimes);
    std::printf("directory %s\n", qPrintable(dir.path()));
    bench::printTimes("SaveBook", saveTimes);
    bench::printTimes("raw write", rawTimes);
    bench::printTimes("WriteBook", writeBookTimes);
    // A median save of 30 ms against a raw write of 12 ms gives 2.50, which is under the target of
    // 3.
    bench::printResult("book-save", "ratio", saveTime / rawTime, 3);
    return 0;
}

int benchLoadMemory(const QString &path)
{
    // One small load first, so that one-time set-up (text codecs, the image
    // reader) is not counted as the load's memory.
    {
        SyntheticSize small;
        small.treeItems = 100;
        small.chapters = 2;
        small.pictures = 2;
        small.tests = 1;
        small.questions = 2;
        small.testPictures = 1;
        SyntheticBook warm = makeSyntheticBook(small);
        const QByteArray bytes = writeBook(warm.book, warm.package);
        Book book;
        TestPackage package;
        if (loadBookBytes(book, package, bytes) != BookLoadResult::Loaded) {
            die(QStringLiteral("warm-up load failed"));
        }
    }

    Book book;
    TestPackage package;
    // The order matters: the warm-up book is gone by now, the baseline is read before the load,
    // and the peak is reset after the warm-up so that it covers the load alone.
    const long long baseline = statusBytes("VmRSS");
    if (!resetPeak()) {
        die(QStringLiteral("cannot reset the peak through /proc/self/clear_refs"));
    }
    QString error;
    if (loadBook(book, package, path, &error) != BookLoadResult::Loaded) {
        die(QStringLiteral("load failed: %1").arg(error));
    }
    // Both figures are read while book and package still live, so after includes the loaded book,
    // and peak also what the load held only for a time.
    const long long peak = statusBytes("VmHWM");
    const long long after = statusBytes("VmRSS");
    // benchLoad parses this line with the same format, so the two strings must change together.
    std::printf("baseline=%lld peak=%lld after=%lld\n", baseline, peak, after);
    return 0;
}

int benchLoad(int runs)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        die(QStringLiteral("no temporary directory"));
    }
    const QString path = dir.filePath(BookFileName);
    const QByteArray nativePath = QFile::encodeName(path);
    {
        // The block frees the synthetic book before anything is measured; only the saved file is
        // needed from here on.
        SyntheticBook synthetic = makeBook();
        QString error;
        if (!saveBook(synthetic.book, synthetic.package, path, &error)) {
            die(error);
        }
    }
    const qsizetype size = QFileInfo(path).size();
    printFileSize(size);

    // The peak is measured in a fresh process, whose heap holds nothing yet.
    QProcess child;
    // The program starts itself in its load-memory mode on the file just saved.
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("load-memory"), path });
    // -1 waits without a time limit. A child that fails to start, crashes or exits with an error
    // ends the benchmark.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        die(QStringLiteral("memory run failed: %1").arg(QString::fromLocal8Bit(child.readAllStandardError())));
    }
    long long baseline = 0, peak = 0, after = 0;
    const QByteArray report = child.readAllStandardOutput().trimmed();
    if (std::sscanf(report.constData(), "baseline=%lld peak=%lld after=%lld", &baseline, &peak, &after) != 3) {
        die(QStringLiteral("unexpected memory report: %1").arg(QString::fromLatin1(report)));
    }

    auto load = [&](Book &book, TestPackage &package) {
        QString error;
        if (loadBook(book, package, path, &error) != BookLoadResult::Loaded) {
            die(QStringLiteral("load failed: %1").arg(error));
        }
    };
    {
        Book book;
        TestPackage package;
        // One load and one raw read go untimed, so the first timed run does not alone pay for
        // reading the file into the page cache.
        load(book, package);
        rawRead(nativePath.constData(), size);
    }

    std::vector<double> loadTimes, rawTimes, bytesTimes;
    for (int r = 0; r < runs; ++r) {
        {
            // The buffer is declared outside the timed call, so freeing it is not counted; book
            // and package below are likewise made before and destroyed after the timing.
            std::unique_ptr<char[]> buffer;
            rawTimes.push_back(bench::secondsOf([&] { buffer = rawRead(nativePath.constData(), size); }));
        }
        Book book;
        TestPackage package;
        loadTimes.push_back(bench::secondsOf([&] { load(book, package); }));
    }
    // From memory only: how much of the load is decoding.
    QByteArray content;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            die(file.errorString());
        }
        content = file.readAll();
    }
    for (int r = 0; r < runs; ++r) {
        // Building from pointer and size gives each run bytes of its own, copied before the clock
        // starts. A plain QByteArray copy would share its data with content.
        QByteArray copy(content.constData(), content.size());
        Book book;
        TestPackage package;
        bytesTimes.push_back(bench::secondsOf([&] {
            if (loadBookBytes(book, package, std::move(copy)) != BookLoadResult::Loaded) {
                die(QStringLiteral("LoadBookBytes failed"));
            }
        }));
    }

    const double loadTime = bench::median(loadTimes);
    const double rawTime = bench::median(rawTimes);
    bench::printTimes("LoadBook", loadTimes);
    bench::printTimes("raw read", rawTimes);
    bench::printTimes("from bytes", bytesTimes);
    std::printf("memory    baseline %.1f MiB, peak %.1f MiB (+%.1f MiB), after the load %.1f MiB (+%.1f MiB)\n",
                double(baseline) / (1 << 20), double(peak) / (1 << 20), double(peak - baseline) / (1 << 20),
                double(after) / (1 << 20), double(after - baseline) / (1 << 20));
    // Only the growth over the baseline counts, as a multiple of the file size: 10 MiB before, 34
    // MiB at the peak and a 20 MiB file give 1.20.
    bench::printResult("book-load", "memory", double(peak - baseline) / double(size), 1.3);
    bench::printResult("book-load", "ratio", loadTime / rawTime, 3);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    // toInt gives 0 for text that is no number, and max lifts that to 1, so there is always a time
    // to take the median of.
    const int runs = std::max(1, args.value(1, QStringLiteral("7")).toInt());
    if (mode == QLatin1String("save")) {
        return benchSave(runs);
    }
    if (mode == QLatin1String("load")) {
        return benchLoad(runs);
    }
    if (mode == QLatin1String("load-memory") && args.size() == 2) {
        return benchLoadMemory(args[1]);
    }
    // Exit code 2 marks a wrong call, as opposed to the 1 with which die reports a failed run.
    std::fprintf(stderr, "usage: %s save|load [runs] | load-memory FILE\n", argv[0]);
    return 2;
}
