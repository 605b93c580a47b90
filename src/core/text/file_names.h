// Names that Windows takes for devices rather than files: "CON", "NUL", "COM1" and the others open the
// device in any folder and with any extension ("D:\Docs\nul.txt", "COM1 .log"). Both Setup.exe's
// FileExists and the checker's disc checks ask here, so that they agree on what a file is.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The device that a name (the last part of a path) stands for, in upper case ("CON", "COM1"); empty when
// it names no device.
std::u16string DeviceOfName(std::u16string_view name);

// DeviceOfName of a path's last part (after the last '\', '/' or drive colon).
std::u16string DeviceOfPath(std::u16string_view path);

}  // namespace text
