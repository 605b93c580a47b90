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

void RunCase(const ini_cases::Case& c) {
    MemoryFileSource files;
    if (c.bytes) files.Set(kPath, *c.bytes);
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
    files.Set(kPath, "[Texts_de]\r\ntxtTitle=Alt\r\n");
    EXPECT_EQ(ini.ReadString(u"Texts_de", u"txtTitle"), u"Alt");
    files.Set(kPath, "[Texts_de]\r\ntxtTitle=Neu\r\n");
    EXPECT_EQ(ini.ReadString(u"Texts_de", u"txtTitle"), u"Neu");
    files.Remove(kPath);
    EXPECT_EQ(ini.ReadString(u"Texts_de", u"txtTitle"), u"");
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
    std::remove(path.c_str());
    EXPECT_FALSE(ini.SectionExists(u"S"));
    TTntIniFile folder(text::Utf8ToWide(testing::TempDir()), files, text::Windows1252());
    EXPECT_FALSE(folder.SectionExists(u"S"));
}

}  // namespace
