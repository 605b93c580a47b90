// Our configuration reader against the system's GetPrivateProfileStringW on the same files. Both must
// give the Windows answers of the table; where Wine (which runs these tests) answers otherwise than
// Windows, the table names the reason and only our reader is held to the Windows answer.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "../../core/config/ini_cases.h"
#include "core/config/ini_file.h"
#include "core/text/wide.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/os_error.h"
#include "win/platform/wide_file_source.h"

namespace {

// Copies unit by unit with no conversion: wchar_t is 16 bits on Windows, so surrogate pairs come
// through unchanged.
std::wstring W(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    // The returned length leaves out the terminating NUL, and the path ends in a backslash, so
    // callers append a file name directly.
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, n);
}

// The system's answers, with the calls the program would make.
struct SystemProfile {
    std::wstring path;

    std::u16string Value(const std::u16string& section, const std::u16string& key) const {
        std::wstring buffer(2048, L'\0');
        // The default is empty, so a missing key and a key with an empty value give the same
        // answer here; ValueExists tells them apart. An answer longer than 2047 characters would
        // be cut to fit the buffer.
        GetPrivateProfileStringW(W(section).c_str(), W(key).c_str(), L"", buffer.data(), 2048, path.c_str());
        return std::u16string(buffer.begin(), buffer.begin() + wcslen(buffer.c_str()));
    }
    std::vector<std::wstring> KeyNames(const std::u16string& section) const {
        std::wstring buffer(32768, L'\0');
        // A null key name asks for the names of the section's keys, each ended by a NUL, with one
        // more NUL after the last. For the keys k and mm the loop below starts names at 0 and 2
        // and stops at 5, where it meets the extra NUL.
        DWORD n = GetPrivateProfileStringW(W(section).c_str(), nullptr, L"", buffer.data(), 32768, path.c_str());
        std::vector<std::wstring> names;
        for (size_t i = 0; i < n && buffer[i];) {
            std::wstring name(buffer.c_str() + i);
            i += name.size() + 1;
            names.push_back(name);
        }
        return names;
    }
    // The system call has no question for sections, so a section counts as existing only when it
    // has at least one key.
    bool SectionExists(const std::u16string& section) const { return !KeyNames(section).empty(); }
    bool ValueExists(const std::u16string& section, const std::u16string& key) const {
        for (const std::wstring& name : KeyNames(section)) {
            // Compares names without regard to case, and looks at names alone, so a key with an
            // empty value still exists.
            if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name.c_str(), -1, W(key).c_str(), -1) ==
                CSTR_EQUAL) {
                return true;
            }
        }
        return false;
    }
};

// Writes the case's bytes to a file, then puts each query to our reader and, unless the table
// marks Wine as different, to the system as well. Both are held to the table's answer and not
// merely to each other.
void RunCase(const ini_cases::Case& c) {
    // A file name of its own per case: Wine keeps recently read profiles cached by name.
    std::wstring path = TempFolder() + L"ini_oracle_" + std::wstring(c.name, c.name + strlen(c.name)) + L".ini";
    // Clears what an aborted run may have left, so a case without bytes really runs against a
    // missing file.
    DeleteFileW(path.c_str());
    if (c.bytes) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, c.bytes->data(), static_cast<DWORD>(c.bytes->size()), &written, nullptr);
        // The handle shares nothing, so it must be closed before either reader can open the file.
        CloseHandle(h);
    }
    config::TTntIniFile ours(std::u16string(path.begin(), path.end()), platform::WideFiles(), platform::Ansi());
    SystemProfile system{path};
    for (const ini_cases::Query& q : c.queries) {
        SCOPED_TRACE(text::WideToUtf8(u"[" + q.section + u"] " + q.key));
        bool compareSystem = q.wineDiffers == nullptr;
        switch (q.op) {
        case ini_cases::Op::Value:
            // Compared as UTF-8 so that a failure prints readable text.
            EXPECT_EQ(text::WideToUtf8(ours.ReadString(q.section, q.key)), text::WideToUtf8(q.value));
            if (compareSystem) {
                EXPECT_EQ(text::WideToUtf8(system.Value(q.section, q.key)), text::WideToUtf8(q.value));
            }
            break;
        case ini_cases::Op::SectionExists:
            EXPECT_EQ(ours.SectionExists(q.section), q.exists);
            if (compareSystem) {
                EXPECT_EQ(system.SectionExists(q.section), q.exists);
            }
            break;
        case ini_cases::Op::ValueExists:
            EXPECT_EQ(ours.ValueExists(q.section, q.key), q.exists);
            if (compareSystem) {
                EXPECT_EQ(system.ValueExists(q.section, q.key), q.exists);
            }
            break;
        }
    }
    DeleteFileW(path.c_str());
}

class IniOracleRules : public testing::TestWithParam<ini_cases::Case> {};
TEST_P(IniOracleRules, OursAndTheSystemsAgree) { RunCase(GetParam()); }
// The case's name becomes part of the test's name, so it must be unique within its table and hold
// only characters that googletest accepts. RunCase also uses it in the file name.
INSTANTIATE_TEST_SUITE_P(Ini, IniOracleRules, testing::ValuesIn(ini_cases::ReadingRules()),
                         [](const auto& info) { return std::string(info.param.name); });

class IniOracleAwkward : public testing::TestWithParam<ini_cases::Case> {};
TEST_P(IniOracleAwkward, OursAndTheSystemsAgree) { RunCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Ini, IniOracleAwkward, testing::ValuesIn(ini_cases::AwkwardFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WideFileSource, FileHeldOpenForWritingIsStillRead) {
    std::wstring path = TempFolder() + L"ini_oracle_held.ini";
    // The writer shares reading and writing, but that is only half: an open succeeds only if the
    // reader in turn allows for the writer that is already there.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "[S]\r\nk=v\r\n", 10, &written, nullptr);
    config::TTntIniFile ini(std::u16string(path.begin(), path.end()), platform::WideFiles(), platform::Ansi());
    EXPECT_EQ(ini.ReadString(u"S", u"k"), u"v");
    CloseHandle(h);
    DeleteFileW(path.c_str());
    // The same reader object must notice that the file is gone, so it may not answer from what it
    // read before.
    EXPECT_FALSE(ini.SectionExists(u"S"));
}

// Held open without sharing (another program locked it): read as empty, with the system's reason, and
// read again as soon as the lock is gone.
TEST(WideFileSource, FileLockedWithoutSharingGivesTheSystemsReason) {
    std::wstring path = TempFolder() + L"ini_oracle_locked.ini";
    // A share mode of 0 makes a second open fail with a sharing violation, even one that only
    // wants to read.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "[S]\r\nk=v\r\n", 10, &written, nullptr);
    config::TTntIniFile ini(std::u16string(path.begin(), path.end()), platform::WideFiles(), platform::Ansi());
    EXPECT_FALSE(ini.SectionExists(u"S"));
    // The false above looks just like a section that is absent; only the failure text tells that
    // the file could not be read.
    const std::optional<std::u16string> failure = ini.ReadFailure();
    ASSERT_TRUE(failure.has_value());
    const std::u16string expected = platform::OsError(ERROR_SHARING_VIOLATION).Text();
    EXPECT_EQ(*failure, expected);
    CloseHandle(h);
    EXPECT_EQ(ini.ReadString(u"S", u"k"), u"v");
    // A read that succeeds clears the earlier failure, so the reason does not outlive the lock.
    EXPECT_EQ(ini.ReadFailure(), std::nullopt);
    DeleteFileW(path.c_str());
}

}  // namespace
