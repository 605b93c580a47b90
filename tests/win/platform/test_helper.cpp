// A small program that the platform tests start as a real child process. It carries the program
// file's identity resources, so the tests read the version record and manifest back from it.
//
//   exit CODE                       end at once with CODE
//   wait-event EVENT MARKER CODE    wait until the named event is set, write MARKER, end with CODE
//   idle MARKER LIFETIME_MS         make a window, write MARKER, then pump messages for LIFETIME_MS
//                                   (MARKER lines: "done|idle PID TID")
//   guard-hold READY DONE MARKER    take the single-instance guard with a window of its own, set the
//                                   event READY, pump messages until the event DONE is set; each
//                                   hand-over appends a line to MARKER
//   guard-second ...                run the guard's start-up; end with 3 when it returns (ran on)
//   guard-second-after READY        set the event READY, then run the guard's start-up as guard-second
//   dll-search LIBRARY              load LIBRARY (beside the program), harden the library search, try
//                                   again, then a system library: 0 when only the first load of
//                                   LIBRARY worked, else the step that went wrong (1 to 4)
//   dpi-aware                       0 when the system treats the program as DPI aware (its manifest
//                                   says so), else 1
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "win/platform/dll_search.h"
#include "win/platform/msg_wait.h"
#include "win/platform/single_instance.h"

namespace {

// A marker line: the word, then the ids of this process and its main thread, so that the tests can
// tell whether anyone still holds a handle to either once the program has ended.
void AppendMarker(const wchar_t* path, const char* word);

void AppendLine(const wchar_t* path, const char* line) {
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
    WriteFile(file, "\r\n", 2, &written, nullptr);
    CloseHandle(file);
}

void AppendMarker(const wchar_t* path, const char* word) {
    char line[80];
    snprintf(line, sizeof(line), "%s %lu %lu", word, GetCurrentProcessId(), GetCurrentThreadId());
    AppendLine(path, line);
}

HWND MakeWindow(bool visible) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PlatformTestHelperWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"helper", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0),
                           10, 10, 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
}

void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    MSG msg;
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return;
            DispatchMessageW(&msg);
        }
    }
}

int DllSearch(const wchar_t* library) {
    HMODULE before = LoadLibraryW(library);
    if (!before) return 1;
    FreeLibrary(before);
    if (!platform::HardenDllSearch()) return 2;
    HMODULE after = LoadLibraryW(library);
    if (after) {
        FreeLibrary(after);
        return 3;
    }
    HMODULE system = LoadLibraryW(L"version.dll");
    if (!system) return 4;
    FreeLibrary(system);
    return 0;
}

int GuardHold(const wchar_t* ready, const wchar_t* done, const wchar_t* marker) {
    platform::CheckSingleInstance();
    HWND window = MakeWindow(true);
    platform::SetBringToFrontHandler([window, marker] {
        ShowWindow(window, SW_MINIMIZE);
        ShowWindow(window, SW_RESTORE);
        AppendLine(marker, IsIconic(window) ? "front-iconic" : "front");
    });
    HANDLE readyEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready);
    HANDLE doneEvent = OpenEventW(SYNCHRONIZE, FALSE, done);
    if (!readyEvent || !doneEvent) return 10;
    SetEvent(readyEvent);
    DWORD result = platform::MsgWaitForObjects(1, &doneEvent, true, 60000);
    platform::ReleaseSingleInstance();
    DestroyWindow(window);
    CloseHandle(readyEvent);
    CloseHandle(doneEvent);
    return result == WAIT_OBJECT_0 ? 0 : 11;
}

}  // namespace

int Run(int argc, wchar_t** argv) {
    if (argc < 2) return 100;
    std::wstring mode = argv[1];
    if (mode == L"exit" && argc >= 3) return _wtoi(argv[2]);
    if (mode == L"wait-event" && argc >= 5) {
        HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
        if (!event) return 101;
        DWORD result = WaitForSingleObject(event, 60000);
        CloseHandle(event);
        if (result != WAIT_OBJECT_0) return 102;
        AppendMarker(argv[3], "done");
        return _wtoi(argv[4]);
    }
    if (mode == L"idle" && argc >= 4) {
        HWND window = MakeWindow(false);
        // Some work before the first look at the queue, so that waiting for input idle is seen to wait.
        Sleep(300);
        AppendMarker(argv[2], "idle");
        PumpFor(static_cast<DWORD>(_wtoi(argv[3])));
        DestroyWindow(window);
        return 0;
    }
    if (mode == L"dll-search" && argc >= 3) return DllSearch(argv[2]);
    if (mode == L"dpi-aware") return IsProcessDPIAware() ? 0 : 1;
    if (mode == L"guard-hold" && argc >= 5) return GuardHold(argv[2], argv[3], argv[4]);
    if (mode == L"guard-second-after" && argc >= 3) {
        HANDLE readyEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
        if (!readyEvent) return 10;
        SetEvent(readyEvent);
        CloseHandle(readyEvent);
        platform::CheckSingleInstance();
        platform::ReleaseSingleInstance();
        return 3;
    }
    if (mode == L"guard-second") {
        platform::CheckSingleInstance();
        platform::ReleaseSingleInstance();
        return 3;
    }
    return 100;
}

// A windowed program, as the programs that scripts start are: waiting for input idle means something
// only for those.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return 100;
    int code = Run(argc, argv);
    LocalFree(argv);
    return code;
}
