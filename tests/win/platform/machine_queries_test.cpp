// The machine's questions against the real system of the test prefix: values that the test writes
// under HKEY_CURRENT_USER (and into both views of HKEY_LOCAL_MACHINE) and reads back, folders, and
// whether Windows is 64-bit, told by the processor architecture that the system reports natively.
#include "win/platform/machine_queries.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/setup/machine.h"
#include "win/platform/handles.h"

namespace {

// Asks for the native system because a 32-bit process on 64-bit Windows would be told of an x86
// processor by GetSystemInfo.
bool NativeIsWin64() {
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64 || info.wProcessorArchitecture == 12 /* ARM64 */;
}

// Gives each test a registry path of its own process, helpers that write values below a chosen
// root and view, and a cleanup that removes the path from both roots.
class MachineQueries : public ::testing::Test {
protected:
    // The cast holds because wchar_t is 16 bits on Windows. The temporary string lives until the
    // whole expression ends, by which time its text has been copied.
    const std::u16string path = u"Software\\PlatformTests\\Machine-" +
                                std::u16string(reinterpret_cast<const char16_t*>(std::to_wstring(GetCurrentProcessId()).c_str()));
    const wchar_t* Path() const { return reinterpret_cast<const wchar_t*>(path.c_str()); }

    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, Path());
        // On 64-bit Windows the two views of HKEY_LOCAL_MACHINE\Software are separate keys, so
        // each is cleaned. RegDeleteTreeW takes no view flag; it follows the view with which the
        // parent was opened.
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            platform::UniqueKey parent;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\PlatformTests", 0, KEY_ALL_ACCESS | view, parent.Put()) ==
                ERROR_SUCCESS) {
                // Skips the prefix that the parent already stands for, leaving just "Machine-" and
                // the process id. The prefix must stay the same as the start of path, or the wrong
                // part is cut off.
                RegDeleteTreeW(parent.Get(), Path() + std::wstring(L"Software\\PlatformTests\\").size());
            }
        }
    }

    // Creates the key if needed and sets one value; a view of 0 takes the default view of the
    // calling process. A failed assertion ends only this helper.
    void Write(HKEY root, REGSAM view, const wchar_t* name, DWORD type, const void* data, DWORD size) {
        platform::UniqueKey key;
        ASSERT_EQ(RegCreateKeyExW(root, Path(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, key.Put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }
    void WriteText(HKEY root, REGSAM view, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
        // The registry counts bytes and expects the NUL to be included: "native" is 7 units, so 14
        // bytes.
        Write(root, view, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
};

TEST_F(MachineQueries, IsWin64AsTheSystemReportsItForEitherBuild) {
    EXPECT_EQ(platform::ScriptIsWin64(), NativeIsWin64());
    // A 64-bit program runs only on 64-bit Windows, so here the answer is known without asking the
    // system. A 32-bit build may find either.
    if (sizeof(void*) == 8) {
        EXPECT_TRUE(platform::ScriptIsWin64());
    }
}

TEST_F(MachineQueries, KeysAndValuesWrittenUnderTheCurrentUserReadBack) {
    const std::int32_t cu = setup::kHkeyCurrentUser;
    // These two must run before the first write, while the key is still missing.
    EXPECT_FALSE(platform::ScriptRegKeyExists(cu, path));
    EXPECT_EQ(platform::ScriptRegQueryStringValue(cu, path, u"InstallDir"), std::nullopt);

    WriteText(HKEY_CURRENT_USER, 0, L"InstallDir", L"C:\\CAD 2024");
    WriteText(HKEY_CURRENT_USER, 0, L"Expand", L"%ProgramFiles%\\CAD", REG_EXPAND_SZ);
    WriteText(HKEY_CURRENT_USER, 0, L"", L"default");
    DWORD seven = 7;
    Write(HKEY_CURRENT_USER, 0, L"Version", REG_DWORD, &seven, sizeof seven);
    // Stored without its final NUL, as a careless writer may leave it.
    const std::wstring bare = L"no end";
    // Six characters give 12 bytes, so the reader has to end the text by the stored size and not
    // by looking for a NUL.
    Write(HKEY_CURRENT_USER, 0, L"Bare", REG_SZ, bare.c_str(), static_cast<DWORD>(bare.size() * sizeof(wchar_t)));

    EXPECT_TRUE(platform::ScriptRegKeyExists(cu, path));
    // This key holds no value of its own; it came into being as the parent of the test's key, and
    // that is enough to exist.
    EXPECT_TRUE(platform::ScriptRegKeyExists(cu, u"Software\\PlatformTests"));
    EXPECT_FALSE(platform::ScriptRegKeyExists(cu, path + u"\\Missing"));
    // Existence and text are separate answers: Version exists yet gives no string, while Missing
    // fails both.
    struct Case {
        std::u16string name;
        bool exists;
        std::optional<std::u16string> text;
    } cases[] = {
        {u"InstallDir", true, u"C:\\CAD 2024"},
        {u"installdir", true, u"C:\\CAD 2024"},           // names match without regard to case
        {u"Expand", true, u"%ProgramFiles%\\CAD"},        // as stored, not expanded
        {u"", true, u"default"},                          // the key's default value
        {u"Version", true, std::nullopt},                 // a number is no string
        {u"Bare", true, u"no end"},
        {u"Missing", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(platform::ScriptRegValueExists(cu, path, c.name), c.exists);
        EXPECT_EQ(platform::ScriptRegQueryStringValue(cu, path, c.name), c.text);
    }
    // The value does exist under the current user, so a false here can only come from the root.
    EXPECT_FALSE(platform::ScriptRegValueExists(0x12345, path, u"InstallDir")) << "an unknown root finds nothing";
}

// HKLM is the machine's native view, for the 32-bit program too; HKLM32 and HKLM64 name a view.
TEST_F(MachineQueries, LocalMachineViews) {
    const bool win64 = NativeIsWin64();
    // The view flag is used only where Windows has two views; a 32-bit system has a single one.
    const REGSAM view64 = win64 ? KEY_WOW64_64KEY : 0;
    // The same name gets a different text in each view, so the answer shows which view was read.
    // Writing here needs rights to HKEY_LOCAL_MACHINE.
    WriteText(HKEY_LOCAL_MACHINE, view64, L"Edition", L"native");
    if (win64) WriteText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"Edition", L"32-bit");

    const std::int32_t lm = setup::kHkeyLocalMachine;
    EXPECT_EQ(platform::ScriptRegQueryStringValue(lm, path, u"Edition"), u"native");
    // The view is a flag joined to the root's number. On 32-bit Windows the 32-bit view is the
    // only one, so it finds the native text.
    EXPECT_EQ(platform::ScriptRegQueryStringValue(lm | setup::kRegistryView32, path, u"Edition"),
              win64 ? u"32-bit" : u"native");
    if (win64) {
        EXPECT_EQ(platform::ScriptRegQueryStringValue(lm | setup::kRegistryView64, path, u"Edition"), u"native");
    } else {
        EXPECT_FALSE(platform::ScriptRegKeyExists(lm | setup::kRegistryView64, path)) << "no 64-bit view exists";
    }
}

TEST_F(MachineQueries, DirExistsForFoldersOnly) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"machine_dir_" + std::to_wstring(GetCurrentProcessId());
    const std::wstring file = folder + L"\\a.txt";
    // Creating fails if the folder is already there, so the test cannot pass on leftovers of an
    // earlier run.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    auto u16 = [](const std::wstring& w) { return std::u16string(w.begin(), w.end()); };
    EXPECT_TRUE(platform::ScriptDirExists(u16(folder)));
    EXPECT_TRUE(platform::ScriptDirExists(u16(folder + L"\\")));
    EXPECT_FALSE(platform::ScriptDirExists(u16(file))) << "a file is no folder";
    EXPECT_FALSE(platform::ScriptDirExists(u16(folder + L"\\missing")));
    EXPECT_FALSE(platform::ScriptDirExists(u""));
    // The file goes first, because RemoveDirectoryW removes only an empty folder.
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
