#include "win/platform/file_exists.h"

#include <windows.h>

#include "core/text/file_names.h"
#include "win/platform/handles.h"

namespace platform {

bool ScriptFileExists(const std::u16string& AFileName) {
    // No file name holds a NUL, and the system would read only the part before it; a device name
    // ("CON", "NUL.txt") is found in every folder but is no file.
    if (AFileName.find(u'\0') != std::u16string::npos || !text::DeviceOfPath(AFileName).empty()) return false;
    WIN32_FIND_DATAW data;
    UniqueFind search(FindFirstFileW(reinterpret_cast<const wchar_t*>(AFileName.c_str()), &data));
    if (!search) return false;
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace platform
