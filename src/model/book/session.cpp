/*
 * Holds the one process-wide state, made on the first call.
 */
#include "session.h"

namespace zorvo {

AppState &app()
{
    static AppState state;
    return state;
}

} // namespace zorvo
