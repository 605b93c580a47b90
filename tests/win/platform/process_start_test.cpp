/*
 * Starts a helper program through the two script functions, ScriptRunExe and ScriptShellExec, in
 * their wait modes: 1 waits for the end, 2 for readiness for input, and other values do not wait.
 * The helper reports through a marker file, and named events decide when it may end, so a test can
 * tell from the marker whether the call returned too early or too late. Error boxes land in a
 * recorder and are compared with the text expected. After a start, the tests also check that the
 * cursor is back to the default and that no handle to the helper was kept.
 */
#include "win/platform/process_start.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "core/text/wide.h"
#include "test_support.h"
#include "win/gui/message_box.h"
#include "win/gui/platform_feedback.h"
#include "win/gui/screen_cursor.h"
#include "win/platform/os_error.h"

namespace {

using platform_test::HelperCommandLine;
using platform_test::NamedEvent;
using platform_test::ReadFileText;
using platform_test::ScratchFolder;
using platform_test::U16;
using platform_test::W;
using platform_test::WaitForLine;

using testutil::BoxRecorder;

// A window that test code can post to; a timer on it runs a callback inside a wait.
class CallbackWindow {
public:
    // Registering the class succeeds for the first window only; later ones fail there and use the
    // class that is still registered. The object pointer is stored after creation, so messages
    // sent during CreateWindowExW find none, and Proc must not rely on it outside the timer
    // branch.
    CallbackWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ProcessStartCallback";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // Destroying the window also ends its timer, so a callback that has not run yet cannot reach
    // an object that is gone.
    ~CallbackWindow() { DestroyWindow(hwnd_); }
    HWND Get() const { return hwnd_; }
    // Runs fn once, from the window's timer, the next time messages are dispatched after delayMs.
    void RunLater(std::function<void()> fn, UINT delayMs = 50) {
        // There is one callback and one timer id per window: a second call before the timer fires
        // replaces the first callback and starts the delay anew.
        fn_ = std::move(fn);
        SetTimer(hwnd_, 1, delayMs, nullptr);
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_TIMER) {
            // A window timer repeats until killed. It goes before the callback runs, because the
            // callback may itself wait and dispatch messages, and the timer would then fire again
            // inside it.
            KillTimer(hwnd, wp);
            auto* self = reinterpret_cast<CallbackWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self && self->fn_) {
                // The callback is moved out of the object before the call, so fn_ is already free:
                // the callback can arm the window again with RunLater without destroying the
                // function that is running.
                auto fn = std::move(self->fn_);
                self->fn_ = nullptr;
                fn();
            }
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    HWND hwnd_;
    std::function<void()> fn_;
};

class ProcessStart : public ::testing::Test {
protected:
    void SetUp() override {
        gui::SetScreenCursor(gui::ScreenCursor::Arrow);  // anything but the default, to see the reset
    }
    // The helper wrote its marker, ended, and no handle of this process keeps it or its thread.
    void ExpectEndedAndReleased(const std::wstring& marker, const char* word, bool thread = true) {
        // The marker must be complete before it is read, since in the modes without a wait the
        // helper may still be running here. Tests of ShellExec pass false for the thread: the
        // shell hands back a process handle at most, and no thread handle.
        ASSERT_TRUE(WaitForLine(marker));
        std::string text = ReadFileText(marker);
        EXPECT_EQ(platform_test::MarkerWord(text), word);
        EXPECT_TRUE(platform_test::ChildHandlesReleased(text, thread)) << "a handle was left open";
    }
    ScratchFolder folder;
    BoxRecorder recorder;
    // No real window: the value only has to come back unchanged as the owner in the recorded box.
    HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
};

TEST_F(ProcessStart, RunExeWithoutWaitReturnsWhileTheProgramStillRuns) {
    for (int mode : {0, 3, -1}) {  // every value but 1 and 2 acts as "no wait"
        NamedEvent go;
        // Adding 1 keeps the minus sign out of the name: the modes 0, 3 and -1 give nowait1,
        // nowait4 and nowait0, one marker for each round.
        std::wstring marker = folder.File(L"nowait" + std::to_wstring(mode + 1));
        platform::ScriptRunExe(gui::PlatformFeedback(), owner,
                               HelperCommandLine(L"wait-event " + go.Name() + L" " + marker + L" 0"), mode);
        EXPECT_EQ(gui::GetScreenCursor(), gui::ScreenCursor::Default);
        // The helper cannot have finished, as its event is set only on the next line. An empty
        // marker therefore proves that the call came back while the program was running.
        EXPECT_EQ(ReadFileText(marker), "") << "mode " << mode << " waited for the program";
        go.Set();
        ExpectEndedAndReleased(marker, "done");
        // The call has just reset the cursor, so the next round needs another shape again to show
        // that its own call resets it too.
        gui::SetScreenCursor(gui::ScreenCursor::Arrow);
    }
    EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(ProcessStart, RunExeWaitForExitKeepsDispatchingAndReturnsAfterTheEnd) {
    NamedEvent go;
    std::wstring marker = folder.File(L"exit.txt");
    CallbackWindow window;
    // Starts with the value that the check below does not accept, so a callback that never ran is
    // noticed.
    gui::ScreenCursor duringWait = gui::ScreenCursor::Default;
    // The program ends only when the timer, dispatched inside the wait, lets it.
    window.RunLater([&] {
        duringWait = gui::GetScreenCursor();
        go.Set();
    });
    platform::ScriptRunExe(gui::PlatformFeedback(), owner,
                           HelperCommandLine(L"wait-event " + go.Name() + L" " + marker + L" 5"), 1);
    EXPECT_EQ(duringWait, gui::ScreenCursor::HourGlass);
    ExpectEndedAndReleased(marker, "done");
    EXPECT_EQ(gui::GetScreenCursor(), gui::ScreenCursor::Default);
    EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(ProcessStart, NestedRunExeInsideAnOuterWaitLeavesTheDefaultCursor) {
    NamedEvent outerGo;
    std::wstring outerMarker = folder.File(L"outer.txt");
    std::wstring innerMarker = folder.File(L"inner.txt");
    CallbackWindow window;
    std::string innerSeenByOuter;
    // The hourglass is the value that must not remain; only the callback can turn this into the
    // default that is checked below.
    gui::ScreenCursor afterInner = gui::ScreenCursor::HourGlass;
    window.RunLater([&] {
        NamedEvent innerGo;
        // The inner program's event is set before it starts, so it ends by itself and the inner
        // wait needs nobody to release it.
        innerGo.Set();
        platform::ScriptRunExe(gui::PlatformFeedback(), owner,
                               HelperCommandLine(L"wait-event " + innerGo.Name() + L" " + innerMarker + L" 0"),
                               1);
        // The inner call resets the cursor to the default although the outer wait goes on; it does
        // not bring back the hourglass that the outer call had set.
        afterInner = gui::GetScreenCursor();
        innerSeenByOuter = ReadFileText(outerMarker);
        // Comes last, because the outer marker must be read while the outer program is still held.
        // Without this call the outer wait would not end.
        outerGo.Set();
    });
    platform::ScriptRunExe(gui::PlatformFeedback(), owner,
                           HelperCommandLine(L"wait-event " + outerGo.Name() + L" " + outerMarker + L" 0"), 1);
    EXPECT_EQ(afterInner, gui::ScreenCursor::Default);
    EXPECT_EQ(innerSeenByOuter, "") << "the outer program ended before the nested start";
    ExpectEndedAndReleased(innerMarker, "done");
    ExpectEndedAndReleased(outerMarker, "done");
}

TEST_F(ProcessStart, RunExeWaitForInputIdleReturnsOnceTheProgramTakesInput) {
    std::wstring marker = folder.File(L"idle.txt");
    platform::ScriptRunExe(gui::PlatformFeedback(), owner, HelperCommandLine(L"idle " + marker + L" 1500"), 2);
    // Read straight after the return, without WaitForLine: the word must already be there if the
    // call really waited for readiness.
    EXPECT_EQ(platform_test::MarkerWord(ReadFileText(marker)), "idle") << "returned before input idle";
    EXPECT_EQ(gui::GetScreenCursor(), gui::ScreenCursor::Default);
    ExpectEndedAndReleased(marker, "idle");
}

TEST_F(ProcessStart, RunExeOfAMissingProgramShowsTheErrorAndReturns) {
    // The quotes and the parameter are part of the text: the box repeats the command line as it
    // was given, not just the program's path.
    const std::u16string commandLine = U16(L"\"" + folder.File(L"missing.exe") + L"\" /quiet");
    for (int mode : {0, 1, 2}) {
        recorder.boxes.clear();
        gui::SetScreenCursor(gui::ScreenCursor::Arrow);
        platform::ScriptRunExe(gui::PlatformFeedback(), owner, commandLine, mode);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        const gui::BoxRequest& box = recorder.boxes[0];
        EXPECT_EQ(box.kind, gui::BoxKind::MessageBoxW);
        EXPECT_EQ(box.owner, owner);
        EXPECT_EQ(box.caption, u"");
        EXPECT_EQ(box.style, static_cast<UINT>(MB_ICONERROR));
        // The box holds the command line, a line break, the system's text and the code in
        // brackets, here " (2)" for ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(W(box.text), W(commandLine) + L"\r\n" +
                                W(platform::SystemErrorText(ERROR_FILE_NOT_FOUND)) + L" (2)");
        EXPECT_EQ(gui::GetScreenCursor(), gui::ScreenCursor::Default);
    }
}

// A command line longer than the system takes fails as the system fails it, and at once; the box that
// says so shows what a screen holds of it.
TEST_F(ProcessStart, RunExeOfACommandLineLongerThanTheSystemTakesFailsAtOnce) {
    const std::wstring program = folder.File(L"program.exe");
    // The limit itself is already too long: a line of exactly kMaxCommandLine characters must
    // fail. The second length shows that the box copes with far more text than it can display.
    for (std::size_t length : {platform::kMaxCommandLine, std::size_t{16000000}}) {
        SCOPED_TRACE(length);
        recorder.boxes.clear();
        std::u16string commandLine = U16(L"\"" + program + L"\" ");
        // Fills the line up to the wanted length with one long parameter after the quoted program.
        commandLine.resize(length, u'a');
        platform::ScriptRunExe(gui::PlatformFeedback(), owner, commandLine, 1);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        const std::wstring text = W(recorder.boxes[0].text);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the program and its first parameter characters.
        EXPECT_EQ(text.rfind(L"\"" + program + L"\" aaa", 0), 0u);
        EXPECT_EQ(text.back(), L'\u2026');
        // The expected text goes through FitBoxText as well, so this line alone would not notice a
        // wrong cut; the two checks above fix the beginning and the closing ellipsis separately.
        EXPECT_EQ(text, W(gui::FitBoxText(commandLine + u"\r\n" +
                                        platform::SystemErrorText(ERROR_FILENAME_EXCED_RANGE, U16(program)) + u" (206)")));
        EXPECT_EQ(gui::GetScreenCursor(), gui::ScreenCursor::Default);
    }
}

// The shell would cut such a line at the system's limit and start the program all the same; ShellExec
// refuses it as RunExe does, before anything starts.
TEST_F(ProcessStart, ShellExecOfParametersLongerThanTheSystemTakesFailsAtOnce) {
    const std::wstring program = folder.File(L"program.exe");
    const std::u16string parameters(40000, u'a');
    platform::ScriptShellExec(gui::PlatformFeedback(), owner, U16(program), parameters, 1);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    const std::wstring text = W(recorder.boxes[0].text);
    EXPECT_EQ(text.rfind(L"\"" + program + L"\" aaa", 0), 0u);
    // ShellExec gets file and parameters apart, and the box joins them into one line: the file in
    // quotes, a space, then the parameters.
    EXPECT_EQ(text, W(gui::FitBoxText(u"\"" + U16(program) + u"\" " + parameters +
                                    u"\r\n" + platform::SystemErrorText(ERROR_FILENAME_EXCED_RANGE, U16(program)) +
                                    u" (206)")));
    EXPECT_EQ(gui::GetScreenCursor(), gui::ScreenCursor::Default);
}

// A file that is no program: the system's text for the failure has an insert (ERROR_BAD_EXE_FORMAT),
// which names the program for RunExe and the document for ShellExec instead of showing "%1".
TEST_F(ProcessStart, AStartThatFailsNamesTheFileInTheSystemsText) {
    const std::wstring notAProgram = folder.File(L"not a program.exe");
    {
        // Opened without sharing, so the handle has to be closed before the start; otherwise the
        // start would fail because the file is in use, and not with ERROR_BAD_EXE_FORMAT.
        HANDLE file = CreateFileW(notAProgram.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "plain text, not a program\r\n", 27, &written, nullptr);
        CloseHandle(file);
    }
    // Both starts must show the same first line, though RunExe receives the quotes from its caller
    // and ShellExec adds them itself.
    struct Case {
        const char* name;
        std::function<void()> start;
        std::wstring shown;
    } cases[] = {
        {"RunExe", [&] { platform::ScriptRunExe(gui::PlatformFeedback(), owner, U16(L"\"" + notAProgram + L"\" /quiet"), 0); },
         L"\"" + notAProgram + L"\" /quiet"},
        {"ShellExec", [&] { platform::ScriptShellExec(gui::PlatformFeedback(), owner, U16(notAProgram), u"/quiet", 0); },
         L"\"" + notAProgram + L"\" /quiet"},
    };
    for (const Case& c : cases) {
        recorder.boxes.clear();
        c.start();
        ASSERT_EQ(recorder.boxes.size(), 1u) << c.name;
        const std::wstring text = W(recorder.boxes[0].text);
        ASSERT_EQ(text.substr(text.size() - 6), L" (193)") << c.name << ": " << text.c_str();
        EXPECT_EQ(text, c.shown + L"\r\n" + W(platform::SystemErrorText(ERROR_BAD_EXE_FORMAT, U16(notAProgram))) + L" (193)");
        // Skips the shown line and its two line break characters. The file's name is in that line
        // in any case, so only a search in the rest proves that the system's text names it.
        const std::wstring reason = text.substr(c.shown.size() + 2);
        EXPECT_NE(reason.find(notAProgram), std::wstring::npos) << c.name << ": " << text.c_str();
        EXPECT_EQ(reason.find(L"%1"), std::wstring::npos) << c.name << ": " << text.c_str();
    }
}

TEST(ProgramOfCommandLine, TheFirstTokenAsTheSystemTakesIt) {
    // Leading blanks are skipped. A quoted name runs to the closing quote, or to the end if there
    // is none; an unquoted one stops at the first space or tab, so "  setup.exe", a tab and "/x"
    // give "setup.exe". A line of blanks gives an empty name.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"\"D:\\My Media\\Setup.exe\" /lang=de", u"D:\\My Media\\Setup.exe"},
        {u"D:\\Setup.exe /lang=de", u"D:\\Setup.exe"},
        {u"  setup.exe\t/x", u"setup.exe"},
        {u"\"D:\\unclosed quote.exe", u"D:\\unclosed quote.exe"},
        {u"notepad", u"notepad"},
        {u"", u""},
        {u"   ", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ProgramOfCommandLine(c.first), c.second) << text::WideToUtf8(c.first);
}

TEST_F(ProcessStart, QuitDuringTheWaitEndsTheWaitAndIsHandedBack) {
    // Both waiting modes; the helper shows no window, so it never becomes ready for input either.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        NamedEvent go;
        std::wstring marker = folder.File(L"quit" + std::to_wstring(mode) + L".txt");
        // The quit arrives while the wait runs, as when the user closes the main window. A quit posted
        // before the call would only wake the wait if nothing looked at the queue in between, which
        // depends on what else the system did meanwhile.
        CallbackWindow window;
        bool quitPosted = false;
        window.RunLater([&] {
            quitPosted = true;
            PostQuitMessage(0);
        });
        // The helper is still held by its event here, so only the quit can end this wait.
        EXPECT_THROW(platform::ScriptRunExe(gui::PlatformFeedback(), owner,
                                            HelperCommandLine(L"wait-event " + go.Name() + L" " + marker + L" 0"),
                                            mode),
                     platform::WaitEndedByQuit);
        EXPECT_TRUE(quitPosted);
        EXPECT_EQ(gui::GetScreenCursor(), gui::ScreenCursor::Default);
        EXPECT_TRUE(recorder.boxes.empty());
        MSG msg;
        // The wait takes WM_QUIT off the queue and has to post it again before it throws. Removing
        // it here matters for the second round, whose wait would otherwise meet the old quit at
        // once.
        EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
            << "the quit request must reach the message loop, so closing during a wait still ends the program";
        // Leaving the wait does not end the program. Once released it still finishes its work, and
        // the check that follows shows that its handles were closed on the way out through the
        // exception too.
        go.Set();
        ExpectEndedAndReleased(marker, "done");
        gui::SetScreenCursor(gui::ScreenCursor::Arrow);
    }
}

// A program without a window (a self-extractor unpacking, a tool) is never ready for input: the wait
// for readiness lasts until it ends, and the caller's windows keep working meanwhile.
TEST_F(ProcessStart, RunExeWaitForInputIdleKeepsDispatchingForAProgramWithoutWindow) {
    NamedEvent go;
    std::wstring marker = folder.File(L"windowless.txt");
    CallbackWindow window;
    gui::ScreenCursor duringWait = gui::ScreenCursor::Default;
    // The program ends only when the timer, dispatched inside the wait, lets it.
    window.RunLater([&] {
        duringWait = gui::GetScreenCursor();
        go.Set();
    });
    platform::ScriptRunExe(gui::PlatformFeedback(), owner,
                           HelperCommandLine(L"wait-event " + go.Name() + L" " + marker + L" 0"), 2);
    EXPECT_EQ(duringWait, gui::ScreenCursor::HourGlass);
    // The marker is read at once after the return. "done" can be there only if the call outlasted
    // the program, which the timer released during the wait.
    EXPECT_EQ(platform_test::MarkerWord(ReadFileText(marker)), "done") << "returned before the program ended";
    ExpectEndedAndReleased(marker, "done");
    EXPECT_EQ(gui::GetScreenCursor(), gui::ScreenCursor::Default);
    EXPECT_TRUE(recorder.boxes.empty());
}

// Each block takes one mode with a marker of its own, so a helper that ends late cannot write into
// the next block's file.
TEST_F(ProcessStart, ShellExecOpensProgramsInEveryWaitMode) {
    const std::u16string helper = U16(platform_test::HelperPath());
    {
        NamedEvent go;
        std::wstring marker = folder.File(L"shell0.txt");
        platform::ScriptShellExec(gui::PlatformFeedback(), owner, helper,
                                  U16(L"wait-event " + go.Name() + L" " + marker + L" 0"), 0);
        EXPECT_EQ(ReadFileText(marker), "");
        go.Set();
        ExpectEndedAndReleased(marker, "done", false);
    }
    {
        NamedEvent go;
        // Set before the start, because this test has no window timer that could release the
        // program while the call waits for its end.
        go.Set();
        std::wstring marker = folder.File(L"shell1.txt");
        platform::ScriptShellExec(gui::PlatformFeedback(), owner, helper,
                                  U16(L"wait-event " + go.Name() + L" " + marker + L" 0"), 1);
        EXPECT_EQ(platform_test::MarkerWord(ReadFileText(marker)), "done") << "returned before the end";
        ExpectEndedAndReleased(marker, "done", false);
    }
    {
        std::wstring marker = folder.File(L"shell2.txt");
        platform::ScriptShellExec(gui::PlatformFeedback(), owner, helper, U16(L"idle " + marker + L" 1000"), 2);
        EXPECT_EQ(platform_test::MarkerWord(ReadFileText(marker)), "idle") << "returned before input idle";
        ExpectEndedAndReleased(marker, "idle", false);
    }
    EXPECT_EQ(gui::GetScreenCursor(), gui::ScreenCursor::Default);
    EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(ProcessStart, ShellExecOfAMissingDocumentShowsQuotedNameAndParameters) {
    const std::wstring document = folder.File(L"missing.pdf");
    struct Case {
        std::wstring parameters;
        std::wstring shown;
    };
    // Empty parameters still leave the space after the closing quote, so the first case expects a
    // blank at the end of the line.
    for (const Case& c : {Case{L"", L"\"" + document + L"\" "}, Case{L"/p 2", L"\"" + document + L"\" /p 2"}}) {
        recorder.boxes.clear();
        platform::ScriptShellExec(gui::PlatformFeedback(), owner, U16(document), U16(c.parameters), 1);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        const gui::BoxRequest& box = recorder.boxes[0];
        EXPECT_EQ(box.owner, owner);
        EXPECT_EQ(box.caption, u"");
        EXPECT_EQ(box.style, static_cast<UINT>(MB_ICONERROR));
        // Only the start and the final code are compared; the system's wording between them is
        // left open.
        EXPECT_EQ(W(box.text).rfind(c.shown + L"\r\n", 0), 0u) << W(box.text);
        EXPECT_EQ(box.text.substr(box.text.size() - 4), u" (2)") << W(box.text);
        EXPECT_EQ(gui::GetScreenCursor(), gui::ScreenCursor::Default);
    }
}

TEST(ReportStartFailure, CancelIsSilentEverythingElseExplainsItself) {
    struct Case {
        DWORD code;
        const char16_t* tail;  // what follows the system's text
    };
    // The last code has no system text, so the fallback is used and the number appears twice: once
    // inside "Unspecified error (536936447) from system." and once in the tail, which follows
    // every text.
    const Case cases[] = {{ERROR_FILE_NOT_FOUND, u" (2)"},
                          {ERROR_ACCESS_DENIED, u" (5)"},
                          {740 /* elevation required */, u" (740)"},
                          {0x2000FFFF, u" (536936447)"}};
    for (const Case& c : cases) {
        BoxRecorder recorder;
        platform::ReportStartFailure(gui::PlatformFeedback(), nullptr, u"prog.exe /x", c.code, u"prog.exe");
        ASSERT_EQ(recorder.boxes.size(), 1u) << c.code;
        EXPECT_EQ(recorder.boxes[0].text, u"prog.exe /x\r\n" + platform::SystemErrorText(c.code, u"prog.exe") + c.tail);
    }
    EXPECT_EQ(platform::SystemErrorText(0x2000FFFF), u"Unspecified error (536936447) from system.");

    BoxRecorder recorder;
    // Windows reports ERROR_CANCELLED when the user declines the prompt for elevation. The user
    // knows about that already, so no box may appear.
    platform::ReportStartFailure(gui::PlatformFeedback(), nullptr, u"prog.exe", ERROR_CANCELLED, u"prog.exe");
    EXPECT_TRUE(recorder.boxes.empty());
}

}  // namespace
