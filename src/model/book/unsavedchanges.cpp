/*
 * Keeps a SHA-256 of the package's written form instead of a copy, so packageModified() writes and
 * hashes the whole package on each call.
 */
#include "unsavedchanges.h"

#include "quiz/testpackage.h"

#include <QCryptographicHash>

namespace zorvo {

QByteArray UnsavedChanges::digest(const TestPackage &package)
{
    return QCryptographicHash::hash(writeTestPackage(package), QCryptographicHash::Sha256);
}

void UnsavedChanges::saved(const TestPackage &package)
{
    m_book = false;
    m_package = digest(package);
}

bool UnsavedChanges::packageModified(const TestPackage &package) const
{
    return digest(package) != m_package;
}

} // namespace zorvo
