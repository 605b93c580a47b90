#include "win/platform/single_instance.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "win/platform/handles.h"
#include "win/platform/msg_wait.h"

namespace {

using platform_test::HelperPath;
using platform_test::NamedEvent;
using platform_test::ReadFileText;
using platform_test::ScratchFolder;

// Starts the helper and gives its process handle.
platform::UniqueHandle StartHelper(const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + HelperPath() + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return platform::UniqueHandle();
    CloseHandle(pi.hThread);
    return platform::UniqueHandle(pi.hProcess);
}

// Waits for the process while this thread's windows keep answering; its exit code, or -1.
long ExitCodeAfterPumping(HANDLE process) {
    HANDLE h = process;
    if (platform::MsgWaitForObjects(1, &h, true, 30000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<long>(code);
}

long ExitCodeWithoutPumping(HANDLE process) {
    if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<long>(code);
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(FindWindowA(platform::kGuardClassName, platform::kGuardTitle), nullptr)
            << "a guard window of an earlier run is still there";
    }
    void TearDown() override {
        platform::ReleaseSingleInstance();
        platform::SetBringToFrontHandler(nullptr);
        platform::SetFrontWindow(nullptr);
    }
};

TEST_F(SingleInstance, GuardWindowIsAHiddenToolWindowFoundByClassAndTitle) {
    platform::CheckSingleInstance();  // no instance runs: it creates the guard and returns
    HWND guard = platform::GuardWindow();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(FindWindowA("TPUtilWindow", "TulvoSetupShell"), guard);
    EXPECT_FALSE(IsWindowVisible(guard));
    EXPECT_EQ(GetParent(guard), nullptr);
    EXPECT_EQ(GetWindow(guard, GW_OWNER), nullptr);
    EXPECT_TRUE(GetWindowLongW(guard, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongW(guard, GWL_STYLE)) & WS_POPUP);
    RECT r;
    GetWindowRect(guard, &r);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);

    platform::ReleaseSingleInstance();
    EXPECT_FALSE(IsWindow(guard));
    EXPECT_EQ(platform::GuardWindow(), nullptr);
    EXPECT_EQ(FindWindowA("TPUtilWindow", "TulvoSetupShell"), nullptr);
}

TEST_F(SingleInstance, HandOverIsAnsweredAndBringsTheWindowBackWithoutReadingTheData) {
    ASSERT_TRUE(platform::CreateGuardWindow());
    HWND guard = platform::GuardWindow();
    int fronts = 0;
    platform::SetBringToFrontHandler([&] { ++fronts; });

    COPYDATASTRUCT data{};
    data.dwData = platform::kHandOverId;
    data.cbData = 0x7FFFFFFF;
    data.lpData = reinterpret_cast<void*>(static_cast<INT_PTR>(16));  // reading it would crash
    EXPECT_EQ(SendMessageA(guard, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), platform::kHandOverReply);
    EXPECT_EQ(fronts, 1);

    data.dwData = platform::kHandOverId + 1;  // someone else's WM_COPYDATA: the default answer
    EXPECT_EQ(SendMessageA(guard, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
    EXPECT_EQ(fronts, 1);

    EXPECT_TRUE(platform::HandOverToRunningInstance());
    EXPECT_EQ(fronts, 2);

    // A handler that throws must not take the window procedure down, and the hand-over stands.
    platform::SetBringToFrontHandler([] { throw std::runtime_error("boom"); });
    EXPECT_TRUE(platform::HandOverToRunningInstance());
}

TEST_F(SingleInstance, WithoutHandlerTheFrontWindowIsRestored) {
    HWND window = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));
    platform::SetFrontWindow(window);
    ASSERT_TRUE(platform::CreateGuardWindow());
    EXPECT_TRUE(platform::HandOverToRunningInstance());
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE(IsWindowVisible(window));
    DestroyWindow(window);
}

TEST_F(SingleInstance, SecondProcessHandsOverToTheFirstAndEnds) {
    ScratchFolder folder;
    NamedEvent ready;
    NamedEvent done;
    const std::wstring marker = folder.File(L"front.txt");
    platform::UniqueHandle first =
        StartHelper(L"guard-hold " + ready.Name() + L" " + done.Name() + L" " + marker);
    ASSERT_TRUE(first);
    ASSERT_EQ(WaitForSingleObject(ready.Get(), 30000), WAIT_OBJECT_0);

    // Arguments of the second start reach the first instance and change nothing there.
    platform::UniqueHandle second = StartHelper(L"guard-second /some /arguments");
    ASSERT_TRUE(second);
    EXPECT_EQ(ExitCodeWithoutPumping(second.Get()), 0) << "the second start ran on";
    EXPECT_EQ(ReadFileText(marker), "front\r\n");

    done.Set();
    EXPECT_EQ(ExitCodeWithoutPumping(first.Get()), 0);
    // Once the first instance's guard is gone, a new start runs normally.
    platform::UniqueHandle third = StartHelper(L"guard-second");
    EXPECT_EQ(ExitCodeWithoutPumping(third.Get()), 3);
}

// A start that comes while the first one is between its search and its guard window waits for that
// window and hands over, instead of finding nothing and running as a second menu.
TEST_F(SingleInstance, StartDuringAnotherStartWaitsForItsGuardAndHandsOver) {
    int fronts = 0;
    platform::UniqueHandle second;
    NamedEvent ready;
    {
        platform::StartLock first;  // this process is the first start, still searching
        ASSERT_TRUE(first.Held());
        second = StartHelper(L"guard-second-after " + ready.Name());
        ASSERT_TRUE(second);
        // Waits that handle messages: a thread that takes none for seconds counts as hung, and a
        // hand-over to a hung instance is given up at once.
        HANDLE readyHandle = ready.Get();
        ASSERT_EQ(platform::MsgWaitForObjects(1, &readyHandle, false, 30000), WAIT_OBJECT_0);
        // The second start is now at its search; it must not get past it while the lock is held.
        HANDLE secondHandle = second.Get();
        EXPECT_EQ(platform::MsgWaitForObjects(1, &secondHandle, false, 500), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the second start searched while the first was still starting";
        ASSERT_TRUE(platform::CreateGuardWindow());
        platform::SetBringToFrontHandler([&] { ++fronts; });
    }
    EXPECT_EQ(ExitCodeAfterPumping(second.Get()), 0) << "the second start ran on beside the first";
    EXPECT_EQ(fronts, 1);
}

// A window of the same class and title that is not an instance of this program.
HWND CreateForeignGuardLookalike() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TPUtilWindow";
    RegisterClassA(&wc);  // may exist already from the guard itself
    return CreateWindowExA(WS_EX_TOOLWINDOW, "TPUtilWindow", "TulvoSetupShell", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST_F(SingleInstance, ForeignWindowThatAnswersOtherwiseLetsTheSecondStartRunOn) {
    platform::UniqueWindow foreign(CreateForeignGuardLookalike());
    ASSERT_TRUE(foreign);
    platform::UniqueHandle second = StartHelper(L"guard-second");
    ASSERT_TRUE(second);
    EXPECT_EQ(ExitCodeAfterPumping(second.Get()), 3);
}

TEST_F(SingleInstance, InstanceThatNeverAnswersCountsAsNone) {
    platform::UniqueWindow foreign(CreateForeignGuardLookalike());
    ASSERT_TRUE(foreign);
    platform::UniqueHandle second = StartHelper(L"guard-second");
    ASSERT_TRUE(second);
    // This thread does not retrieve messages: the hand-over times out and the second start goes on.
    EXPECT_EQ(ExitCodeWithoutPumping(second.Get()), 3);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace
