// The reader's memory with a book whose pictures are a few bytes on disk and
// huge once decoded: 100 run-length compressed 5600 × 5600 pictures, one of
// which every look element shows, so that it is decoded at start. Each book
// is opened by the program's own start-up in a fresh process, which shows
// its main window and reports its peak resident memory; the figure is the
// peak above the same process opening an empty book, divided by what the
// book may take: the shown picture decoded once plus three times the file.
//
//   zorvo_bench_picturebomb [runs]     both books, fresh processes alternating
//   zorvo_bench_picturebomb open DIR   one start-up on the book in DIR

#include "benchutil.h"
#include "synthetic.h"

#include "book/bookfile.h"
#include "book/session.h"
#include "shell/authoringpassword.h"
#include "shell/contentbrowser.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zorvo;

namespace {

constexpr int Pictures = 100;
constexpr int Side = 5600;
constexpr double MiB = 1 << 20;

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

// Pages are not what is measured: a browser pane that shows nothing.
class NoBrowser : public PagelessBrowser {
public:
    using PagelessBrowser::PagelessBrowser;

protected:
    void navigate(const QUrl &) override { }
};

int openBook(int argc, char **argv, const QString &dir)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("zorvo.ini")), QSettings::IniFormat);
    const AuthoringPassword password(settings);
    Startup startup(zorvo::app(), password);
    Startup::Options options;
    options.bookDir = dir;
    options.browserFactory = [](QWidget *parent) { return new NoBrowser(parent); };
    if (!startup.run(options)) {
        die(QStringLiteral("the start-up stopped"));
    }
    MainWindow *form = startup.mainWindow();
    form->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    form->showMaximized();
    // The window is laid out, the tree built and everything drawn.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    form->grab();
    std::printf("peak=%lld rss=%lld decoded=%lld\n", statusBytes("VmHWM"), statusBytes("VmRSS"),
                PictureStore::decodedBytes());
    return 0;
}

struct Measured {
    long long peak = 0;
    long long rss = 0;
    long long decoded = 0;
};

Measured measure(const QString &program, const QString &dir)
{
    QProcess child;
    child.start(program, { QStringLiteral("open"), dir });
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        die(QStringLiteral("the reader failed: %1").arg(QString::fromLocal8Bit(child.readAllStandardError())));
    }
    Measured m;
    const QByteArray report = child.readAllStandardOutput().trimmed();
    if (std::sscanf(report.constData(), "peak=%lld rss=%lld decoded=%lld", &m.peak, &m.rss, &m.decoded) != 3) {
        die(QStringLiteral("unexpected report: %1").arg(QString::fromLatin1(report)));
    }
    return m;
}

QString writeBook(const QTemporaryDir &dir, SyntheticBook &book)
{
    const QString path = dir.filePath(BookFileName);
    QString error;
    if (!saveBook(book.book, book.package, path, &error)) {
        die(error);
    }
    return path;
}

int benchmark(int runs)
{
    QTemporaryDir bombDir;
    QTemporaryDir emptyDir;
    if (!bombDir.isValid() || !emptyDir.isValid()) {
        die(QStringLiteral("no temporary folder"));
    }
    SyntheticBook bomb = makePictureBomb(Pictures, Side);
    const qint64 fileSize = QFileInfo(writeBook(bombDir, bomb)).size();
    bomb = SyntheticBook();
    SyntheticBook empty = makePictureBomb(0, Side);
    writeBook(emptyDir, empty);

    const double decodedOnce = double(Side) * Side * 4;
    std::printf("book      %d run-length compressed %d×%d pictures, every look element showing the first\n", Pictures,
                Side, Side);
    std::printf("file      %lld bytes (%.1f MiB); that picture decoded %.1f MiB\n", static_cast<long long>(fileSize),
                double(fileSize) / MiB, decodedOnce / MiB);

    const QString program = QCoreApplication::applicationFilePath();
    std::vector<double> bombPeaks, emptyPeaks;
    Measured last;
    for (int r = 0; r < runs; ++r) {
        emptyPeaks.push_back(double(measure(program, emptyDir.path()).peak));
        last = measure(program, bombDir.path());
        bombPeaks.push_back(double(last.peak));
    }
    const double bombPeak = bench::median(bombPeaks);
    const double emptyPeak = bench::median(emptyPeaks);
    const double above = bombPeak - emptyPeak;
    const double allowed = decodedOnce + 3.0 * double(fileSize);
    std::printf("memory    empty book peak %.1f MiB, this book peak %.1f MiB: %.1f MiB above (median of %d)\n",
                emptyPeak / MiB, bombPeak / MiB, above / MiB, runs);
    std::printf("          decoded pictures kept %.1f MiB; allowed %.1f MiB (the picture once + 3 × the file)\n",
                double(last.decoded) / MiB, allowed / MiB);
    bench::printResult("picture-bomb", "ratio", above / allowed, 1.2);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "open") == 0) {
        return openBook(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    return benchmark(runs);
}
