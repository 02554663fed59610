#pragma once

#include <QString>

class QIODevice;

namespace zorvo {

// Why writing to a device failed, in the system's words. A write cut short
// without an error of its own means the disk is full: the system says so
// (ENOSPC) only on a further write, which the device never made.
QString writeFailure(const QIODevice &device);

// Writes all the bytes; otherwise false, with writeFailure() in *error.
bool writeAll(QIODevice &device, const char *data, qint64 size, QString *error);

} // namespace zorvo
