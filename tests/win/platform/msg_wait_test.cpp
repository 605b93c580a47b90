#include "win/platform/msg_wait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A named CALLBACK procedure: a lambda would convert only to a pointer of the default calling
// convention, and on 32-bit x86 TIMERPROC is stdcall.
void CALLBACK PostQuitFromTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostQuitMessage(7);
}

struct Event {
    HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    explicit Event(bool set = false) {
        if (set) SetEvent(h);
    }
    ~Event() { CloseHandle(h); }
};

// Leaves no message behind for the next test.
void DrainQueue() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

struct WaitCase {
    const char* name;
    std::vector<bool> signalled;
    bool removeSignalled;
    DWORD timeout;
    bool postQuit;
    DWORD expected;
};

class MsgWaitTable : public ::testing::TestWithParam<WaitCase> {};

TEST_P(MsgWaitTable, ResultFollowsHandlesQueueAndTime) {
    const WaitCase& c = GetParam();
    DrainQueue();
    std::vector<Event> events;
    events.reserve(c.signalled.size());
    std::vector<HANDLE> handles;
    for (bool s : c.signalled) {
        events.emplace_back(s);
        handles.push_back(events.back().h);
    }
    const std::vector<HANDLE> before = handles;
    if (c.postQuit && c.timeout == 0) {
        PostQuitMessage(7);  // already there, and still there afterwards: the wait never looks
    } else if (c.postQuit) {
        // Posted while the wait runs, from a timer that it dispatches. A quit posted before the call
        // would wake the wait only if nothing had looked at the queue in between.
        SetTimer(nullptr, 0, 1, &PostQuitFromTimer);
    }

    EXPECT_EQ(platform::MsgWaitForObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                          c.removeSignalled, c.timeout),
              c.expected);
    EXPECT_EQ(handles, before) << "the caller's array is left alone";

    MSG msg;
    bool quitLeft = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    // A WM_QUIT taken by the wait is used up; one the wait never looked at stays for the caller.
    EXPECT_EQ(quitLeft, c.postQuit && c.expected == WAIT_TIMEOUT && c.timeout == 0);
    DrainQueue();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MsgWaitTable,
    ::testing::Values(
        // Timeout 0 answers at once, before looking at handles or the queue.
        WaitCase{"ZeroTimeoutIgnoresSignalledHandle", {true}, false, 0, false, WAIT_TIMEOUT},
        WaitCase{"ZeroTimeoutIgnoresQuit", {false}, true, 0, true, WAIT_TIMEOUT},
        WaitCase{"SecondOfTwoWithoutRemoval", {false, true}, false, 1000, false, WAIT_OBJECT_0 + 1},
        WaitCase{"FirstOfTwoWithoutRemoval", {true, false}, false, 1000, false, WAIT_OBJECT_0},
        WaitCase{"OneOfTwoWithRemovalTimesOut", {false, true}, true, 50, false, WAIT_TIMEOUT},
        WaitCase{"AllSignalledWithRemoval", {true, true, true}, true, 1000, false, WAIT_OBJECT_0},
        WaitCase{"NothingSignalledTimesOut", {false, false}, false, 30, false, WAIT_TIMEOUT},
        // The quit answer counts the handles still waited for: one of two was removed first.
        WaitCase{"QuitAfterOneRemoved", {true, false}, true, INFINITE, true, WAIT_OBJECT_0 + 1},
        WaitCase{"QuitWithNoneSignalled", {false, false, false}, true, INFINITE, true, WAIT_OBJECT_0 + 3}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST(MsgWaitForObjects, ReportsFailedWaitUnchanged) {
    HANDLE bogus = nullptr;
    EXPECT_EQ(platform::MsgWaitForObjects(1, &bogus, true, INFINITE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(MsgWaitForObjects, RejectsCountOutsideOneTo63) {
    Event e;
    std::vector<HANDLE> many(64, e.h);
    EXPECT_EQ(platform::MsgWaitForObjects(0, many.data(), false, 0), WAIT_FAILED);
    EXPECT_EQ(platform::MsgWaitForObjects(64, many.data(), false, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(platform::MsgWaitForObjects(63, many.data(), false, 0), WAIT_TIMEOUT);
}

// Messages that arrive during the wait reach their windows: a timer sets the event, posted messages
// are dispatched, and key presses produce no character messages (nothing translates them).
struct Seen {
    std::vector<UINT> messages;
    HANDLE event = nullptr;
};
Seen* g_seen = nullptr;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (g_seen && msg >= WM_USER) g_seen->messages.push_back(msg);
    if (g_seen && (msg == WM_KEYDOWN || msg == WM_CHAR)) g_seen->messages.push_back(msg);
    if (msg == WM_TIMER && g_seen) {
        KillTimer(hwnd, wp);
        g_seen->messages.push_back(WM_TIMER);
        SetEvent(g_seen->event);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(MsgWaitForObjects, DispatchesMessagesWithoutTranslatingThem) {
    DrainQueue();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MsgWaitRecorder";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    Event done;
    Seen seen;
    seen.event = done.h;
    g_seen = &seen;

    PostMessageW(window, WM_USER + 1, 0, 0);
    PostMessageW(window, WM_KEYDOWN, 'A', 0x001E0001);
    PostMessageW(window, WM_USER + 2, 0, 0);
    SetTimer(window, 1, 30, nullptr);

    EXPECT_EQ(platform::MsgWaitForObjects(1, &done.h, true, 10000), WAIT_OBJECT_0);
    g_seen = nullptr;
    DestroyWindow(window);
    DrainQueue();

    EXPECT_EQ(seen.messages,
              (std::vector<UINT>{WM_USER + 1, WM_KEYDOWN, WM_USER + 2, static_cast<UINT>(WM_TIMER)}));
}

// The clock wraps around every 49.7 days; a wait that starts just before the wrap must neither end
// early nor run past its time.
DWORD g_fakeTicks = 0;
DWORD FakeTicks() { return g_fakeTicks; }
DWORD g_stepTicks[3];
int g_stepIndex = 0;
DWORD SteppingTicks() { return g_stepTicks[g_stepIndex < 2 ? g_stepIndex++ : 2]; }

TEST(MsgWaitForObjects, TimeoutSurvivesTickCountWrap) {
    Event signalled(true);
    g_fakeTicks = 0xFFFFFFF0u;  // the deadline (start + 0x20) lies past the wrap
    EXPECT_EQ(platform::MsgWaitForObjects(1, &signalled.h, false, 0x20, FakeTicks), WAIT_OBJECT_0);

    Event never;
    // Start before the wrap, then the clock reads 0x30 ticks later on the far side of it.
    g_stepTicks[0] = 0xFFFFFFF0u;
    g_stepTicks[1] = 0xFFFFFFF0u;
    g_stepTicks[2] = 0x00000020u;
    g_stepIndex = 0;
    EXPECT_EQ(platform::MsgWaitForObjects(1, &never.h, false, 0x28, SteppingTicks), WAIT_TIMEOUT);
}

}  // namespace
