#include <windows.h>

#include <gtest/gtest.h>

#include "core/config/placeholders.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/os_error.h"
#include "win/platform/process_environment.h"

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
    EXPECT_EQ(ansi.FromWide(ansi.ToWide(ansi.FromWide(sample))), ansi.FromWide(sample));
}

TEST(ProcessEnvironment, ReadsSetUnsetAndEmptyVariables) {
    const config::Environment& env = platform::Environment();
    SetEnvironmentVariableW(L"CONFIG_TEST_VAR", L"C:\\Temp \u00E4");
    EXPECT_EQ(env.GetEnvVar(u"CONFIG_TEST_VAR"), u"C:\\Temp \u00E4");
    EXPECT_EQ(env.GetEnvVar(u"config_test_var"), u"C:\\Temp \u00E4");
    SetEnvironmentVariableW(L"CONFIG_TEST_VAR", nullptr);
    EXPECT_EQ(env.GetEnvVar(u"CONFIG_TEST_VAR"), u"");
    std::wstring longValue(5000, L'x');
    SetEnvironmentVariableW(L"CONFIG_TEST_LONG", longValue.c_str());
    EXPECT_EQ(env.GetEnvVar(u"CONFIG_TEST_LONG").size(), 5000u);
    SetEnvironmentVariableW(L"CONFIG_TEST_LONG", nullptr);
}

TEST(ProcessEnvironment, ExpandsPlaceholdersFromTheRealEnvironment) {
    SetEnvironmentVariableW(L"CONFIG_TEST_DIR", L"C:\\Temp");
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
        std::wstring system = platform::SystemErrorText(ERROR_FILE_NOT_FOUND);
        while (!system.empty() && system.back() <= L' ') system.pop_back();
        EXPECT_FALSE(system.empty());
        EXPECT_NE(e.Message().find(system), std::wstring::npos);
        EXPECT_NE(e.Message().find(L"2"), std::wstring::npos);
        EXPECT_STRNE(e.what(), "");
    }
    EXPECT_EQ(platform::SystemErrorText(0x2FFFFFFF), L"Unspecified error (805306367) from system.");
}

TEST(OsError, WithoutACodeDoesNotReadAsSuccess) {
    SetLastError(ERROR_SUCCESS);
    try {
        platform::RaiseLastOsError();
        FAIL() << "no error raised";
    } catch (const platform::OsError& e) {
        EXPECT_EQ(e.Code(), 0u);
        std::wstring success = platform::SystemErrorText(ERROR_SUCCESS);
        while (!success.empty() && success.back() <= L' ') success.pop_back();
        EXPECT_EQ(e.Message().find(success), std::wstring::npos) << "reads as success";
        EXPECT_NE(e.Message().find(L"failed"), std::wstring::npos);
    }
}

TEST(SystemMessageText, FillMessageInserts) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"Bad EXE format for %1.\r\n", L"Bad EXE format for D:\\CAD\\Setup.exe.\r\n"},
        {L"%1 is not a valid Win32 application.\r\n", L"D:\\CAD\\Setup.exe is not a valid Win32 application.\r\n"},
        {L"Cannot run %1!s! here.", L"Cannot run D:\\CAD\\Setup.exe here."},
        // Nothing fills a second insert: it is left out, never shown raw.
        {L"Message 0x%1 not found in file %2.", L"Message 0xD:\\CAD\\Setup.exe not found in file ."},
        {L"%2!d! of %12 left", L" of  left"},
        {L"%123", L"3"},
        {L"100%% sure", L"100% sure"},
        {L"File not found.\r\n", L"File not found.\r\n"},
        {L"odd %a and % and %0 and %", L"odd %a and % and %0 and %"},
        {L"%1!unclosed", L"D:\\CAD\\Setup.exe!unclosed"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FillMessageInserts(c.text, L"D:\\CAD\\Setup.exe"), c.expected) << c.text;
    }
    // The subject is copied as it is, not scanned for inserts itself.
    EXPECT_EQ(platform::FillMessageInserts(L"%1.", L"a%2b%%"), L"a%2b%%.");
    EXPECT_EQ(platform::FillMessageInserts(L"Bad EXE format for %1.", L""), L"Bad EXE format for .");
}

// The system's own text for ERROR_BAD_EXE_FORMAT has an insert ("%1 is not a valid Win32 application."
// on Windows, "Bad EXE format for %1." on Wine); the one for ERROR_FILE_NOT_FOUND has none.
TEST(SystemMessageText, NamesTheSubjectWhereTheSystemsTextHasAnInsert) {
    auto raw = [](DWORD code) {
        wchar_t buffer[256] = {};
        DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                 buffer, 256, nullptr);
        return std::wstring(buffer, n);
    };
    ASSERT_NE(raw(ERROR_BAD_EXE_FORMAT).find(L"%1"), std::wstring::npos) << "the system's text has no insert to test";
    const std::wstring text = platform::SystemMessageText(ERROR_BAD_EXE_FORMAT, L"D:\\CAD\\Setup.exe");
    EXPECT_NE(text.find(L"D:\\CAD\\Setup.exe"), std::wstring::npos) << text.c_str();
    EXPECT_EQ(text.find(L'%'), std::wstring::npos) << text.c_str();
    EXPECT_EQ(text, platform::FillMessageInserts(raw(ERROR_BAD_EXE_FORMAT), L"D:\\CAD\\Setup.exe"));

    ASSERT_EQ(raw(ERROR_FILE_NOT_FOUND).find(L'%'), std::wstring::npos);
    EXPECT_EQ(platform::SystemMessageText(ERROR_FILE_NOT_FOUND, L"D:\\CAD\\Setup.exe"), raw(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(platform::SystemMessageText(ERROR_FILE_NOT_FOUND), raw(ERROR_FILE_NOT_FOUND));
}

}  // namespace
