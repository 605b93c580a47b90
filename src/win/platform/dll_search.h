// Keeps the program from loading libraries out of its own folder or the current directory.
//
// The program runs from removable media and from copies of them in download folders, where a planted
// library named like a system one would otherwise be loaded in its place. The program links only
// against libraries the system always loads from its own folder; anything else is loaded at run time
// by its full path in the system folder (LoadSystemLibrary).
#pragma once

#include <windows.h>

namespace platform {

// Restricts the default library search to the system folder. Call first in the program main, before
// anything can load a library. Returns false where the system lacks SetDefaultDllDirectories (Vista
// and 7 without the update that adds it); the program then relies on LoadSystemLibrary alone.
bool HardenDllSearch();

// Loads a library from the system folder by its full path; nullptr (with the last error set) when it
// cannot be loaded. name is a bare file name such as L"version.dll".
HMODULE LoadSystemLibrary(const wchar_t* name);

}  // namespace platform
