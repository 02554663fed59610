/*
 * Turns a command line into one action on a book file or test package and gives back an exit
 * status. runBookTool tries help and version first, then the search commands, then three command
 * groups that each may claim the arguments. What is left goes through parse, which yields a
 * checked Command or an error text, and the command's name then picks the function to run. Output
 * travels through the ToolIo callbacks: results to out, errors and collected warnings to err.
 */
#include "booktool.h"

#include "commands.h"
#include "manualimport.h"
#include "questionbanks.h"
#include "records/programversion.h"
#include "results.h"
#include "search.h"

namespace zorvo::booktool {

namespace {

// The adjacent literals join into one string with no newline at its end, so the help output puts
// one in before each further usage text.
const char Usage[]
    = "usage:\n"
      "  zorvo-book --version                        print the version\n"
      "  zorvo-book pack SRC_DIR -o FILE             build a book file from SRC_DIR/book.json\n"
      "  zorvo-book unpack FILE -o DIR [--password-stdin]\n"
      "                                              write a book file out as a source folder; asks for\n"
      "                                              the book's password (or its tests' when only they\n"
      "                                              have one), or reads it from standard input\n"
      "  zorvo-book pack-tests SRC_DIR -o FILE.qzm   build a test package from SRC_DIR/tests.json\n"
      "  zorvo-book unpack-tests FILE.qzm -o DIR [--password-stdin]\n"
      "                                              write a test package out as a source folder\n"
      "  zorvo-book info FILE                        summarise a book file or a test package\n"
      "  zorvo-book check [--strict] FILE            list what is wrong with a book file or package;\n"
      "                                              --strict fails on warnings too\n"
      "  zorvo-book index BOOK                       bring the book's search index up to date\n"
      "  zorvo-book search BOOK QUERY...             print what a search finds: caption, page, snippet";

// An empty output means that no -o was given; parse relies on this to tell whether the path is
// missing or unwanted.
struct Command {
    QString name;
    QString input;
    QString output;
    bool strict = false;
    bool passwordStdin = false;
};

// Options and positional words may come in any order. For "pack src -o out", the positional list
// becomes pack, src and the output out; the first word is then taken as the name and the second as
// the input. On failure the result is empty and error holds the reason; on success error is left
// untouched.
std::optional<Command> parse(const QStringList &arguments, QString &error)
{
    Command command;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a path").arg(a);
                return std::nullopt;
            }
            // Steps over the path as well, so the loop doesn't read it again as an option or a
            // positional word. With a repeated -o, the last path wins.
            command.output = arguments[++i];
        } else if (a == QLatin1String("--strict")) {
            command.strict = true;
        } else if (a == QLatin1String("--password-stdin")) {
            // A lone "-" fails the size test in the next condition and so counts as a positional
            // word.
            command.passwordStdin = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            error = QStringLiteral("unknown option %1").arg(a);
            return std::nullopt;
        } else {
            positional.append(a);
        }
    }
    if (positional.isEmpty()) {
        error = QStringLiteral("no command given");
        return std::nullopt;
    }
    command.name = positional.takeFirst();
    // These two lists decide which names get past parse. A name added here also needs its own
    // branch in runBookTool, because the last branch there treats whatever remains as check.
    static const QStringList withOutput = { QStringLiteral("pack"), QStringLiteral("unpack"),
                                            QStringLiteral("pack-tests"), QStringLiteral("unpack-tests") };
    static const QStringList withoutOutput = { QStringLiteral("info"), QStringLiteral("check") };
    const bool needsOutput = withOutput.contains(command.name);
    if (!needsOutput && !withoutOutput.contains(command.name)) {
        error = QStringLiteral("unknown command %1").arg(command.name);
        return std::nullopt;
    }
    // The name is already removed, so exactly one word must remain: "check a b" leaves two and is
    // refused.
    if (positional.size() != 1) {
        error = QStringLiteral("%1 takes one %2")
                    .arg(command.name,
                         command.name.startsWith(QLatin1String("pack")) ? QStringLiteral("source folder")
                                                                        : QStringLiteral("file"));
        return std::nullopt;
    }
    command.input = positional.first();
    if (needsOutput && command.output.isEmpty()) {
        error
            = QStringLiteral("%1 needs -o %2")
                  .arg(command.name,
                       command.name.startsWith(QLatin1String("pack")) ? QStringLiteral("FILE") : QStringLiteral("DIR"));
        return std::nullopt;
    }
    if (!needsOutput && !command.output.isEmpty()) {
        error = QStringLiteral("%1 writes no file").arg(command.name);
        return std::nullopt;
    }
    if (command.strict && command.name != QLatin1String("check")) {
        error = QStringLiteral("--strict belongs to check");
        return std::nullopt;
    }
    // The prefix covers both unpack and unpack-tests, the two commands that are handed a password
    // prompt.
    if (command.passwordStdin && !command.name.startsWith(QLatin1String("unpack"))) {
        error = QStringLiteral("--password-stdin belongs to unpack and unpack-tests");
        return std::nullopt;
    }
    return command;
}

} // namespace

int runBookTool(const QStringList &arguments, const ToolIo &io)
{
    if (arguments.size() == 1
        && (arguments[0] == QLatin1String("-h") || arguments[0] == QLatin1String("--help")
            || arguments[0] == QLatin1String("help"))) {
        io.out(QString::fromUtf8(Usage) + QLatin1Char('\n') + questionBankCommandsUsage() + QLatin1Char('\n')
               + importCommandsUsage() + QLatin1Char('\n') + resultsCommandsUsage());
        return ExitOk;
    }
    if (arguments.size() == 1 && (arguments[0] == QLatin1String("-v") || arguments[0] == QLatin1String("--version"))) {
        io.out(QStringLiteral("zorvo-book ") + programVersion());
        return ExitOk;
    }
    // Must come before parse, which knows neither name and would refuse them.
    if (!arguments.isEmpty() && (arguments[0] == QLatin1String("index") || arguments[0] == QLatin1String("search"))) {
        return runSearchCommand(arguments, io, QString::fromUtf8(Usage));
    }
    // The condition tests whether a status is present, not its value, so a status of 0 also ends
    // the run here. An empty result passes the arguments on to the next group.
    if (const std::optional<int> status = runQuestionBankCommand(arguments, io)) {
        return *status;
    }
    if (const std::optional<int> status = runImportCommand(arguments, io)) {
        return *status;
    }
    if (const std::optional<int> status = runResultsCommand(arguments, io)) {
        return *status;
    }
    QString error;
    const std::optional<Command> command = parse(arguments, error);
    if (!command) {
        io.err(QStringLiteral("zorvo-book: ") + error);
        io.err(QString::fromUtf8(Usage));
        return ExitBadInput;
    }

    QStringList warnings;
    // Clears the list after printing, so a second call would not repeat a warning.
    auto flushWarnings = [&] {
        for (const QString &w : std::as_const(warnings)) {
            io.err(QStringLiteral("warning: ") + w);
        }
        warnings.clear();
    };
    try {
        const QString &name = command->name;
        // With --password-stdin the prompt text is ignored and a line is read instead; if no
        // readLine callback is set, the answer is empty.
        const PasswordPrompt prompt = command->passwordStdin
            ? PasswordPrompt([&io](const QString &) { return io.readLine ? io.readLine() : std::nullopt; })
            : PasswordPrompt(io.askPassword);
        if (name == QLatin1String("pack")) {
            packBook(command->input, command->output, warnings);
        } else if (name == QLatin1String("pack-tests")) {
            packTests(command->input, command->output, warnings);
        } else if (name == QLatin1String("unpack")) {
            unpackBook(command->input, command->output, prompt, warnings);
        } else if (name == QLatin1String("unpack-tests")) {
            unpackTests(command->input, command->output, prompt, warnings);
        } else if (name == QLatin1String("info")) {
            for (const QString &line : info(command->input)) {
                io.out(line);
            }
        } else {
            // Only check can arrive here, since parse has refused unknown names. Its findings are
            // the result asked for, so even its warnings go to out rather than through
            // flushWarnings.
            const CheckReport report = check(command->input);
            for (const QString &line : report.problems) {
                io.out(line);
            }
            for (const QString &line : report.warnings) {
                io.out(QStringLiteral("warning: ") + line);
            }
            // With no problems and two warnings, a plain check prints both, then OK, and succeeds;
            // under --strict it returns ExitProblems without the OK.
            if (!report.problems.isEmpty() || (command->strict && !report.warnings.isEmpty())) {
                return ExitProblems;
            }
            io.out(QStringLiteral("OK"));
        }
    } catch (const InputError &e) {
        // Warnings gathered before the throw are printed ahead of the error that ended the work.
        flushWarnings();
        io.err(QStringLiteral("error: ") + e.message);
        return ExitBadInput;
    }
    flushWarnings();
    return ExitOk;
}

} // namespace zorvo::booktool
