#pragma once

class QFont;

namespace zorvo {

// The font of the program's own windows: WindowFontFamily(), 11 pixels
// high unless another height is asked for.
constexpr int WindowFontPixels = 11;
QFont WindowFont(int pixelSize = WindowFontPixels);

// Books and forms name Windows fonts; each maps to an installed free font of
// similar metrics, so text never falls back to an arbitrary face and
// Cyrillic always renders.
void InstallFontSubstitutions();

} // namespace zorvo
