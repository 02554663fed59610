#pragma once

#include <QString>

namespace zorvo {

// Where a book is: its folder, with a trailing separator, and the name of
// its file in it.
struct BookLocation {
    QString dir;
    QString fileName;

    QString filePath() const { return dir + fileName; }
};

// The book that a command line names: a folder, whose book is its
// bookconfig.ful, or a book file itself (as a file manager hands it over;
// one that is not there, by its .ful).
BookLocation locateBook(const QString &folderOrFile);

// The sample book that comes with the program: installed under
// share/zorvo/sample-book beside the program's bin folder, or packed beside
// bin in the build. Empty when neither holds a book.
QString sampleBookFolder(const QString &programDir);

} // namespace zorvo
