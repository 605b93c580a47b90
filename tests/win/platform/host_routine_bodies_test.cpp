#include "win/platform/expand_env_vars.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "win/platform/file_exists.h"
#include "win/platform/module_path.h"

namespace {

using platform_test::ScratchFolder;
using platform_test::U16;

// Runs with the current directory set to a folder, and puts the old one back.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& path) {
        wchar_t old[MAX_PATH];
        old_.assign(old, GetCurrentDirectoryW(MAX_PATH, old));
        SetCurrentDirectoryW(path.c_str());
    }
    ~CurrentDirectory() { SetCurrentDirectoryW(old_.c_str()); }

private:
    std::wstring old_;
};

TEST(FileExists, FilesYesFoldersNoWildcardsByTheirFirstMatch) {
    ScratchFolder folder;
    platform_test::WriteFileText(folder.File(L"notes.txt"), "x");
    CreateDirectoryW(folder.File(L"docs").c_str(), nullptr);
    CreateDirectoryW(folder.File(L"only.dir").c_str(), nullptr);
    CurrentDirectory cd(folder.Path());
    struct Case {
        const wchar_t* name;
        bool exists;
    };
    const Case cases[] = {
        {L"notes.txt", true},  {L"NOTES.TXT", true}, {L"*.txt", true},     {L"not?s.txt", true},
        {L"docs", false},      {L"*.dir", false},    {L"missing.txt", false}, {L"*.pdf", false},
        {L"docs\\", false},    {L"", false},
        // Plain names that lead nowhere, by a missing file or a missing folder, and one that leads to
        // the file through a folder and back.
        {L"docs\\notes.txt", false}, {L"missing\\notes.txt", false}, {L"docs\\..\\notes.txt", true},
        {L"notes.txt\\", false},
        // Devices are found in every folder, but are no files.
        {L"CON", false},       {L"nul", false},      {L"NUL.txt", false}, {L"COM1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ScriptFileExists(U16(c.name)), c.exists) << c.name;
    EXPECT_TRUE(platform::ScriptFileExists(U16(folder.File(L"notes.txt"))));
    EXPECT_FALSE(platform::ScriptFileExists(U16(folder.File(L"nul"))));
    // The system would read only the part before the NUL, which is a file here.
    EXPECT_FALSE(platform::ScriptFileExists(std::u16string(u"notes.txt\0x", 11)));
}

class NoEnvironment : public config::Environment {
public:
    std::u16string GetEnvVar(std::u16string_view name) const override {
        return name == u"SETUPTESTVAR" ? u"from-env" : u"";
    }
};

TEST(ExpandEnvVars, LangMyDirThenTheEnvironment) {
    NoEnvironment env;
    const std::u16string program = u"E:\\Media\\Setup.exe";
    const std::u16string folder = u"E:\\Media";
    struct Case {
        std::u16string in, out;
    };
    const Case cases[] = {
        {u"%LANG%", u"engb"},
        {u"%MYDIR%\\Setup.exe", folder + u"\\Setup.exe"},
        {u"%mydir%|%Lang%", folder + u"|engb"},
        {u"%SETUPTESTVAR%-%LANG%", u"from-env-engb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ScriptExpandEnvVars(c.in, "engb", program, env, text::Windows1252()), c.out);
    // The language key is 8-bit text of the code page.
    EXPECT_EQ(platform::ScriptExpandEnvVars(u"%LANG%", "fr\xE9", program, env, text::Windows1252()), u"fr\u00E9");
}

}  // namespace
