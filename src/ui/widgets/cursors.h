#pragma once

#include <Qt>

#include <cstdint>

namespace zorvo {

// The pointer shape of a stored cursor code (the codes of CursorCodes in the
// component record). Tree rows, components and dialogs all store these codes;
// an unknown code shows the arrow.
Qt::CursorShape cursorFromCode(std::int16_t code);

} // namespace zorvo
