#include "win/platform/module_path.h"

#include <windows.h>

#include "win/platform/os_error.h"

namespace platform {

std::u16string ProgramFilePath() {
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    if (n == 0) RaiseLastOsError();
    std::u16string path(reinterpret_cast<const char16_t*>(buffer), n);
    return path.substr(0, path.find(u'\0'));
}

}  // namespace platform
