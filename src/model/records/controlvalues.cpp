/*
 * Brings int32 values read from a file into the ranges of ControlLimits, and in separate tests
 * tells whether a value already lay inside. Where a clamp has a matching test, both use the same
 * limits and must change together.
 */
#include "controlvalues.h"

#include <algorithm>

namespace zorvo {

namespace {

// Needs low <= high; std::clamp has no defined result otherwise.
int clamped(std::int32_t value, int low, int high)
{
    return int(std::clamp<std::int64_t>(value, low, high));
}

bool within(std::int32_t value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

// The sign picks the unit: 500 gives 300 points, -500 gives 400 pixels.
FontSize fontSizeFromRec(std::int32_t size)
{
    if (size > 0) {
        return { FontSize::Points, clamped(size, 1, ControlLimits::MaxFontPoints) };
    }
    if (size < 0) {
        // Negated as a wider number: the lowest int32 has no positive twin.
        return { FontSize::Pixels, int(std::min<std::int64_t>(-std::int64_t(size), ControlLimits::MaxFontPixels)) };
    }
    return {};
}

// Zero counts as out of range, though fontSizeFromRec still accepts it as Default. The limit is
// negated, not the size, so the lowest int32 needs no widening.
bool fontSizeInRange(std::int32_t size)
{
    return size != 0 && size >= -ControlLimits::MaxFontPixels && size <= ControlLimits::MaxFontPoints;
}

// Each side is clamped by itself: -5 x 20 becomes 0 x 20.
QSize controlSize(QSize size)
{
    return { clamped(size.width(), 0, ControlLimits::MaxExtent), clamped(size.height(), 0, ControlLimits::MaxExtent) };
}

// After clamping, left + width is at most 16384 + 4096 = 20480.
QRect controlGeometry(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    using namespace ControlLimits;
    return { clamped(left, -MaxCoordinate, MaxCoordinate), clamped(top, -MaxCoordinate, MaxCoordinate),
             clamped(width, 0, MaxComponentExtent), clamped(height, 0, MaxComponentExtent) };
}

bool controlGeometryInRange(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    using namespace ControlLimits;
    return within(left, -MaxCoordinate, MaxCoordinate) && within(top, -MaxCoordinate, MaxCoordinate)
        && within(width, 0, MaxComponentExtent) && within(height, 0, MaxComponentExtent);
}

int windowExtent(std::int32_t extent)
{
    return clamped(extent, 0, ControlLimits::MaxWindowExtent);
}

bool windowExtentInRange(std::int32_t extent)
{
    return within(extent, 0, ControlLimits::MaxWindowExtent);
}

// The upper limit is 359999 seconds, or 5999:59.
int timeLimitSeconds(std::int32_t seconds)
{
    return clamped(seconds, 0, ControlLimits::MaxSeconds);
}

bool timeLimitInRange(std::int32_t seconds)
{
    return within(seconds, 0, ControlLimits::MaxSeconds);
}

} // namespace zorvo
