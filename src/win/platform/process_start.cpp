#include "win/platform/process_start.h"

#include <shellapi.h>

#include <vector>

#include "win/platform/dll_search.h"
#include "win/platform/handles.h"
#include "win/platform/msg_wait.h"
#include "win/platform/os_error.h"
#include "win/platform/wide_string.h"

namespace platform {
namespace {

// The hourglass for as long as a start runs; the default cursor afterwards, whatever was set before,
// so a nested start that ends inside an outer wait leaves the default cursor behind it.
class HourGlass {
public:
    explicit HourGlass(const UserFeedback& feedback) : feedback_(feedback) {
        if (feedback_.showBusy) feedback_.showBusy(true);
    }
    ~HourGlass() {
        if (feedback_.showBusy) feedback_.showBusy(false);
    }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;

private:
    const UserFeedback& feedback_;
};

// The wait took the quit request of a closing program; hand it back to the message loop, so closing
// the window during a wait ends the program instead of being lost.
[[noreturn]] void EndWaitForQuit() {
    PostQuitMessage(0);
    throw WaitEndedByQuit();
}

// Wait mode 2: the system's wait for input readiness handles no messages of ours, so it is asked without
// waiting, between slices of the message-pumping wait on the process: the window keeps painting and
// answering meanwhile, as in mode 1. It ends when the process is ready for input, has ended, or cannot
// be asked (a console program, no process handle), as the system's own wait would.
void WaitForInputReadiness(HANDLE process) {
    for (;;) {
        if (WaitForInputIdle(process, 0) != WAIT_TIMEOUT) return;
        DWORD result = MsgWaitForObjects(1, &process, false, kInputIdleSliceMs);
        if (result == WAIT_OBJECT_0 + 1) EndWaitForQuit();
        if (result != WAIT_TIMEOUT) return;
    }
}

// Wait mode 1 and 2 on a started process. Raises OsError when the wait for its end fails.
void WaitForProcess(HANDLE process, int mode) {
    if (mode == WaitModeForExit) {
        DWORD result = MsgWaitForObjects(1, &process, true, INFINITE);
        if (result == WAIT_OBJECT_0 + 1) EndWaitForQuit();
        if (result != WAIT_OBJECT_0) RaiseLastOsError();
    } else if (mode == WaitModeForInputIdle) {
        WaitForInputReadiness(process);
    }
}

}  // namespace

void ReportStartFailure(const UserFeedback& feedback, HWND boxOwner, const std::u16string& what, DWORD code,
                        const std::u16string& subject) {
    if (code == ERROR_CANCELLED) return;  // the user said no; nothing to explain
    std::u16string text = what + u"\r\n" + SystemErrorText(code, subject) + u" (" + DecimalText(code) + u")";
    if (feedback.messageBoxW) feedback.messageBoxW(boxOwner, text, u"", MB_ICONERROR);
}
std::u16string ProgramOfCommandLine(const std::u16string& CommandLine) {
    std::size_t start = CommandLine.find_first_not_of(u" \t");
    if (start == std::u16string::npos) return std::u16string();
    if (CommandLine[start] == u'"') {
        std::size_t close = CommandLine.find(u'"', start + 1);
        return CommandLine.substr(start + 1, close == std::u16string::npos ? std::u16string::npos : close - start - 1);
    }
    std::size_t end = CommandLine.find_first_of(u" \t", start);
    return CommandLine.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

void ScriptRunExe(const UserFeedback& feedback, HWND boxOwner, const std::u16string& ACommandLine, int AWaitMode) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOW;

    HourGlass cursor(feedback);
    if (ACommandLine.size() >= kMaxCommandLine) {
        // The system refuses such a line with this code, after copying it about for a long time (tens of
        // seconds for millions of characters): the answer comes at once instead.
        ReportStartFailure(feedback, boxOwner, ACommandLine, ERROR_FILENAME_EXCED_RANGE,
                           ProgramOfCommandLine(ACommandLine));
        return;
    }
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    std::vector<wchar_t> commandLine(ACommandLine.begin(), ACommandLine.end());
    commandLine.push_back(u'\0');

    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        DWORD code = GetLastError();
        ReportStartFailure(feedback, boxOwner, ACommandLine, code, ProgramOfCommandLine(ACommandLine));
        return;
    }
    UniqueHandle process(pi.hProcess);
    UniqueHandle thread(pi.hThread);
    WaitForProcess(process.Get(), AWaitMode);
}

namespace {

// The shell's library is loaded when a script first opens something, not by an import: the many
// libraries under it would otherwise all load before the window shows.
using ShellExecuteExFn = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

ShellExecuteExFn ShellExecuteExEntry() {
    static ShellExecuteExFn entry = nullptr;
    if (!entry) {
        if (HMODULE shell = LoadSystemLibrary(L"shell32.dll"))
            entry = reinterpret_cast<ShellExecuteExFn>(
                reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteExW")));
    }
    return entry;
}

}  // namespace

void ScriptShellExec(const UserFeedback& feedback, HWND boxOwner, const std::u16string& ACommandLine,
                     const std::u16string& AParameters, int AWaitMode) {
    const bool needProcess = AWaitMode == WaitModeForExit || AWaitMode == WaitModeForInputIdle;

    SHELLEXECUTEINFOW sei{};
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_FLAG_NO_UI | (needProcess ? SEE_MASK_NOCLOSEPROCESS : 0);
    sei.lpVerb = L"open";
    sei.lpFile = WideArg(ACommandLine);
    sei.lpParameters = AParameters.empty() ? nullptr : WideArg(AParameters);
    sei.nShow = SW_SHOW;

    HourGlass cursor(feedback);
    // A program started this way gets "\"file\" parameters" as its command line, which the shell cuts
    // at the system's limit without a word; refuse it as RunExe does.
    if (ACommandLine.size() + AParameters.size() + 3 >= kMaxCommandLine) {
        ReportStartFailure(feedback, boxOwner, u"\"" + ACommandLine + u"\" " + AParameters,
                           ERROR_FILENAME_EXCED_RANGE, ACommandLine);
        return;
    }
    ShellExecuteExFn shellExecute = ShellExecuteExEntry();
    if (!shellExecute || !shellExecute(&sei)) {
        DWORD code = GetLastError();
        ReportStartFailure(feedback, boxOwner, u"\"" + ACommandLine + u"\" " + AParameters, code,
                           ACommandLine);
        return;
    }
    if (!needProcess) return;
    // The shell may hand a document to a program that is already running and return no process;
    // the wait on that null handle then fails and says so.
    UniqueHandle process(sei.hProcess);
    WaitForProcess(sei.hProcess, AWaitMode);
}

}  // namespace platform
