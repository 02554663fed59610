/*
 * Whole-number rounding and centring for placing things on screen, all resting on one half-to-even
 * routine.
 */
#include "rounding.h"

#include <cmath>

namespace zorvo {

int roundHalfEven(double value)
{
    const double nearest = std::round(value); // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        // Halving a tie first finds the even neighbour: 2.5 gives round(1.25) = 1, hence 2; 3.5
        // gives round(1.75) = 2, hence 4.
        return int(2.0 * std::round(value / 2.0));
    }
    return int(nearest);
}

int centredStart(int outer, int inner)
{
    return roundHalfEven(outer / 2.0) - roundHalfEven(inner / 2.0);
}

QRect fitPlacement(QSize picture, QSize box)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w > box.width()) {
        return { 0, 0, box.width(), roundHalfEven(h / (double(w) / box.width())) };
    }
    const int top = h > box.height() ? 0 : roundHalfEven(box.height() / 2.0 - h / 2.0);
    return { roundHalfEven(box.width() / 2.0 - w / 2.0), top, w, h };
}

} // namespace zorvo
