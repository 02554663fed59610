#include "componentrecord.h"

#include <cstring>

namespace zorvo {

ComponentKind TComponentRec::kind() const
{
    for (std::size_t i = 0; i < ComponentKindNames.size(); ++i) {
        const char *name = ComponentKindNames[i];
        const auto n = std::strlen(name);
        if (Kind.length == n && std::memcmp(Kind.bytes.data(), name, n) == 0) {
            return ComponentKind(int(i));
        }
    }
    return ComponentKind::Unknown;
}

void TComponentRec::setKind(ComponentKind k)
{
    if (k == ComponentKind::Unknown) {
        Kind.setRawText(QByteArray());
        return;
    }
    Kind.setRawText(QByteArray(ComponentKindNames[std::size_t(k)]));
}

} // namespace zorvo
