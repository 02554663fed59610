// The teacher's commands: the class's runs of a book, and the tables on a
// server that gathers them.

#include "results.h"

#include "book/bookfile.h"
#include "book/session.h"
#include "results/classsettings.h"
#include "results/csv.h"
#include "results/resultslog.h"
#include "results/runsource.h"
#include "results/senders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace zorvo::booktool {

namespace {

// One string for the three commands that runResultsCommand dispatches. It ends without a line
// break, and resultsCommandsUsage decodes it as UTF-8.
const char ResultsUsage[]
    = "  zorvo-book results BOOKDIR [--from URL|FOLDER] [--test N] [--csv|--json]\n"
      "                                              the class's runs of the book: from the server or folder\n"
      "                                              given, the folder class.json names, or this computer's log\n"
      "  zorvo-book results-init URL [--book BOOKDIR]...\n"
      "                                              make the results tables, roles and function on a PostgreSQL\n"
      "                                              server (an administrator's postgresql://user@host:port/dbname)\n"
      "                                              and register the books whose runs it takes\n"
      "  zorvo-book results-add-takers URL NAMES.txt make a login of its own for each pupil named, one a line,\n"
      "                                              and print the sheet of their passwords (shown this once)";

// An address of a server as PostgreSQL's clients take it: what it leaves
// out (host, port, database, user, password) comes from PGHOST and the
// rest, ~/.pgpass or PGSERVICE.
std::optional<QUrl> serverUrl(const QString &text, QString &error)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))) {
        error = QStringLiteral("not a postgresql:// address");
        return std::nullopt;
    }
    return url;
}

// Connects first, as PostgreSQL's own clients do, and asks for a password
// only when the server asks for one and there is a terminal to type it on.
std::unique_ptr<ServerConnection> connectAsking(QUrl &url, const ToolIo &io, QString &error)
{
    // The caller owns the connection returned. On null, error holds the reason, and the callers
    // run it through maskSecrets before printing it, as url may by then hold a typed password.
    auto connection = std::make_unique<ServerConnection>();
    if (connection->open(url)) {
        return connection;
    }
    // A password already in the address that was turned down is not asked for again: the failure
    // is reported straight away.
    if (connection->neededPassword() && url.password().isEmpty()) {
        // askPassword may be unset, which counts the same as having no terminal. An empty password
        // that was typed is still a value and is tried.
        const std::optional<QString> typed = io.askPassword
            ? io.askPassword(QStringLiteral("Password for %1@%2: ").arg(url.userName(), url.host()))
            : std::nullopt;
        if (!typed) {
            error = QStringLiteral("the server asks for a password and there is no terminal to type it on "
                                   "(PGPASSWORD, ~/.pgpass or PGSERVICE can give it)");
            return nullptr;
        }
        // Writing into the caller's url matters beyond this attempt: callers hand the same url on
        // to functions that get no connection from here, and those would otherwise lack the typed
        // password. It is tried once; a second refusal falls through to the error below.
        url.setPassword(*typed);
        if (connection->open(url)) {
            return connection;
        }
    }
    error = serverProblem(connection->failure(), url, connection->error());
    return nullptr;
}

// Pads with spaces up to width and never cuts: a text longer than width comes back whole.
QString padded(const QString &text, qsizetype width, bool right)
{
    return right ? text.rightJustified(width) : text.leftJustified(width);
}

// Builds every row as text first, because a column's width is known only when its longest cell is.
// The count of runs follows the table, so an empty list still prints the titles and "0 runs".
void printTable(const QList<RunRecord> &runs, const ToolIo &io)
{
    const QStringList titles
        = { QStringLiteral("Ученик"), QStringLiteral("Тест"),     QStringLiteral("Начало"), QStringLiteral("Время"),
            QStringLiteral("Баллы"),  QStringLiteral("Максимум"), QStringLiteral("Процент") };
    QList<QStringList> rows;
    for (const RunRecord &r : runs) {
        rows.append({ r.taker.isEmpty() ? QStringLiteral("—") : r.taker,
                      QString::number(r.testNumber) + QLatin1Char(' ') + r.testName, localTimeText(r.started),
                      durationText(r.durationSeconds()), QString::number(r.total), QString::number(r.maximum),
                      QString::number(r.percent) + QLatin1Char('%') });
    }
    // Widths start from the titles, so a column is never narrower than its heading. For "Процент"
    // that is 7, and a cell "85%" gets four spaces before it.
    QList<qsizetype> widths;
    for (const QString &t : titles) {
        widths.append(t.size());
    }
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    const auto line = [&](const QStringList &cells) {
        QStringList out;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // Columns 0 to 2 (pupil, test, start) are text and align left; from 3 on (duration,
            // points, maximum, percent) they align right, so that digits line up.
            out << padded(cells[c], widths[c], c >= 3);
        }
        io.out(out.join(QStringLiteral("  ")).trimmed());
    };
    line(titles);
    for (const QStringList &row : rows) {
        line(row);
    }
    io.out(QStringLiteral("%1 runs").arg(runs.size()));
}

// Checks the arguments, loads the book for its name, picks one source of runs, then prints them as
// a table, CSV or JSON. Warnings and errors go to io.err, and every failure returns ExitBadInput
// before any run is printed.
int resultsCommand(const QStringList &arguments, const ToolIo &io)
{
    QString bookDir;
    QString from;
    // -1 means that no --test was given. It cannot come from the command line, as negative numbers
    // are refused below.
    int test = -1;
    bool csv = false;
    bool raw = false;
    bool json = false;
    // Element 0 is the command's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Both options take the next argument, so this test must come before the branches that
        // read arguments[++i]; without it an option at the end would index past the list.
        if ((a == QLatin1String("--from") || a == QLatin1String("--test")) && i + 1 >= arguments.size()) {
            io.err(QStringLiteral("zorvo-book: %1 needs a value").arg(a));
            return ExitBadInput;
        }
        if (a == QLatin1String("--from")) {
            from = arguments[++i];
        } else if (a == QLatin1String("--test")) {
            bool ok = false;
            test = arguments[++i].toInt(&ok);
            if (!ok || test < 0) {
                io.err(QStringLiteral("zorvo-book: --test needs a test number (0, 1, ...)"));
                return ExitBadInput;
            }
        } else if (a == QLatin1String("--csv")) {
            csv = true;
        } else if (a == QLatin1String("--raw")) {
            raw = true;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a.startsWith(QLatin1Char('-'))) {
            io.err(QStringLiteral("zorvo-book: unknown option ") + a);
            return ExitBadInput;
        } else if (bookDir.isEmpty()) {
            bookDir = a;
        } else {
            io.err(QStringLiteral("zorvo-book: results takes one book folder"));
            return ExitBadInput;
        }
    }
    if (bookDir.isEmpty() || (csv && json)) {
        io.err(QStringLiteral("zorvo-book: results needs BOOKDIR and at most one of --csv and --json"));
        return ExitBadInput;
    }
    if (raw && !csv) {
        io.err(QStringLiteral("zorvo-book: --raw belongs to --csv"));
        return ExitBadInput;
    }
    const QString bookFile = QDir(bookDir).filePath(BookFileName);
    if (!QFileInfo::exists(bookFile)) {
        io.err(QStringLiteral("error: no book in %1 (%2 is missing)").arg(bookDir, BookFileName));
        return ExitBadInput;
    }
    // Only the book's name is used from the loaded state, to choose its runs in readRuns. The
    // tests are loaded along with it because loadBook fills both.
    AppState state;
    QString error;
    if (loadBook(state.book, state.tests, bookFile, &error) != BookLoadResult::Loaded) {
        io.err(QStringLiteral("error: %1 cannot be read%2")
                   .arg(bookFile, error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        return ExitBadInput;
    }
    // Problems in the class settings are only warnings: the runs can still be read from --from or
    // from this computer's log.
    const ClassSettingsRead settings = readClassSettingsFile(bookDir);
    for (const QString &problem : settings.problems) {
        io.err(QStringLiteral("warning: ") + problem);
    }

    // Stays as constructed when there is neither --from nor a folder in the class settings, which
    // is the case the usage text describes as this computer's log.
    ResultsDestination source;
    if (!from.isEmpty()) {
        // Text with "://" must be a PostgreSQL address; anything else goes to parseDestination,
        // with relative folders taken from the current directory. When serverUrl refuses an
        // address, error is already set, so the text is not tried again as a folder and the check
        // below reports it.
        if (const std::optional<QUrl> url
            = from.contains(QLatin1String("://")) ? serverUrl(from, error) : std::nullopt) {
            source.kind = ResultsDestination::PostgreSql;
            source.url = *url;
        } else if (error.isEmpty()) {
            source = parseDestination(from, QDir::currentPath(), &error);
        }
        if (!error.isEmpty()) {
            io.err(QStringLiteral("error: --from: ") + error);
            return ExitBadInput;
        }
        // The connection is dropped at once. It is made to report a failure early and to let a
        // typed password reach source.url, which readRuns is given next.
        if (source.kind == ResultsDestination::PostgreSql && !connectAsking(source.url, io, error)) {
            io.err(QStringLiteral("error: ") + maskSecrets(error));
            return ExitBadInput;
        }
    } else if (settings.settings.results.kind == ResultsDestination::Folder) {
        // Only a folder is taken over from the class settings. If they name a server, this
        // computer's log is read unless --from says otherwise.
        source = settings.settings.results;
    }
    const RunsRead read = readRuns(source, ResultsLog::defaultPath(), state.book.settings.bookName.text());
    for (const QString &w : read.warnings) {
        io.err(QStringLiteral("warning: ") + w);
    }
    if (!read.error.isEmpty()) {
        io.err(QStringLiteral("error: ") + maskSecrets(read.error));
        return ExitBadInput;
    }
    const QList<RunRecord> runs = filterRuns(read.runs, test, QString());
    // Runs of this computer that the class's server refused for what they
    // hold wait aside, whichever source was read.
    QStringList aside;
    if (QFileInfo::exists(ResultsLog::defaultPath())) {
        ResultsLog log;
        // A log that does not open just leaves the list empty; the runs already read are still
        // printed.
        if (log.open()) {
            for (const SetAsideRun &r : log.setAsideRuns()) {
                aside << QStringLiteral("  %1  %2  %3 %4: %5")
                             .arg(r.run.runId.toString(QUuid::WithoutBraces),
                                  r.run.taker.isEmpty() ? QStringLiteral("—") : r.run.taker,
                                  QString::number(r.run.testNumber), shownText(r.run.testName), r.reason);
            }
        }
    }
    if (!aside.isEmpty()) {
        // With --csv or --json these lines go to io.err, so that io.out carries nothing but the
        // data and can be piped into a file or another program.
        const QString title
            = QStringLiteral("Runs of this computer the server did not take, waiting here (%1):").arg(aside.size());
        (csv || json ? io.err : io.out)(title);
        for (const QString &line : std::as_const(aside)) {
            (csv || json ? io.err : io.out)(line);
        }
    }
    if (csv) {
        const QByteArray bytes = runsToCsv(runs, raw ? CsvFields::Raw : CsvFields::Safe);
        io.out(QString::fromUtf8(bytes.chopped(1))); // the line break comes with the line
    } else if (json) {
        QJsonArray list;
        for (const RunRecord &r : runs) {
            list.append(runToJson(r));
        }
        // The indented form ends with a line break, which is trimmed because io.out adds its own.
        io.out(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)).trimmed());
    } else {
        printTable(runs, io);
    }
    return ExitOk;
}

// The version of the book in bookDir that a server registers.
std::optional<BookVersion> bookVersion(const QString &bookDir, QString &error)
{
    const QString bookFile = QDir(bookDir).filePath(BookFileName);
    AppState state;
    // error carries the loader's detail in and the full message out; the colon is added only if
    // there is a detail.
    if (loadBook(state.book, state.tests, bookFile, &error) != BookLoadResult::Loaded) {
        error = QStringLiteral("%1 cannot be read%2")
                    .arg(bookFile, error.isEmpty() ? QString() : QStringLiteral(": ") + error);
        return std::nullopt;
    }
    BookVersion version;
    version.name = state.book.settings.bookName.text();
    version.packageHash = packageHash(state.tests);
    // Counts are appended in the order of the tests, so the position in the list is the test's
    // index in the package.
    for (const Test &t : std::as_const(state.tests.tests)) {
        version.questionCounts.append(int(t.questions.size()));
    }
    return version;
}

// Works in the order arguments, books, connection, tables, registration, so that the server is
// touched only after everything local has proved readable.
int initCommand(const QStringList &arguments, const ToolIo &io)
{
    QStringList books;
    QString address;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // A --book at the very end has no value, fails this test and, as it starts with a dash,
        // lands in the usage error below. A second address ends there too.
        if (arguments[i] == QLatin1String("--book") && i + 1 < arguments.size()) {
            books << arguments[++i];
        } else if (address.isEmpty() && !arguments[i].startsWith(QLatin1Char('-'))) {
            address = arguments[i];
        } else {
            io.err(QStringLiteral("zorvo-book: results-init takes one postgresql:// address and --book BOOKDIR"));
            return ExitBadInput;
        }
    }
    QString error;
    std::optional<QUrl> url = serverUrl(address, error);
    if (!url) {
        io.err(QStringLiteral("error: ") + error);
        return ExitBadInput;
    }
    // Every book is read before connecting: one unreadable folder stops the command while the
    // server is still unchanged.
    QList<BookVersion> versions;
    for (const QString &book : std::as_const(books)) {
        const std::optional<BookVersion> version = bookVersion(book, error);
        if (!version) {
            io.err(QStringLiteral("error: ") + error);
            return ExitBadInput;
        }
        versions << *version;
    }
    // Only the outcome and the password it may add to *url are kept; initServer and registerBook
    // are given the address, not this connection.
    if (!connectAsking(*url, io, error)) {
        io.err(QStringLiteral("error: ") + maskSecrets(error));
        return ExitBadInput;
    }
    error = initServer(*url);
    // The tables must exist before a book is registered in them, so a failure of initServer skips
    // the loop, and the first book that fails ends it.
    for (qsizetype i = 0; error.isEmpty() && i < versions.size(); ++i) {
        error = registerBook(*url, versions[i]);
    }
    if (!error.isEmpty()) {
        io.err(QStringLiteral("error: ") + maskSecrets(error));
        return ExitBadInput;
    }
    // The address is masked because it may contain a password, given on the command line or typed.
    io.out(QStringLiteral("The results tables, the function and the roles zorvo_submit, zorvo_taker and zorvo_review "
                          "are ready in %1.")
               .arg(maskedUrl(*url)));
    for (const BookVersion &v : std::as_const(versions)) {
        io.out(QStringLiteral("Registered \"%1\", tests %2 (package %3).")
                   .arg(shownText(v.name), QString::number(v.questionCounts.size()), v.packageHash.left(12)));
    }
    return ExitOk;
}

// A password a pupil can type from a sheet: no letters that look alike.
QString generatedPassword()
{
    // 31 characters: the letters without i, l and o, and the digits without 0 and 1. Ten
    // independent draws give 31^10 passwords, about 49 bits.
    static const QString letters = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 10; ++i) {
        // The dash after the fifth character only makes it easier to copy, as in "abcde-fgh23". It
        // is part of the password and must be typed.
        if (i == 5) {
            password += QLatin1Char('-');
        }
        // The system generator draws from the operating system's randomness; a seeded generator
        // would make the passwords predictable. bounded excludes its limit, so the index stays
        // within 0 to 30.
        password += letters.at(int(QRandomGenerator::system()->bounded(quint32(letters.size()))));
    }
    return password;
}

// 1 MiB, shown as 1024 KB in the error message.
constexpr qint64 MaxNamesFileBytes = 1024 * 1024;
// PostgreSQL keeps a role's name in 63 bytes.
constexpr int MaxLoginBytes = 63;

// Reads and checks all names before connecting, then makes the logins one at a time. The sheet
// goes to io.out, while notes, errors and the final count go to io.err, so a redirected sheet
// holds only logins and passwords.
int addTakersCommand(const QStringList &arguments, const ToolIo &io)
{
    if (arguments.size() != 3) {
        io.err(QStringLiteral("zorvo-book: results-add-takers takes a postgresql:// address and a file of names"));
        return ExitBadInput;
    }
    QString error;
    std::optional<QUrl> url = serverUrl(arguments[1], error);
    if (!url) {
        io.err(QStringLiteral("error: ") + error);
        return ExitBadInput;
    }
    const QFileInfo info(arguments[2]);
    QFile file(arguments[2]);
    if (!info.isFile() || info.size() > MaxNamesFileBytes || !file.open(QIODevice::ReadOnly)) {
        io.err(QStringLiteral("error: %1: not a readable file of names of at most %2 KB")
                   .arg(arguments[2])
                   .arg(MaxNamesFileBytes / 1024));
        return ExitBadInput;
    }
    QStringList names;
    // The read is capped as well as the size check above, since the file could grow between the
    // two.
    for (const QString &line : QString::fromUtf8(file.read(MaxNamesFileBytes)).split(QLatin1Char('\n'))) {
        const QString name = cleanName(line);
        // Blank lines and repeats are skipped quietly. Names are compared after cleanName, so two
        // lines that clean to the same text make one login.
        if (name.isEmpty() || names.contains(name)) {
            continue;
        }
        // Measured in UTF-8 bytes, not letters: a Cyrillic letter takes two, so 31 of them fit (62
        // bytes) and 32 do not (64). PostgreSQL would cut a longer name short, and the login would
        // then differ from the one on the sheet.
        if (name.toUtf8().size() > MaxLoginBytes) {
            io.err(QStringLiteral("error: \"%1\" is longer than a server's login can be (%2 bytes)")
                       .arg(name)
                       .arg(MaxLoginBytes));
            return ExitBadInput;
        }
        names << name;
    }
    if (names.size() > MaxClassNames) {
        io.err(QStringLiteral("error: more than %1 names").arg(MaxClassNames));
        return ExitBadInput;
    }
    // Unlike in initCommand, the connection is kept, as every statement in the loop below runs on
    // it.
    std::unique_ptr<ServerConnection> connection = connectAsking(*url, io, error);
    if (!connection) {
        io.err(QStringLiteral("error: ") + maskSecrets(error));
        return ExitBadInput;
    }
    io.out(QStringLiteral("Логины учеников для результатов класса (каждый пароль показан только здесь)"));
    io.out(QString());
    const QString rule(60, QLatin1Char('-'));
    int made = 0;
    for (const QString &name : std::as_const(names)) {
        const ServerResult exists
            = connection->exec(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = $1"), { name });
        if (!exists.ok) {
            io.err(QStringLiteral("error: ") + exists.message);
            return ExitBadInput;
        }
        // Existing roles keep their passwords, so the command can be run again with a longer list,
        // or after stopping halfway, and makes only those still absent.
        if (exists.rows.value(0).value(0) != QLatin1String("0")) {
            io.err(QStringLiteral("note: %1 has a login already, left as it is").arg(name));
            continue;
        }
        const QString password = generatedPassword();
        // The server gets the password's verifier only, quoted by the server itself.
        const ServerResult statement = connection->exec(
            QStringLiteral("SELECT format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE zorvo_taker', $1::text, $2::text)"),
            { name, connection->passwordVerifier(name, password) });
        // Runs the text just built. If building it failed, that result is passed on instead, so
        // one check below reports either failure.
        const ServerResult created = statement.ok ? connection->exec(statement.rows.value(0).value(0)) : statement;
        if (!created.ok) {
            io.err(QStringLiteral("error: %1: %2").arg(name, created.message));
            return ExitBadInput;
        }
        // Printed as soon as the role exists: if a later name fails, the passwords of the logins
        // already made are on the sheet. They could not be recovered from the server.
        io.out(QStringLiteral("Ученик: ") + name);
        io.out(QStringLiteral("Пароль: ") + password);
        io.out(rule);
        ++made;
    }
    io.err(QStringLiteral("%1 logins made on %2.").arg(made).arg(maskedUrl(*url)));
    return ExitOk;
}

} // namespace

QString resultsCommandsUsage()
{
    return QString::fromUtf8(ResultsUsage);
}

// The value is the exit code of the command that ran. No value means the first argument is not one
// of these commands, or there are no arguments, and nothing has been printed.
std::optional<int> runResultsCommand(const QStringList &arguments, const ToolIo &io)
{
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    if (arguments.first() == QLatin1String("results")) {
        return resultsCommand(arguments, io);
    }
    if (arguments.first() == QLatin1String("results-init")) {
        return initCommand(arguments, io);
    }
    if (arguments.first() == QLatin1String("results-add-takers")) {
        return addTakersCommand(arguments, io);
    }
    return std::nullopt;
}

} // namespace zorvo::booktool
