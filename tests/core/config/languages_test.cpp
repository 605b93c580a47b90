/*
 * Checks how the [Langs] section of an ini file becomes a list of languages and how a stored key
 * picks one of them. Ini text goes into an in-memory file, through TTntIniFile into ReadLanguages,
 * and the resulting vector feeds ChooseLanguageIndex and LangKeyAt. Keys are 8-bit strings in the
 * given code page and descriptions are UTF-16, so the tests use bytes above 0x7F to tell the two
 * apart.
 */
#include "core/config/languages.h"

#include <gtest/gtest.h>

#include "ini_cases.h"

namespace {

using config::TLangInfo;

TEST(LangKeysEqual, FoldsAsciiLettersOnly) {
    struct Case { std::string a, b; bool equal; };
    const Case cases[] = {
        {"engb", "ENGB", true}, {"De", "dE", true}, {"", "", true},
        {"de ", "de", false}, {"de", "d", false},
        {"\xE4", "\xC4", false},  // a-umlaut and A-umlaut: not ASCII, not folded
        {"[", "{", false},        // differ by 0x20 but are no letters
        {"zh-cn", "ZH-CN", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(config::LangKeysEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

class Languages : public testing::Test {
protected:
    // Replaces S.ini on each call. The ini reader is a temporary that is gone when this returns,
    // so the list must stand on its own.
    std::vector<TLangInfo> Read(std::string ini) {
        files.Set(u"S.ini", std::move(ini));
        return config::ReadLanguages(config::TTntIniFile(u"S.ini", files, text::Windows1252()),
                                     text::Windows1252());
    }
    config::MemoryFileSource files;
};

TEST_F(Languages, ReadsKeysUntilTheFirstMissingOneEmptyValuesIncluded) {
    auto langs = Read("[Langs]\r\nLangKey1=de\r\nLangDesc1=Deutsch\r\nlangkey2=\r\n"
                      "LangKey3=\xE9s\r\nLangDesc3=Espa\xF1ol \xE2\x82\r\nLangKey5=xx\r\n");
    // LangKey2 is there with an empty value and counts; LangKey4 is absent, so LangKey5 is not
    // reached.
    ASSERT_EQ(langs.size(), 3u);
    EXPECT_EQ(langs[0].Key, "de");
    EXPECT_EQ(langs[0].Description, u"Deutsch");
    EXPECT_EQ(langs[1].Key, "");
    EXPECT_EQ(langs[1].Description, u"");
    EXPECT_EQ(langs[2].Key, "\xE9s");  // 8-bit, in the code page
    // The bytes E2 82 become two characters, one per byte, and are not taken as the start of a
    // UTF-8 sequence.
    EXPECT_EQ(langs[2].Description, u"Espa\u00F1ol \u00E2\u201A");
}

TEST_F(Languages, KeyWithCharactersOutsideTheCodePageIsReplaced) {
    // The file is UTF-16 because a Windows-1252 file could not hold U+0394 at all.
    files.Set(u"S.ini", ini_cases::Utf16Le(u"[Langs]\nLangKey1=\u0394\n"));
    auto langs = config::ReadLanguages(config::TTntIniFile(u"S.ini", files, text::Windows1252()),
                                       text::Windows1252());
    ASSERT_EQ(langs.size(), 1u);
    EXPECT_EQ(langs[0].Key, "?");
}

TEST_F(Languages, NoLangsSectionGivesNoLanguageAndNoSelection) {
    auto langs = Read("[Texts_de]\r\ntxtTitle=x\r\n");
    EXPECT_TRUE(langs.empty());
    EXPECT_EQ(config::ChooseLanguageIndex(langs, "de"), -1);
    EXPECT_EQ(config::LangKeyAt(langs, -1), "");
}

TEST(ChooseLanguageIndex, FirstEqualKeyElseTheFirstLanguage) {
    const std::vector<TLangInfo> langs = {{"de", u"Deutsch"}, {"engb", u"English"}, {"ENGB", u"Other"},
                                          {"", u"Empty"}};
    struct Case { std::string stored; int index; };
    // "ENGB" gives 1 although entry 2 has the very same spelling: the first key equal without case
    // wins. "de " and "fr" match nothing and fall back to 0, while "" is a real match with the
    // empty key at 3.
    const Case cases[] = {{"ENGB", 1}, {"engb", 1}, {"de", 0}, {"de ", 0}, {"fr", 0}, {"", 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(config::ChooseLanguageIndex(langs, c.stored), c.index) << "'" << c.stored << "'";
    }
    EXPECT_EQ(config::LangKeyAt(langs, 1), "engb");
    // Index 4 is one past the last of the four entries and gives an empty key, as -1 does.
    EXPECT_EQ(config::LangKeyAt(langs, 4), "");
}

}  // namespace
