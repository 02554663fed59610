// Fuzzes the test package reader. The input is a plain package; it is
// scrambled as stored before the reader unscrambles it in place. A package
// that loads must save and load again to the same records.

#include "fuzzsupport.h"

#include "tests/model/testpackage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace zorvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The reader works in place: it gets a buffer of exactly the input's size
    // (a QByteArray would add a terminator byte) so any read past the end is caught.
    const QByteArray stored = fuzz::storedPackage(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    std::vector<char> buffer(stored.cbegin(), stored.cend());
    TestPackage package;
    if (LoadTestPackageInPlace(package, buffer.data(), qsizetype(buffer.size())) != PackageReadResult::Loaded) {
        return 0;
    }
    if (fuzz::pixelBytes(package.TestPictures) > fuzz::RoundTripPixelLimit) {
        return 0;
    }

    QByteArray saved = WriteTestPackage(package);
    TestPackage again;
    fuzz::require(LoadTestPackageInPlace(again, saved.data(), saved.size()) == PackageReadResult::Loaded,
                  "saved package loads");
    fuzz::requireSamePackage(package, again);
    return 0;
}
