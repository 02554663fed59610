#pragma once

#include <QRect>

#include <cstdint>

// Where values read from a file meet the controls that show them. Each kind
// of value is brought into the range a control can take here and nowhere
// else, so a damaged or hostile file shows something sane and no arithmetic
// on its numbers overflows. Each kind also says whether a value needed it:
// `zorvo-book check` reports those values. Colours are brought into range by
// StoredColour::toQColor (colour.h), indexes by the lists they index.

namespace zorvo {

namespace ControlLimits {
inline constexpr int MaxFontPoints = 300;
inline constexpr int MaxFontPixels = 400;
// A control's left and top, either side of its window, and its size.
inline constexpr int MaxCoordinate = 16384;
inline constexpr int MaxExtent = 16384;
// A window's width or height: its pixels are held while it is shown.
inline constexpr int MaxWindowExtent = 4096;
// A component's width or height: no larger than the question window that
// holds it, so that the style never paints one through more than 64 MiB.
inline constexpr int MaxComponentExtent = MaxWindowExtent;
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
FontSize fontSizeFromRec(std::int32_t size);
bool fontSizeInRange(std::int32_t size);

// A control's size; a size below zero is no size at all.
QSize controlSize(QSize size);
// A component's place and size on the question window.
QRect controlGeometry(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
bool controlGeometryInRange(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

int windowExtent(std::int32_t extent);
bool windowExtentInRange(std::int32_t extent);

// A time limit; below zero the time is up at once.
int timeLimitSeconds(std::int32_t seconds);
bool timeLimitInRange(std::int32_t seconds);

} // namespace zorvo
