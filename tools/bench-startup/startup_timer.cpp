// Times programs from process start to their window being shown, alternating between them, and
// prints each one's median and its ratio to the first program's.
//
//   StartupTimer.exe RUNS PROGRAM...
//
// One run of a program: CreateProcessW (current directory: the program's folder), then wait until a
// visible top-level window of that process exists and the process waits for input (its pending
// paints are done), then close the window and wait for the process to end before the next start,
// so that no run meets a running instance. Every program gets one unmeasured warm-up run first.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindShownWindow(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != s->pid || !IsWindowVisible(hwnd)) return TRUE;
    s->found = hwnd;
    return FALSE;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(f.QuadPart);
}

// Milliseconds to the shown window; a negative value when the program showed none within 60 s.
double TimeOneStart(const std::wstring& program) {
    std::wstring folder = program.substr(0, program.find_last_of(L"\\/") + 1);
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    LARGE_INTEGER start, shown;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
        std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", program.c_str(), GetLastError());
        return -1;
    }
    Search search{pi.dwProcessId, nullptr};
    for (int i = 0; i < 60000 && !search.found; ++i) {
        EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(1);
    }
    if (search.found) WaitForInputIdle(pi.hProcess, 10000);
    QueryPerformanceCounter(&shown);
    if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return search.found ? Seconds(start, shown) * 1000.0 : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: StartupTimer RUNS PROGRAM...\n");
        return 2;
    }
    int runs = std::max(1, _wtoi(argv[1]));
    std::vector<std::wstring> programs(argv + 2, argv + argc);
    std::vector<std::vector<double>> times(programs.size());
    for (const std::wstring& p : programs) TimeOneStart(p);
    for (int r = 0; r < runs; ++r) {
        for (size_t i = 0; i < programs.size(); ++i) {
            double ms = TimeOneStart(programs[i]);
            if (ms < 0) {
                std::fwprintf(stderr, L"%ls showed no window\n", programs[i].c_str());
                return 1;
            }
            times[i].push_back(ms);
        }
    }
    double first = Median(times[0]);
    for (size_t i = 0; i < programs.size(); ++i) {
        double median = Median(times[i]);
        std::wprintf(L"%ls: median %.1f ms (min %.1f, max %.1f, %d runs)", programs[i].c_str(), median,
                     *std::min_element(times[i].begin(), times[i].end()),
                     *std::max_element(times[i].begin(), times[i].end()), runs);
        if (i > 0 && first > 0) std::wprintf(L", ratio to the first %.2f", median / first);
        std::wprintf(L"\n");
    }
    return 0;
}
