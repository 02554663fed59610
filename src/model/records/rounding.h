#pragma once

#include <QRect>
#include <QSize>

namespace zorvo {

// Rounds to the nearest integer, halves to the even neighbour (2.5 gives 2,
// 3.5 gives 4, -2.5 gives -2), whatever rounding mode the process has set.
// Percentages, centred windows and centred labels all round this way.
int roundHalfEven(double value);

// Where something of size inner starts when it is centred in outer: half of
// outer less half of inner, each half rounded on its own.
int centredStart(int outer, int inner);

// Where a picture goes in a box that shows it: shrunk to the box's width,
// at the top, when it is wider (its proportions kept, the height rounded
// halves to even); otherwise at its natural size, centred across, and
// centred down unless it is taller than the box, when it starts at the top.
QRect fitPlacement(QSize picture, QSize box);

} // namespace zorvo
