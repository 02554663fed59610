/*
 * Translates stored cursor codes, zero or negative, into Qt's pointer shapes through one switch
 * without any state.
 */
#include "cursors.h"

namespace zorvo {

// The mapping cannot be reversed, as several codes share a shape: -11 and -17 both give the wait
// pointer, -13 and -18 the forbidden one.
Qt::CursorShape cursorFromCode(std::int16_t code)
{
    switch (code) {
    case 0: // the control's default
    case -2:
        return Qt::ArrowCursor;
    case -3:
        return Qt::CrossCursor;
    case -4:
        return Qt::IBeamCursor;
    case -6:
        return Qt::SizeBDiagCursor; // north-east to south-west
    case -7:
        return Qt::SizeVerCursor;
    case -8:
        return Qt::SizeFDiagCursor; // north-west to south-east
    case -9:
        return Qt::SizeHorCursor;
    case -10:
        return Qt::UpArrowCursor;
    case -11:
    case -17: // the database wait
        return Qt::WaitCursor;
    case -12:
        return Qt::DragMoveCursor;
    case -13: // no drop
    case -18: // no
        return Qt::ForbiddenCursor;
    case -14:
        return Qt::SplitHCursor;
    case -15:
        return Qt::SplitVCursor;
    case -16:
        return Qt::DragCopyCursor; // dragging several
    case -19:
        return Qt::BusyCursor; // application starting
    case -20:
        return Qt::WhatsThisCursor;
    case -21:
        return Qt::PointingHandCursor;
    case -22:
        return Qt::SizeAllCursor;
    // The codes have gaps: -1 and -5 end here, as do positive numbers and those below -22.
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace zorvo
