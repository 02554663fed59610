/*
 * Holds the question editor's rules for components as functions over plain values, backed by a
 * table of constants per kind. In a mouse gesture editorLeftPress() notes the grab point and any
 * resize, editorPointerMove() turns later positions into bounds and a pointer shape, and
 * editorLeftRelease() ends it. They share a ComponentEditState kept by the caller, who also
 * applies the returned bounds. The key functions write the same start coordinates.
 */
#include "componentrules.h"

#include "records/colour.h"

#include <array>

namespace zorvo {

namespace {

constexpr std::array<ComponentKindTraits, 6> Traits = { {
    // edge resize caption check rich  keys  hover  caption            width height list label
    { 1, 0, true, false, false, true, true, "Кнопка ", 75, 25, "Кнопка № " },
    { 1, 0, true, true, false, true, true, "Чек бокс ", 97, 17, "Чек бокс № " },
    { 1, 0, true, true, false, true, true, "Радио кнопка ", 113, 17, "Радио Кнопка № " },
    { 7, 7, false, false, true, true, false, "", 185, 89, "Поле ввода № " },
    { 3, 3, false, false, true, false, false, "", 100, 23, "Надпись № " },
    { 1, 0, false, false, false, false, true, "-1", 75, 25, "Рисунок № " },
} };

} // namespace

const ComponentKindTraits &kindTraits(ComponentKind kind)
{
    // Unknown is -1 and would index outside the table, so callers must rule it out first, as
    // componentListName() does.
    return Traits[std::size_t(kind)];
}

FontRecord questionWindowFontRecord()
{
    FontRecord font;
    font.charset = 1;
    font.color = StoredColour::WindowText;
    font.name.setText(windowFontFamily());
    font.size = 8;
    font.style = 0;
    return font;
}

ComponentRecord newComponentRec(ComponentKind kind, int x, int y, int sameKindCount, const FontRecord &windowFont)
{
    const ComponentKindTraits &traits = kindTraits(kind);
    ComponentRecord rec;
    rec.setKind(kind);
    QString caption = QString::fromUtf8(traits.defaultCaption);
    // A button with sameKindCount 3 gets "Кнопка 3"; an image keeps its bare "-1", which
    // captionListIndex() reads as no index.
    if (traits.captionText) {
        caption += QString::number(sameKindCount);
    }
    rec.caption.setText(caption);
    rec.hint.setText(QString());
    rec.cursor = 0;
    rec.left = x;
    rec.top = y;
    rec.height = traits.defaultHeight;
    rec.width = traits.defaultWidth;
    rec.font = windowFont;
    if (traits.richText) {
        rec.font.color = StoredColour::White; // the rich-text kinds' background
    }
    // Taken from windowFont, not from rec.font, so the white background of a rich-text kind
    // doesn't become its hover colour.
    rec.hoverFont = windowFont;
    rec.action.setText(QString());
    rec.checked = 0;
    rec.controlIndex = -1;
    return rec;
}

QString componentListName(const ComponentRecord &rec)
{
    const ComponentKind kind = rec.kind();
    if (kind == ComponentKind::Unknown) {
        return rec.kindName.text();
    }
    // Counts from 1 for display, so controlIndex 0 shows as 1. Widening first keeps the largest
    // 32-bit index from overflowing.
    return QString::fromUtf8(kindTraits(kind).listLabel) + QString::number(qint64(rec.controlIndex) + 1);
}

std::optional<int> captionListIndex(const ShortString &caption, int count)
{
    if (caption.isEmpty()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (int i = 0; i < caption.length; ++i) {
        const char c = caption.bytes[std::size_t(i)];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Checked after each digit, so value stays below count and the next multiplication can't
        // overflow. With count 12, "07" gives 7 and "12" nothing; with count 0 even "0" is
        // refused.
        if (value >= count) {
            return std::nullopt;
        }
    }
    return int(value);
}

void clearOtherRadioChecks(ComponentRecords &list, int keep)
{
    for (int i = 0; i < list.size(); ++i) {
        // Reading through at() leaves a shared list uncopied until a check really has to be
        // cleared.
        if (i != keep && list.at(i).kind() == ComponentKind::RadioButton && list.at(i).checked != 0) {
            list[i].checked = 0;
        }
    }
}

EdgeZone edgeZoneAt(ComponentKind kind, int x, int y, const ComponentBounds &bounds)
{
    const int offset = kindTraits(kind).edgeOffset;
    // The edge is a line one pixel wide: a button 75 wide answers Right at x 74, an Edit 185 wide
    // at x 178. Right is tested first and so wins in the corner.
    if (x + offset == bounds.width) {
        return EdgeZone::Right;
    }
    if (y + offset == bounds.height) {
        return EdgeZone::Bottom;
    }
    return EdgeZone::None;
}

bool editorLeftPress(ComponentEditState &state, ComponentKind kind, int x, int y, const ComponentBounds &bounds,
                     std::int16_t shownCursor)
{
    state.dragStartX = x;
    state.dragStartY = y;
    const int offset = kindTraits(kind).edgeOffset;
    // A press on either edge line doesn't select, whatever pointer shape is shown.
    const bool selects = x + offset != bounds.width && y + offset != bounds.height;
    // The pointer shape decides: a press where the splitter shows starts a resize.
    if (shownCursor == HSplitCursor) {
        state.resizingWidth = true;
    } else if (shownCursor == VSplitCursor) {
        state.resizingHeight = true;
    }
    return selects;
}

PointerMoveOutcome editorPointerMove(const ComponentEditState &state, ComponentKind kind, int x, int y,
                                     const ComponentBounds &bounds, std::int16_t recordCursor, std::int16_t shownCursor)
{
    const ComponentKindTraits &traits = kindTraits(kind);
    PointerMoveOutcome out { bounds, shownCursor };
    if (state.resizingHeight) {
        if (!state.frozen) {
            out.bounds.height = y + traits.resizeOffset;
        }
        return out;
    }
    if (state.resizingWidth) {
        if (!state.frozen) {
            // With the pointer at x 200 an Edit becomes 207 wide, a button 200.
            out.bounds.width = x + traits.resizeOffset;
        }
        return out;
    }
    switch (edgeZoneAt(kind, x, y, bounds)) {
    case EdgeZone::Right:
        out.cursor = HSplitCursor;
        return out;
    case EdgeZone::Bottom:
        out.cursor = VSplitCursor;
        return out;
    case EdgeZone::None:
        break;
    }
    out.cursor = recordCursor;
    // Dragging needs both start coordinates above 0: the grabbed point stays
    // under the pointer.
    if (state.dragStartX > 0 && state.dragStartY > 0 && !state.frozen) {
        out.bounds.left += x - state.dragStartX;
        out.bounds.top += y - state.dragStartY;
    }
    return out;
}

void editorLeftRelease(ComponentEditState &state)
{
    state.dragStartX = -1;
    state.dragStartY = -1;
    state.resizingWidth = false;
    state.resizingHeight = false;
}

namespace {

Qt::KeyboardModifiers exactModifiers(Qt::KeyboardModifiers modifiers)
{
    // Drops flags such as Qt::KeypadModifier, which would make the equality tests on the result
    // fail.
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

bool isKeyboardMoveState(Qt::KeyboardModifiers modifiers)
{
    const auto m = exactModifiers(modifiers);
    return m == Qt::ShiftModifier || m == Qt::ControlModifier || m == (Qt::ShiftModifier | Qt::ControlModifier);
}

void editorKeyPress(ComponentEditState &state, Qt::KeyboardModifiers modifiers)
{
    // Neither value is above 0, so a key press also stops editorPointerMove() from dragging.
    const int start = isKeyboardMoveState(modifiers) ? 0 : -1;
    state.dragStartX = start;
    state.dragStartY = start;
}

ComponentBounds editorKeyRelease(ComponentEditState &state, int key, Qt::KeyboardModifiers modifiers,
                                 const ComponentBounds &bounds)
{
    int dx = 0;
    int dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        break;
    }
    ComponentBounds out = bounds;
    const auto m = exactModifiers(modifiers);
    // Shift alone resizes by 1, Ctrl alone moves by 1 and both together move by 5:
    // Shift+Ctrl+Right takes left from 100 to 105. Other keys leave dx and dy at 0 and the bounds
    // unchanged.
    if (m == Qt::ShiftModifier) {
        out.width += dx;
        out.height += dy;
    } else if (m == (Qt::ShiftModifier | Qt::ControlModifier)) {
        out.left += 5 * dx;
        out.top += 5 * dy;
    } else if (m == Qt::ControlModifier) {
        out.left += dx;
        out.top += dy;
    }
    editorKeyPress(state, modifiers);
    return out;
}

} // namespace zorvo
