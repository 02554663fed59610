#pragma once

#include <QRect>

#include <cstdint>

// Where values read from a file meet the controls that show them. Each kind
// of value is brought into the range a control can take here and nowhere
// else, so a damaged or hostile file shows something sane and no arithmetic
// on its numbers overflows. Each kind also says whether a value needed it:
// `zorvo-book check` reports those values. Colours are brought into range by
// TColor::toQColor (colour.h), indexes by the lists they index.

namespace zorvo {

namespace ControlLimits {
inline constexpr int MaxFontPoints = 300;
inline constexpr int MaxFontPixels = 400;
// A control's left and top, either side of its window, and its size.
inline constexpr int MaxCoordinate = 16384;
inline constexpr int MaxExtent = 16384;
// A window's width or height: its pixels are held while it is shown.
inline constexpr int MaxWindowExtent = 4096;
// A time limit in seconds: the clock shows minutes and seconds.
inline constexpr int MaxSeconds = 6000 * 60 - 1;
} // namespace ControlLimits

// A stored font size: points when above zero, pixels (its negation) below;
// zero, which the program never stores, keeps the control's own size.
struct FontSize {
    enum Unit { Default, Points, Pixels };
    Unit unit = Default;
    int value = 0;
};
FontSize FontSizeFromRec(std::int32_t size);
bool FontSizeInRange(std::int32_t size);

// A control's place and size; a size below zero is no size at all.
QSize ControlSize(QSize size);
QRect ControlGeometry(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
bool ControlGeometryInRange(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

int WindowExtent(std::int32_t extent);
bool WindowExtentInRange(std::int32_t extent);

// A time limit; below zero the time is up at once.
int TimeLimitSeconds(std::int32_t seconds);
bool TimeLimitInRange(std::int32_t seconds);

} // namespace zorvo
