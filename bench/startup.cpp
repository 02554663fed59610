// Start-up: from process start to the start page's completed navigation,
// the reader on the sample book against a bare program that shows the same
// page in a web view. The two alternate in one run; each run is a fresh process.

#include "benchutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <vector>

namespace {

double timeChild(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "startup: %s did not finish cleanly\n", qPrintable(program));
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString child = QCoreApplication::applicationDirPath() + QStringLiteral("/zorvo_bench_startup_child");
    const QString book = QStringLiteral(ZORVO_SAMPLE_BOOK);
    const QString page = book + QStringLiteral("/pages/index.html");
    if (!QDir(book).exists(QStringLiteral("bookconfig.ful"))) {
        std::fprintf(stderr, "startup: no sample book in %s\n", qPrintable(book));
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_LOGGING_RULES", "*.debug=false;js=false");

    constexpr int Runs = 9;
    timeChild(child, { QStringLiteral("bare"), page }); // warm the caches once
    timeChild(child, { QStringLiteral("shell"), book });
    std::vector<double> bare, shell;
    for (int i = 0; i < Runs; ++i) {
        const double b = timeChild(child, { QStringLiteral("bare"), page });
        const double s = timeChild(child, { QStringLiteral("shell"), book });
        if (b < 0 || s < 0) {
            return 1;
        }
        bare.push_back(b);
        shell.push_back(s);
    }
    zorvo::bench::printTimes("bare", bare);
    zorvo::bench::printTimes("reader", shell);
    zorvo::bench::printResult("startup", "ratio", zorvo::bench::median(shell) / zorvo::bench::median(bare), 1.5);
    return 0;
}
