/*
 * Checks the three paths worked out from the program's own path: the startup folder, the ini file
 * beside the program and the MYDIR folder. The functions work on the text of the path alone, so
 * the drives and shares named here need not exist.
 */
#include "core/config/program_paths.h"

#include <gtest/gtest.h>

#include "core/config/placeholders.h"
#include "core/text/wide.h"

namespace {

// One program path, the three paths derived from it.
struct PathCase {
    std::u16string program;
    const char* startupFolder;
    const char* configFile;
    const char* myDir;
};

TEST(ProgramPaths, DerivedFromTheProgramFile) {
    const PathCase cases[] = {
        {u"D:\\Setup.exe", "D:\\", "D:\\Setup.ini", "D:\\"},
        {u"D:\\Disk\\Setup.exe", "D:\\Disk", "D:\\Disk\\Setup.ini", "D:\\Disk"},
        {u"E:\\Media\\Start.exe", "E:\\Media", "E:\\Media\\Start.ini", "E:\\Media"},
        {u"D:\\Setup.dir\\Setup", "D:\\Setup.dir", "D:\\Setup.dir\\Setup.ini", "D:\\Setup.dir"},
        {u"D:\\a.b.exe", "D:\\", "D:\\a.b.ini", "D:\\"},
        {u"D:Setup.exe", "D:", "D:Setup.ini", "D:"},
        {u"D:\\\\Setup.exe", "D:\\\\", "D:\\\\Setup.ini", "D:\\\\"},
        {u"\\\\server\\share\\Setup.exe", "\\\\server\\share", "\\\\server\\share\\Setup.ini", "\\\\server\\share"},
        {u"\\Setup.exe", "\\", "\\Setup.ini", ""},  // the two rules differ only here
        {u"Setup.exe", "", "Setup.ini", ""},
        {u"", "", ".ini", ""},
    };
    for (const PathCase& c : cases) {
        std::string program = text::WideToUtf8(c.program);
        EXPECT_EQ(text::WideToUtf8(config::StartupFolder(c.program)), c.startupFolder) << program;
        EXPECT_EQ(text::WideToUtf8(config::ConfigFilePath(c.program)), c.configFile) << program;
        EXPECT_EQ(text::WideToUtf8(config::MyDirFolder(c.program)), c.myDir) << program;
    }
}

TEST(ProgramPaths, LongPathsKeepTheirWholeName) {
    // Longer than the 260 characters of the old fixed buffer; the dots in folder names are no extension.
    std::u16string folder = u"E:\\Media";
    while (folder.size() < 400) folder += u"\\deep.folder";
    // The loop stops at 404 characters, 8 plus 33 times 12, so the whole program path has 414.
    const std::u16string program = folder + u"\\Setup.exe";
    EXPECT_EQ(config::StartupFolder(program), folder);
    EXPECT_EQ(config::MyDirFolder(program), folder);
    EXPECT_EQ(config::ConfigFilePath(program), folder + u"\\Setup.ini");
    // With no extension in the file name, the last dot of the path lies in a folder name and must
    // not be cut there.
    EXPECT_EQ(config::ConfigFilePath(folder + u"\\Setup"), folder + u"\\Setup.ini");
}

TEST(ProgramPaths, MyDirStopsAtTheFirstNul) {
    // The explicit length keeps what follows the NUL in the string; without it the constructor
    // would stop at the NUL and nothing would be tested. A search for the last backslash over all
    // 24 characters would end in \x instead of at D:\Media.
    EXPECT_EQ(config::MyDirFolder(std::u16string(u"D:\\Media\\Setup.exe\0\\x\\y", 24)), u"D:\\Media");
}

}  // namespace
