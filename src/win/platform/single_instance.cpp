#include "win/platform/single_instance.h"

#include <cstdlib>
#include <utility>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace platform {

const char* const kGuardClassName = "TPUtilWindow";
const char* const kGuardTitle = "TulvoSetupShell";
const char* const kStartLockName = "Local\\TulvoSetupShell.Start";

namespace {

HWND guardWindow = nullptr;
HWND frontWindow = nullptr;

core::Delegate<void()>& FrontHandler() {
    static core::Delegate<void()> handler;
    return handler;
}

HINSTANCE OwnModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// The class is shared with the control layer's hidden windows: register it only when nobody has.
bool EnsureGuardClass() {
    WNDCLASSA existing;
    if (GetClassInfoA(OwnModule(), kGuardClassName, &existing)) return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = OwnModule();
    wc.lpszClassName = kGuardClassName;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

StartLock::StartLock() {
    mutex_ = CreateMutexA(nullptr, FALSE, kStartLockName);
    if (!mutex_) return;
    DWORD result = WaitForSingleObject(mutex_, kStartLockTimeoutMs);
    // An abandoned mutex belonged to a start that died on the way; its guard window went with it.
    held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

StartLock::~StartLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}

bool HandOverToRunningInstance() {
    HWND running = FindWindowA(kGuardClassName, kGuardTitle);
    if (!running || !IsWindow(running)) return false;

    const char* commandLine = GetCommandLineA();
    COPYDATASTRUCT data{};
    data.dwData = kHandOverId;
    data.cbData = static_cast<DWORD>(lstrlenA(commandLine) + 1);
    data.lpData = const_cast<char*>(commandLine);

    // An instance that does not answer in time (or a window that is not an instance at all) counts as
    // no instance: better a second window than a start that hangs.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_NORMAL | SMTO_ABORTIFHUNG, kHandOverTimeoutMs, &result))
        return false;
    return static_cast<LRESULT>(result) == kHandOverReply;
}

bool CreateGuardWindow() {
    if (guardWindow && IsWindow(guardWindow)) return true;
    if (!EnsureGuardClass()) return false;
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kGuardClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, OwnModule(), nullptr);
    if (!window) return false;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GuardWndProc));
    guardWindow = window;
    SetWindowTextA(window, kGuardTitle);
    return true;
}

void CheckSingleInstance() {
    // Only the program file guards; the same code linked into a library must not end its host.
    if (GetModuleHandleA(nullptr) != OwnModule()) return;
    bool handedOver = false;
    {
        StartLock lock;
        handedOver = HandOverToRunningInstance();
        if (!handedOver) CreateGuardWindow();
    }
    if (handedOver) std::exit(0);
}

HWND GuardWindow() { return guardWindow; }

LRESULT CALLBACK GuardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_COPYDATA && lParam != 0 &&
        reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData == kHandOverId) {
        // The sender's command line (lpData) is deliberately left unread.
        BringInstanceToFront();
        return kHandOverReply;
    }
    return DefWindowProcA(guardWindow ? guardWindow : window, message, wParam, lParam);
}

void BringInstanceToFront() {
    try {
        if (FrontHandler()) {
            FrontHandler()();
        } else if (frontWindow && IsWindow(frontWindow)) {
            ShowWindow(frontWindow, SW_MINIMIZE);
            ShowWindow(frontWindow, SW_RESTORE);
            SetForegroundWindow(frontWindow);
        }
    } catch (...) {
        // Called from a window procedure: nothing may leave it, and the hand-over stands.
    }
}

void SetBringToFrontHandler(core::Delegate<void()> handler) { FrontHandler() = std::move(handler); }

void SetFrontWindow(HWND window) { frontWindow = window; }

void ReleaseSingleInstance() {
    HWND window = std::exchange(guardWindow, nullptr);
    if (window && IsWindow(window)) DestroyWindow(window);
}

}  // namespace platform
