// The yardstick of the start-up benchmark: the least a Win32 program does to show a window. It
// registers a class, creates and shows one window, paints it and runs the message loop until closed.
//
// Built with WITH_REQUIRED_CONTROLS (BareWindowControls.exe) it also does what Setup.exe must do before
// any work of its own: it asks for the common controls of version 6 in its manifest, initialises COM
// and shows one system combo box, the language selector's control. The difference between the two
// yardsticks is the floor that those requirements put under Setup.exe's start.
#include <windows.h>
#ifdef WITH_REQUIRED_CONTROLS
#include <objbase.h>
#endif

namespace {

LRESULT CALLBACK BareProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = BareProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"BareWindow";
    if (!RegisterClassExW(&wc)) return 1;
    HWND hwnd = CreateWindowExW(0, L"BareWindow", L"Bare window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                900, 600, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
#ifdef WITH_REQUIRED_CONTROLS
    HRESULT com = CoInitialize(nullptr);
    HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 640, 50,
                                 160, 200, hwnd, nullptr, instance, nullptr);
    if (!combo) return 1;
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"(de) Deutsch"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
#endif
    ShowWindow(hwnd, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
#ifdef WITH_REQUIRED_CONTROLS
    if (SUCCEEDED(com)) CoUninitialize();
#endif
    return 0;
}
