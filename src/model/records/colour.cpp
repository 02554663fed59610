#include "colour.h"

#include <array>

namespace zorvo::StoredColour {

namespace {

// The classic scheme's system colours, by system colour number (0 to 30).
constexpr std::array<QRgb, 31> SystemColors = {
    0xFFC0C0C0, // 0 scroll bar
    0xFF008080, // 1 desktop
    0xFF000080, // 2 active caption
    0xFF808080, // 3 inactive caption
    0xFFC0C0C0, // 4 menu
    0xFFFFFFFF, // 5 window
    0xFF000000, // 6 window frame
    0xFF000000, // 7 menu text
    0xFF000000, // 8 window text
    0xFFFFFFFF, // 9 caption text
    0xFFC0C0C0, // 10 active border
    0xFFC0C0C0, // 11 inactive border
    0xFF808080, // 12 application workspace
    0xFF000080, // 13 highlight
    0xFFFFFFFF, // 14 highlight text
    0xFFC0C0C0, // 15 button face
    0xFF808080, // 16 button shadow
    0xFF808080, // 17 grey text
    0xFF000000, // 18 button text
    0xFFC0C0C0, // 19 inactive caption text
    0xFFFFFFFF, // 20 button highlight
    0xFF000000, // 21 3-D dark shadow
    0xFFC0C0C0, // 22 3-D light
    0xFF000000, // 23 tooltip text
    0xFFFFFFE1, // 24 tooltip background
    0xFFB5B5B5, // 25 unused
    0xFF0000FF, // 26 hot-tracked item
    0xFF1084D0, // 27 active caption gradient
    0xFFB5B5B5, // 28 inactive caption gradient
    0xFF000080, // 29 menu highlight
    0xFFC0C0C0, // 30 menu bar
};

} // namespace

QColor toQColor(std::int32_t value)
{
    const auto v = std::uint32_t(value);
    if (isSystem(value)) {
        const auto index = v & 0xFFu;
        return index < SystemColors.size() ? QColor::fromRgb(SystemColors[index]) : QColor(Qt::black);
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

bool isKnown(std::int32_t value)
{
    const auto v = std::uint32_t(value);
    return isSystem(value) ? (v & 0xFFu) < SystemColors.size() && (v & 0x00FFFF00u) == 0 : (v & 0xFF000000u) == 0;
}

std::int32_t fromQColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return fromRgb(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace zorvo::StoredColour
