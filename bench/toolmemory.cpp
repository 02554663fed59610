// tool-memory: the book tool's peak memory while it reads a file of about
// 300 MB, each command in a fresh process: info, check and unpack of a book
// of large pictures, and info and check of a file of zeros (no book at all).
// Figure: the largest peak as a share of the file's size, against 1.5 (what
// is read of the file, held once, and little more).
//
//   zorvo_bench_toolmemory                    the whole benchmark
//   zorvo_bench_toolmemory one COMMAND FILE   one command; prints its peak memory

#include "benchutil.h"
#include "synthetic.h"

#include "book/bookfile.h"
#include "booktool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zorvo;

namespace {

constexpr qint64 ZerosSize = 300'000'000;
constexpr double TargetShare = 1.5;

[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "error: %s\n", qPrintable(text));
    std::exit(1);
}

// A field of /proc/self/status in bytes ("VmHWM").
long long statusBytes(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f) {
        return -1;
    }
    char line[256];
    long long kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kb = std::atoll(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return kb * 1024;
}

// One command in this process, its output dropped; its exit status does
// not matter (the file of zeros is no book), only what it took.
int one(const QString &command, const QString &file, const QString &scratch)
{
    booktool::ToolIo io;
    io.out = [](const QString &) {};
    io.err = [](const QString &) {};
    QStringList arguments { command, file };
    if (command == QLatin1String("unpack")) {
        arguments << QStringLiteral("-o") << scratch;
    }
    booktool::runBookTool(arguments, io);
    std::printf("%lld\n", statusBytes("VmHWM"));
    return 0;
}

long long peakOf(const QString &self, const QString &command, const QString &file, const QString &scratch)
{
    QProcess child;
    child.start(self, { QStringLiteral("one"), command, file, scratch });
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        die(QStringLiteral("%1 %2 did not finish: %3")
                .arg(command, file, QString::fromLocal8Bit(child.readAllStandardError())));
    }
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLongLong();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("one") && arguments.size() == 5) {
        return one(arguments[2], arguments[3], arguments[4]);
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        die(QStringLiteral("no temporary directory"));
    }
    const QString book = dir.filePath(BookFileName);
    {
        // A few records and tests, and pictures that make up the size.
        SyntheticSize size;
        size.treeItems = 200;
        size.chapters = 5;
        size.sectionsPerChapter = 4;
        size.pictures = 34;
        size.pictureSide = 1700;
        size.tests = 2;
        size.questions = 20;
        size.testPictures = 2;
        SyntheticBook synthetic = makeSyntheticBook(size);
        QString error;
        if (!saveBook(synthetic.book, synthetic.package, book, &error)) {
            die(error);
        }
    }
    const QString zeros = dir.filePath(QStringLiteral("zeros.ful"));
    {
        QFile file(zeros);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(ZerosSize)) { // reads as zeros
            die(file.errorString());
        }
    }
    struct Case {
        const char *command;
        QString file;
    };
    const Case cases[]
        = { { "info", book }, { "check", book }, { "unpack", book }, { "info", zeros }, { "check", zeros } };
    double worst = 0;
    for (const Case &c : cases) {
        const qint64 size = QFileInfo(c.file).size();
        const QString scratch = dir.filePath(QStringLiteral("unpacked"));
        const long long peak = peakOf(arguments.first(), QString::fromLatin1(c.command), c.file, scratch);
        QDir(scratch).removeRecursively();
        const double share = double(peak) / double(size);
        worst = std::max(worst, share);
        std::printf("%-7s %-6s %6.1f MiB file, peak %6.1f MiB = %.2f of the file\n", c.command,
                    c.file == book ? "book" : "zeros", double(size) / (1 << 20), double(peak) / (1 << 20), share);
    }
    std::printf("worst     %.2f of the file (target %.1f)\n", worst, TargetShare);
    bench::printResult("tool-memory", "ratio", worst / TargetShare, 1);
    return 0;
}
