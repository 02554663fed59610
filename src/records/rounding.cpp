/*
 * Rounds and places whole-pixel sizes, with each placement computed through RoundHalfEven.
 */
#include "rounding.h"

#include <cmath>

namespace zorvo {

int RoundHalfEven(double value)
{
    const double nearest = std::round(value); // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        // 2.5 is halved to 1.25, rounds to 1 and doubles to 2; 3.5 gives 1.75, 2 and 4.
        return int(2.0 * std::round(value / 2.0));
    }
    return int(nearest);
}

int CentredStart(int outer, int inner)
{
    // For 5 and 3 this is 2 - 2 = 0, not 1.
    return RoundHalfEven(outer / 2.0) - RoundHalfEven(inner / 2.0);
}

QRect FitPlacement(QSize picture, QSize box)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w > box.width()) {
        return { 0, 0, box.width(), RoundHalfEven(h / (double(w) / box.width())) };
    }
    const int top = h > box.height() ? 0 : RoundHalfEven(box.height() / 2.0 - h / 2.0);
    return { RoundHalfEven(box.width() / 2.0 - w / 2.0), top, w, h };
}

} // namespace zorvo
