#pragma once

#include "records/shortstring.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// Windows-1251 by table, built once from the model's converters, so that
// the tens of thousands of short texts of a large book do not each open a
// converter. The bytes are those the model gives.

namespace zorvo::booktool {

QString decodeCp1251(const char *data, qsizetype size);
inline QString textOf(const ShortString &s)
{
    return decodeCp1251(s.bytes.data(), s.length);
}

// False when some character has no byte of its own; `out` then holds the
// model's substitutes.
bool encodeCp1251(QStringView text, QByteArray &out);

} // namespace zorvo::booktool
