/*
 * Checks the lookup of translated texts and the expansion of their line breaks, which are two
 * separate steps. ReadText joins "Texts_" and the language key to a section name and returns the
 * value as written; ExpandLineBreaks is what turns a backslash and n into CR LF.
 */
#include "core/config/texts.h"

#include <gtest/gtest.h>

#include "core/text/wide.h"

namespace {

TEST(ExpandLineBreaks, BackslashLowerNOnly) {
    struct Case { std::u16string text; std::u16string expected; };
    // A path is not spared: in "C:\new" the backslash and n are taken as a break, which leaves
    // "C:", CR LF and "ew".
    const Case cases[] = {
        {u"two\\nwords", u"two\r\nwords"},
        {u"C:\\new", u"C:\r\new"},
        {u"\\N stays", u"\\N stays"},
        {u"\\\\n", u"\\\r\n"},  // the first backslash is no break, the second starts one
        {u"end\\", u"end\\"},
        {u"\\n\\n", u"\r\n\r\n"},
        {u"", u""},
        {u"\\t\\x", u"\\t\\x"},  // no other escape is one
    };
    for (const Case& c : cases) EXPECT_EQ(config::ExpandLineBreaks(c.text), c.expected) << text::WideToUtf8(c.text);
}

TEST(ReadText, LooksUpTheLanguagesSectionAfreshEachTime) {
    config::MemoryFileSource files;
    files.Set(u"S.ini", "[Texts_de]\r\ntxtCatalog=Katalog\r\ntxtDesc=a\\nb\r\ntxtCaf\xE9=Kaffee\r\n[Texts_]\r\ntxtCatalog=ohne\r\n"
                        "[Texts_\xE9]\r\ntxtCatalog=accent\r\n");
    config::TTntIniFile ini(u"S.ini", files, text::Windows1252());
    EXPECT_EQ(config::ReadText(ini, "de", "txtCatalog", text::Windows1252()), u"Katalog");
    EXPECT_EQ(config::ReadText(ini, "DE", "TXTCATALOG", text::Windows1252()), u"Katalog");
    EXPECT_EQ(config::ReadText(ini, "de", "txtDesc", text::Windows1252()), u"a\\nb");  // as read: no break
    // An empty language key is not an error; it reads the section named just "Texts_".
    EXPECT_EQ(config::ReadText(ini, "", "txtCatalog", text::Windows1252()), u"ohne");
    // The 8-bit language key and the bytes of the file pass through the same code page, so the
    // section name matches.
    EXPECT_EQ(config::ReadText(ini, "\xE9", "txtCatalog", text::Windows1252()), u"accent");
    EXPECT_EQ(config::ReadText(ini, "de", "txtCaf\xE9", text::Windows1252()), u"Kaffee");  // 8-bit key
    EXPECT_EQ(config::ReadText(ini, "de", "txtMissing", text::Windows1252()), u"");
    EXPECT_EQ(config::ReadText(ini, "fr", "txtCatalog", text::Windows1252()), u"");  // no such section
    // The same reader object is used on purpose: a text or section kept from the earlier calls
    // would still give "Katalog".
    files.Set(u"S.ini", "[Texts_de]\r\ntxtCatalog=Neu\r\n");
    EXPECT_EQ(config::ReadText(ini, "de", "txtCatalog", text::Windows1252()), u"Neu");
}

}  // namespace
