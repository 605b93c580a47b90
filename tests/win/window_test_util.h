// Helpers for in-process window tests: real window messages sent to the controls' windows, the
// pending messages pumped, and every modal box recorded and answered instead of shown.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win/gui/application.h"
#include "win/gui/control.h"
#include "win/gui/message_box.h"
#include "win/platform/wide_string.h"
#include "box_recorder.h"

namespace testutil {

inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;  // a quit request belongs to the test, not the loop
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Under Wine on a display without a window manager, hiding a managed window waits two seconds for a
// manager that never answers; this program's windows are made unmanaged (a per-program Wine setting,
// read when the first window is created). On Windows the key is never looked at.
inline void UseUnmanagedWineWindows() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring program(path);
    const std::wstring subKey =
        L"Software\\Wine\\AppDefaults\\" + program.substr(program.find_last_of(L"\\/") + 1) + L"\\X11 Driver";
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 2 * sizeof(wchar_t));
    RegCloseKey(key);
}

// The visible dialog box (class "#32770") of this thread, or null. A named CALLBACK, not a lambda: on
// 32-bit x86 only a stdcall function converts to WNDENUMPROC.
inline BOOL CALLBACK FindVisibleDialog(HWND h, LPARAM lp) {
    wchar_t cls[32] = L"";
    GetClassNameW(h, cls, 32);
    if (lstrcmpW(cls, L"#32770") != 0 || !IsWindowVisible(h)) return TRUE;
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
}

inline HWND DialogOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A window's text as GetWindowTextW gives it.
inline std::u16string WindowText(HWND h) {
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(h, platform::WideBuffer(text), static_cast<int>(text.size()))));
    return text;
}

// A timer's last resort: should the test's own steps not close the dialog, it ends here instead of
// waiting for ever (the test's checks then fail).
inline void CALLBACK GiveUpOnDialog(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND dialog = DialogOfThisThread()) EndDialog(dialog, 0);
}

inline void InitApplication() {
    if (gui::Application().Initialized()) return;
    // As the program's manifest declares: the system tells the real DPI and stretches nothing.
    SetProcessDPIAware();
    UseUnmanagedWineWindows();
    gui::Application().Initialize();
}

// The window that shows a control and the control's position in that window's client area.
inline HWND WindowAt(gui::TControl* c, POINT& p) {
    p = {0, 0};
    while (c && !c->IsWinControl()) {
        p.x += c->Left();
        p.y += c->Top();
        c = c->Parent();
    }
    return static_cast<gui::TWinControl*>(c)->Handle();
}

// A mouse message's point for a point in layout pixels of the window's client area.
inline LPARAM ScreenPoint(int x, int y) { return MAKELPARAM(gui::ToScreen(x), gui::ToScreen(y)); }

// Moves the pointer (message only) to offset (dx, dy) inside a control.
inline void MouseMove(gui::TControl* c, int dx = 2, int dy = 2) {
    POINT p;
    HWND h = WindowAt(c, p);
    SendMessageW(h, WM_MOUSEMOVE, 0, ScreenPoint(p.x + dx, p.y + dy));
}

inline void ClickAt(gui::TControl* c, int dx = 2, int dy = 2) {
    POINT p;
    HWND h = WindowAt(c, p);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, ScreenPoint(p.x + dx, p.y + dy));
    SendMessageW(h, WM_LBUTTONUP, 0, ScreenPoint(p.x + dx, p.y + dy));
}

// A double click as the system reports it: the second press is a double click only for a window
// whose class asks for double clicks, a plain press otherwise.
inline void DoubleClickAt(gui::TControl* c, int dx = 2, int dy = 2) {
    POINT p;
    HWND h = WindowAt(c, p);
    LPARAM at = MAKELPARAM(p.x + dx, p.y + dy);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(h, WM_LBUTTONUP, 0, at);
    bool asksForDoubleClicks = (GetClassLongW(h, GCL_STYLE) & CS_DBLCLKS) != 0;
    SendMessageW(h, asksForDoubleClicks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(h, WM_LBUTTONUP, 0, at);
}

inline void KeyDown(HWND h, WPARAM vk) { SendMessageW(h, WM_KEYDOWN, vk, 1); }
inline void Char(HWND h, wchar_t c) { SendMessageW(h, WM_CHAR, c, 1); }

// Holds the Shift key down in the thread's keyboard state for as long as it lives.
class ShiftHeld {
public:
    ShiftHeld() { Set(0x80); }
    ~ShiftHeld() { Set(0); }

private:
    static void Set(BYTE v) {
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_SHIFT] = v;
        SetKeyboardState(state);
    }
};


inline HWND FocusedWindow() { return GetFocus(); }

// Runs step once from a thread timer, that is from inside whichever message loop runs next (a modal
// loop, for one). The timer procedure is a named CALLBACK function: a lambda converts only to a
// pointer of the default calling convention, and on 32-bit x86 TIMERPROC is stdcall.
inline std::map<UINT_PTR, std::function<void()>>& PendingTimerSteps() {
    static std::map<UINT_PTR, std::function<void()>> steps;
    return steps;
}

inline void CALLBACK RunPendingTimerStep(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto it = PendingTimerSteps().find(id);
    if (it == PendingTimerSteps().end()) return;
    std::function<void()> step = std::move(it->second);
    PendingTimerSteps().erase(it);
    step();
}

inline void RunFromTimer(std::function<void()> step) {
    UINT_PTR id = SetTimer(nullptr, 0, 1, &RunPendingTimerStep);
    if (id) PendingTimerSteps()[id] = std::move(step);
}

}  // namespace testutil
