/*
 * Checks how the chosen language is saved to and loaded from the registry, by setting the store's
 * functions against direct registry calls. The fixture's tests work on a scratch key: they plant
 * raw values for the loader to read, or inspect the bytes that the saver left. The last test uses
 * the program's real key, so it notes the state beforehand and restores it at the end. The
 * fixture's tests share one path within a process and rely on the removal after each test to start
 * without the key.
 */
#include "win/platform/language_store.h"

#include <gtest/gtest.h>

#include <string>

#include "win/platform/handles.h"

namespace {

// A scratch key under HKEY_CURRENT_USER of the test prefix, removed at the end.
class ScratchKey : public ::testing::Test {
protected:
    // The process id keeps test runs that overlap from sharing a key.
    const std::string path = "Software\\PlatformTests\\Language-" + std::to_string(GetCurrentProcessId());
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str()); }

    // Stores the bytes exactly as given, without adding a NUL, so tests can plant values that the
    // saver would not write. A failed assertion leaves only this helper, not the test that called
    // it.
    void SetRaw(DWORD type, const void* data, DWORD size) {
        platform::UniqueKey key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.Put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key.Get(), "Language", 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
    }
    std::string Load() { return platform::LoadStoredLanguage(HKEY_CURRENT_USER, path); }
};

TEST_F(ScratchKey, MissingKeyOrValueReadsAsEmptyAndLoadingCreatesNothing) {
    EXPECT_EQ(Load(), "");
    platform::UniqueKey key;
    // Opening does not create a key, so this fails as long as the load left none behind. It has to
    // come before SetRaw, which creates the key.
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Put()), ERROR_SUCCESS)
        << "loading created the key";

    DWORD other = 1;
    // The value is written only to bring the key into being; deleting it again leaves a key
    // without a value.
    SetRaw(REG_DWORD, &other, sizeof(other));
    RegDeleteKeyValueA(HKEY_CURRENT_USER, path.c_str(), "Language");
    EXPECT_EQ(Load(), "");
}

TEST_F(ScratchKey, SaveWritesAnAnsiStringWithItsNulAndLoadGivesItBack) {
    // Each save replaces the one before, so "de" after "engb" also shows that nothing of a longer
    // value remains. The trailing blank in "de " must survive.
    for (const std::string key : {"engb", "de", "", "fr\xE9", "de "}) {
        platform::SaveStoredLanguage(HKEY_CURRENT_USER, path, key);
        EXPECT_EQ(Load(), key);

        platform::UniqueKey raw;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, raw.Put()), ERROR_SUCCESS);
        char data[64] = {};
        DWORD type = 0, size = sizeof(data);
        ASSERT_EQ(RegQueryValueExA(raw.Get(), "Language", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // The size counts bytes with the NUL: 5 for "engb", and 1 for the empty key.
        EXPECT_EQ(size, key.size() + 1) << "the terminating NUL is stored";
        EXPECT_EQ(std::string(data), key);
    }
}

TEST_F(ScratchKey, ValuesOfOtherTypesReadAsEmptyAndStringsEndAtTheirFirstNul) {
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
        std::string expected;
    };
    // The lengths are spelled out because a string built from a plain literal would end at its
    // first NUL: "de\0xx\0" needs its 6 to keep the part after "de".
    const Case cases[] = {
        {"expandable string as it is", REG_EXPAND_SZ, std::string("%LANG%de\0", 9), "%LANG%de"},
        {"string without terminating NUL", REG_SZ, "engb", "engb"},
        {"string with inner NUL", REG_SZ, std::string("de\0xx\0", 6), "de"},
        {"number", REG_DWORD, std::string("\x01\x00\x00\x00", 4), ""},
        {"binary that looks like text", REG_BINARY, std::string("engb\0", 5), ""},
        {"string list", REG_MULTI_SZ, std::string("de\0en\0\0", 7), ""},
    };
    for (const Case& c : cases) {
        SetRaw(c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
        EXPECT_EQ(Load(), c.expected) << c.name;
    }
}

TEST_F(ScratchKey, KeyThatCannotBeCreatedStoresNothingSilently) {
    // A non-volatile key cannot live under a volatile one: the create fails as a denied one would.
    platform::UniqueKey parent;
    // The volatile option counts only when the call creates the key, so the key must not exist
    // yet.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, parent.Put(), nullptr),
              ERROR_SUCCESS);
    platform::SaveStoredLanguage(parent.Get(), "Child", "engb");
    EXPECT_EQ(platform::LoadStoredLanguage(parent.Get(), "Child"), "");
    platform::UniqueKey child;
    EXPECT_NE(RegOpenKeyExA(parent.Get(), "Child", 0, KEY_READ, child.Put()), ERROR_SUCCESS);
}

TEST(StoredLanguage, RoundTripsUnderTheProgramsOwnKey) {
    // Keep whatever the prefix held before, so the test leaves the user's choice as it found it.
    const std::string before = platform::LoadStoredLanguage();
    platform::UniqueKey existed;
    // The load gives an empty string for a missing key as well as for an empty value, so whether
    // the key existed is asked separately.
    const bool keyExisted =
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quendra\\TulvoSetupShell", 0, KEY_READ, existed.Put()) ==
        ERROR_SUCCESS;
    // Windows keeps a deleted key until its last handle closes, so this one is let go before the
    // key may be deleted below.
    existed.Reset();

    platform::SaveStoredLanguage("engb");
    EXPECT_EQ(platform::LoadStoredLanguage(), "engb");
    char data[16] = {};
    DWORD size = sizeof(data);
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Quendra\\TulvoSetupShell", "Language", RRF_RT_REG_SZ,
                           nullptr, data, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(data, "engb");

    if (keyExisted)
        platform::SaveStoredLanguage(before);
    else
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quendra\\TulvoSetupShell");
}

}  // namespace
