#include "core/config/ini_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core/text/wide.h"
#include "ini_cases.h"

namespace {

using config::MemoryFileSource;
using config::TTntIniFile;

const std::u16string kPath = u"/media/Setup.ini";
constexpr std::int64_t kSecond = config::kTicksPerSecond;
constexpr std::int64_t kLongAgo = 1000 * kSecond;

void RunCase(const ini_cases::Case& c) {
    MemoryFileSource files;
    if (c.bytes) files.Set(kPath, *c.bytes, 0);
    files.SetNow(kLongAgo);  // a medium copied long before it is read
    TTntIniFile ini(kPath, files, text::Windows1252());
    for (const ini_cases::Query& q : c.queries) {
        SCOPED_TRACE(text::WideToUtf8(u"[" + q.section + u"] " + q.key));
        switch (q.op) {
        case ini_cases::Op::Value:
            EXPECT_EQ(text::WideToUtf8(ini.ReadString(q.section, q.key)), text::WideToUtf8(q.value));
            break;
        case ini_cases::Op::SectionExists:
            EXPECT_EQ(ini.SectionExists(q.section), q.exists);
            break;
        case ini_cases::Op::ValueExists:
            EXPECT_EQ(ini.ValueExists(q.section, q.key), q.exists);
            break;
        }
    }
}

class ReadingRules : public testing::TestWithParam<ini_cases::Case> {};
TEST_P(ReadingRules, GiveTheSystemsAnswers) { RunCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Ini, ReadingRules, testing::ValuesIn(ini_cases::ReadingRules()),
                         [](const auto& info) { return std::string(info.param.name); });

class AwkwardFiles : public testing::TestWithParam<ini_cases::Case> {};
TEST_P(AwkwardFiles, GiveTheWindowsAnswers) { RunCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Ini, AwkwardFiles, testing::ValuesIn(ini_cases::AwkwardFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, AnsiFileGoesThroughTheCodePage) {
    MemoryFileSource files;
    files.Set(kPath, "[S]\r\nk=Gr\xFC\xDF" "e \x80\r\n");
    TTntIniFile ini(kPath, files, text::Windows1252());
    EXPECT_EQ(ini.ReadString(u"S", u"k"), u"Gr\u00FC\u00DFe \u20AC");
}

TEST(IniFile, EveryReadSeesTheFileAsItIsNow) {
    MemoryFileSource files;
    TTntIniFile ini(kPath, files, text::Windows1252());
    EXPECT_FALSE(ini.SectionExists(u"Texts_de"));
    files.SetNow(kLongAgo);
    files.Set(kPath, "[Texts_de]\r\ntxtTitle=Alt\r\n", 0);
    EXPECT_EQ(ini.ReadString(u"Texts_de", u"txtTitle"), u"Alt");
    files.Set(kPath, "[Texts_de]\r\ntxtTitle=Neuer\r\n", kLongAgo);  // another size and time
    EXPECT_EQ(ini.ReadString(u"Texts_de", u"txtTitle"), u"Neuer");
    files.SetNow(kLongAgo + kSecond);
    files.Set(kPath, "[Texts_de]\r\ntxtTitle=Jetzt\r\n", kLongAgo);  // same size and time, moments later
    EXPECT_EQ(ini.ReadString(u"Texts_de", u"txtTitle"), u"Jetzt");
    files.Remove(kPath);
    EXPECT_EQ(ini.ReadString(u"Texts_de", u"txtTitle"), u"");
    EXPECT_FALSE(ini.SectionExists(u"Texts_de"));
    files.Set(kPath, "[Texts_de]\r\ntxtTitle=Jetzt\r\n", kLongAgo);  // back with the stamp it had
    EXPECT_EQ(ini.ReadString(u"Texts_de", u"txtTitle"), u"Jetzt");
}

TEST(IniFile, SettledFileIsReadOncePerVersion) {
    MemoryFileSource files;
    files.Set(kPath, "[List_1]\r\nTitle=a\r\n[Langs]\r\nLangKey1=de\r\n", 0);
    files.SetNow(kLongAgo);
    TTntIniFile ini(kPath, files, text::Windows1252());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ini.ReadString(u"List_1", u"Title"), u"a");
        EXPECT_TRUE(ini.ValueExists(u"Langs", u"LangKey1"));
    }
    EXPECT_EQ(files.Reads(), 1);
    files.Set(kPath, "[List_1]\r\nTitle=b\r\n", kSecond);
    EXPECT_EQ(ini.ReadString(u"List_1", u"Title"), u"b");
    EXPECT_FALSE(ini.ValueExists(u"Langs", u"LangKey1"));
    EXPECT_EQ(files.Reads(), 2);
}

TEST(IniFile, RecentlyWrittenFileIsReadAgainUntilItSettles) {
    // Write times in whole seconds may come from FAT and settle late; finer ones settle soon.
    const struct {
        std::int64_t writeTime;
        std::int64_t settle;
    } cases[] = {{5 * kSecond, 3 * kSecond}, {5 * kSecond + 1234567, kSecond / 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writeTime);
        MemoryFileSource files;
        files.Set(kPath, "[S]\r\nk=1\r\n", c.writeTime);
        TTntIniFile ini(kPath, files, text::Windows1252());
        // Within the settle time an edit may keep size and write time: every read looks at the bytes.
        files.SetNow(c.writeTime + c.settle);
        EXPECT_EQ(ini.ReadString(u"S", u"k"), u"1");
        files.Set(kPath, "[S]\r\nk=2\r\n", c.writeTime);
        EXPECT_EQ(ini.ReadString(u"S", u"k"), u"2");
        EXPECT_EQ(files.Reads(), 2);
        // Later, the stamp alone tells: one more read finds the same bytes, then none is needed.
        files.SetNow(c.writeTime + c.settle + 1);
        EXPECT_EQ(ini.ReadString(u"S", u"k"), u"2");
        EXPECT_EQ(ini.ReadString(u"S", u"k"), u"2");
        EXPECT_EQ(files.Reads(), 3);
    }
}

// A write time ahead of the reader's clock (a FAT stick stamped in local time, a wrong clock) settles once
// the reader has seen the same stamp for the settle time, however far ahead it lies; an edit after
// that brings a new stamp and starts the wait again.
TEST(IniFile, FutureWriteTimeIsTrustedOnceTheSameStampWasSeenForTheSettleTime) {
    const struct {
        const char* name;
        std::int64_t ahead;  // write time minus the reader's clock at the first read
        std::int64_t settle;
    } cases[] = {
        {"two hours ahead, whole seconds", 2 * 3600 * kSecond, 3 * kSecond},
        {"a year ahead, fine time", 365LL * 24 * 3600 * kSecond + 1234567, kSecond / 10},
        {"one second ahead", kSecond, 3 * kSecond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSource files;
        const std::int64_t start = kLongAgo;
        files.SetNow(start);
        files.Set(kPath, "[S]\r\nk=1\r\n", start + c.ahead);
        TTntIniFile ini(kPath, files, text::Windows1252());
        EXPECT_EQ(ini.ReadString(u"S", u"k"), u"1");
        // Within the settle time every read looks at the bytes, and sees an edit that keeps the stamp.
        files.SetNow(start + c.settle);
        files.Set(kPath, "[S]\r\nk=2\r\n", start + c.ahead);
        EXPECT_EQ(ini.ReadString(u"S", u"k"), u"2");
        EXPECT_EQ(files.Reads(), 2);
        // Seen for longer than that: one more look at the bytes, then the stamp alone tells.
        files.SetNow(start + c.settle + 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(ini.ReadString(u"S", u"k"), u"2");
        EXPECT_EQ(files.Reads(), 3);
        // An edit with a new stamp is read, and is not trusted on its stamp until it has settled too.
        files.Set(kPath, "[S]\r\nk=33\r\n", start + c.ahead + kSecond);
        EXPECT_EQ(ini.ReadString(u"S", u"k"), u"33");
        EXPECT_EQ(ini.ReadString(u"S", u"k"), u"33");
        EXPECT_EQ(files.Reads(), 5);
    }
}

// A file that is there but cannot be read for a moment (an editor holds it locked while saving).
class LockableFiles final : public config::FileSource {
public:
    MemoryFileSource files;
    bool locked = false;
    std::optional<std::string> ReadAll(const std::u16string& path, std::u16string* failure) const override {
        if (locked && failure) *failure = u"The file is in use.";
        return locked ? std::nullopt : files.ReadAll(path);
    }
    std::optional<config::FileStamp> Stamp(const std::u16string& path) const override { return files.Stamp(path); }
    std::int64_t Now() const override { return files.Now(); }
};

TEST(IniFile, FileThatCouldNotBeReadIsTriedAgain) {
    LockableFiles source;
    source.files.Set(kPath, "[S]\r\nk=v\r\n", 0);
    source.files.SetNow(kLongAgo);
    source.locked = true;
    TTntIniFile ini(kPath, source, text::Windows1252());
    EXPECT_FALSE(ini.SectionExists(u"S"));
    EXPECT_EQ(ini.ReadFailure(), std::optional<std::u16string>(u"The file is in use."));
    source.locked = false;
    EXPECT_EQ(ini.ReadString(u"S", u"k"), u"v");
    EXPECT_EQ(ini.ReadFailure(), std::nullopt);
    // A missing file is no failure: it reads as empty.
    source.files.Remove(kPath);
    EXPECT_EQ(ini.ReadFailure(), std::nullopt);
}

// A file over the limit is a read failure told without reading it (the 32-bit program would run out
// of memory on the way); one at the limit reads, and shrinking the file below it reads it again.
TEST(IniFile, FileLargerThanTheLimitIsAFailureAndNotRead) {
    MemoryFileSource files;
    files.SetNow(kLongAgo);
    std::string bytes = "[S]\r\nk=v\r\n";
    bytes.resize(config::kMaxFileBytes, ';');
    files.Set(kPath, bytes + ";", 0);
    TTntIniFile ini(kPath, files, text::Windows1252());
    EXPECT_EQ(ini.ReadString(u"S", u"k"), u"");
    ASSERT_TRUE(ini.ReadFailure());
    EXPECT_NE(ini.ReadFailure()->find(u"larger than 64 MB"), std::u16string::npos);
    EXPECT_EQ(files.Reads(), 0);

    files.Set(kPath, std::move(bytes), 0);
    EXPECT_EQ(ini.ReadString(u"S", u"k"), u"v");
    EXPECT_EQ(ini.ReadFailure(), std::nullopt);
}

TEST(IniFile, ListsKeyNamesInFileOrder) {
    MemoryFileSource files;
    files.Set(kPath, "[S]\r\nb=1\r\n;c=2\r\na\r\nB=3\r\n");
    TTntIniFile ini(kPath, files, text::Windows1252());
    EXPECT_EQ(ini.ReadSection(u"s"), (std::vector<std::u16string>{u"b", u"B"}));
}

TEST(IniFile, DefaultComesBackForMissingKeysOnly) {
    MemoryFileSource files;
    files.Set(kPath, "[S]\r\nempty=\r\n");
    TTntIniFile ini(kPath, files, text::Windows1252());
    EXPECT_EQ(ini.ReadString(u"S", u"missing", u"dflt"), u"dflt");
    EXPECT_EQ(ini.ReadString(u"S", u"empty", u"dflt"), u"");
}

TEST(IniFile, StdFileSourceReadsRealFilesAndMissingOnesAsEmpty) {
    std::string path = testing::TempDir() + "ini_file_test.ini";
    {
        std::ofstream out(path, std::ios::binary);
        out << "[S]\r\nk=v\r\n";
    }
    config::StdFileSource files;
    TTntIniFile ini(text::Utf8ToWide(path), files, text::Windows1252());
    EXPECT_EQ(ini.ReadString(u"S", u"k"), u"v");
    {
        std::ofstream out(path, std::ios::binary);  // same size, most likely within the same clock tick
        out << "[S]\r\nk=w\r\n";
    }
    EXPECT_EQ(ini.ReadString(u"S", u"k"), u"w");
    std::remove(path.c_str());
    EXPECT_FALSE(ini.SectionExists(u"S"));
    TTntIniFile folder(text::Utf8ToWide(testing::TempDir()), files, text::Windows1252());
    EXPECT_FALSE(folder.SectionExists(u"S"));
}

}  // namespace

namespace {

// The parsed sections list every section and key as the file holds them, duplicates and unshaped values
// included; a list taken before an edit stays as it was, while reads see the edit.
TEST(TTntIniFileSections, ListsTheParsedFileAndOutlivesAnEdit) {
    config::MemoryFileSource files;
    files.Set(u"Setup.ini", "[List_1]\r\nTitle = \"txtA\"\r\n[ list_1 ]\r\nTitle=dup\r\n");
    config::TTntIniFile ini(u"Setup.ini", files, text::Windows1252());
    std::shared_ptr<const std::vector<config::IniSection>> before = ini.Sections();
    files.Set(u"Setup.ini", "[List_2]\r\nTitle=txtB\r\n");
    EXPECT_EQ(ini.ReadString(u"List_2", u"Title"), u"txtB");
    EXPECT_FALSE(ini.SectionExists(u"List_1"));
    ASSERT_EQ(before->size(), 2u);
    EXPECT_EQ((*before)[0].name, u"List_1");
    ASSERT_EQ((*before)[0].keys.size(), 1u);
    EXPECT_EQ((*before)[0].keys[0].value, u"\"txtA\"");
    EXPECT_EQ((*before)[1].name, u"list_1");
    std::shared_ptr<const std::vector<config::IniSection>> after = ini.Sections();
    ASSERT_EQ(after->size(), 1u);
    EXPECT_EQ((*after)[0].name, u"List_2");
    files.Remove(u"Setup.ini");
    EXPECT_TRUE(ini.Sections()->empty());
}

TEST(ShapeValue, SaysWhatTheReadChanged) {
    struct Case {
        std::u16string held, value;
        bool quotesRemoved, cut;
    };
    const Case cases[] = {
        {u"plain", u"plain", false, false},
        {u"\"quoted\"", u"quoted", true, false},
        {u"'single'", u"single", true, false},
        {u"'mixed\"", u"'mixed\"", false, false},
        {u"\"", u"\"", false, false},
        {std::u16string(2047, u'x'), std::u16string(2047, u'x'), false, false},
        {std::u16string(2048, u'x'), std::u16string(2047, u'x'), false, true},
        {u"'" + std::u16string(2048, u'x') + u"'", std::u16string(2047, u'x'), true, true},
        {std::u16string(u"ab\0cd", 5), u"ab", false, false},
    };
    for (const Case& c : cases) {
        config::ShapedValue shaped = config::ShapeValue(c.held);
        EXPECT_EQ(shaped.value, c.value);
        EXPECT_EQ(shaped.quotesRemoved, c.quotesRemoved);
        EXPECT_EQ(shaped.cut, c.cut);
    }
}

}  // namespace
