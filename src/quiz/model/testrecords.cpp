/*
 * Empties a package in place and gives its header the same values a newly made TPackageHeader has,
 * so a read can start from it.
 */
#include "testrecords.h"

namespace zorvo {

void ResetTestPackage(TestPackage &package)
{
    package.CurrentTest = -1;
    package.CurrentQuestion = -1;
    package.RtfStrings.clear();
    package.TestPictures.clear();
    package.Tests.clear();

    TPackageHeader &h = package.PackageHeader;
    h.PackagePassword.length = 0;
    h.Reserved1.length = 0;
    h.Reserved2.length = 0;
    h.ReservedInt1 = 0;
    h.ReservedInt2 = 0;
    h.ReservedBool1 = 1;
    h.ReservedBool2 = 1;
}

} // namespace zorvo
