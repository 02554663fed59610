// The teacher's commands: the class's runs of a book, and the tables on a
// server that gathers them.

#include "results.h"

#include "book/bookfile.h"
#include "book/session.h"
#include "results/classsettings.h"
#include "results/csv.h"
#include "results/resultslog.h"
#include "results/runsource.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace zorvo::booktool {

namespace {

const char ResultsUsage[]
    = "  zorvo-book results BOOKDIR [--from URL|FOLDER] [--test N] [--csv|--json]\n"
      "                                              the class's runs of the book: from the server or folder\n"
      "                                              given, the folder class.json names, or this computer's log\n"
      "  zorvo-book results-init URL                 make the results tables and roles on a PostgreSQL server\n"
      "                                              (an administrator's postgresql://user@host:port/dbname)";

// Asks for the password of an address that has none.
bool completePassword(QUrl &url, const ToolIo &io)
{
    if (!url.password().isEmpty() || !io.askPassword) {
        return true;
    }
    const std::optional<QString> typed
        = io.askPassword(QStringLiteral("Password for %1@%2: ").arg(url.userName(), url.host()));
    if (!typed) {
        return false;
    }
    if (!typed->isEmpty()) {
        url.setPassword(*typed);
    }
    return true;
}

QString padded(const QString &text, qsizetype width, bool right)
{
    return right ? text.rightJustified(width) : text.leftJustified(width);
}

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

int resultsCommand(const QStringList &arguments, const ToolIo &io)
{
    QString bookDir;
    QString from;
    int test = -1;
    bool csv = false;
    bool raw = false;
    bool json = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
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
    AppState state;
    QString error;
    if (loadBook(state.book, state.tests, bookFile, &error) != BookLoadResult::Loaded) {
        io.err(QStringLiteral("error: %1 cannot be read%2")
                   .arg(bookFile, error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        return ExitBadInput;
    }
    const ClassSettingsRead settings = readClassSettingsFile(bookDir);
    for (const QString &problem : settings.problems) {
        io.err(QStringLiteral("warning: ") + problem);
    }

    ResultsDestination source;
    if (!from.isEmpty()) {
        source = parseDestination(from, QDir::currentPath(), &error);
        if (!error.isEmpty()) {
            io.err(QStringLiteral("error: --from: ") + error);
            return ExitBadInput;
        }
        if (source.kind == ResultsDestination::PostgreSql && !completePassword(source.url, io)) {
            io.err(QStringLiteral("error: no password was typed"));
            return ExitBadInput;
        }
    } else if (settings.settings.results.kind == ResultsDestination::Folder) {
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
    if (csv) {
        const QByteArray bytes = runsToCsv(runs, raw ? CsvFields::Raw : CsvFields::Safe);
        io.out(QString::fromUtf8(bytes.chopped(1))); // the line break comes with the line
    } else if (json) {
        QJsonArray list;
        for (const RunRecord &r : runs) {
            list.append(runToJson(r));
        }
        io.out(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)).trimmed());
    } else {
        printTable(runs, io);
    }
    return ExitOk;
}

int initCommand(const QStringList &arguments, const ToolIo &io)
{
    if (arguments.size() != 2) {
        io.err(QStringLiteral("zorvo-book: results-init takes one postgresql:// address"));
        return ExitBadInput;
    }
    QString error;
    ResultsDestination d = parseDestination(arguments[1], QDir::currentPath(), &error);
    if (!error.isEmpty() || d.kind != ResultsDestination::PostgreSql) {
        io.err(QStringLiteral("error: not a postgresql:// address")
               + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        return ExitBadInput;
    }
    if (!completePassword(d.url, io)) {
        io.err(QStringLiteral("error: no password was typed"));
        return ExitBadInput;
    }
    error = initServer(d.url);
    if (!error.isEmpty()) {
        io.err(QStringLiteral("error: ") + maskSecrets(error));
        return ExitBadInput;
    }
    io.out(QStringLiteral("The results tables and the roles zorvo_submit and zorvo_review are ready in %1.")
               .arg(maskedUrl(d.url)));
    return ExitOk;
}

} // namespace

QString resultsCommandsUsage()
{
    return QString::fromUtf8(ResultsUsage);
}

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
    return std::nullopt;
}

} // namespace zorvo::booktool
