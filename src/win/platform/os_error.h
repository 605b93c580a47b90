// Failures of the operating system as exceptions.
//
// An OsError carries the system's error code and the system's own text for it. It is raised where a
// Win32 call fails and the failure is the caller's to see (a wait that did not end normally, an
// unreadable program path); the application object shows it in the standard error box and the program
// goes on, so it must explain itself without a stack: the text is what the user reads.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/error.h"

namespace platform {

class OsError : public core::Error {
public:
    // Text: the system's message for Code (see SystemMessageText), trimmed of its line break.
    explicit OsError(DWORD code);
    DWORD Code() const { return code_; }
    // The wide text the user reads: "<system text> (<code>)"; what() is the same text in UTF-8.
    const std::u16string& Text() const { return text_; }
    const std::u16string& Message() const { return text_; }

private:
    OsError(DWORD code, std::u16string text);
    DWORD code_;
    std::u16string text_;
};

// Raises OsError for GetLastError(); the code is read before anything else can change it.
[[noreturn]] void RaiseLastOsError();
[[noreturn]] void RaiseOsError(DWORD code);

// The system's message text for Code as FormatMessageW writes it from the system's table (as a rule
// ending with CR LF), with its inserts filled by FillMessageInserts: a text such as "%1 is not a valid
// application." names Subject, the program or document that failed, instead of showing "%1". A text
// without inserts is returned unchanged. When the system has no text, or only blanks and control
// characters, it is "Unspecified error (<code>) from system.".
std::u16string SystemMessageText(DWORD code, std::u16string_view subject = {});
inline std::u16string SystemErrorText(DWORD code, std::u16string_view subject = {}) {
    return SystemMessageText(code, subject);
}

// Fills the insert sequences of a message fetched with FORMAT_MESSAGE_IGNORE_INSERTS. The system's
// texts have at most the one thing they are about to name, so "%1" (also with a printf-style
// "!format!") becomes subject, and an insert that nothing fills ("%2" to "%99") is left out rather
// than shown raw; "%%" becomes "%". Everything else, the subject included, is copied as it is.
// The text is not formatted by the system with arguments because a message that asks for more
// arguments than are given, or for a number, would read past them.
std::u16string FillMessageInserts(std::u16string_view text, std::u16string_view subject);

// N in decimal digits, for the codes in error texts. (std::to_wstring would link the C library's
// whole formatted printing.)
std::u16string DecimalText(long long n);

}  // namespace platform
