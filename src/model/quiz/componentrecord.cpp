/*
 * Translates between a record's stored kind name and ComponentKind, and compares components field
 * by field, since raw bytes could also differ in padding and controlIndex.
 */
#include "componentrecord.h"

#include <algorithm>
#include <cstring>

namespace zorvo {

ComponentKind ComponentRecord::kind() const
{
    for (std::size_t i = 0; i < ComponentKindNames.size(); ++i) {
        const char *name = ComponentKindNames[i];
        const auto n = std::strlen(name);
        // The lengths must agree first, so a longer name that merely starts with one of the six
        // gives Unknown.
        if (kindName.length == n && std::memcmp(kindName.bytes.data(), name, n) == 0) {
            return ComponentKind(int(i));
        }
    }
    return ComponentKind::Unknown;
}

void ComponentRecord::setKind(ComponentKind k)
{
    // Unknown is -1 and can't index the name table.
    if (k == ComponentKind::Unknown) {
        kindName.setRawText(QByteArray());
        return;
    }
    kindName.setRawText(QByteArray(ComponentKindNames[std::size_t(k)]));
}

namespace {

bool sameFont(const FontRecord &a, const FontRecord &b)
{
    return a.charset == b.charset && a.color == b.color && a.name == b.name && a.size == b.size && a.style == b.style;
}

} // namespace

bool sameDesign(const ComponentRecord &a, const ComponentRecord &b)
{
    return a.kindName == b.kindName && a.caption == b.caption && a.hint == b.hint && a.cursor == b.cursor
        && a.left == b.left && a.top == b.top && a.height == b.height && a.width == b.width && sameFont(a.font, b.font)
        && sameFont(a.hoverFont, b.hoverFont) && a.action == b.action && a.checked == b.checked;
}

bool sameDesign(const ComponentRecords &a, const ComponentRecords &b)
{
    // With both ends given, lists of different length compare unequal instead of being read past
    // the shorter one.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const ComponentRecord &x, const ComponentRecord &y) { return sameDesign(x, y); });
}

} // namespace zorvo
