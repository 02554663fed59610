/*
 * Runs the commands that make a book folder from a manual in another format. runImportCommand()
 * parses the arguments and turns the outcome into output lines and an exit code, while
 * importManualBook() does the work and reports failure by throwing ManualError. The manual is
 * read, its content imported, the book file saved and only then the import committed, so a failed
 * save never reaches commit().
 */
#include "manualimport.h"

#include "book/book.h"
#include "book/bookfile.h"
#include "diagnostics.h"
#include "exchange/manualbook.h"
#include "quiz/testrecords.h"

#include <QDir>
#include <QFileInfo>

namespace zorvo::booktool {

namespace {

struct ImportCommand {
    ManualFormat format;
    const char *name;
};

constexpr ImportCommand Commands[] = {
    { ManualFormat::Chm, "import-chm" },
    { ManualFormat::Epub, "import-epub" },
    { ManualFormat::Html, "import-html" },
};

} // namespace

// The text has no line end of its own, since it is printed through io.err, which gets whole lines.
QString importCommandsUsage()
{
    return QStringLiteral(
        "  zorvo-book import-chm FILE.chm -o BOOKDIR   make a book of a CHM help file's pages and contents\n"
        "  zorvo-book import-epub FILE.epub -o BOOKDIR make a book of an EPUB's pages and navigation\n"
        "  zorvo-book import-html INDEX.html -o BOOKDIR [--toc-selector SELECTOR]\n"
        "                                              make a book of an HTML manual: its folder's files,\n"
        "                                              the tree from the nested lists of links in the\n"
        "                                              element SELECTOR (#id, .class, tag, tag.class,\n"
        "                                              tag#id; by default the first whose id or class\n"
        "                                              holds \"toc\")");
}

int importManualBook(ManualFormat format, const QString &input, const QString &bookDir, const QString &tocSelector,
                     const ImportLimits &limits, QStringList &lines)
{
    // Tested before the manual is read, so that an output path naming a plain file fails before
    // any work is done.
    const QFileInfo folder(bookDir);
    if (folder.exists() && !folder.isDir()) {
        throw ManualError { bookDir + QStringLiteral(": not a folder") };
    }
    Manual manual = readManual(format, input, tocSelector, limits, folder.absoluteFilePath());
    ManualImport import(manual, bookDir);
    import.run(limits);

    Book book;
    book.tree = import.tree();
    if (!import.title().isEmpty()) {
        QString missing;
        book.settings.bookName = manualCaption(import.title(), missing);
    }
    TestPackage package;
    resetTestPackage(package);
    // The book file goes in last: a folder made for the files holds it.
    const bool madeFolder = !folder.exists() && QDir().mkpath(bookDir);
    QString error;
    if (!saveBook(book, package, QDir(bookDir).filePath(BookFileName), &error)) {
        // Only a folder that was not there at the start is removed. rmdir() takes away an empty
        // folder only, so one that still holds files stays, as do parent folders that mkpath()
        // made.
        if (madeFolder) {
            QDir().rmdir(bookDir);
        }
        throw ManualError { QDir(bookDir).filePath(BookFileName) + QStringLiteral(": ") + error };
    }
    import.commit();
    lines = import.report().lines();
    return import.itemCount();
}

// An empty result means that the arguments name no import command and the caller may try others;
// otherwise the value is the exit code. Exceptions other than ManualError pass through to the
// caller.
std::optional<int> runImportCommand(const QStringList &arguments, const ToolIo &io)
{
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    const ImportCommand *command = nullptr;
    for (const ImportCommand &c : Commands) {
        if (arguments.first() == QLatin1String(c.name)) {
            command = &c;
        }
    }
    if (!command) {
        return std::nullopt;
    }
    const auto usageError = [&](const QString &text) {
        io.err(QStringLiteral("zorvo-book: ") + text);
        io.err(importCommandsUsage());
        return int(ExitBadInput);
    };
    QString input;
    QString output;
    QString selector;
    bool selectorGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (i + 1 >= arguments.size()) {
                return usageError(QStringLiteral("%1 needs a path").arg(a));
            }
            // The next argument is taken as the path even if it starts with a dash, and a repeated
            // option overrides the earlier one.
            output = arguments[++i];
        } else if (a == QLatin1String("--toc-selector") && command->format == ManualFormat::Html) {
            if (i + 1 >= arguments.size()) {
                return usageError(QStringLiteral("--toc-selector needs a selector"));
            }
            selector = arguments[++i];
            selectorGiven = true;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            // For the other formats --toc-selector ends up here as unknown. A lone "-" is not an
            // option but counts as the input file.
            return usageError(QStringLiteral("unknown option %1").arg(a));
        } else if (input.isEmpty()) {
            input = a;
        } else {
            return usageError(QStringLiteral("%1 takes one file").arg(QLatin1String(command->name)));
        }
    }
    if (input.isEmpty()) {
        return usageError(QStringLiteral("%1 takes one file").arg(QLatin1String(command->name)));
    }
    if (output.isEmpty()) {
        return usageError(QStringLiteral("%1 needs -o BOOKDIR").arg(QLatin1String(command->name)));
    }
    // The flag tells a blank selector, which is refused, from one not given, which is passed on
    // empty to get the default choice.
    if (selectorGiven && selector.trimmed().isEmpty()) {
        return usageError(QStringLiteral("--toc-selector needs a selector"));
    }
    try {
        QStringList lines;
        const int items = importManualBook(command->format, input, output, selector, ImportLimits {}, lines);
        // Warnings go to the error stream, so the normal output holds just the item count. They
        // are shown only when the import succeeds, because a throw skips this loop.
        for (const QString &line : std::as_const(lines)) {
            io.err(QStringLiteral("warning: ") + line);
        }
        io.out(counted(items, "item"));
    } catch (const ManualError &e) {
        io.err(QStringLiteral("error: ") + e.message);
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace zorvo::booktool
