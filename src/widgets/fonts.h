#pragma once

namespace zorvo {

// Books and forms name Windows fonts; each maps to an installed free font of
// similar metrics, so text never falls back to an arbitrary face and
// Cyrillic always renders.
void InstallFontSubstitutions();

} // namespace zorvo
