#include "rounding.h"

#include <cmath>

namespace zorvo {

int RoundHalfEven(double value)
{
    const double nearest = std::round(value); // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        return int(2.0 * std::round(value / 2.0));
    }
    return int(nearest);
}

int CentredStart(int outer, int inner)
{
    return RoundHalfEven(outer / 2.0) - RoundHalfEven(inner / 2.0);
}

} // namespace zorvo
