#include "win/platform/machine_queries.h"

#include <windows.h>

#include <vector>

#include "core/setup/machine.h"
#include "win/platform/handles.h"
#include "win/platform/wide_string.h"

namespace platform {
namespace {

// The key opened for reading in the view that the root asks for; empty when it is not there.
UniqueKey OpenKey(std::int32_t ARootKey, const std::u16string& ASubKey) {
    UniqueKey key;
    std::optional<setup::RegistryKey> root = setup::DecodeRootKey(ARootKey);
    if (!root) return key;
    const bool win64 = ScriptIsWin64();
    REGSAM view = 0;
    switch (root->view) {
        case setup::RegistryView::Native: view = win64 ? KEY_WOW64_64KEY : 0; break;
        case setup::RegistryView::Bits32: view = win64 ? KEY_WOW64_32KEY : 0; break;
        case setup::RegistryView::Bits64:
            if (!win64) return key;
            view = KEY_WOW64_64KEY;
            break;
    }
    HKEY base = root->root == setup::RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    if (RegOpenKeyExW(base, WideArg(ASubKey), 0, KEY_QUERY_VALUE | view, key.Put()) != ERROR_SUCCESS) key.Reset();
    return key;
}

}  // namespace

bool ScriptIsWin64() {
    if (sizeof(void*) == 8) return true;
    // IsWow64Process is there from Windows XP SP2 on, below the Vista that the program needs.
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool ScriptDirExists(const std::u16string& APath) {
    if (APath.empty()) return false;
    DWORD attributes = GetFileAttributesW(WideArg(APath));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ScriptRegKeyExists(std::int32_t ARootKey, const std::u16string& ASubKey) {
    return static_cast<bool>(OpenKey(ARootKey, ASubKey));
}

bool ScriptRegValueExists(std::int32_t ARootKey, const std::u16string& ASubKey, const std::u16string& AValueName) {
    UniqueKey key = OpenKey(ARootKey, ASubKey);
    return key && RegQueryValueExW(key.Get(), WideArg(AValueName), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::optional<std::u16string> ScriptRegQueryStringValue(std::int32_t ARootKey, const std::u16string& ASubKey,
                                                        const std::u16string& AValueName) {
    UniqueKey key = OpenKey(ARootKey, ASubKey);
    if (!key) return std::nullopt;
    // The value may grow between the calls; ask again with the larger size then.
    DWORD size = 0;
    DWORD type = 0;
    LONG status = RegQueryValueExW(key.Get(), WideArg(AValueName), nullptr, &type, nullptr, &size);
    for (;;) {
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return std::nullopt;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
        std::vector<BYTE> data(size + sizeof(wchar_t));
        DWORD got = size;
        status = RegQueryValueExW(key.Get(), WideArg(AValueName), nullptr, &type, data.data(), &got);
        if (status == ERROR_MORE_DATA) {
            size = got;
            continue;
        }
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
        // The stored text need not end with a NUL, and may hold one before its end.
        std::u16string value(reinterpret_cast<const char16_t*>(data.data()), got / sizeof(char16_t));
        return value.substr(0, value.find(u'\0'));
    }
}

}  // namespace platform
