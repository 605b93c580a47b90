// OsError: a failure of an operating-system call, carrying the error code and the system's text for it.
// Raised where the program cannot go on with a call's result; it ends the event handler and reaches the
// application's standard error box.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace platform {

class OsError : public std::runtime_error {
public:
    explicit OsError(DWORD code);
    DWORD Code() const { return code_; }
    // "System error 2: The system cannot find the file specified." (wide, for the error box).
    const std::wstring& Message() const { return message_; }

private:
    OsError(DWORD code, std::wstring message);
    DWORD code_;
    std::wstring message_;
};

// Throws OsError for GetLastError().
[[noreturn]] void RaiseLastOsError();

// The system's text for an error code as FormatMessageW writes it (usually ending in CR LF); when the
// system has none, or only blanks and control characters, "Unspecified error (CODE) from system.".
std::wstring SystemErrorText(DWORD code);

}  // namespace platform
