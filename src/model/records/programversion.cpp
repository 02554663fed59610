/*
 * Turns the version text that the build defines into a QString.
 */
#include "programversion.h"

namespace zorvo {

QString programVersion()
{
    return QStringLiteral(ZORVO_VERSION);
}

} // namespace zorvo
