// The message-pumping wait: wait for waitable objects while the thread's windows keep working.
//
// The host routines wait for started programs with it, so that the main window repaints and answers the
// mouse meanwhile; a click can then run further script routines (and further waits) nested inside the
// wait. Key messages are dispatched without TranslateMessage on purpose: no character messages arise,
// so Space and Enter cannot activate entries while a program runs.
#pragma once

#include <windows.h>

namespace platform {

// Waits for count (1 to 63) handles; the caller's array is not changed.
// Results:
//   WAIT_OBJECT_0 + i   handle i was signalled (removeSignalled false);
//   WAIT_OBJECT_0       every handle has been signalled (removeSignalled true: each signalled
//                       handle is dropped from the wait and the rest are waited for);
//   WAIT_TIMEOUT        timeout milliseconds have passed (timeout 0 answers at once, before looking
//                       at handles or messages; INFINITE waits without limit);
//   WAIT_OBJECT_0 + n   a WM_QUIT was taken from the queue, n being the number of handles still
//                       waited for; the WM_QUIT is used up, not put back;
//   anything else the system's wait returned (WAIT_FAILED, WAIT_ABANDONED_0 + i) unchanged;
//   WAIT_FAILED with ERROR_INVALID_PARAMETER for a count outside 1 to 63 or no handle array.
DWORD MsgWaitForObjects(DWORD count, const HANDLE* handles, bool removeSignalled, DWORD timeout);

// The same wait with another millisecond clock in place of GetTickCount, so that tests can place the
// clock where the 32-bit tick count wraps around.
using TickSource = DWORD (*)();
DWORD MsgWaitForObjects(DWORD count, const HANDLE* handles, bool removeSignalled, DWORD timeout,
                        TickSource ticks);

}  // namespace platform
