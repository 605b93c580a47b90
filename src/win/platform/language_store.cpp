/*
 * Keeps the language key as an ANSI string in the registry. Loading asks for type and size, then
 * fetches the data, and turns a failure into an empty string; saving ignores failures. The short
 * overloads supply the current user's root and the fixed path.
 */
#include "win/platform/language_store.h"

#include <vector>

#include "win/platform/handles.h"

namespace platform {

const char* const kLanguageStoreKey = "Software\\Quendra\\TulvoSetupShell";
const char* const kLanguageValueName = "Language";

std::string LoadStoredLanguage(HKEY root, const std::string& subKey) {
    UniqueKey key;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS) return {};

    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.Get(), kLanguageValueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};

    // The value may change between the two queries; ask again with the size it has then.
    std::vector<char> data;
    LONG rc;
    do {
        // The extra byte keeps data() non-null for a value of size 0; with a null buffer the call
        // would only report the size.
        data.assign(size + 1, '\0');
        DWORD room = size;
        rc = RegQueryValueExA(key.Get(), kLanguageValueName, nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &room);
        // After ERROR_MORE_DATA this is the larger size for the next round, after success the
        // bytes received: 3 bytes that grew to 6 come back as 6 and are fetched again.
        size = room;
    } while (rc == ERROR_MORE_DATA);
    // The type is checked again because the value may have been replaced since the first query.
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};

    // Stored strings end with a NUL, but nothing guarantees it; the text ends at the first one.
    data.resize(size);
    std::string text(data.begin(), data.end());
    return text.substr(0, text.find('\0'));
}

void SaveStoredLanguage(HKEY root, const std::string& subKey, const std::string& langKey) {
    UniqueKey key;
    if (RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, key.Put(), nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key.Get(), kLanguageValueName, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(langKey.c_str()),
                   static_cast<DWORD>(langKey.size() + 1));
}

std::string LoadStoredLanguage() { return LoadStoredLanguage(HKEY_CURRENT_USER, kLanguageStoreKey); }

void SaveStoredLanguage(const std::string& langKey) {
    SaveStoredLanguage(HKEY_CURRENT_USER, kLanguageStoreKey, langKey);
}

}  // namespace platform
