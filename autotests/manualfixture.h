#pragma once

#include "book/bookrecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Small manuals written by the tests: folders of pages, ZIP containers
// (EPUB) and help files compiled by chmcmd, and the tree an import made of
// them as text.

namespace zorvo::testing {

using FileList = QList<std::pair<QString, QByteArray>>;

// Writes each file under the folder, making its folders.
void writeManualFiles(const QString &folder, const FileList &files);

// A ZIP container of the entries, in order; "mimetype" is stored, the rest
// deflated. False, with the reason in *error, when it cannot be written.
bool writeZip(const QString &file, const FileList &entries, QString *error = nullptr);

// The EPUB container, package file and pages that the entries add to.
FileList epubFrame(const QString &packagePath = QStringLiteral("OEBPS/content.opf"));

// Compiles `folder/project` (a .hhp with its .hhc and pages) with chmcmd;
// the help file's path, or empty with chmcmd's words in *log.
QString compileChm(const QString &folder, const QString &project, QString *log);

// A page of the given body.
QByteArray page(const QByteArray &body, const QByteArray &head = QByteArray());

// The items of the tree in display order, one a line: two spaces a level,
// the caption, a space and the page.
QString outline(const TreeItems &tree);

} // namespace zorvo::testing
