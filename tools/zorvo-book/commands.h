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
StoredBook PackBookSource(const QString &sourceDir, QStringList &warnings);
StoredPackage PackTestsSource(const QString &sourceDir, QStringList &warnings);

void PackBook(const QString &sourceDir, const QString &output, QStringList &warnings);
void PackTests(const QString &sourceDir, const QString &output, QStringList &warnings);

// A folder's files by their paths relative to it; the manifest comes last.
using FolderFiles = QList<std::pair<QString, QByteArray>>;
FolderFiles UnpackBookFiles(const StoredBook &book, const QString &source, QStringList &warnings);
FolderFiles UnpackTestsFiles(const StoredPackage &package, const QString &source, QStringList &warnings);

// Both ask for the password that guards the file, when it has one.
void UnpackBook(const QString &file, const QString &outputDir, const PasswordPrompt &prompt, QStringList &warnings);
void UnpackTests(const QString &file, const QString &outputDir, const PasswordPrompt &prompt, QStringList &warnings);

// The summary of a book or package, one line per entry.
QStringList Info(const QString &file);
// What check finds: faults of the file, and values the program brings into
// range before it shows them. Pages are looked for beside the file.
struct CheckReport {
    QStringList problems;
    QStringList warnings;
};
CheckReport Check(const QString &file);
CheckReport CheckStored(const StoredFile &stored, const QString &bookFolder);

} // namespace zorvo::booktool
