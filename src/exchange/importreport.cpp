/*
 * Joins the noted lines into one text; no notes give an empty string.
 */
#include "importreport.h"

namespace zorvo {

QString ImportReport::text() const
{
    QString out;
    for (const QString &line : m_lines) {
        out += line + u'\n';
    }
    return out;
}

} // namespace zorvo
