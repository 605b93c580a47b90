/*
 * Checks the text that passes between the program and Windows: ANSI conversion, environment
 * variables, and system error messages. The environment tests set real variables of this process,
 * read them back through the wrapper and remove them again, so that later tests do not see them.
 * The error tests set the thread's last error, catch the exception raised from it, and compare its
 * message with what the system itself says, because that wording differs between systems and
 * languages.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "core/config/placeholders.h"
#include "core/text/wide.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/os_error.h"
#include "win/platform/process_environment.h"
#include "win/platform/wide_string.h"

namespace {

TEST(AnsiCodePage, RoundTripsWhatTheCodePageHoldsAndReplacesTheRest) {
    const text::CodePage& ansi = platform::Ansi();
    EXPECT_EQ(ansi.FromWide(u"abc"), "abc");
    EXPECT_EQ(ansi.ToWide("abc"), u"abc");
    EXPECT_EQ(ansi.FromWide(u""), "");
    // No ANSI code page holds Ethiopic; the system replaces it with its default character.
    std::string replaced = ansi.FromWide(u"a\u1200b");
    EXPECT_EQ(replaced, "a?b");
    // Whatever the code page, every byte it produces converts back to the same text.
    std::u16string sample = u"\u00E4\u00DF\u20AC";
    // The first conversion may already replace characters the code page lacks, so the sample
    // itself need not come back. What must be stable is the result: converting those bytes to wide
    // text and back gives the same bytes.
    EXPECT_EQ(ansi.FromWide(ansi.ToWide(ansi.FromWide(sample))), ansi.FromWide(sample));
}

TEST(ProcessEnvironment, ReadsSetUnsetAndEmptyVariables) {
    const config::Environment& env = platform::Environment();
    SetEnvironmentVariableW(L"CONFIG_TEST_VAR", L"C:\\Temp \u00E4");
    EXPECT_EQ(env.GetEnvVar(u"CONFIG_TEST_VAR"), u"C:\\Temp \u00E4");
    // Windows compares variable names without regard to case, and the wrapper must keep that.
    EXPECT_EQ(env.GetEnvVar(u"config_test_var"), u"C:\\Temp \u00E4");
    SetEnvironmentVariableW(L"CONFIG_TEST_VAR", nullptr);
    // A removed variable reads as empty text and raises nothing, so a caller cannot tell unset
    // from empty by this value.
    EXPECT_EQ(env.GetEnvVar(u"CONFIG_TEST_VAR"), u"");
    std::u16string longValue(5000, u'x');
    SetEnvironmentVariableW(L"CONFIG_TEST_LONG", platform::WideArg(longValue));
    // The full length must come back, which a single read into a short fixed buffer would not
    // give.
    EXPECT_EQ(env.GetEnvVar(u"CONFIG_TEST_LONG").size(), 5000u);
    SetEnvironmentVariableW(L"CONFIG_TEST_LONG", nullptr);
}

TEST(ProcessEnvironment, ExpandsPlaceholdersFromTheRealEnvironment) {
    SetEnvironmentVariableW(L"CONFIG_TEST_DIR", L"C:\\Temp");
    // One call draws on both sources: the lower-case name is found in the process environment,
    // while LANG comes from the name and value passed in.
    EXPECT_EQ(config::ExpandVariables(u"%config_test_dir%\\x|%LANG%", {u"LANG", u"de"}, platform::Environment(),
                                      platform::Ansi()),
              u"C:\\Temp\\x|de");
    SetEnvironmentVariableW(L"CONFIG_TEST_DIR", nullptr);
}

TEST(OsError, CarriesTheCodeAndTheSystemsText) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        platform::RaiseLastOsError();
        FAIL() << "no error raised";
    } catch (const platform::OsError& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        // The system's own text (without its line break) and the code, whatever the system's wording.
        std::u16string system = platform::SystemErrorText(ERROR_FILE_NOT_FOUND);
        while (!system.empty() && system.back() <= u' ') system.pop_back();
        EXPECT_FALSE(system.empty());
        EXPECT_NE(e.Message().find(system), std::u16string::npos);
        EXPECT_NE(e.Message().find(u"2"), std::u16string::npos);
        EXPECT_STRNE(e.what(), "");
    }
    // The system has no text for this code, so a fallback names it in decimal: 0x2FFFFFFF is
    // 805306367.
    EXPECT_EQ(platform::SystemErrorText(0x2FFFFFFF), u"Unspecified error (805306367) from system.");
}

TEST(OsError, WithoutACodeDoesNotReadAsSuccess) {
    SetLastError(ERROR_SUCCESS);
    try {
        platform::RaiseLastOsError();
        FAIL() << "no error raised";
    } catch (const platform::OsError& e) {
        EXPECT_EQ(e.Code(), 0u);
        // Code 0 has a system text too, one that reports success. An exception carrying it would
        // mislead, so the message must say that something failed instead.
        std::u16string success = platform::SystemErrorText(ERROR_SUCCESS);
        while (!success.empty() && success.back() <= u' ') success.pop_back();
        EXPECT_EQ(e.Message().find(success), std::u16string::npos) << "reads as success";
        EXPECT_NE(e.Message().find(u"failed"), std::u16string::npos);
    }
}

TEST(SystemMessageText, FillMessageInserts) {
    // An insert number takes at most two digits, so "%123" is insert 12, which is empty, followed
    // by a plain "3". A format such as "!s!" goes with its insert only when the second "!" is
    // there; otherwise it stays as text. A percent sign before a letter, a space, a zero or the
    // end is kept, and "%%" becomes one.
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"Bad EXE format for %1.\r\n", u"Bad EXE format for D:\\CAD\\Setup.exe.\r\n"},
        {u"%1 is not a valid Win32 application.\r\n", u"D:\\CAD\\Setup.exe is not a valid Win32 application.\r\n"},
        {u"Cannot run %1!s! here.", u"Cannot run D:\\CAD\\Setup.exe here."},
        // Nothing fills a second insert: it is left out, never shown raw.
        {u"Message 0x%1 not found in file %2.", u"Message 0xD:\\CAD\\Setup.exe not found in file ."},
        {u"%2!d! of %12 left", u" of  left"},
        {u"%123", u"3"},
        {u"100%% sure", u"100% sure"},
        {u"File not found.\r\n", u"File not found.\r\n"},
        {u"odd %a and % and %0 and %", u"odd %a and % and %0 and %"},
        {u"%1!unclosed", u"D:\\CAD\\Setup.exe!unclosed"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FillMessageInserts(c.text, u"D:\\CAD\\Setup.exe"), c.expected) << text::WideToUtf8(c.text);
    }
    // The subject is copied as it is, not scanned for inserts itself.
    EXPECT_EQ(platform::FillMessageInserts(u"%1.", u"a%2b%%"), u"a%2b%%.");
    EXPECT_EQ(platform::FillMessageInserts(u"Bad EXE format for %1.", u""), u"Bad EXE format for .");
}

// The system's own text for ERROR_BAD_EXE_FORMAT has an insert ("%1 is not a valid Win32 application."
// on Windows, "Bad EXE format for %1." on Wine); the one for ERROR_FILE_NOT_FOUND has none.
TEST(SystemMessageText, NamesTheSubjectWhereTheSystemsTextHasAnInsert) {
    // FORMAT_MESSAGE_IGNORE_INSERTS keeps "%1" in the text as it stands; without the flag the
    // system would try to fill it from arguments that are not given here.
    auto raw = [](DWORD code) {
        wchar_t buffer[256] = {};
        DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                 buffer, 256, nullptr);
        return std::u16string(platform::WideView(buffer, n));
    };
    ASSERT_NE(raw(ERROR_BAD_EXE_FORMAT).find(u"%1"), std::u16string::npos) << "the system's text has no insert to test";
    const std::u16string text = platform::SystemMessageText(ERROR_BAD_EXE_FORMAT, u"D:\\CAD\\Setup.exe");
    EXPECT_NE(text.find(u"D:\\CAD\\Setup.exe"), std::u16string::npos) << text::WideToUtf8(text);
    EXPECT_EQ(text.find(u'%'), std::u16string::npos) << text::WideToUtf8(text);
    // Ties both functions together: the subject goes through the same filling as in the table
    // above.
    EXPECT_EQ(text, platform::FillMessageInserts(raw(ERROR_BAD_EXE_FORMAT), u"D:\\CAD\\Setup.exe"));

    ASSERT_EQ(raw(ERROR_FILE_NOT_FOUND).find(u'%'), std::u16string::npos);
    EXPECT_EQ(platform::SystemMessageText(ERROR_FILE_NOT_FOUND, u"D:\\CAD\\Setup.exe"), raw(ERROR_FILE_NOT_FOUND));
    // Without a subject, a text that has no insert comes back just the same.
    EXPECT_EQ(platform::SystemMessageText(ERROR_FILE_NOT_FOUND), raw(ERROR_FILE_NOT_FOUND));
}

}  // namespace
