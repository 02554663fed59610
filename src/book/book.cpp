/*
 * A new book starts with default settings and built-in look pictures.
 */
#include "book.h"

namespace zorvo {

Book::Book()
{
    SetSettingsDefaults(Settings);
    ApplyLookDefaults(Look);
}

} // namespace zorvo
