// The preview's benchmark: starts SetupPreview.exe on a medium, then saves Setup.ini again and again with
// a new window title in every language and times each save, from the moment the file is closed to the
// moment a visible window of the preview carries the new title (the window is built anew and shown by
// then). Prints each time and the median.
//
//   PreviewBench.exe RUNS SETUPPREVIEW_EXE MEDIUM_FOLDER
//
// Setup.ini must be UTF-16LE with its byte-order mark, as the demo medium's is.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Search {
    DWORD pid;
    const std::wstring* title;
    bool found;
};

BOOL CALLBACK FindTitled(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != s->pid || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t text[512] = L"";
    GetWindowTextW(hwnd, text, 512);
    if (*s->title == text) {
        s->found = true;
        return FALSE;
    }
    return TRUE;
}

bool Shown(DWORD pid, const std::wstring& title) {
    Search s{pid, &title, false};
    EnumWindows(&FindTitled, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The configuration with every txtTitle value replaced.
std::wstring Retitled(const std::wstring& ini, const std::wstring& title) {
    std::wstring out;
    std::size_t at = 0;
    while (at < ini.size()) {
        std::size_t end = ini.find(L'\n', at);
        end = end == std::wstring::npos ? ini.size() : end + 1;
        std::wstring line = ini.substr(at, end - at);
        if (line.rfind(L"txtTitle=", 0) == 0) line = L"txtTitle=" + title + L"\r\n";
        out += line;
        at = end;
    }
    return out;
}

void Save(const std::wstring& path, const std::wstring& text) {
    std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
    file.write("\xFF\xFE", 2);
    file.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: PreviewBench RUNS SETUPPREVIEW_EXE MEDIUM_FOLDER\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[1]));
    const std::wstring iniPath = std::wstring(argv[3]) + L"\\Setup.ini";
    std::ifstream in(iniPath.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) {
        std::fprintf(stderr, "PreviewBench: Setup.ini is not UTF-16LE with its mark\n");
        return 2;
    }
    std::wstring original(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);

    std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\" \"" + argv[3] + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "PreviewBench: the preview did not start (%lu)\n", GetLastError());
        return 1;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    int failures = 0;
    // Run 0 is the warm-up: the first build after start pays for what Wine loads once.
    for (int run = 0; run <= runs && failures == 0; ++run) {
        const std::wstring title = L"Bench " + std::to_wstring(run);
        Save(iniPath, Retitled(original, title));
        LARGE_INTEGER saved, now;
        QueryPerformanceCounter(&saved);
        const std::wstring expected = title + L" - Preview";
        for (;;) {
            if (Shown(process.dwProcessId, expected)) break;
            QueryPerformanceCounter(&now);
            // The first run also waits for the preview's own start.
            if (Milliseconds(saved, now, frequency) > 60000) {
                std::fprintf(stderr, "PreviewBench: run %d never showed its change\n", run);
                ++failures;
                break;
            }
            Sleep(1);
        }
        QueryPerformanceCounter(&now);
        if (run > 0 && failures == 0) {
            times.push_back(Milliseconds(saved, now, frequency));
            std::printf("save %2d: %7.1f ms\n", run, times.back());
        }
        Sleep(250);  // the replaced window goes, and the next save carries a later stamp
    }
    Save(iniPath, original);
    PostThreadMessageW(process.dwThreadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (times.empty()) return 1;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    std::printf("bench-preview: %zu saves, median %.1f ms from save to shown change (min %.1f, max %.1f)\n",
                sorted.size(), median, sorted.front(), sorted.back());
    return failures ? 1 : 0;
}
