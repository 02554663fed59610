/*
 * Holds the per-kind table of traits and the functions that apply it to records and to editor
 * input. Mouse and keyboard handlers share one ComponentEditState: a press records the start point
 * or a resize, moves read it, and a release clears it. Handlers that move or size return new
 * bounds and leave it to the caller to apply them.
 */
#include "componentrules.h"

#include "records/colour.h"

#include <array>

namespace zorvo {

namespace {

// Rows follow the numeric order of ComponentKind, whose value is the index; reordering one without
// the other would give kinds the wrong traits.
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

const ComponentKindTraits &KindTraits(ComponentKind kind)
{
    return Traits[std::size_t(kind)];
}

TFontRec DesignFormFontRec()
{
    TFontRec font;
    font.Charset = 1;
    font.Color = TColor::WindowText;
    font.Name.setText(WindowFontFamily());
    font.Size = 8;
    font.Style = 0;
    return font;
}

TComponentRec NewComponentRec(ComponentKind kind, int x, int y, int sameKindCount, const TFontRec &windowFont)
{
    const ComponentKindTraits &traits = KindTraits(kind);
    TComponentRec rec;
    rec.setKind(kind);
    QString caption = QString::fromUtf8(traits.defaultCaption);
    // With two buttons present, a third is captioned "Кнопка 2". An image keeps "-1", which
    // CaptionListIndex rejects for its minus sign, so it names no entry yet.
    if (traits.captionText) {
        caption += QString::number(sameKindCount);
    }
    rec.Caption.setText(caption);
    rec.Hint.setText(QString());
    rec.Cursor = 0;
    rec.Left = x;
    rec.Top = y;
    rec.Height = traits.defaultHeight;
    rec.Width = traits.defaultWidth;
    rec.Font = windowFont;
    if (traits.richText) {
        rec.Font.Color = TColor::White; // the rich-text kinds' background
    }
    rec.FontOnEnter = windowFont;
    rec.Action.setText(QString());
    rec.Checked = 0;
    rec.ControlIndex = -1;
    return rec;
}

QString ComponentListName(const TComponentRec &rec)
{
    const ComponentKind kind = rec.kind();
    if (kind == ComponentKind::Unknown) {
        return rec.Kind.text();
    }
    // Widened before adding 1, so that even the largest 32-bit ControlIndex cannot overflow.
    return QString::fromUtf8(KindTraits(kind).listLabel) + QString::number(qint64(rec.ControlIndex) + 1);
}

std::optional<int> CaptionListIndex(const ShortString &caption, int count)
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
        // Testing after each digit keeps the value below count, so a long run of digits cannot
        // overflow. With count 12, "07" gives 7 and "12" gives none.
        if (value >= count) {
            return std::nullopt;
        }
    }
    return int(value);
}

void ClearOtherRadioChecks(Tcomponents &list, int keep)
{
    for (int i = 0; i < list.size(); ++i) {
        // Reads go through at(), which does not detach a shared list; the writing operator is used
        // only for a record that really changes.
        if (i != keep && list.at(i).kind() == ComponentKind::RadioButton && list.at(i).Checked != 0) {
            list[i].Checked = 0;
        }
    }
}

EdgeZone EdgeZoneAt(ComponentKind kind, int x, int y, const ComponentBounds &bounds)
{
    const int offset = KindTraits(kind).edgeOffset;
    // Each zone is a single pixel line, not a band: an input field 185 wide with offset 7 matches
    // only at x = 178.
    if (x + offset == bounds.width) {
        return EdgeZone::Right;
    }
    if (y + offset == bounds.height) {
        return EdgeZone::Bottom;
    }
    return EdgeZone::None;
}

bool EditorLeftPress(ComponentEditState &state, ComponentKind kind, int x, int y, const ComponentBounds &bounds,
                     std::int16_t shownCursor)
{
    state.DragStartX = x;
    state.DragStartY = y;
    const int offset = KindTraits(kind).edgeOffset;
    const bool selects = x + offset != bounds.width && y + offset != bounds.height;
    // The pointer shape decides: a press where the splitter shows starts a resize.
    if (shownCursor == HSplitCursor) {
        state.ResizingWidth = true;
    } else if (shownCursor == VSplitCursor) {
        state.ResizingHeight = true;
    }
    return selects;
}

// A resize under way takes precedence over edge detection and dragging, and keeps the shown
// pointer. When frozen, the bounds stay as they were, though the pointer shape still follows the
// edges outside a resize.
PointerMoveOutcome EditorPointerMove(const ComponentEditState &state, ComponentKind kind, int x, int y,
                                     const ComponentBounds &bounds, std::int16_t recordCursor, std::int16_t shownCursor)
{
    const ComponentKindTraits &traits = KindTraits(kind);
    PointerMoveOutcome out { bounds, shownCursor };
    if (state.ResizingHeight) {
        if (!state.Frozen) {
            // An input field 89 high is grabbed at y = 82; moving to y = 90 gives 90 + 7 = 97.
            out.bounds.height = y + traits.resizeOffset;
        }
        return out;
    }
    if (state.ResizingWidth) {
        if (!state.Frozen) {
            out.bounds.width = x + traits.resizeOffset;
        }
        return out;
    }
    switch (EdgeZoneAt(kind, x, y, bounds)) {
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
    if (state.DragStartX > 0 && state.DragStartY > 0 && !state.Frozen) {
        // Coordinates are relative to the component. Pressed at x = 10 with left 100, a pointer at
        // 14 gives left 104; once the component is there, the pointer reads 10 again and the drag
        // rests.
        out.bounds.left += x - state.DragStartX;
        out.bounds.top += y - state.DragStartY;
    }
    return out;
}

void EditorLeftRelease(ComponentEditState &state)
{
    // Both coordinates at -1 are what idle() tests for.
    state.DragStartX = -1;
    state.DragStartY = -1;
    state.ResizingWidth = false;
    state.ResizingHeight = false;
}

namespace {

Qt::KeyboardModifiers ExactModifiers(Qt::KeyboardModifiers modifiers)
{
    // Drops flags such as the keypad one, which arrow keys can carry on some platforms and which
    // would defeat the exact comparisons. Meta stays in, so Ctrl+Meta is not a move state.
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

bool IsKeyboardMoveState(Qt::KeyboardModifiers modifiers)
{
    const auto m = ExactModifiers(modifiers);
    return m == Qt::ShiftModifier || m == Qt::ControlModifier || m == (Qt::ShiftModifier | Qt::ControlModifier);
}

void EditorKeyPress(ComponentEditState &state, Qt::KeyboardModifiers modifiers)
{
    // Zero makes idle() false yet fails the above-0 test in EditorPointerMove, so the mouse cannot
    // drag during a keyboard move.
    const int start = IsKeyboardMoveState(modifiers) ? 0 : -1;
    state.DragStartX = start;
    state.DragStartY = start;
}

ComponentBounds EditorKeyRelease(ComponentEditState &state, int key, Qt::KeyboardModifiers modifiers,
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
    // The modifiers still held at the release choose the action: Shift+Ctrl+Left takes left from
    // 100 to 95, and Shift+Left takes width from 75 to 74. Other keys leave dx and dy at 0 and the
    // bounds unchanged.
    const auto m = ExactModifiers(modifiers);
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
    // Re-evaluates the state by the same rule as a press: it stays in a keyboard move while the
    // modifiers are held, and otherwise becomes idle.
    EditorKeyPress(state, modifiers);
    return out;
}

} // namespace zorvo
