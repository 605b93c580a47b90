// The single-instance guard: one running program per desktop.
//
// A running instance owns a hidden top-level window of the class "TPUtilWindow" titled
// "TulvoSetupShell". A second start finds it, sends it one WM_COPYDATA carrying the hand-over identifier
// and its command line, and ends when the running instance answers with the reply value; the running
// instance brings its main window to the front and does not read the command line. A window of that
// class and title that does not answer (another program's, or an instance that does not retrieve its
// messages within a few seconds) is no instance: the new start runs on with a guard window of its own.
//
// Between a start's search and its guard window lies a moment (on a slow machine the creation of the
// first window of a process takes long) in which a start at the same time finds nothing either, and
// two menus come up. So the search and the creation of the guard window run under a named mutex of the
// user's session: a second start waits for the first one's guard window (kStartLockTimeoutMs at most,
// for a first start that hangs there) and hands over to it.
//
// Call CheckSingleInstance first in the program main (after HardenDllSearch), before the version check,
// and ReleaseSingleInstance last, after the main window has been destroyed.
#pragma once

#include <windows.h>

#include "core/delegate.h"

namespace platform {

// Fixed values of the hand-over, the same in every instance.
constexpr ULONG_PTR kHandOverId = 0x48535554;  // marks a WM_COPYDATA as this program's hand-over
constexpr LRESULT kHandOverReply = 0x4B4F5354;  // a running instance's answer: "accepted"
// How long a new start waits for the running instance to answer.
constexpr UINT kHandOverTimeoutMs = 5000;

extern const char* const kGuardClassName;  // "TPUtilWindow"
extern const char* const kGuardTitle;      // "TulvoSetupShell"

// How long a start waits for another start to finish its search and guard window.
constexpr DWORD kStartLockTimeoutMs = 5000;

// The name of the mutex that orders starts: the guard's title in the user's session.
extern const char* const kStartLockName;  // "Local\TulvoSetupShell.Start"

// The mutex that orders starts, held for the object's life.
// A lock that could not be had in time (or not at all) is not held, and the start goes on without it.
class StartLock {
public:
    StartLock();
    ~StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    bool Held() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

// Hands over to a running instance and ends the process with exit code 0 when one accepts; otherwise
// creates the guard window and returns. Does nothing when called from a library rather than the
// program file.
void CheckSingleInstance();

// The parts of CheckSingleInstance, for tests and for a caller that ends the process its own way.
// HandOverToRunningInstance: true when a running instance accepted the hand-over.
bool HandOverToRunningInstance();
// Creates the guard window (if not there yet); false when it could not be created.
bool CreateGuardWindow();

// The guard window, or nullptr before CheckSingleInstance and after ReleaseSingleInstance.
HWND GuardWindow();

// The guard window's procedure. Answers a hand-over with kHandOverReply after BringInstanceToFront;
// every other message, also a WM_COPYDATA with another identifier, goes to DefWindowProcA.
LRESULT CALLBACK GuardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// Brings the application's main window to the front: minimise, then restore. The application object
// plugs its own way in with SetBringToFrontHandler; without a handler the window given to
// SetFrontWindow is minimised and restored directly; with neither nothing happens.
void BringInstanceToFront();
void SetBringToFrontHandler(core::Delegate<void()> handler);
void SetFrontWindow(HWND window);

// Destroys the guard window if it still exists.
void ReleaseSingleInstance();

}  // namespace platform
