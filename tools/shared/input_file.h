// Reading a file that a tool was handed on its command line (a script, a configuration, a registry
// file). Only a regular file is read, and only up to a limit: a folder holds no text, and a FIFO or a
// device such as /dev/zero would block or never end, so the tools refuse them with a message instead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/config/ini_file.h"

namespace input {

// The largest file a tool reads: the largest configuration that Setup.exe reads, far beyond any script
// or configuration (a value holds at most 2047 characters), and small enough to hold in memory.
inline constexpr std::uintmax_t kMaxInputBytes = config::kMaxFileBytes;

// A path as UTF-8 text (u8string is a string of char8_t from C++20 on).
inline std::string PathUtf8(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The bytes of the file, or nullopt with the reason in error, which names the file and what it was
// meant to be (for example "the script"). Never throws.
std::optional<std::string> ReadInputFile(const std::filesystem::path& path, const std::string& what,
                                         std::string& error);

}  // namespace input
