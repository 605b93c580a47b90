#include "win/platform/dll_search.h"

#include <string>

#include "win/platform/wide_string.h"

namespace platform {

bool HardenDllSearch() {
    // Available on every supported system: takes the current directory out of the search, which
    // is all that is possible where the call below is missing.
    SetDllDirectoryW(L"");
    // Looked up at run time: a static import would keep the program from starting on systems
    // that lack the function.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return false;
    auto setDirectories = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (!setDirectories) return false;
    return setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    std::u16string path(WideView(folder, n));
    if (path.back() != u'\\') path += u'\\';
    path += WideView(name);
    // A full path loads that file, yet its own imports would still be searched for the usual way;
    // LOAD_WITH_ALTERED_SEARCH_PATH searches them from the system folder instead.
    return LoadLibraryExW(WideArg(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace platform
