/*
 * Checks the two readers of the custom code text, one taking it from a module's resource and the
 * other from a file. Both hand back the bytes unchanged and give std::nullopt where there is
 * nothing to read. A file that exists but cannot be opened is a different matter and raises an
 * OsError, so it is not mistaken for an absent one.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "win/platform/custom_code_win.h"
#include "win/platform/os_error.h"
#include "win/platform/wide_string.h"

#include "test_files.h"

namespace {

using testutil::TempPath;
using testutil::WriteFileBytes;

TEST(CustomCodeResource, ReadsTheBuiltInTextByteForByte) {
    // Binary mode keeps the line breaks as stored; text mode would turn \r\n into \n and the
    // comparison would fail.
    std::ifstream in(SETUP_RESOURCES_DIR "/CustomCode.txt", std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(platform::CustomCodeResource().Read(), expected);
}

TEST(CustomCodeResource, ModuleWithoutTheResourceHasNone) {
    EXPECT_EQ(platform::CustomCodeResource(GetModuleHandleW(L"kernel32.dll")).Read(), std::nullopt);
}

TEST(CustomCodeFileWin, ReadsTheFileWholeAndAFolderOrNothingIsAbsent) {
    std::wstring path = TempPath(L"custom_code_win_test.txt");
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // 3 + 5 = 8 bytes. The literal is split since "a" would be read as another hex digit.
    WriteFileBytes(path, std::string("\xEF\xBB\xBF" "a\r\n\0b", 8));
    EXPECT_EQ(platform::CustomCodeFileWin(platform::ToU16String(path)).Read(), std::string("\xEF\xBB\xBF" "a\r\n\0b", 8));
    DeleteFileW(path.c_str());
    EXPECT_EQ(platform::CustomCodeFileWin(platform::ToU16String(path)).Read(), std::nullopt);

    std::wstring folder = TempPath(L"custom_code_win_folder");
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_EQ(platform::CustomCodeFileWin(platform::ToU16String(folder)).Read(), std::nullopt);
    RemoveDirectoryW(folder.c_str());
}

TEST(CustomCodeFileWin, FileHeldOpenForWritingRaisesTheSystemError) {
    std::wstring path = TempPath(L"custom_code_win_held.txt");
    WriteFileBytes(path, "x");
    // This handle shares both reading and writing, so the refusal comes from the reader's side,
    // whose open does not put up with a writer.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    try {
        platform::CustomCodeFileWin(platform::ToU16String(path)).Read();
        ADD_FAILURE() << "no error raised";
    } catch (const platform::OsError& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    CloseHandle(writer);
    // The same file reads normally once the writer is closed, so the open handle alone caused the
    // error.
    EXPECT_EQ(platform::CustomCodeFileWin(platform::ToU16String(path)).Read(), "x");
    DeleteFileW(path.c_str());
}

}  // namespace
