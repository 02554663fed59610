#pragma once

#include "book/bookrecords.h"
#include "quiz/testrecords.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class QIODevice;

// Book files and test packages as they lie on disk: the records byte for
// byte and every picture as its stored BMP bytes, so that what is read can be
// written back unchanged. The model's readers decode the pictures; the tool
// must not.

namespace zorvo::booktool {

struct StoredPackage {
    PackageHeader header {};
    QList<Test> tests;
    QList<QByteArray> pictures; // BMP files; an empty entry stores no bytes
    QList<QByteArray> rtfStrings;
};

struct StoredBook {
    BookSettings settings {};
    TreeItems tree;
    LookAssignments look {};
    QByteArray helpText; // Windows-1251, as stored
    QList<QByteArray> pictures;
    StoredPackage package;

    // What a written book does not give back, noted when a file is read.
    qint32 lookSize = qint32(sizeof(LookAssignments));
    bool hasPackage = true;
    bool magicFillerZero = true;
    qsizetype trailingBytes = 0;
};

enum class StoredKind { Book, Package, Unknown };

// The result of reading a file of either kind. `problems` holds one line per
// fault of the check byte or of the framing; the blocks read before the first
// framing fault are kept and flagged.
struct StoredFile {
    StoredKind kind = StoredKind::Unknown;
    StoredBook book; // kind Book
    StoredPackage package; // kind Package
    QStringList problems;
    bool treeRead = false;
    bool lookRead = false;
    bool picturesRead = false;
    bool packageRead = false; // the book's test block, or the package file
};

// Every length in the formats is a 32-bit count: no file of either kind is larger.
constexpr qint64 MaxStoredFileBytes = 0x7FFFFFFF;

// Tries the book format first (its check byte), then the test package,
// reading the device a piece at a time from its start: the file is never
// held whole beside what is read of it. error says why the device failed.
StoredFile readStoredFile(QIODevice &device, QString *error);
StoredFile readStoredFile(const QByteArray &fileBytes);
StoredFile readStoredFile(const QString &path, QString *error);

// Writes the book file atomically: a failure leaves an existing file whole.
bool saveStoredBook(const StoredBook &book, const QString &path, QString *error);
QByteArray writeStoredPackage(const StoredPackage &package);

// Whether a file may be written at path: none is there, or a regular file
// that is none of the inputs.
bool writableTarget(const QString &path, const QStringList &inputs, QString *error);

// Writes a whole file atomically: a failure leaves an existing file whole.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

} // namespace zorvo::booktool
