#pragma once

// The fuzz targets and the seed writer work on plain files: the bytes a
// reader sees after unscrambling. These helpers turn plain files into the
// stored form and back, and compare what two reads of a file produced.

#include "book/book.h"
#include "book/bookfile.h"
#include "book/bookrecords.h"
#include "quiz/testrecords.h"
#include "records/scrambler.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zorvo::fuzz {

inline bool readInt32At(const QByteArray &bytes, qsizetype offset, std::int32_t &value)
{
    if (offset < 0 || offset > bytes.size() - 4) {
        return false;
    }
    std::memcpy(&value, bytes.constData() + offset, 4);
    return true;
}

// Where the test package lies inside an unscrambled book file, found from the
// framing alone; false when the framing does not reach it.
inline bool findPackage(const QByteArray &book, qsizetype &offset, qsizetype &size)
{
    std::int32_t treeSize = 0, lookSize = 0, picturesSize = 0, helpLength = 0, packageSize = 0;
    if (!readInt32At(book, offsetof(BookFileHeader, treeSize), treeSize)
        || !readInt32At(book, offsetof(BookFileHeader, lookSize), lookSize)
        || !readInt32At(book, offsetof(BookFileHeader, picturesSize), picturesSize) || treeSize < 0 || lookSize < 0
        || picturesSize < 0) {
        return false;
    }
    qsizetype at = qsizetype(sizeof(BookFileHeader)) + qsizetype(sizeof(BookSettings)) + treeSize + lookSize;
    if (!readInt32At(book, at, helpLength) || helpLength < 0) {
        return false;
    }
    at += 4 + qsizetype(helpLength) + picturesSize;
    if (!readInt32At(book, at, packageSize) || packageSize <= 0 || packageSize > book.size() - (at + 4)) {
        return false;
    }
    offset = at + 4;
    size = packageSize;
    return true;
}

// Scrambles (or unscrambles: the direction undoes itself) the package inside
// an unscrambled book file, where it lies in its own stored form.
inline void scramblePackageInBook(QByteArray &book)
{
    qsizetype offset = 0, size = 0;
    if (findPackage(book, offset, size)) {
        scramble(book.data() + offset, size, ScrambleDirection::Forward);
    }
}

// The stored book file of a plain one: the package scrambled, the check byte
// set so that the XOR of the content is zero, then the whole scrambled.
inline QByteArray storedBook(QByteArray plain)
{
    scramblePackageInBook(plain);
    setBookCheck(plain);
    scramble(plain.data(), plain.size(), ScrambleDirection::Backward);
    return plain;
}

// The plain form of a stored book file (its check byte kept as written).
inline QByteArray plainBook(QByteArray stored)
{
    scramble(stored.data(), stored.size(), ScrambleDirection::Backward);
    scramblePackageInBook(stored);
    return stored;
}

inline QByteArray storedPackage(QByteArray plain)
{
    scramble(plain.data(), plain.size(), ScrambleDirection::Forward);
    return plain;
}

inline QByteArray plainPackage(QByteArray stored)
{
    return storedPackage(std::move(stored));
}

// A broken round trip is a fault like any crash: stop so the input is kept.
inline void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "round trip failed: %s\n", what);
        std::abort();
    }
}

template<typename Record> bool sameBytes(const Record &a, const Record &b)
{
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

template<typename Record> bool sameList(const QList<Record> &a, const QList<Record> &b)
{
    return a.size() == b.size()
        && (a.isEmpty() || std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(Record)) == 0);
}

// The pictures are stored as they were read, so they come back byte for byte.
inline bool samePictures(const PictureStore &a, const PictureStore &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (int i = 0; i < a.size(); ++i) {
        if (a.bytes(i) != b.bytes(i)) {
            return false;
        }
    }
    return true;
}

inline void requireSamePackage(const TestPackage &a, const TestPackage &b)
{
    require(sameBytes(a.header, b.header), "package header");
    require(a.tests.size() == b.tests.size(), "test count");
    for (qsizetype t = 0; t < a.tests.size(); ++t) {
        const Test &x = a.tests[t];
        const Test &y = b.tests[t];
        require(sameBytes<TestRecord>(x, y), "test record");
        require(x.questions.size() == y.questions.size(), "question count");
        for (qsizetype q = 0; q < x.questions.size(); ++q) {
            require(sameBytes<QuestionRecord>(x.questions[q], y.questions[q]), "question record");
            require(sameList(x.questions[q].components, y.questions[q].components), "components");
        }
    }
    require(samePictures(a.pictures, b.pictures), "test pictures");
    require(a.rtfDocuments == b.rtfDocuments, "rich-text strings");
}

inline void requireSameBook(const Book &a, const Book &b)
{
    require(sameList(a.tree, b.tree), "tree");
    require(sameBytes(a.settings, b.settings), "settings");
    require(sameBytes(a.look, b.look), "look");
    require(samePictures(a.pictures, b.pictures), "book pictures");
}

} // namespace zorvo::fuzz
