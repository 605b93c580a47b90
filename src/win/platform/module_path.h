// The program file's own path.
#pragma once

#include <windows.h>

#include <string>

#include "core/delegate.h"

namespace platform {

// The full path of the program file: GetModuleFileNameW for the process's own module, into a buffer
// that grows until the whole path fits, so a path of 260 characters or more (deep folders on USB
// sticks and network shares) comes back whole and without a NUL inside. Start-up derives the program's
// folder, the configuration file and MYDIR from it. Raises OsError when the system gives no path.
std::u16string ProgramFilePath();

// The loop of ProgramFilePath over any function that behaves like GetModuleFileNameW for one module:
// it fills at most `size` characters and returns their count, `size` when the name was cut, 0 on
// failure. Split off so that the growth can be shown with paths longer than the test's own.
std::u16string ReadModuleFileName(const core::Delegate<DWORD(wchar_t* buffer, DWORD size)>& getName);

}  // namespace platform
