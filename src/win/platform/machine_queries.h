// The bodies of the machine's host routines on the real machine: IsWin64, DirExists and the registry
// (GetEnv is the process environment, process_environment.h). Nothing here writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// True on 64-bit Windows, for the 64-bit program and for the 32-bit one under WOW64 alike.
bool ScriptIsWin64();

// True when APath names a folder; relative paths are taken against the current directory.
bool ScriptDirExists(const std::u16string& APath);

// The registry as a snippet asks for it (setup::DecodeRootKey): the machine's native view unless HKLM32
// or HKLM64 names one, so that the 32-bit program sees the keys that 64-bit programs wrote. On 32-bit
// Windows HKLM64 finds nothing, since that view does not exist there. An unknown root finds nothing.
bool ScriptRegKeyExists(std::int32_t ARootKey, const std::u16string& ASubKey);
bool ScriptRegValueExists(std::int32_t ARootKey, const std::u16string& ASubKey, const std::u16string& AValueName);
// The value when it is a string (REG_SZ, or REG_EXPAND_SZ unexpanded); nullopt otherwise.
std::optional<std::u16string> ScriptRegQueryStringValue(std::int32_t ARootKey, const std::u16string& ASubKey,
                                                        const std::u16string& AValueName);

}  // namespace platform
