// The program file's own path.
#pragma once

#include <string>

namespace platform {

// The full path of the program file (GetModuleFileNameW for the process's own module, 260 characters
// of room), cut at its first NUL. Raises OsError when the system gives no path.
std::u16string ProgramFilePath();

}  // namespace platform
