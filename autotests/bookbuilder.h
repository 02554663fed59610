/*
 * Chained builders fill a book or a test package in memory, each setter returning the builder
 * itself. A package made with PackageBuilder reaches a book through package() and
 * BookBuilder::tests(), which replaces the package held so far.
 */
#pragma once

#include "book/book.h"
#include "quiz/testrecords.h"

#include <QByteArray>
#include <QImage>

// Small books and packages for the tests, built in a few readable calls.
namespace zorvo::testing {

class BookBuilder {
public:
    BookBuilder();

    BookBuilder &root(const QString &startPage);
    BookBuilder &item(const QString &caption, const QString &page);
    BookBuilder &subItem(int parent, const QString &caption, const QString &page);
    BookBuilder &help(const QString &text);
    BookBuilder &picture(const QImage &image);
    BookBuilder &password(const QString &text);
    BookBuilder &tests(const TestPackage &package);

    // Open to direct changes beyond what the setters cover; bytes() writes whatever both hold when
    // it is called.
    Book &book() { return m_book; }
    TestPackage &package() { return m_package; }
    // The book file's bytes.
    QByteArray bytes();

private:
    int lastOfChain(int index) const;

    Book m_book;
    TestPackage m_package;
};

class PackageBuilder {
public:
    PackageBuilder();

    PackageBuilder &test(const QString &name);
    // Needs a test() before it, as component() needs a question().
    PackageBuilder &question(const QString &name);
    PackageBuilder &component(ComponentKind kind, const QString &caption, bool checked = false);
    PackageBuilder &picture(const QImage &image);
    PackageBuilder &rtf(const QByteArray &document);
    PackageBuilder &password(const QString &text);

    TestPackage &package() { return m_package; }

private:
    TestPackage m_package;
};

QImage checkerPicture(int width, int height, QRgb a, QRgb b);

} // namespace zorvo::testing
