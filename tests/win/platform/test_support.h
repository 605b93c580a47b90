// Shared fixtures of the platform tests: the helper program, scratch folders, named events, files.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform_test {

// The folder of the running test program, without a trailing backslash.
std::wstring TestProgramFolder();

// The helper program built beside the tests (see test_helper.cpp).
std::wstring HelperPath();

// The helper's command line for the given arguments, the program quoted.
std::u16string HelperCommandLine(const std::wstring& arguments);

// Runs the helper with the arguments to its end (at most a minute); its exit code, or -1 when it could
// not start or did not end.
long RunHelper(const std::wstring& arguments);

// A fresh folder under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    // Names of everything in the folder, sorted, joined by "|".
    std::wstring Listing() const;

private:
    std::wstring path_;
};

// A manual-reset event with a name unique to this test run, for the helper to open.
class NamedEvent {
public:
    NamedEvent();
    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;
    const std::wstring& Name() const { return name_; }
    HANDLE Get() const { return handle_; }
    void Set() const { SetEvent(handle_); }

private:
    std::wstring name_;
    HANDLE handle_;
};

void WriteFileText(const std::wstring& path, const std::string& text);
std::string ReadFileText(const std::wstring& path);  // "" when missing
// Waits up to timeoutMs for the file to hold a whole line: the helper writes its marker from another
// process, and the file exists a moment before its line does.
bool WaitForLine(const std::wstring& path, DWORD timeoutMs = 20000);

// The word of a helper's marker line ("done", "idle"), without the ids; "" when there is none.
std::string MarkerWord(const std::string& markerText);

// True when nothing holds a handle to the helper's process (and, with thread, its main thread) any
// more, once it has ended. Reads the ids from the marker line; waits for the helper to end first.
bool ChildHandlesReleased(const std::string& markerText, bool thread = true);

std::u16string U16(const std::wstring& s);
std::wstring W(std::u16string_view s);

}  // namespace platform_test
