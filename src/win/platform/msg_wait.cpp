#include "win/platform/msg_wait.h"

namespace platform {
namespace {

DWORD SystemTicks() { return GetTickCount(); }

constexpr DWORD kWakeMask = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_TIMER |
                            QS_PAINT | QS_SENDMESSAGE | QS_HOTKEY;

// The time is measured as ticks elapsed since the start, never by comparing a tick count with a
// precomputed deadline: the 32-bit tick count wraps every 49.7 days, and a deadline that wrapped while
// the clock had not would read as already past.
class Deadline {
public:
    Deadline(DWORD timeout, TickSource ticks) : timeout_(timeout), ticks_(ticks), start_(ticks()) {}
    bool Limited() const { return timeout_ != INFINITE; }
    bool Passed() const { return Limited() && Elapsed() >= timeout_; }
    DWORD Remaining() const {
        if (!Limited()) return INFINITE;
        DWORD elapsed = Elapsed();
        return elapsed >= timeout_ ? 0 : timeout_ - elapsed;
    }

private:
    DWORD Elapsed() const { return ticks_() - start_; }  // modulo 2^32

    DWORD timeout_;
    TickSource ticks_;
    DWORD start_;
};

}  // namespace

DWORD MsgWaitForObjects(DWORD count, const HANDLE* handles, bool removeSignalled, DWORD timeout) {
    return MsgWaitForObjects(count, handles, removeSignalled, timeout, SystemTicks);
}

DWORD MsgWaitForObjects(DWORD count, const HANDLE* handles, bool removeSignalled, DWORD timeout,
                        TickSource ticks) {
    if (count == 0 || count >= MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    HANDLE own[MAXIMUM_WAIT_OBJECTS];
    DWORD n = count;
    for (DWORD i = 0; i < n; ++i) own[i] = handles[i];

    const Deadline deadline(timeout, ticks);
    for (;;) {
        if (deadline.Passed()) return WAIT_TIMEOUT;

        DWORD result = MsgWaitForMultipleObjects(n, own, FALSE, deadline.Remaining(), kWakeMask);

        if (result < WAIT_OBJECT_0 + n) {
            if (!removeSignalled) return result;
            DWORD i = result - WAIT_OBJECT_0;
            for (DWORD j = i + 1; j < n; ++j) own[j - 1] = own[j];
            if (--n == 0) return WAIT_OBJECT_0;
        } else if (result == WAIT_OBJECT_0 + n) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) return WAIT_OBJECT_0 + n;
                DispatchMessageA(&msg);
                if (deadline.Passed()) return WAIT_TIMEOUT;
            }
        } else {
            // WAIT_TIMEOUT, WAIT_FAILED, WAIT_ABANDONED_0 + i.
            return result;
        }
    }
}

}  // namespace platform
