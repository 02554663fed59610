// Fuzzes the book file reader. The input is a plain book file, its package
// plain too; it is put in stored form (check byte fixed, scrambled) before
// loading, so mutations reach the framing instead of failing the check.
// A book that loads must save and load again to the same records.

#include "fuzzsupport.h"

#include "quiz/testpackage.h"

#include <cstddef>
#include <cstdint>

using namespace zorvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray plain(reinterpret_cast<const char *>(data), qsizetype(size));
    Book book;
    TestPackage package;
    if (loadBookBytes(book, package, fuzz::storedBook(plain)) != BookLoadResult::Loaded) {
        return 0;
    }
    const QByteArray saved = writeBook(book, package);
    Book again;
    TestPackage againPackage;
    fuzz::require(loadBookBytes(again, againPackage, saved) == BookLoadResult::Loaded, "saved book loads");
    fuzz::requireSameBook(book, again);
    fuzz::requireSamePackage(package, againPackage);
    return 0;
}
