// StartupTimer PROGRAM: starts PROGRAM, waits until one of its top-level windows is visible and larger
// than a placeholder, prints the seconds that took, then closes the window and waits for the program to
// end. Timed inside the system, so a window that the screen cannot show (one taller than the screen)
// still counts as shown. Exit code 0 when a window came, 1 when none came within two minutes.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK FindShownWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    RECT r{};
    if (owner == search->processId && IsWindowVisible(window) && GetWindowRect(window, &r) &&
        r.right - r.left > 1 && r.bottom - r.top > 1) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: StartupTimer PROGRAM\n", stderr);
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "StartupTimer: cannot start the program (error %lu)\n", GetLastError());
        return 1;
    }
    Search search{process.dwProcessId};
    double seconds = 0;
    while (!search.found && seconds < 120) {
        Sleep(1);
        EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
        QueryPerformanceCounter(&now);
        seconds = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    }
    if (search.found) {
        std::printf("%.3f\n", seconds);
        PostMessageW(search.found, WM_CLOSE, 0, 0);
    } else {
        std::fputs("StartupTimer: no window within two minutes\n", stderr);
        TerminateProcess(process.hProcess, 1);
    }
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return search.found ? 0 : 1;
}
