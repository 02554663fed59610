#pragma once

class QFont;
class QWidget;

namespace zorvo {

// The font of the program's own windows: windowFontFamily(), 11 pixels
// high unless another height is asked for.
constexpr int WindowFontPixels = 11;
QFont windowFont(int pixelSize = WindowFontPixels);

// Books and forms name Windows fonts; each maps to an installed free font of
// similar metrics, so text never falls back to an arbitrary face and
// Cyrillic always renders.
void installFontSubstitutions();

struct FontRecord;

// Shows a stored font on a text field: its face and size, its colour as the
// text's colour.
void showStoredFont(QWidget *field, const FontRecord &font);

} // namespace zorvo
