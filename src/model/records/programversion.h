#pragma once

#include <QString>

namespace zorvo {

// The program's version, as the build's project declares it: what
// `--version`, the About box and the package all show.
QString programVersion();

} // namespace zorvo
