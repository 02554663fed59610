// The idle reader: how often the reader's own process wakes while a student
// reads. On an X server and a window manager of its own, the reader opens
// the sample book; from 10 s after its start (the navigation window is up)
// it sits untouched for 5 s. The figure is the voluntary context switches
// per second summed over every thread of the reader's process (the web
// engine's helper processes are other processes and do not count).

#include "benchutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int SettleMs = 10000; // from the reader's start to the first sample
constexpr int SampleMs = 5000;
constexpr double TargetPerSecond = 20.0;

struct Thread {
    QString name;
    qint64 switches = 0;
};

// Every thread of the process: its name and voluntary context switches.
QHash<qint64, Thread> threadsOf(qint64 pid)
{
    QHash<qint64, Thread> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + tid + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            continue; // ended meanwhile
        }
        Thread thread;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Name:")) {
                thread.name = QString::fromUtf8(line.mid(5).trimmed());
            } else if (line.startsWith("voluntary_ctxt_switches:")) {
                thread.switches = line.mid(24).trimmed().toLongLong();
            }
        }
        threads.insert(tid.toLongLong(), thread);
    }
    return threads;
}

// Stops a helper: politely first, then for good.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

bool waitFor(const std::function<bool()> &ready, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > ms) {
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

// An X server on a free display; its number, or -1.
int startServer(QProcess &xvfb)
{
    // Xvfb picks the display and writes its number once it accepts clients.
    xvfb.start(QStringLiteral("Xvfb"),
               { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    QByteArray number;
    if (!xvfb.waitForStarted(5000)) {
        return -1;
    }
    waitFor(
        [&] {
            xvfb.waitForReadyRead(100);
            number += xvfb.readAllStandardOutput();
            return number.contains('\n') || xvfb.state() == QProcess::NotRunning;
        },
        10000);
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    return ok ? display : -1;
}

// True once a window manager runs on the display.
bool windowManagerUp(const QString &display)
{
    QProcess xprop;
    xprop.start(
        QStringLiteral("xprop"),
        { QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
    xprop.waitForFinished(3000);
    return xprop.readAllStandardOutput().contains("window id");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString reader = QStringLiteral(ZORVO_READER);
    const QString book = QStringLiteral(ZORVO_SAMPLE_BOOK);
    if (!QFile::exists(reader) || !QDir(book).exists(QStringLiteral("bookconfig.ful"))) {
        std::fprintf(stderr, "idle: no reader at %s or no sample book in %s\n", qPrintable(reader), qPrintable(book));
        return 1;
    }
    for (const char *tool : { "Xvfb", "openbox", "xprop" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "idle: %s is missing (scripts/install-deps installs it)\n", tool);
            return 1;
        }
    }

    QProcess xvfb;
    QProcess openbox;
    QProcess shell;
    const auto stopAll = [&] {
        stop(shell);
        stop(openbox);
        stop(xvfb);
    };

    const int number = startServer(xvfb);
    if (number < 0) {
        std::fprintf(stderr, "idle: Xvfb did not start\n");
        stopAll();
        return 1;
    }
    const QString display = QStringLiteral(":%1").arg(number);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));

    openbox.setProcessEnvironment(env);
    openbox.setStandardOutputFile(QProcess::nullDevice());
    openbox.setStandardErrorFile(QProcess::nullDevice());
    openbox.start(QStringLiteral("openbox"), {});
    if (!openbox.waitForStarted(5000) || !waitFor([&] { return windowManagerUp(display); }, 10000)) {
        std::fprintf(stderr, "idle: openbox did not start\n");
        stopAll();
        return 1;
    }

    // A home of its own: the reader reads no setting of the user's.
    QTemporaryDir home;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;js=false"));
    shell.setProcessEnvironment(env);
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer sinceStart;
    sinceStart.start();
    shell.start(reader, { QStringLiteral("--book"), book });
    if (!shell.waitForStarted(10000)) {
        std::fprintf(stderr, "idle: the reader did not start\n");
        stopAll();
        return 1;
    }
    const qint64 pid = shell.processId();

    QThread::msleep(std::max<qint64>(0, SettleMs - sinceStart.elapsed()));
    const QHash<qint64, Thread> before = threadsOf(pid);
    QThread::msleep(SampleMs);
    const QHash<qint64, Thread> after = threadsOf(pid);
    const bool running = shell.state() == QProcess::Running;
    stopAll();
    if (!running || after.isEmpty()) {
        std::fprintf(stderr, "idle: the reader ended before it was sampled\n");
        return 1;
    }

    // A thread that began meanwhile counts whole; one that ended is lost.
    qint64 total = 0;
    QHash<QString, qint64> byName;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const qint64 delta = it->switches - before.value(it.key()).switches;
        total += delta;
        byName[it->name] += delta;
    }
    std::vector<std::pair<qint64, QString>> wakers;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (it.value() > 0) {
            wakers.emplace_back(it.value(), it.key());
        }
    }
    std::sort(wakers.rbegin(), wakers.rend());
    const double seconds = SampleMs / 1000.0;
    std::printf("threads    %lld\n", static_cast<long long>(after.size()));
    for (const auto &[switches, name] : wakers) {
        std::printf("  %-18s %8.1f per s\n", qPrintable(name), double(switches) / seconds);
    }
    const double perSecond = double(total) / seconds;
    std::printf("wakeups    %8.1f per s (target at most %g)\n", perSecond, TargetPerSecond);
    zorvo::bench::printResult("idle", "ratio", perSecond / TargetPerSecond, 1);
    return 0;
}
