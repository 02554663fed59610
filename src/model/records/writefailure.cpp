/*
 * Writes a buffer to a device in one call and puts a failure into words.
 */
#include "writefailure.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace zorvo {

QString writeFailure(const QIODevice &device)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    // A device that is not a QFileDevice has no error code to test, so its own text serves.
    if (!file || file->error() != QFileDevice::NoError) {
        return device.errorString();
    }
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

bool writeAll(QIODevice &device, const char *data, qint64 size, QString *error)
{
    if (device.write(data, size) == size) {
        return true;
    }
    if (error) {
        *error = writeFailure(device);
    }
    return false;
}

} // namespace zorvo
