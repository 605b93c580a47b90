#include "win/platform/single_instance.h"

#include <cstdlib>
#include <utility>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace platform {

const char* const kGuardClassName = "TPUtilWindow";
const char* const kGuardTitle = "TulvoSetupShell";

namespace {

HWND g_guardWindow = nullptr;
HWND g_frontWindow = nullptr;

std::function<void()>& FrontHandler() {
    static std::function<void()> handler;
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
    if (g_guardWindow && IsWindow(g_guardWindow)) return true;
    if (!EnsureGuardClass()) return false;
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kGuardClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, OwnModule(), nullptr);
    if (!window) return false;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GuardWndProc));
    g_guardWindow = window;
    SetWindowTextA(window, kGuardTitle);
    return true;
}

void CheckSingleInstance() {
    // Only the program file guards; the same code linked into a library must not end its host.
    if (GetModuleHandleA(nullptr) != OwnModule()) return;
    if (HandOverToRunningInstance()) std::exit(0);
    CreateGuardWindow();
}

HWND GuardWindow() { return g_guardWindow; }

LRESULT CALLBACK GuardWndProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) noexcept {
    if (Message == WM_COPYDATA && LParam != 0 &&
        reinterpret_cast<const COPYDATASTRUCT*>(LParam)->dwData == kHandOverId) {
        // The sender's command line (lpData) is deliberately left unread.
        BringInstanceToFront();
        return kHandOverReply;
    }
    return DefWindowProcA(g_guardWindow ? g_guardWindow : Window, Message, WParam, LParam);
}

void BringInstanceToFront() {
    try {
        if (FrontHandler()) {
            FrontHandler()();
        } else if (g_frontWindow && IsWindow(g_frontWindow)) {
            ShowWindow(g_frontWindow, SW_MINIMIZE);
            ShowWindow(g_frontWindow, SW_RESTORE);
            SetForegroundWindow(g_frontWindow);
        }
    } catch (...) {
        // Called from a window procedure: nothing may leave it, and the hand-over stands.
    }
}

void SetBringToFrontHandler(std::function<void()> Handler) { FrontHandler() = std::move(Handler); }

void SetFrontWindow(HWND Window) { g_frontWindow = Window; }

void ReleaseSingleInstance() {
    HWND window = std::exchange(g_guardWindow, nullptr);
    if (window && IsWindow(window)) DestroyWindow(window);
}

}  // namespace platform
