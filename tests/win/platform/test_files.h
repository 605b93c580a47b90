// Scratch files in the temporary folder for Windows tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace testutil {

// Builds paths in the temporary folder and writes bytes unchanged to a file, replacing an old one;
// GetTempPathW ends with a backslash, so the name follows directly.
inline std::wstring TempPath(const wchar_t* name) {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, n) + name;
}

inline void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failure returns from this function only; the calling test runs on.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

}  // namespace testutil
