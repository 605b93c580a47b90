// What platform routines show the user: the hourglass while a program starts, and message boxes. The
// control layer owns the screen cursor and the seam every box passes through, and platform code never
// calls the layer above it, so the routines that show something take these callbacks from their caller
// (the control layer's own set is gui::PlatformFeedback()). An unset callback shows nothing.
#pragma once

#include <windows.h>

#include <string>

#include "core/delegate.h"

namespace platform {

struct UserFeedback {
    // The application's screen cursor: the hourglass while busy is true, the default cursor after.
    core::Delegate<void(bool busy)> showBusy;
    // A system message box with 8-bit (ANSI) or wide text; returns the button the user chose.
    core::Delegate<int(HWND owner, const std::string& text, const std::string& caption, UINT style)> messageBoxA;
    core::Delegate<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)> messageBoxW;
};

}  // namespace platform
