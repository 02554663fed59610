// Fuzzes the test package reader. The input is a plain package; it is
// scrambled as stored before the reader unscrambles it in place. A package
// that loads must save and load again to the same records.

#include "fuzzsupport.h"

#include "quiz/testpackage.h"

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
    if (loadTestPackageInPlace(package, buffer.data(), qsizetype(buffer.size())) != PackageReadResult::Loaded) {
        return 0;
    }

    // Opened for editing, the package asks for its password: the right one
    // reads it the same, a wrong one leaves it empty.
    const ShortString password = package.header.packagePassword;
    for (const bool right : { true, false }) {
        PackageReadOptions options;
        options.askPassword = true;
        options.passwordPrompt
            = [&](const QString &) { return right ? password : ShortString::fromText(QStringLiteral("?!")); };
        buffer.assign(stored.cbegin(), stored.cend());
        TestPackage edited;
        const PackageReadResult result
            = loadTestPackageInPlace(edited, buffer.data(), qsizetype(buffer.size()), options);
        if (right || password.isEmpty() || password == options.passwordPrompt(QString())) {
            fuzz::require(result == PackageReadResult::Loaded, "package with its password loads");
            fuzz::requireSamePackage(package, edited);
        } else {
            fuzz::require(result == PackageReadResult::PasswordRefused && edited.tests.isEmpty(),
                          "wrong password refused");
        }
    }
    QByteArray saved = writeTestPackage(package);
    TestPackage again;
    fuzz::require(loadTestPackageInPlace(again, saved.data(), saved.size()) == PackageReadResult::Loaded,
                  "saved package loads");
    fuzz::requireSamePackage(package, again);
    return 0;
}
