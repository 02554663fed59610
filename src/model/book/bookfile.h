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

// Sets the check byte of an unscrambled book file: the value that makes the
// exclusive-or of all its bytes, header included, zero.
void setBookCheck(QByteArray &plain);

// Writes a book file through a small buffer: each full buffer is folded into
// the check, scrambled and written, so a large book is never held twice. The
// header (with its check field zero) must be the first bytes appended; the
// check byte is known only at the end and finish() writes it into the header.
class BookFileWriter {
public:
    explicit BookFileWriter(QIODevice &device);

    void append(const char *data, qsizetype n);
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }
    template<typename Record> void appendRecord(const Record &record)
    {
        append(reinterpret_cast<const char *>(&record), qsizetype(sizeof(Record)));
    }
    void appendInt32(std::int32_t value) { appendRecord(value); }

    // False, with the reason in *error, when any write failed.
    bool finish(QString *error);

private:
    void flush();

    QIODevice &m_device;
    qint64 m_start;
    QByteArray m_buffer;
    std::uint8_t m_check = 0;
    bool m_ok = true;
    QString m_error;
};

// The scrambled bytes of the whole book with its test package. Recomputes
// the look count first, the only change it makes to the book.
QByteArray writeBook(Book &book, const TestPackage &package);

// Writes beside the old file and replaces it only when everything was
// written, so a failed save leaves the book on disk whole.
bool saveBook(Book &book, const TestPackage &package, const QString &path, QString *error = nullptr);
bool saveBook(Book &book, const TestPackage &package, QIODevice &device, QString *error = nullptr);

// Replaces the book and the test package with the file's content, all or
// nothing: a file that is damaged anywhere changes neither. Sets loaded
// on success. The file is read a piece at a time, straight into the records.
BookLoadResult loadBook(Book &book, TestPackage &package, const QString &path, QString *error = nullptr);
BookLoadResult loadBook(Book &book, TestPackage &package, QIODevice &device, QString *error = nullptr);
BookLoadResult loadBookBytes(Book &book, TestPackage &package, const QByteArray &bytes);

} // namespace zorvo
