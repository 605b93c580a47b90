/*
 * Gives the platform tests their child process, scratch folders, named events and marker files. A
 * test passes event names and file paths to the helper on its command line, and the helper answers
 * through its exit code or a marker line, which is read back here and can be split into its word
 * and ids. Folder and event names join the process id with a counter, so test programs running
 * side by side do not meet.
 */
#include "test_support.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace platform_test {

std::wstring TestProgramFolder() {
    wchar_t buffer[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::wstring path(buffer, n);
    // Cuts before the last backslash: C:\\t\\tests.exe gives C:\\t.
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring HelperPath() { return TestProgramFolder() + L"\\platform_test_helper.exe"; }

std::u16string HelperCommandLine(const std::wstring& arguments) {
    return U16(L"\"" + HelperPath() + L"\" " + arguments);
}

long RunHelper(const std::wstring& arguments) {
    // CreateProcessW may write into the command line, so it needs a modifiable string of its own;
    // the quotes keep a program path with spaces in one piece.
    std::wstring commandLine = L"\"" + HelperPath() + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    DWORD code = 0;
    // The exit code is asked for only after the wait succeeded, since a process still running
    // would report STILL_ACTIVE (259) as if it were its code.
    const bool ended = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0 && GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return ended ? static_cast<long>(code) : -1;
}

std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::wstring W(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

namespace {

void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Following these two entries would recurse into the same folder or climb into its
            // parent.
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // DeleteFileW refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &data));
        // An open search keeps the folder in use, so it ends before the folder itself is removed.
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder() {
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    std::wstring base(temp, n);
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    path_ = base + L"\\platform-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    // Windows reuses process ids, so a folder left by an earlier run may have this name; clearing
    // it makes the fixture start empty.
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

std::wstring ScratchFolder::Listing() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    // The order of a search depends on the file system; sorted, b.txt and a.txt always give
    // "a.txt|b.txt".
    std::sort(names.begin(), names.end());
    std::wstring joined;
    for (const auto& name : names) joined += (joined.empty() ? L"" : L"|") + name;
    return joined;
}

NamedEvent::NamedEvent() {
    static int counter = 0;
    // The first event of process 4120 is PlatformTestEvent-4120-1, the name a child process opens
    // it by.
    name_ = L"PlatformTestEvent-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    handle_ = CreateEventW(nullptr, TRUE, FALSE, name_.c_str());
}

NamedEvent::~NamedEvent() {
    if (handle_) CloseHandle(handle_);
}

void WriteFileText(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadFileText(const std::wstring& path) {
    // Sharing write access lets this open succeed while the helper still has the file open for
    // appending.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

bool WaitForLine(const std::wstring& path, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    // The helper writes the line end after the text, so finding it means the text before it is
    // complete.
    while (ReadFileText(path).find("\r\n") == std::string::npos) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it is 32 ms.
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

std::string MarkerWord(const std::string& markerText) {
    std::istringstream in(markerText);
    std::string word;
    in >> word;
    return word;
}

namespace {

// Waits for the object to end (when it can still be opened) and closes this test's own handle; then
// the object can be opened again only while someone else holds a handle to it. The system lets go of
// an ended process a moment after its end is signalled, so "still there" is only believed after a while.
template <typename Open>
bool Released(Open open) {
    HANDLE h = open();
    if (!h) return true;
    WaitForSingleObject(h, 20000);
    // The test's own handle would keep the object alive and make each later open succeed.
    CloseHandle(h);
    const DWORD start = GetTickCount();
    for (;;) {
        HANDLE again = open();
        if (!again) return true;
        CloseHandle(again);
        if (GetTickCount() - start > 20000) return false;
        Sleep(50);
    }
}

}  // namespace

bool ChildHandlesReleased(const std::string& markerText, bool thread) {
    std::istringstream in(markerText);
    std::string word;
    unsigned long pid = 0, tid = 0;
    // Expects a line such as "idle 4120 4124"; empty text or a missing id counts as not released.
    if (!(in >> word >> pid >> tid)) return false;
    bool processReleased = Released([pid] { return OpenProcess(SYNCHRONIZE, FALSE, pid); });
    bool threadReleased = !thread || Released([tid] { return OpenThread(SYNCHRONIZE, FALSE, tid); });
    return processReleased && threadReleased;
}

}  // namespace platform_test
