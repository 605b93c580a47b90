/*
 * Supplies callbacks that end in SetScreenCursor and, for both message box kinds, in ShowBox.
 */
#include "win/gui/platform_feedback.h"

#include "win/gui/message_box.h"
#include "win/gui/screen_cursor.h"

namespace gui {

platform::UserFeedback PlatformFeedback() {
    platform::UserFeedback feedback;
    // Calls don't nest: one false restores the default cursor, whatever was set before.
    feedback.showBusy = [](bool busy) { SetScreenCursor(busy ? ScreenCursor::HourGlass : ScreenCursor::Default); };
    feedback.messageBoxA = ShowMessageBoxA;
    feedback.messageBoxW = ShowMessageBoxW;
    return feedback;
}

}  // namespace gui
