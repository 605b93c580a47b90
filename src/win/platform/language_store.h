// The stored language choice: the string value "Language" under
// HKEY_CURRENT_USER\Software\Quendra\TulvoSetupShell, holding the 8-bit key of the language selected
// when the program last ended.
//
// Both directions are silent: a key that cannot be opened reads as the empty key, and a value that
// cannot be written is simply not stored, since the choice only saves the user a click next time.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// Reads the stored key; the key is opened for reading only and never created. A missing key or value
// gives "". REG_SZ and REG_EXPAND_SZ are read as they are (no expansion), up to the first NUL; a value
// of any other type cannot be a language key and gives "".
std::string LoadStoredLanguage();

// Writes langKey as REG_SZ with its terminating NUL, creating the key when missing (non-volatile).
void SaveStoredLanguage(const std::string& langKey);

// The same on another root and key path, for tests in a scratch key.
std::string LoadStoredLanguage(HKEY root, const std::string& subKey);
void SaveStoredLanguage(HKEY root, const std::string& subKey, const std::string& langKey);

// The key path under HKEY_CURRENT_USER, without a leading backslash.
extern const char* const kLanguageStoreKey;
extern const char* const kLanguageValueName;

}  // namespace platform
