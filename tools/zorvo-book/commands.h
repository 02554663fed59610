#pragma once

#include "records.h"
#include "storedfile.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// The tool's commands. Bad input throws InputError before anything is
// written; warnings are collected for the caller to print.

namespace zorvo::booktool {

inline const QString BookManifestName = QStringLiteral("book.json");
inline const QString TestsManifestName = QStringLiteral("tests.json");

// Reads a password typed by the user; empty when none can be read.
using PasswordPrompt = std::function<std::optional<QString>(const QString &prompt)>;

// A source folder made into records in memory, its files read.
StoredBook packBookSource(const QString &sourceDir, QStringList &warnings);
StoredPackage packTestsSource(const QString &sourceDir, QStringList &warnings);

void packBook(const QString &sourceDir, const QString &output, QStringList &warnings);
void packTests(const QString &sourceDir, const QString &output, QStringList &warnings);

// A folder's files by their paths relative to it; the manifest comes last.
using FolderFiles = QList<std::pair<QString, QByteArray>>;
FolderFiles unpackBookFiles(const StoredBook &book, const QString &source, QStringList &warnings);
FolderFiles unpackTestsFiles(const StoredPackage &package, const QString &source, QStringList &warnings);

// Asks for the password that guards a file, when it has one, and throws
// InputError unless the one typed matches; `what` is "book" or "package".
void requirePassword(const ShortString &password, const QString &file, const QString &what, const QString &prompt,
                     const PasswordPrompt &ask);

// Both ask for the password that guards the file, when it has one.
void unpackBook(const QString &file, const QString &outputDir, const PasswordPrompt &prompt, QStringList &warnings);
void unpackTests(const QString &file, const QString &outputDir, const PasswordPrompt &prompt, QStringList &warnings);

// The summary of a book or package, one line per entry.
QStringList info(const QString &file);
// What check finds: faults of the file, and values the program brings into
// range before it shows them. Pages are looked for beside the file.
struct CheckReport {
    QStringList problems;
    QStringList warnings;
};
CheckReport check(const QString &file);
CheckReport checkStored(const StoredFile &stored, const QString &bookFolder);

} // namespace zorvo::booktool
