/*
 * Translates between a component's stored kind name and its enum value, and compares components by
 * design. The comparison goes field by field, so padding, reserved bytes and the run-time
 * ControlIndex cannot make two records differ.
 */
#include "componentrecord.h"

#include <algorithm>
#include <cstring>

namespace zorvo {

ComponentKind TComponentRec::kind() const
{
    for (std::size_t i = 0; i < ComponentKindNames.size(); ++i) {
        const char *name = ComponentKindNames[i];
        const auto n = std::strlen(name);
        // The length must match too, so "TestButton2" does not pass for "TestButton".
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

namespace {

bool sameFont(const TFontRec &a, const TFontRec &b)
{
    return a.Charset == b.Charset && a.Color == b.Color && a.Name == b.Name && a.Size == b.Size && a.Style == b.Style;
}

} // namespace

bool SameDesign(const TComponentRec &a, const TComponentRec &b)
{
    return a.Kind == b.Kind && a.Caption == b.Caption && a.Hint == b.Hint && a.Cursor == b.Cursor && a.Left == b.Left
        && a.Top == b.Top && a.Height == b.Height && a.Width == b.Width && sameFont(a.Font, b.Font)
        && sameFont(a.FontOnEnter, b.FontOnEnter) && a.Action == b.Action && a.Checked == b.Checked;
}

bool SameDesign(const Tcomponents &a, const Tcomponents &b)
{
    // Passing both ends makes lists of different length unequal; position counts, so swapping two
    // differing components also makes the lists differ.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const TComponentRec &x, const TComponentRec &y) { return SameDesign(x, y); });
}

} // namespace zorvo
