/*
 * Carries out the commands that turn a question bank into a test package and the tests of a
 * package or book into a question bank. The command line is parsed once for both, and each
 * direction then goes through the same stages: read the input, convert it through a QuestionBank,
 * print what the conversion reported, and write the result. Failures are printed and returned as
 * an exit code, with no output written when nothing could be converted. Exporting also asks for
 * the password before any test is converted.
 */
#include "questionbanks.h"

#include "commands.h"
#include "diagnostics.h"

#include "exchange/bankexport.h"
#include "exchange/bankimport.h"
#include "exchange/testexchange.h"
#include "quiz/testpackage.h"

#include <QFileInfo>

namespace zorvo::booktool {

namespace {

const QString ImportCommand = QStringLiteral("import-tests");
const QString ExportCommand = QStringLiteral("export-tests");

const char Usage[]
    = "  zorvo-book import-tests BANK -o FILE.qzm    make a test package of a Moodle XML (.xml), GIFT (.gift)\n"
      "                                              or Aiken (.txt) question bank, one test a category\n"
      "  zorvo-book export-tests FILE -o BANK [--password-stdin]\n"
      "                                              write the tests of a package or book as Moodle XML\n"
      "                                              (BANK.xml) or GIFT (BANK.gift, BANK.txt)";

// An empty output stands for one that was not given, which parse refuses, so the commands can rely
// on both paths being set.
struct Arguments {
    QString input;
    QString output;
    bool passwordStdin = false;
};

// The first argument is the command itself and must be present; reading starts after it. Every
// refusal prints its reason before returning nothing.
std::optional<Arguments> parse(const QStringList &arguments, const ToolIo &io)
{
    Arguments parsed;
    QStringList positional;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (i + 1 >= arguments.size()) {
                io.err(QStringLiteral("zorvo-book: %1 needs a path").arg(a));
                return std::nullopt;
            }
            // The next argument is taken as the path whatever it looks like, even with a leading
            // dash. If -o is repeated, the last one counts.
            parsed.output = arguments[++i];
        } else if (a == QLatin1String("--password-stdin") && arguments.first() == ExportCommand) {
            // Accepted for exporting only; with import-tests it falls through to the unknown
            // option message.
            parsed.passwordStdin = true;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            io.err(QStringLiteral("zorvo-book: unknown option %1").arg(a));
            return std::nullopt;
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 1 || parsed.output.isEmpty()) {
        io.err(QStringLiteral("zorvo-book: %1 takes one file and -o FILE").arg(arguments.first()));
        io.err(QString::fromUtf8(Usage));
        return std::nullopt;
    }
    parsed.input = positional.first();
    return parsed;
}

void printReport(const QString &source, const ImportReport &report, const ToolIo &io)
{
    for (const QString &line : report.lines()) {
        io.err(QStringLiteral("warning: %1: %2").arg(source, line));
    }
}

int importTests(const Arguments &a, const ToolIo &io)
{
    QuestionBank bank;
    ImportReport report;
    if (const std::optional<ExchangeError> error = readQuestionBankFile(a.input, bank, report)) {
        io.err(QStringLiteral("error: %1: %2; nothing written").arg(a.input, error->text()));
        return ExitBadInput;
    }
    TestPackage package;
    const ImportSummary summary = appendQuestionBank(package, bank, report);
    // Printed after the conversion because both reading and converting add to the report, and
    // before the check for an empty result so that the user sees why nothing was taken.
    printReport(a.input, report, io);
    if (summary.tests == 0) {
        io.err(QStringLiteral("error: %1: no question of the file can be taken here; nothing written").arg(a.input));
        return ExitBadInput;
    }
    QString error;
    if (!saveTestPackage(package, a.output, &error)) {
        io.err(QStringLiteral("error: %1: %2").arg(a.output, error));
        return ExitBadInput;
    }
    io.out(QStringLiteral("%1: %2, %3")
               .arg(a.output, counted(summary.tests, "test"), counted(summary.questions, "question")));
    return ExitOk;
}

// The package of a package file or of a book, as the model holds it.
TestPackage packageOf(const StoredPackage &stored)
{
    TestPackage package;
    package.header = stored.header;
    package.tests = stored.tests;
    for (const QByteArray &bmp : stored.pictures) {
        package.pictures.appendStored(bmp);
    }
    package.rtfDocuments = stored.rtfStrings;
    return package;
}

int exportTests(const Arguments &a, const ToolIo &io)
{
    // The output's name decides the format, so a name that fits none is refused before the input
    // is read or a password asked for.
    const std::optional<BankFormat> format = exportFormatOf(a.output);
    if (!format) {
        io.err(QStringLiteral("error: %1: the name must end in .xml (Moodle XML) or .gift (GIFT)").arg(a.output));
        return ExitBadInput;
    }
    QString error;
    const StoredFile stored = readStoredFile(a.input, &error);
    if (!error.isEmpty()) {
        io.err(QStringLiteral("error: %1: %2").arg(a.input, error));
        return ExitBadInput;
    }
    // Any problem found while reading stops the export, even if a package was read. The first
    // problem is shown; the general message stands in when the list is empty, as for a file of
    // unknown kind without problems.
    if (stored.kind == StoredKind::Unknown || !stored.problems.isEmpty() || !stored.packageRead) {
        io.err(QStringLiteral("error: %1: %2")
                   .arg(a.input, stored.problems.value(0, QStringLiteral("neither a test package nor a book file"))));
        return ExitBadInput;
    }
    // Refers into stored, which therefore has to live until the package has been converted.
    const StoredPackage &source = stored.kind == StoredKind::Book ? stored.book.package : stored.package;
    ImportReport report;
    QuestionBank bank;
    const PasswordPrompt prompt = a.passwordStdin
        ? PasswordPrompt([&io](const QString &) { return io.readLine ? io.readLine() : std::nullopt; })
        : PasswordPrompt(io.askPassword);
    try {
        // The answer keys go out, as unpack gives them: the book's password
        // guards them, or the tests' own when only they have one.
        if (stored.kind == StoredKind::Book && !stored.book.settings.bookPassword.isEmpty()) {
            requirePassword(stored.book.settings.bookPassword, a.input, QStringLiteral("book"),
                            QStringLiteral("Book password: "), prompt);
        } else {
            requirePassword(source.header.packagePassword, a.input,
                            stored.kind == StoredKind::Book ? QStringLiteral("book's test package")
                                                            : QStringLiteral("package"),
                            QStringLiteral("Package password: "), prompt);
        }
    } catch (const InputError &e) {
        io.err(QStringLiteral("error: ") + e.message);
        return ExitBadInput;
    }
    bank = packageToBank(packageOf(source), report);
    printReport(a.input, report, io);
    // A bank without categories would give a file with no questions, so the export ends before the
    // output is touched; the warnings above have already said what was left out.
    if (bank.categories.isEmpty()) {
        io.err(QStringLiteral("error: %1: no question can go out; nothing written").arg(a.input));
        return ExitBadInput;
    }
    if (!writeFileAtomically(a.output, writeQuestionBank(bank, *format), &error)) {
        io.err(QStringLiteral("error: %1: %2").arg(a.output, error));
        return ExitBadInput;
    }
    const qsizetype categories = bank.categories.size();
    io.out(QStringLiteral("%1: %2 %3, %4")
               .arg(a.output, QString::number(categories),
                    categories == 1 ? QStringLiteral("category") : QStringLiteral("categories"),
                    counted(bank.questionCount(), "question")));
    return ExitOk;
}

} // namespace

QString questionBankCommandsUsage()
{
    return QString::fromUtf8(Usage);
}

// Also serves runQuestionBankCommand as the test of whether a command belongs here. An empty
// argument list gives false, which keeps parse from asking for a first argument that does not
// exist.
bool needsFonts(const QStringList &arguments)
{
    return !arguments.isEmpty() && (arguments.first() == ImportCommand || arguments.first() == ExportCommand);
}

// No value means the command is not one of these two and the caller may try elsewhere. A bad
// command line for one of them counts as handled and gives ExitBadInput.
std::optional<int> runQuestionBankCommand(const QStringList &arguments, const ToolIo &io)
{
    if (!needsFonts(arguments)) {
        return std::nullopt;
    }
    const std::optional<Arguments> parsed = parse(arguments, io);
    if (!parsed) {
        return ExitBadInput;
    }
    return arguments.first() == ImportCommand ? importTests(*parsed, io) : exportTests(*parsed, io);
}

} // namespace zorvo::booktool
