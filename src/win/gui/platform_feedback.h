// The control layer's answer to what platform routines show: the hourglass as the application's screen
// cursor and the message boxes through the box seam, so that tests see them as they see every box.
#pragma once

#include "win/platform/user_feedback.h"

namespace gui {

platform::UserFeedback PlatformFeedback();

}  // namespace gui
