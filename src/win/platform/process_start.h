// Starting programs and documents for scripts: the bodies of the host routines RunExe and ShellExec.
//
// Both show the hourglass as the application's screen cursor while they run and set the default cursor
// when they end, on every path. A start that fails is shown in an error box (command line, the system's
// text and the code) and the routine returns normally, so the script goes on; a start the user cancelled
// (ERROR_CANCELLED) is silent. Wait mode 1 waits with MsgWaitForObjects, so the caller's windows keep
// working; when that wait ends other than normally an OsError is raised after every handle is closed
// and the cursor reset (WaitEndedByQuit when a quit request ended it). Wait mode 2 waits for the program to
// be ready for input (or to end) the same way, handling messages in slices of kInputIdleSliceMs, and
// raises WaitEndedByQuit alike. Process and thread handles never outlive the call.
#pragma once

#include <windows.h>

#include <string>

#include "core/error.h"
#include "win/platform/user_feedback.h"

namespace platform {

// Raised by a wait for a started program that a request to close the program ended (the user closed
// the main window meanwhile). The quit request is put back before it is raised, so the program still
// ends once the script routine has unwound; the started program runs on. Nothing is shown for it.
class WaitEndedByQuit : public core::Error {
public:
    WaitEndedByQuit() : core::Error("The program is closing; the wait for a started program ended.") {}
};

// The longest command line CreateProcessW takes, its terminating NUL included; RunExe and ShellExec
// report a longer one as the system does (ERROR_FILENAME_EXCED_RANGE) without handing it over.
constexpr std::size_t kMaxCommandLine = 32767;

// How often a wait of mode 2 asks whether the program is ready for input.
constexpr DWORD kInputIdleSliceMs = 50;

// The wait modes of the script constants; every other value acts as WaitModeNone.
enum WaitMode : int {
    WaitModeNone = 0,         // WAIT_NONE: return as soon as the process exists
    WaitModeForExit = 1,      // WAIT_FOR_EXIT: return when it has ended, dispatching messages meanwhile
    WaitModeForInputIdle = 2  // WAIT_FOR_INPUT_IDLE: return when it waits for user input (or has ended),
                              // dispatching messages meanwhile
};

// CreateProcessW with ACommandLine as the whole command line (the program is its first token),
// shown with SW_SHOW, in the current directory. boxOwner owns the error box (the main window);
// feedback shows the hourglass and the box.
void ScriptRunExe(const UserFeedback& feedback, HWND boxOwner, const std::u16string& ACommandLine, int AWaitMode);

// ShellExecuteExW with the verb "open" on ACommandLine (a file, folder, program or address), with
// AParameters when not empty, no owner window, the current directory, and no error UI of the shell.
// boxOwner owns the error box (the application window). A file and parameters that together, quoted and
// joined by a blank, reach kMaxCommandLine are refused with ERROR_FILENAME_EXCED_RANGE, as RunExe refuses.
void ScriptShellExec(const UserFeedback& feedback, HWND boxOwner, const std::u16string& ACommandLine,
                     const std::u16string& AParameters, int AWaitMode);

// The error box of a start that failed with `code`: `what` (the command line as shown), CR LF, the
// system's text for the code with `subject` (the program or document that failed) in place of its "%1",
// " (", the code, ")"; no caption, the error icon. Nothing is shown for ERROR_CANCELLED, the user's own
// "no" (a declined elevation prompt, for one).
void ReportStartFailure(const UserFeedback& feedback, HWND boxOwner, const std::u16string& what, DWORD code,
                        const std::u16string& subject);

// The program of a command line as CreateProcessW takes it: the text between the first pair of
// quotation marks when the line starts with one, else the text up to the first blank or tab.
std::u16string ProgramOfCommandLine(const std::u16string& CommandLine);

}  // namespace platform
