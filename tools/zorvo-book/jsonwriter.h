#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace zorvo::booktool {

// Writes a manifest for people to read and diff: keys in the order of the
// records rather than alphabetical, short objects and arrays on one line,
// UTF-8 text as it is.
QByteArray writeManifestJson(const QJsonValue &value);

} // namespace zorvo::booktool
