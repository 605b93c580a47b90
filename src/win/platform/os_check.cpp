#include "win/platform/os_check.h"

namespace platform {

bool IsSupportedWindowsVersion(DWORD major, DWORD /*minor*/) { return major >= 6; }

bool CheckWindowsVersion(const UserFeedback& feedback, DWORD major, DWORD minor) {
    if (IsSupportedWindowsVersion(major, minor)) return true;
    if (!feedback.messageBoxA) return false;
    feedback.messageBoxA(nullptr,
                         "An unsupported version of Microsoft Windows is installed on this PC. "
                         "The Quendra Catalogue requires Windows Vista or later.",
                         "Error: Unsupported Operating System", MB_OK | MB_ICONERROR);
    return false;
}

bool CheckRunningWindowsVersion(const UserFeedback& feedback) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    // The manifest declares the systems up to 10, so they report their true version.
    BOOL ok = GetVersionExA(&info);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    // A system that cannot say its version is not one that lacks the call: let it run.
    if (!ok) return true;
    return CheckWindowsVersion(feedback, info.dwMajorVersion, info.dwMinorVersion);
}

}  // namespace platform
