// The body of the host routine FileExists.
#pragma once

#include <string>

namespace platform {

// True when FindFirstFileW finds AFileName and its first match is not a folder. Relative names are
// taken against the current directory; * and ? match as in FindFirstFileW, so "*.txt" is true when the
// first match of that pattern is a file. A name with a NUL in it and a device name ("CON", "nul.txt",
// "D:\\COM1") are false.
bool ScriptFileExists(const std::u16string& AFileName);

}  // namespace platform
