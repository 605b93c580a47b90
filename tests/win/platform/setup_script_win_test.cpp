// The setup script with the Windows sources of custom code and the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/config/ini_file.h"
#include "core/setup/setup_script.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/custom_code_win.h"
#include "win/platform/wide_file_source.h"
#include "win/platform/wide_string.h"

#include "test_files.h"

namespace {

using testutil::TempPath;
using testutil::WriteFileBytes;

// Builds a setup script from a small ini file and runs the click procedure of its first list item,
// to show whether the custom code came from the program's resource or from CustomCode.txt. SetUp
// writes the ini and hooks the script engine before a test calls BuildScript; the script's call to
// Note then puts the custom function's result into notes, which the test compares. Compile
// failures gather in errors.
class SetupScriptWin : public testing::Test {
protected:
    void SetUp() override {
        folder = TempPath(L"setup_script_win");
        CreateDirectoryW(folder.c_str(), nullptr);
        iniPath = folder + L"\\Setup.ini";
        WriteFileBytes(iniPath, "[List_1]\r\nOnClick=Note(GetCadSetupParams('engb'));\r\n");
        setup.OnCompile = [this](script::TPSScript& engine) {
            engine.AddFunction("procedure Note(const S: String);",
                               [this](script::HostCall& call) { notes.push_back(call.GetString(0)); });
        };
        setup.OnCompileError = [this](const setup::CompileFailure& failure) { errors.push_back(failure.Text()); };
    }
    void TearDown() override {
        DeleteFileW(iniPath.c_str());
        DeleteFileW((folder + L"\\CustomCode.txt").c_str());
        // RemoveDirectoryW takes only an empty folder, so both files go first, and a test must
        // have closed its handle to CustomCode.txt by then.
        RemoveDirectoryW(folder.c_str());
    }
    config::TTntIniFile Ini() const {
        // wchar_t has 16 bits on Windows, so copying unit by unit keeps the path unchanged.
        return config::TTntIniFile(std::u16string(iniPath.begin(), iniPath.end()), platform::WideFiles(),
                                   platform::Ansi());
    }

    std::wstring folder;
    std::wstring iniPath;
    setup::SetupScript setup{platform::Ansi()};
    std::vector<std::string> notes;
    std::vector<std::string> errors;
};

TEST_F(SetupScriptWin, BuiltInCodeCompilesAndTheFileBesideIsNotRead) {
    // A CustomCode.txt that another process holds open for writing would fail if it were read.
    std::wstring file = folder + L"\\CustomCode.txt";
    WriteFileBytes(file, "garbage that does not compile");
    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    config::TTntIniFile ini = Ini();
    setup.BuildScript(ini, menu::ReadListItems(ini, platform::Ansi()), platform::CustomCodeResource(),
                      platform::CustomCodeFileWin(platform::ToU16String(file)));
    // Closed before the assertion below, which would leave the test on failure with the file still
    // held.
    CloseHandle(writer);
    ASSERT_TRUE(setup.ScriptCompiled()) << (errors.empty() ? "" : errors[0]);
    setup.RunScriptProc("LISTITEM1ONCLICK");
    EXPECT_EQ(notes, std::vector<std::string>{"/lang=enus"});
}

TEST_F(SetupScriptWin, WithoutTheResourceTheFileIsUsedAndALockedOneEndsTheBuild) {
    std::wstring file = folder + L"\\CustomCode.txt";
    WriteFileBytes(file, "function GetCadSetupParams(const A: String): String;\r\nbegin\r\n  Result := 'file';\r\nend;");
    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    config::TTntIniFile ini = Ini();
    auto items = menu::ReadListItems(ini, platform::Ansi());
    // kernel32.dll is loaded in every Windows process and carries no custom code of this program,
    // so the resource lookup finds nothing and the file gets its turn.
    HMODULE noResource = GetModuleHandleW(L"kernel32.dll");
    EXPECT_ANY_THROW(setup.BuildScript(ini, items, platform::CustomCodeResource(noResource),
                                       platform::CustomCodeFileWin(platform::ToU16String(file))));
    EXPECT_FALSE(setup.ScriptCompiled());
    CloseHandle(writer);

    setup::SetupScript second(platform::Ansi());
    // The copied callback still captures this fixture, so Note in the second script adds to the
    // same notes; the first build threw before anything ran, which leaves "file" as the sole
    // entry.
    second.OnCompile = setup.OnCompile;
    second.BuildScript(ini, items, platform::CustomCodeResource(noResource), platform::CustomCodeFileWin(platform::ToU16String(file)));
    ASSERT_TRUE(second.ScriptCompiled());
    second.RunScriptProc("LISTITEM1ONCLICK");
    EXPECT_EQ(notes, std::vector<std::string>{"file"});
}

}  // namespace
