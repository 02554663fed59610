#pragma once

namespace zorvo {

// Rounds to the nearest integer, halves to the even neighbour (2.5 gives 2,
// 3.5 gives 4, -2.5 gives -2), whatever rounding mode the process has set.
// Percentages, centred windows and centred labels all round this way.
int RoundHalfEven(double value);

// Where something of size inner starts when it is centred in outer: half of
// outer less half of inner, each half rounded on its own.
int CentredStart(int outer, int inner);

} // namespace zorvo
