#include "win/platform/write_probe.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using platform_test::ScratchFolder;
using platform_test::U16;

TEST(WriteProbe, WritableFolderSaysYesAndKeepsNoFile) {
    ScratchFolder folder;
    platform_test::WriteFileText(folder.File(L"existing.txt"), "x");
    EXPECT_TRUE(platform::CanWriteToFolder(U16(folder.Path())));
    EXPECT_TRUE(platform::CanWriteToFolder(U16(folder.Path() + L"\\")));
    EXPECT_EQ(folder.Listing(), L"existing.txt");
}

TEST(WriteProbe, ProgramFolderOfTheTestsIsWritableAndKeepsNoFile) {
    WIN32_FIND_DATAW data;
    auto countTxt = [&] {
        int n = 0;
        HANDLE s = FindFirstFileW((platform_test::TestProgramFolder() + L"\\{*}.txt").c_str(), &data);
        if (s == INVALID_HANDLE_VALUE) return 0;
        do ++n;
        while (FindNextFileW(s, &data));
        FindClose(s);
        return n;
    };
    const int before = countTxt();
    EXPECT_TRUE(platform::CanWriteToSetupFolder());
    EXPECT_EQ(countTxt(), before);
}

// Running as root under Wine, a folder with its write permission removed is still writable, so the
// unwritable cases use places where no file can be created by anyone.
TEST(WriteProbe, FoldersWhereNoFileCanBeCreatedSayNo) {
    ScratchFolder folder;
    platform_test::WriteFileText(folder.File(L"plain-file"), "x");
    struct Case {
        const char* name;
        std::wstring folder;
    };
    const Case cases[] = {
        {"missing folder", folder.File(L"does-not-exist")},
        {"a file where the folder should be", folder.File(L"plain-file")},
        {"path longer than the system allows", folder.File(std::wstring(300, L'a'))},
        {"drive that does not exist", L"Q:\\nowhere\\"},
    };
    for (const Case& c : cases) EXPECT_FALSE(platform::CanWriteToFolder(U16(c.folder))) << c.name;
    EXPECT_EQ(folder.Listing(), L"plain-file");
}

TEST(WriteProbe, ReadOnlyFileSystemSaysNo) {
    // Wine maps the host's root to Z:; the kernel's process file system takes no new files, not even
    // from root, which makes it a read-only folder that permissions cannot open.
    if (GetFileAttributesW(L"Z:\\proc\\self") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no Z:\\proc here";
    EXPECT_FALSE(platform::CanWriteToFolder(u"Z:\\proc"));
}

}  // namespace
