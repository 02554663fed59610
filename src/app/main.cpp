// The program's entry: reads the command line and hands over to start-up.

#include "book/booklocation.h"
#include "book/session.h"
#include "records/programversion.h"
#include "shell/authoringpassword.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QSettings>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

void setupParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Electronic textbook with built-in tests."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({ QStringLiteral("author"), QStringLiteral("Start in authoring mode.") });
    parser.addOption({ QStringLiteral("book"),
                       QStringLiteral("Open the book in <dir>, or the book file <dir>/bookconfig.ful itself, "
                                      "instead of the program's folder."),
                       QStringLiteral("dir") });
    parser.addOption({ QStringLiteral("set-authoring-password"),
                       QStringLiteral("Set or clear the authoring-mode password, typed on the terminal.") });
}

// Reads a line from the terminal without echoing it.
QString readSecret(const char *prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios saved {};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // One stream for every line: a stream reads ahead, so a second one would
    // miss the lines the first had already taken from a pipe.
    static QTextStream in(stdin);
    const QString line = in.readLine();
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    return line;
}

// Returns the process exit code: 0 when the password was set or cleared, 1 when the two entries
// differ or the settings report an error.
int setAuthoringPassword()
{
    const QString first = readSecret("New authoring password (empty to clear): ");
    // An empty first entry means "clear", so it is not asked for again.
    if (!first.isEmpty() && readSecret("Repeat it: ") != first) {
        std::fputs("The passwords differ; nothing was changed.\n", stderr);
        return 1;
    }
    std::unique_ptr<QSettings> settings(zorvo::AuthoringPassword::openUserSettings());
    // Cut to the length that the password window, TBookpwdForm, also cuts to.
    zorvo::AuthoringPassword(*settings).set(first.left(zorvo::ShortString::MaxLength));
    if (settings->status() != QSettings::NoError) {
        std::fputs("The settings could not be written.\n", stderr);
        return 1;
    }
    std::fprintf(stderr, "Authoring password %s (%s).\n", first.isEmpty() ? "cleared" : "set",
                 qPrintable(settings->fileName()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The web engine refuses to run its sandbox as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setApplicationName(QStringLiteral("zorvo"));
    QCoreApplication::setApplicationVersion(zorvo::programVersion());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // The menu's launcher runs "zorvo --book %f", which a launch without a
    // file leaves as a bare "--book": that is a start without a book.
    if (arguments.size() > 1 && arguments.last() == QLatin1String("--book")) {
        arguments.removeLast();
    }
    QCommandLineParser parser;
    setupParser(parser);
    if (!parser.parse(arguments) || parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))
        || parser.isSet(QStringLiteral("set-authoring-password"))) {
        QCoreApplication console(argc, argv);
        parser.process(console); // prints help, version or the error and exits
        return setAuthoringPassword();
    }

    QApplication application(argc, argv);
    // The menu entry's name, by which desktops match the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zorvo.Zorvo"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("zorvo")));
    std::unique_ptr<QSettings> settings(zorvo::AuthoringPassword::openUserSettings());
    zorvo::AuthoringPassword authoringPassword(*settings);

    zorvo::Startup::Options options;
    options.authoringMode = parser.isSet(QStringLiteral("author"));
    const zorvo::BookLocation book
        = zorvo::locateBook(parser.value(QStringLiteral("book")).isEmpty() ? QCoreApplication::applicationDirPath()
                                                                           : parser.value(QStringLiteral("book")));
    options.bookDir = book.dir;
    options.bookFileName = book.fileName;
    options.sampleBookDir = zorvo::sampleBookFolder(QCoreApplication::applicationDirPath());

    zorvo::Startup startup(zorvo::app(), authoringPassword);
    if (!startup.run(options)) {
        return 1;
    }
    startup.mainWindow()->showOnScreen();
    return QApplication::exec();
}
