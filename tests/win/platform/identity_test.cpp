// The program file's identity, read back from the helper program, which carries the same resources
// as the program itself; and the restricted library search.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "win/platform/dll_search.h"

namespace {

using GetSizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using GetInfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

// The version record through version.dll, which the program only ever loads from the system folder.
class VersionRecord : public ::testing::Test {
protected:
    void SetUp() override {
        HMODULE version = platform::LoadSystemLibrary(L"version.dll");
        ASSERT_NE(version, nullptr);
        auto getSize = reinterpret_cast<GetSizeFn>(
            reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoSizeW")));
        auto getInfo =
            reinterpret_cast<GetInfoFn>(reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoW")));
        query_ = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(version, "VerQueryValueW")));
        ASSERT_TRUE(getSize && getInfo && query_);
        const std::wstring file = platform_test::HelperPath();
        DWORD size = getSize(file.c_str(), nullptr);
        ASSERT_GT(size, 0u);
        data_.resize(size);
        ASSERT_TRUE(getInfo(file.c_str(), 0, size, data_.data()));
    }
    bool Query(const std::wstring& path, void** value, UINT* length) {
        return query_(data_.data(), path.c_str(), value, length) != FALSE;
    }

private:
    QueryFn query_ = nullptr;
    std::vector<char> data_;
};

TEST_F(VersionRecord, FixedPartTranslationAndStrings) {
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(Query(L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000022u);  // 0.34
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000022u);

    ASSERT_TRUE(Query(L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0407);
    EXPECT_EQ(translation[1], 1252);

    struct Expected {
        const wchar_t* name;
        const wchar_t* value;
    };
    const Expected strings[] = {
        {L"FileVersion", L"1.0.0.34"}, {L"ProductVersion", L"1.0.0.0"}, {L"CompanyName", L""},
        {L"FileDescription", L""},     {L"InternalName", L""},          {L"LegalCopyright", L""},
        {L"LegalTrademarks", L""},     {L"OriginalFilename", L""},      {L"ProductName", L""},
        {L"Comments", L""},
    };
    for (const Expected& e : strings) {
        value = nullptr;
        length = 0;
        EXPECT_TRUE(Query(std::wstring(L"\\StringFileInfo\\040704E4\\") + e.name, &value, &length)) << e.name;
        std::wstring text = value ? std::wstring(static_cast<const wchar_t*>(value)) : L"?";
        EXPECT_EQ(text, e.value) << e.name;
    }
}

TEST(ProgramIdentity, ManifestAndIconAreStored) {
    HMODULE image = LoadLibraryExW(platform_test::HelperPath().c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);
    HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(resource, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, resource)));
    std::string manifest(bytes, SizeofResource(image, resource));

    // The architecture is the build's own, for the program and for the common controls it asks for.
    const std::string own = sizeof(void*) == 8 ? "processorArchitecture=\"amd64\"" : "processorArchitecture=\"x86\"";
    const std::string other = sizeof(void*) == 8 ? "x86" : "amd64";
    const char* required[] = {
        "name=\"Setup.exe\" version=\"1.0.0.0\"",
        "<description>elevate execution level</description>",
        "level=\"asInvoker\" uiAccess=\"false\"",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>",
    };
    for (const char* text : required) EXPECT_NE(manifest.find(text), std::string::npos) << text;
    size_t ownCount = 0;
    for (size_t at = manifest.find(own); at != std::string::npos; at = manifest.find(own, at + 1)) ++ownCount;
    EXPECT_EQ(ownCount, 2u) << own;
    EXPECT_EQ(manifest.find(other), std::string::npos) << other;

    EXPECT_NE(FindResourceW(image, L"MAINICON", MAKEINTRESOURCEW(14)), nullptr) << "icon group MAINICON";
    // The images are stored PNG-compressed; each size still loads as an icon of that size.
    for (int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        HICON icon = static_cast<HICON>(LoadImageW(image, L"MAINICON", IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    FreeLibrary(image);
}

// The manifest's DPI awareness as the system reads it: a program it did not reach would be told 96 DPI
// and, on Windows, stretched blurred.
TEST(ProgramIdentity, TheSystemTreatsTheProgramAsDpiAware) {
    EXPECT_EQ(platform_test::RunHelper(L"dpi-aware"), 0);
}

// The restriction holds for the rest of the process that asks for it, so a fresh helper process makes
// the check: the result is the same whatever ran before in this one, and the test can run repeatedly.
TEST(DllSearch, LibraryBesideTheProgramIsNoLongerFound) {
    const long code = platform_test::RunHelper(L"dll-search platform_planted.dll");
    switch (code) {
    case 0: break;
    case 1: FAIL() << "the library should be found beside the program before hardening"; break;
    case 2: FAIL() << "hardening failed"; break;
    case 3: FAIL() << "the library beside the program was still found after hardening"; break;
    case 4: FAIL() << "a system library no longer loads by name"; break;
    default: FAIL() << "helper ended with " << code;
    }
}

}  // namespace
