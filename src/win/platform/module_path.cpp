/*
 * Asks for a module's path with a buffer that starts at MAX_PATH characters and doubles until the
 * name fits.
 */
#include "win/platform/module_path.h"

#include <vector>

#include "win/platform/os_error.h"

namespace platform {

std::u16string ReadModuleFileName(const core::Delegate<DWORD(wchar_t* buffer, DWORD size)>& getName) {
    // Paths end at 32767 characters; the name must fit with room to spare, or it was cut.
    constexpr DWORD kLongestPath = 32768;
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        // Clears any older error, so that a return of 0 is not reported with a stale code.
        SetLastError(ERROR_SUCCESS);
        DWORD n = getName(buffer.data(), size);
        if (n == 0) RaiseLastOsError();
        // A count equal to size means a cut name, so only a smaller one is accepted.
        if (n < size) {
            std::u16string path(reinterpret_cast<const char16_t*>(buffer.data()), n);
            return path.substr(0, path.find(u'\0'));
        }
        // Checked after the call, so the sizes run 260, 520 and so on up to 33280, which is still
        // tried.
        if (size >= kLongestPath) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            RaiseLastOsError();
        }
        buffer.assign(static_cast<std::size_t>(size) * 2, L'\0');
    }
}

std::u16string ProgramFilePath() {
    return ReadModuleFileName([](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); });
}

}  // namespace platform
