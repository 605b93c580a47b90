#include "win/gui/screen_cursor.h"

#include <windows.h>

namespace gui {
namespace {
ScreenCursor screenCursor = ScreenCursor::Default;
}

void SetScreenCursor(ScreenCursor cursor) {
    screenCursor = cursor;
    // Show the change at once, as the framework does, without waiting for the mouse to move.
    if (cursor == ScreenCursor::HourGlass) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    } else {
        POINT p;
        if (GetCursorPos(&p)) SetCursorPos(p.x, p.y);
    }
}

ScreenCursor GetScreenCursor() { return screenCursor; }

}  // namespace gui
