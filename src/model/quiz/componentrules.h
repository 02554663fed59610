#pragma once

#include "componentrecord.h"

#include <QString>

#include <cstdint>
#include <optional>

// The rules of question components that need no window: what sets the six
// kinds apart, the defaults of a placed component, the names the inspector
// lists, and the editor's mouse and keyboard state with the moves and resizes
// it makes.

namespace zorvo {

// What sets one kind apart on the question window; everything else the six
// kinds share.
struct ComponentKindTraits {
    int edgeOffset; // right-edge zone: X + offset = Width; bottom zone: Y + offset = Height
    int resizeOffset; // added to the pointer's coordinate to give the new size
    bool captionText; // shows Caption as its text (button, check box, radio button)
    bool checkable; // check box, radio button
    bool richText; // input field and label
    bool keyboard; // moved and sized from the keyboard, keeps the focus meanwhile
    bool hoverFont; // shows hoverFont while the pointer is over it
    const char *defaultCaption; // caption of a placed component, before its number
    int defaultWidth;
    int defaultHeight;
    const char *listLabel; // the inspector's list: label followed by the number in the kind
};

// The traits of one of the six kinds (Unknown must not be passed).
const ComponentKindTraits &kindTraits(ComponentKind kind);

// Pointer shapes the editor shows at the right and the bottom edge.
constexpr std::int16_t HSplitCursor = -14;
constexpr std::int16_t VSplitCursor = -15;

// The question window's font, which placed components take: windowFontFamily(),
// 8 points (11 pixels at 96 dots per inch), default charset, window text.
FontRecord questionWindowFontRecord();

// The record of a component placed at x, y; sameKindCount is the number of
// controls of its kind already on the window and numbers the caption.
ComponentRecord newComponentRec(ComponentKind kind, int x, int y, int sameKindCount, const FontRecord &windowFont);

// The inspector's name of a record: "Кнопка № 1" and so on, numbered within
// the kind by controlIndex + 1; the Kind text itself for a kind it does not know.
QString componentListName(const ComponentRecord &rec);

// The entry a Caption names in a list of count entries: plain decimal digits
// below count. Anything else names none.
std::optional<int> captionListIndex(const ShortString &caption, int count);

// A checked radio button clears Checked in every other radio record: all the
// radio buttons of a question are one group.
void clearOtherRadioChecks(ComponentRecords &list, int keep);

// The editor's mouse and keyboard state, shared by every component.
struct ComponentEditState {
    int dragStartX = -1; // press point inside the component; 0, 0 in a keyboard move
    int dragStartY = -1;
    bool resizingWidth = false;
    bool resizingHeight = false;
    bool frozen = false; // the mouse neither moves nor resizes

    bool idle() const { return dragStartX == -1 && dragStartY == -1; }
};

struct ComponentBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ComponentBounds &, const ComponentBounds &) = default;
};

enum class EdgeZone { None, Right, Bottom };

// The edge zone at x, y; the right edge wins at the corner.
EdgeZone edgeZoneAt(ComponentKind kind, int x, int y, const ComponentBounds &bounds);

// A left press at x, y in the editor, with the pointer shape the control
// shows. Returns true when the press is in neither edge zone: it selects.
bool editorLeftPress(ComponentEditState &state, ComponentKind kind, int x, int y, const ComponentBounds &bounds,
                     std::int16_t shownCursor);

struct PointerMoveOutcome {
    ComponentBounds bounds;
    std::int16_t cursor;
};

// The pointer at x, y in the editor: the component's new bounds and the
// pointer shape it shows.
PointerMoveOutcome editorPointerMove(const ComponentEditState &state, ComponentKind kind, int x, int y,
                                     const ComponentBounds &bounds, std::int16_t recordCursor,
                                     std::int16_t shownCursor);

// A left release in the editor ends any press.
void editorLeftRelease(ComponentEditState &state);

// Exactly Shift, exactly Ctrl or exactly Shift+Ctrl: the states that move or size.
bool isKeyboardMoveState(Qt::KeyboardModifiers modifiers);

// A key press in the editor: a keyboard move is under way or not.
void editorKeyPress(ComponentEditState &state, Qt::KeyboardModifiers modifiers);

// A key release in the editor: the component's new bounds (Shift sizes by
// one pixel, Ctrl moves by one, Shift+Ctrl by five).
ComponentBounds editorKeyRelease(ComponentEditState &state, int key, Qt::KeyboardModifiers modifiers,
                                 const ComponentBounds &bounds);

} // namespace zorvo
