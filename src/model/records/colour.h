#pragma once

#include <QColor>

#include <cstdint>

namespace zorvo {

// The stored colour value: 0x00BBGGRR for a direct colour (red in the low
// byte), or a system colour with 0x80 in the top byte and the system colour's
// number in the low byte (0x80000008 is the window text colour). Every
// conversion between stored colours and QColor goes through here.
namespace StoredColour {

constexpr std::int32_t SystemFlag = std::int32_t(0x80000000u);

constexpr std::int32_t fromRgb(int r, int g, int b)
{
    return std::int32_t((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}
constexpr bool isSystem(std::int32_t value)
{
    return (std::uint32_t(value) & 0xFF000000u) == 0x80000000u;
}
constexpr std::int32_t system(int index)
{
    return std::int32_t(0x80000000u | std::uint32_t(index & 0xFF));
}

// Well-known values used by the records' defaults.
constexpr std::int32_t Black = 0x000000;
constexpr std::int32_t White = 0xFFFFFF;
constexpr std::int32_t Gray = 0x808080;
constexpr std::int32_t WindowText = system(8);
constexpr std::int32_t BtnFace = system(15);
constexpr std::int32_t Window = system(5);

// System colours resolve to the classic desktop scheme, so a book looks the
// same on every machine. Every value gives a colour: a system colour of no
// known number is black, and the top byte of a direct colour is ignored.
QColor toQColor(std::int32_t value);
// A direct colour, or a system colour of a known number.
bool isKnown(std::int32_t value);
std::int32_t fromQColor(const QColor &color);

} // namespace StoredColour
} // namespace zorvo
