#include "win/platform/file_exists.h"

#include <windows.h>

#include "win/platform/handles.h"

namespace platform {

bool ScriptFileExists(const std::u16string& AFileName) {
    WIN32_FIND_DATAW data;
    UniqueFind search(FindFirstFileW(reinterpret_cast<const wchar_t*>(AFileName.c_str()), &data));
    if (!search) return false;
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace platform
