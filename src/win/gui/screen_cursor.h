// The application's screen cursor: the cursor that every window of the program shows while it is set
// to anything but the default (the hourglass while a program or document is being started). The
// control layer consults it when a window asks for its cursor.
#pragma once

namespace gui {

enum class ScreenCursor { Default = 0, HourGlass = -11, Hand = -21, Arrow = -2 };

void SetScreenCursor(ScreenCursor cursor);
ScreenCursor GetScreenCursor();

}  // namespace gui
