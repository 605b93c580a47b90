#include "win/platform/os_check.h"

#include "win/gui/message_box.h"

namespace platform {

bool IsSupportedWindowsVersion(DWORD Major, DWORD /*Minor*/) { return Major >= 6; }

bool CheckWindowsVersion(DWORD Major, DWORD Minor) {
    if (IsSupportedWindowsVersion(Major, Minor)) return true;
    gui::ShowMessageBoxA(nullptr,
                         "An unsupported version of Microsoft Windows is installed on this PC. "
                         "The Quendra Catalogue requires Windows Vista or later.",
                         "Error: Unsupported Operating System", MB_OK | MB_ICONERROR);
    return false;
}

bool CheckRunningWindowsVersion() {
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
    return CheckWindowsVersion(info.dwMajorVersion, info.dwMinorVersion);
}

}  // namespace platform
