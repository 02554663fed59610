#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class QIODevice;

namespace zorvo {

struct Book;
struct TestPackage;

inline const QString BookFileName = QStringLiteral("bookconfig.ful");

// Framing of the book file before it is scrambled.
struct BookFileHeader {
    std::uint8_t magic[256];
    std::int32_t treeSize;
    std::int32_t lookSize;
    std::int32_t picturesSize;
    std::int32_t check; // the check byte in the low byte
};
static_assert(sizeof(BookFileHeader) == 272);
static_assert(offsetof(BookFileHeader, treeSize) == 256);
static_assert(offsetof(BookFileHeader, lookSize) == 260);
static_assert(offsetof(BookFileHeader, picturesSize) == 264);
static_assert(offsetof(BookFileHeader, check) == 268);

enum class BookLoadResult {
    Loaded,
    Empty, // a file of no bytes: nothing loaded, nothing to report
    Damaged, // failed its check or its framing: the book keeps its defaults
    Unreadable,
};

inline const QString DamagedBookMessage = QStringLiteral("Конфигурационный файл поврежден или изменен...");

// The scrambled bytes of the whole book with its test package. Recomputes
// the look count first, the only change it makes to the book.
QByteArray WriteBook(Book &book, const TestPackage &package);

// Writes beside the old file and replaces it only when everything was
// written, so a failed save leaves the book on disk whole.
bool SaveBook(Book &book, const TestPackage &package, const QString &path, QString *error = nullptr);
bool SaveBook(Book &book, const TestPackage &package, QIODevice &device, QString *error = nullptr);

// Replaces the book and the test package with the file's content, all or
// nothing: a file that is damaged anywhere changes neither. Sets BookLoaded
// on success.
BookLoadResult LoadBook(Book &book, TestPackage &package, const QString &path, QString *error = nullptr);
BookLoadResult LoadBookBytes(Book &book, TestPackage &package, QByteArray bytes);

} // namespace zorvo
