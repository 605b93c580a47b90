// The operating-system check of the program main: Windows Vista (6.0) or later.
#pragma once

#include <windows.h>

#include "win/platform/user_feedback.h"

namespace platform {

// True for version 6.0 and every later version.
bool IsSupportedWindowsVersion(DWORD major, DWORD minor);

// Checks the given version; when it is too old, shows the error box (no owner, MB_OK with the error
// icon, through feedback) and returns false once the user has closed it. The program then ends with
// exit code 0.
bool CheckWindowsVersion(const UserFeedback& feedback, DWORD major, DWORD minor);

// CheckWindowsVersion for the version GetVersionExA reports for this process.
bool CheckRunningWindowsVersion(const UserFeedback& feedback);

}  // namespace platform
