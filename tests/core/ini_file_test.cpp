/*
 * Checks the ini reader against tables of cases from ini_cases.h and against single rules written
 * out here. A TTntIniFile is given a path, a file source and a code page; a plain one goes back to
 * the source for every read, while a snapshot keeps the content it found when it was made.
 * MemoryFileSource lets a test change or remove the file between reads, and one test uses
 * StdFileSource on a real file. The last test looks at ShapeValue alone, which strips quotes and
 * limits the length of a value.
 */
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

// Runs the queries of one case against one reader. The trace names section and key, because many
// queries share the same EXPECT lines.
void RunCase(const ini_cases::Case& c) {
    MemoryFileSource files;
    // A case without bytes stands for a file that does not exist; that differs from a file set to
    // empty content.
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
// The case's name becomes part of the test's name, so it has to be unique within its table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ini, ReadingRules, testing::ValuesIn(ini_cases::ReadingRules()),
                         [](const auto& info) { return std::string(info.param.name); });

class AwkwardFiles : public testing::TestWithParam<ini_cases::Case> {};
TEST_P(AwkwardFiles, GiveTheWindowsAnswers) { RunCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Ini, AwkwardFiles, testing::ValuesIn(ini_cases::AwkwardFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, AnsiFileGoesThroughTheCodePage) {
    MemoryFileSource files;
    // The literal is split after \xDF because the e that follows is a hex digit and would be read
    // as part of the escape.
    files.Set(kPath, "[S]\r\nk=Gr\xFC\xDF" "e \x80\r\n");
    TTntIniFile ini(kPath, files, text::Windows1252());
    EXPECT_EQ(ini.ReadString(u"S", u"k"), u"Gr\u00FC\u00DFe \u20AC");
}

TEST(IniFile, EveryReadSeesTheFileAsItIsNow) {
    MemoryFileSource files;
    // The reader is made before the file exists; a missing file reads as having no sections, and
    // the same reader picks it up later.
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
    // The commented line and the line without an equals sign give no name. b and B are both listed
    // although they are the same key to a lookup.
    EXPECT_EQ(ini.ReadSection(u"s"), (std::vector<std::u16string>{u"b", u"B"}));
}

TEST(IniFile, DefaultComesBackForMissingKeysOnly) {
    MemoryFileSource files;
    files.Set(kPath, "[S]\r\nempty=\r\n");
    TTntIniFile ini(kPath, files, text::Windows1252());
    EXPECT_EQ(ini.ReadString(u"S", u"missing", u"dflt"), u"dflt");
    // A key with an empty value counts as present, so the default is not used.
    EXPECT_EQ(ini.ReadString(u"S", u"empty", u"dflt"), u"");
}

TEST(IniFile, StdFileSourceReadsRealFilesAndMissingOnesAsEmpty) {
    std::string path = testing::TempDir() + "ini_file_test.ini";
    {
        // The inner block closes the stream, so the text is on disk before the first read. Binary
        // mode keeps CR LF as written on every platform.
        std::ofstream out(path, std::ios::binary);
        out << "[S]\r\nk=v\r\n";
    }
    config::StdFileSource files;
    TTntIniFile ini(text::Utf8ToWide(path), files, text::Windows1252());
    EXPECT_EQ(ini.ReadString(u"S", u"k"), u"v");
    std::remove(path.c_str());
    EXPECT_FALSE(ini.SectionExists(u"S"));
    // A folder in place of a file reads as empty too and raises no error.
    TTntIniFile folder(text::Utf8ToWide(testing::TempDir()), files, text::Windows1252());
    EXPECT_FALSE(folder.SectionExists(u"S"));
}

}  // namespace

namespace {

// A snapshot reads the file once: an edit after it is made does not reach it, while a plain reader
// sees the edit at its next read; both read by the same rules.
TEST(TTntIniFileSnapshot, ReadsTheFileAsItWasWhenTaken) {
    config::MemoryFileSource files;
    files.Set(u"Setup.ini", "[List_1]\r\nTitle = \"txtA\"\r\n");
    config::TTntIniFile live(u"Setup.ini", files, text::Windows1252());
    config::TTntIniFile snapshot = config::TTntIniFile::Snapshot(u"Setup.ini", files, text::Windows1252());
    files.Set(u"Setup.ini", "[List_2]\r\nTitle=txtB\r\n");
    // Section and key match without case, and both the blanks around the equals sign and the pair
    // of quotes are gone from the value.
    EXPECT_EQ(snapshot.ReadString(u"list_1", u"TITLE"), u"txtA");
    EXPECT_TRUE(snapshot.SectionExists(u"List_1"));
    EXPECT_FALSE(snapshot.SectionExists(u"List_2"));
    EXPECT_EQ(live.ReadString(u"List_2", u"Title"), u"txtB");
    EXPECT_FALSE(live.SectionExists(u"List_1"));
    files.Remove(u"Setup.ini");
    EXPECT_EQ(snapshot.ReadString(u"List_1", u"Title"), u"txtA");
}

TEST(ShapeValue, SaysWhatTheReadChanged) {
    struct Case {
        std::u16string held, value;
        bool quotesRemoved, cut;
    };
    // One pair of equal quotes is removed; a lone quote or a mixed pair stays. The quotes go
    // before the length is limited to 2047 characters: the quoted text of 2048 loses its quotes,
    // is still one too long and so sets both flags. A NUL ends the value without counting as a
    // cut, and the length 5 is spelled out so that the NUL gets into the string.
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
