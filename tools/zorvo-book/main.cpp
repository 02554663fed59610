// zorvo-book: books and test packages to and from folders of text and
// pictures that authors can write, review and diff.

#include "booktool.h"
#include "questionbanks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

termios savedTerminal;
// Nonzero while the terminal is quiet; it tells the handler that savedTerminal holds a state to
// restore.
volatile std::sig_atomic_t echoOff = 0;

void restoreEcho(int signal)
{
    if (echoOff) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    }
    // With the default action back in place, the repeated signal ends the process as if it had not
    // been caught, and the parent process sees that signal as the cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::optional<QString> readLine()
{
    std::string line;
    if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

// Reads one line from the terminal without echo; nothing without a terminal.
std::optional<QString> askPassword(const QString &prompt)
{
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
    if (!terminal) {
        return std::nullopt;
    }
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    {
        termios quiet = savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        std::signal(SIGINT, restoreEcho);
        std::signal(SIGTERM, restoreEcho);
        echoOff = 1;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const std::optional<QString> line = readLine();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    echoOff = 0;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::fputs("\n", stderr);
    return line;
}

void printLine(std::FILE *stream, const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // Rich text is laid out with the fonts of a graphical application; the
    // tool needs no screen for it.
    std::unique_ptr<QCoreApplication> app;
    if (zorvo::booktool::needsFonts(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    zorvo::booktool::ToolIo io;
    io.out = [](const QString &line) { printLine(stdout, line); };
    io.err = [](const QString &line) { printLine(stderr, line); };
    io.askPassword = askPassword;
    io.readLine = readLine;
    return zorvo::booktool::runBookTool(app->arguments().mid(1), io);
}
