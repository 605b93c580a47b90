// Paths that start-up derives from the program file's full path.
#pragma once

#include <string>
#include <string_view>

namespace config {

// The folder that start-up makes the current directory: the path up to its last "\" or ":", with the
// trailing "\" dropped unless the folder is a drive root (D:\Setup.exe gives D:\, D:\Disk\Setup.exe
// gives D:\Disk). A path that starts with its only "\" keeps it (\Setup.exe gives \). Empty when the
// path has no folder part.
std::u16string StartupFolder(std::u16string_view programPath);

// The setup configuration file beside the program: its extension (from the last "." that no "\" or
// ":" follows) replaced by ".ini", or ".ini" appended when it has none (D:\Setup.dir\Setup gives
// D:\Setup.dir\Setup.ini).
std::u16string ConfigFilePath(std::u16string_view programPath);

}  // namespace config
