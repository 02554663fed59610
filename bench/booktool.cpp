// The book tool on the synthetic book: unpacking it into a source folder and
// packing that folder again, against the program's own save of the book.
//
//   zorvo_bench_booktool [runs]   pack time / saveBook time

#include "benchutil.h"
#include "synthetic.h"

#include "book/bookfile.h"
#include "booktool.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace zorvo;

namespace {

[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "error: %s\n", qPrintable(text));
    std::exit(1);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        die(file.errorString());
    }
    return file.readAll();
}

// One command, as the program runs it, with its messages as failures.
void tool(const QStringList &arguments)
{
    // The tool's normal output is dropped and its error lines are collected, so that a failed
    // command ends the benchmark with all its messages in one text.
    QStringList errors;
    booktool::ToolIo io;
    io.out = [](const QString &) {};
    io.err = [&](const QString &line) { errors << line; };
    if (booktool::runBookTool(arguments, io) != booktool::ExitOk) {
        die(errors.join(QLatin1Char('\n')));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one run is needed: the file read back below exists only after a save, and the
    // medians need a value.
    const int runs = std::max(1, app.arguments().value(1, QStringLiteral("5")).toInt());
    QTemporaryDir dir;
    if (!dir.isValid()) {
        die(QStringLiteral("no temporary directory"));
    }
    const QString saved = dir.filePath(BookFileName);
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString packed = dir.filePath(QStringLiteral("packed.ful"));

    SyntheticBook synthetic = makeSyntheticBook();
    std::printf(
        "book      %lld tree records, %lld pictures, %lld tests\n", static_cast<long long>(synthetic.book.tree.size()),
        static_cast<long long>(synthetic.book.pictures.size()), static_cast<long long>(synthetic.package.tests.size()));

    std::vector<double> saveTimes, unpackTimes, packTimes;
    for (int r = 0; r < runs; ++r) {
        saveTimes.push_back(bench::secondsOf([&] {
            QString error;
            if (!saveBook(synthetic.book, synthetic.package, saved, &error)) {
                die(error);
            }
        }));
    }
    // The last save serves twice, as the input of every unpack and as the reference for the packed
    // book.
    const QByteArray original = readAll(saved);
    std::printf("file      %lld bytes (%.1f MiB)\n", static_cast<long long>(original.size()),
                double(original.size()) / (1 << 20));

    // Each round packs the folder it has just unpacked. From the second round on, source and
    // packed already exist, so both commands must accept a target left by the round before.
    for (int r = 0; r < runs; ++r) {
        unpackTimes.push_back(bench::secondsOf([&] {
            tool({ QStringLiteral("unpack"), saved, QStringLiteral("-o"), source });
        }));
        packTimes.push_back(bench::secondsOf([&] {
            tool({ QStringLiteral("pack"), source, QStringLiteral("-o"), packed });
        }));
    }
    // Equal bytes show that pack and saveBook did the same job, which is what makes their times
    // comparable. The file of the last round is the one compared.
    if (readAll(packed) != original) {
        die(QStringLiteral("the packed book differs from the saved one"));
    }
    const qint64 manifest = QFile(source + QStringLiteral("/book.json")).size();
    std::printf("manifest  %lld bytes; the packed book is the saved one byte for byte\n",
                static_cast<long long>(manifest));
    bench::printTimes("SaveBook", saveTimes);
    bench::printTimes("unpack", unpackTimes);
    bench::printTimes("pack", packTimes);
    // Unpacking is printed but stays out of the ratio: a median pack of 90 ms against a save of 60
    // ms gives 1.50, under the target of 2.
    bench::printResult("pack", "ratio", bench::median(packTimes) / bench::median(saveTimes), 2);
    return 0;
}
