/*
 * Starts each new book with default settings and look pictures.
 */
#include "book.h"

namespace zorvo {

Book::Book()
{
    setSettingsDefaults(settings);
    applyLookDefaults(look);
}

} // namespace zorvo
