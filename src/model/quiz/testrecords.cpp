/*
 * Returns a package to its empty state; readTestPackage calls this before it reads, and
 * readPackage again when the password does not match.
 */
#include "testrecords.h"

namespace zorvo {

void resetTestPackage(TestPackage &package)
{
    package.currentTest = -1;
    package.currentQuestion = -1;
    package.rtfDocuments.clear();
    package.pictures.clear();
    package.tests.clear();

    PackageHeader &h = package.header;
    h.packagePassword.length = 0;
    h.reserved1.length = 0;
    h.reserved2.length = 0;
    h.reservedInt1 = 0;
    h.reservedInt2 = 0;
    h.reservedBool1 = 1;
    h.reservedBool2 = 1;
}

} // namespace zorvo
