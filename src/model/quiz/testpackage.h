#pragma once

#include "testrecords.h"

#include <QString>

#include <functional>

class QIODevice;

namespace zorvo {

class ByteSource;

// How a package is read: only a package opened for editing asks for its
// password. The prompt shows the password window with the given caption and
// returns the text confirmed there (empty after "Cancel").
struct PackageReadOptions {
    bool askPassword = false;
    std::function<ShortString(const QString &prompt)> passwordPrompt;
};

enum class PackageReadResult { Loaded, PasswordRefused, Failed };

inline constexpr int EmptyPackageSize = 788;

// The scrambled bytes of the whole package.
QByteArray writeTestPackage(const TestPackage &package);
// Appends a package whose pictures are already BMP files, scrambled where it
// lies (its key index starts at its own first byte).
void appendTestPackage(QByteArray &out, const PackageHeader &header, const QList<Test> &tests,
                       const QList<QByteArray> &bmpPictures, const QList<RtfDocument> &rtfStrings);

// Writes to a file atomically: a failed save leaves the old file whole.
bool saveTestPackage(const TestPackage &package, const QString &path, QString *error = nullptr);
// Appends the package to a stream at its current position.
bool saveTestPackage(const TestPackage &package, QIODevice &stream, QString *error = nullptr);

// Each reader replaces the whole model and leaves no test current, whatever
// happens. After a failure the model holds what was read before it; a refused
// password leaves it empty without a message.
PackageReadResult loadTestPackage(TestPackage &package, const QString &path, const PackageReadOptions &options = {},
                                  QString *error = nullptr);
// Reads the stream from its first byte to its end.
PackageReadResult loadTestPackage(TestPackage &package, QIODevice &stream, const PackageReadOptions &options = {},
                                  QString *error = nullptr);
// Reads a package from its plain (unscrambled) bytes, to the source's end.
PackageReadResult readTestPackage(TestPackage &package, ByteSource &plain, const PackageReadOptions &options = {},
                                  QString *error = nullptr);
// Reads scrambled bytes held in memory, unscrambling them in place.
PackageReadResult loadTestPackageInPlace(TestPackage &package, char *data, qsizetype size,
                                         const PackageReadOptions &options = {}, QString *error = nullptr);

} // namespace zorvo
