/*
 * Reads a module's file name through a callable that plays the system call, so that both ways of
 * reporting a cut name can be tried on one machine. The long-path test then derives the two
 * folders and the ini path from that one result and compares each with the path that went in. The
 * other tests cover the raised errors and the real path of the running test program.
 */
#include "win/platform/module_path.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/config/placeholders.h"
#include "core/config/program_paths.h"
#include "win/platform/os_error.h"

namespace {

// GetModuleFileNameW for a module at `path`: at most size characters; a cut name ends in a NUL inside
// the buffer and gives size (Vista and later) or fills it without a NUL (XP).
struct FakeModule {
    std::wstring path;
    bool terminatesCutName = true;
    int calls = 0;
    // A name fits only if it leaves room for the NUL: 259 characters fit a size of 260, but 260
    // characters are cut to 259 and a NUL, or to 260 without one.
    DWORD operator()(wchar_t* buffer, DWORD size) {
        ++calls;
        if (path.size() < size) {
            std::copy(path.begin(), path.end(), buffer);
            buffer[path.size()] = L'\0';
            return static_cast<DWORD>(path.size());
        }
        DWORD kept = terminatesCutName ? size - 1 : size;
        std::copy(path.begin(), path.begin() + kept, buffer);
        if (terminatesCutName) buffer[kept] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
};

// The length is a lower bound, since whole pieces of 20 characters are added: 200 gives a folder
// of 208 and a path of 218. The dots show whether only the file's extension is replaced.
std::wstring DeepPath(std::size_t folderLength) {
    std::wstring folder = L"E:\\Media";
    while (folder.size() < folderLength) folder += L"\\Subfolder.with.dots";
    return folder + L"\\Setup.exe";
}

TEST(ModulePath, LongPathsComeBackWholeAndAgreeInAllDerivedPaths) {
    for (std::size_t length : {200u, 250u, 259u, 260u, 300u, 1000u, 32000u}) {
        for (bool terminates : {true, false}) {
            FakeModule module{DeepPath(length), terminates};
            SCOPED_TRACE(std::to_string(module.path.size()) + (terminates ? " terminated" : " unterminated"));
            std::u16string program = platform::ReadModuleFileName(std::ref(module));
            const std::u16string expected(module.path.begin(), module.path.end());
            ASSERT_EQ(program, expected);
            const std::u16string folder = expected.substr(0, expected.rfind(u'\\'));
            EXPECT_EQ(config::StartupFolder(program), folder);
            EXPECT_EQ(config::MyDirFolder(program), folder);
            EXPECT_EQ(config::ConfigFilePath(program), folder + u"\\Setup.ini");
        }
    }
}

TEST(ModulePath, FailureAndOverlongNamesRaise) {
    // The longest name read whole above has 32018 characters; at 40000 the reader must give up
    // with an error instead of returning a cut name.
    FakeModule endless{std::wstring(40000, L'x')};
    EXPECT_THROW(platform::ReadModuleFileName(std::ref(endless)), platform::OsError);
    auto failing = [](wchar_t*, DWORD) -> DWORD {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    };
    try {
        platform::ReadModuleFileName(failing);
        ADD_FAILURE() << "no error raised";
    } catch (const platform::OsError& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
}

TEST(ModulePath, OwnProgramFile) {
    std::u16string program = platform::ProgramFilePath();
    EXPECT_EQ(program.find(u'\0'), std::u16string::npos);
    // Must hold before the next line, where size() - 4 would wrap around for a shorter string.
    ASSERT_GT(program.size(), 4u);
    EXPECT_EQ(program.substr(program.size() - 4), u".exe");
    EXPECT_NE(program.find(u'\\'), std::u16string::npos);
}

}  // namespace
