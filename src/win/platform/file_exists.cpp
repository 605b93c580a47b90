#include "win/platform/file_exists.h"

#include <windows.h>

#include "core/text/file_names.h"
#include "win/platform/handles.h"

namespace platform {

namespace {

// What FindFirstFileW takes for wildcards: * and ?, and their DOS forms <, > and ".
bool HasWildcard(const std::u16string& name) { return name.find_first_of(u"*?<>\"") != std::u16string::npos; }

// A plain name that leads nowhere: the search could not find it either. Its attributes say so without
// the directory search, which under Wine costs several round trips to the server, and a start whose
// conditions test for hundreds of files that are not there makes hundreds of them.
bool SurelyMissing(const std::u16string& name) {
    if (HasWildcard(name)) return false;
    if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(name.c_str())) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool ScriptFileExists(const std::u16string& AFileName) {
    // No file name holds a NUL, and the system would read only the part before it; a device name
    // ("CON", "NUL.txt") is found in every folder but is no file.
    if (AFileName.find(u'\0') != std::u16string::npos || !text::DeviceOfPath(AFileName).empty()) return false;
    if (SurelyMissing(AFileName)) return false;
    WIN32_FIND_DATAW data;
    UniqueFind search(FindFirstFileW(reinterpret_cast<const wchar_t*>(AFileName.c_str()), &data));
    if (!search) return false;
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace platform
