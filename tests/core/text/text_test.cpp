/*
 * Checks line splitting, case folding, UTF-8 conversion and trimming against fixed expected
 * values. The cases share no state, and the splitting table names its rows, so a failure points at
 * the input concerned. Broken UTF-8 or UTF-16 is expected to turn into U+FFFD while the text
 * around it survives.
 */
#include <gtest/gtest.h>

#include "core/text/lines.h"
#include "core/text/wide.h"

namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, AllThreeBreaksNoTrailingEmptyLineNulEndsTheText) {
    struct Case { const char* name; std::string text; Lines lines; };
    // The NUL row passes its length, 9, because a plain literal would end at the NUL before
    // SplitLines saw it.
    const Case cases[] = {
        {"empty", "", {}},
        {"no break", "a", {"a"}},
        {"crlf", "a\r\nb", {"a", "b"}},
        {"lone cr", "a\rb", {"a", "b"}},
        {"lone lf", "a\nb", {"a", "b"}},
        {"lf cr is two breaks", "a\n\rb", {"a", "", "b"}},
        {"final break adds nothing", "a\r\n", {"a"}},
        {"only a break", "\r\n", {""}},
        {"empty lines kept", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
        {"nul ends", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {"mark stays in first line", "\xEF\xBB\xBFx\r\ny", {"\xEF\xBB\xBFx", "y"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::SplitLines(c.text), c.lines) << c.name;
    }
    EXPECT_EQ(text::SplitLines(std::u16string_view(u"a\rb\r\n")), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(WideText, FoldCaseCoversTheLettersOfNames) {
    EXPECT_TRUE(text::EqualsIgnoreCase(u"Texts_DE", u"texts_de"));
    EXPECT_TRUE(text::EqualsIgnoreCase(u"\u00C4RGER", u"\u00E4rger"));
    EXPECT_TRUE(text::EqualsIgnoreCase(u"\u0393\u039B", u"\u03B3\u03BB"));
    EXPECT_TRUE(text::EqualsIgnoreCase(u"\u0416\u0401", u"\u0436\u0451"));
    EXPECT_FALSE(text::EqualsIgnoreCase(u"\u00D7", u"\u00F7"));  // signs, not letters
    EXPECT_FALSE(text::EqualsIgnoreCase(u"ab", u"abc"));
    EXPECT_EQ(text::AsciiUpper(std::string("de\xE4x")), "DE\xE4X");
}

TEST(WideText, Utf8RoundTripAndBrokenInput) {
    std::u16string wide = u"a\u00FC\u20AC\U0001F600";
    EXPECT_EQ(text::Utf8ToWide(text::WideToUtf8(wide)), wide);
    EXPECT_EQ(text::Utf8ToWide("a\xC3"), u"a\uFFFD");
    // The bracket cannot continue the sequence that \xC3 opens, so it is kept and only the lead
    // byte is replaced.
    EXPECT_EQ(text::Utf8ToWide("\xC3(x"), u"\uFFFD(x");
    EXPECT_EQ(text::Utf8ToWide("\xC0\x80"), u"\uFFFD");  // overlong NUL
    EXPECT_EQ(text::WideToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(WideText, TrimBlanksBothEndsOnly) {
    // The no-break space and \x1A count as blanks too; the two inner spaces stay.
    EXPECT_EQ(text::TrimBlanks(u" \t a  b \u00A0\x1A"), u"a  b");
    EXPECT_EQ(text::TrimBlanks(u"   "), u"");
}

}  // namespace
