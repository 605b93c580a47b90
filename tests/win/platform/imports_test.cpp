// The program links only against libraries that the system always loads from its own folder; any
// other library (version.dll, uxtheme.dll, ...) is loaded at run time by its full path or not at all.
// A static import of another library would be searched for beside the program before the program's
// own code could restrict the search.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Names of the libraries in the import table of a PE file; empty when it cannot be read.
std::vector<std::string> ImportedLibraries(const std::wstring& path) {
    std::string image = platform_test::ReadFileText(path);
    std::vector<std::string> names;
    auto at = [&](size_t offset, size_t size) { return offset + size <= image.size(); };
    if (!at(0, sizeof(IMAGE_DOS_HEADER))) return names;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    const size_t nt = static_cast<size_t>(dos->e_lfanew);
    if (!at(nt, sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) + sizeof(WORD))) return names;
    const auto* file = reinterpret_cast<const IMAGE_FILE_HEADER*>(image.data() + nt + sizeof(DWORD));
    const char* optional = image.data() + nt + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    const WORD magic = *reinterpret_cast<const WORD*>(optional);
    IMAGE_DATA_DIRECTORY imports{};
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        imports = reinterpret_cast<const IMAGE_OPTIONAL_HEADER64*>(optional)
                      ->DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    else
        imports = reinterpret_cast<const IMAGE_OPTIONAL_HEADER32*>(optional)
                      ->DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const auto* sections =
        reinterpret_cast<const IMAGE_SECTION_HEADER*>(optional + file->SizeOfOptionalHeader);
    auto fileOffset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < file->NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return image.size();
    };
    for (size_t offset = fileOffset(imports.VirtualAddress); at(offset, sizeof(IMAGE_IMPORT_DESCRIPTOR));
         offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image.data() + offset);
        if (d->Name == 0) break;
        const size_t name = fileOffset(d->Name);
        if (!at(name, 1)) break;
        std::string text(image.data() + name, strnlen(image.data() + name, image.size() - name));
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(text);
    }
    return names;
}

void ExpectOnlySystemLibraries(const std::wstring& path) {
    static const std::set<std::string> allowed = {"kernel32.dll", "user32.dll",   "gdi32.dll",
                                                  "advapi32.dll", "shell32.dll",  "ole32.dll",
                                                  "comctl32.dll", "msvcrt.dll"};
    std::vector<std::string> names = ImportedLibraries(path);
    ASSERT_FALSE(names.empty()) << "no import table read";
    EXPECT_NE(std::find(names.begin(), names.end(), "kernel32.dll"), names.end());
    for (const std::string& name : names) EXPECT_TRUE(allowed.count(name)) << "imports " << name;
}

TEST(Imports, OnlyTheSystemsKnownLibraries) {
    ExpectOnlySystemLibraries(platform_test::HelperPath());
#ifdef SETUP_PROGRAM_FILE
    ExpectOnlySystemLibraries(L"" SETUP_PROGRAM_FILE);
#endif
}

#ifdef SETUP_PROGRAM_FILE
// The shell's library, with the many libraries under it, loads when a script first opens a document,
// not before the window shows.
TEST(Imports, TheProgramLeavesTheShellForLater) {
    std::vector<std::string> names = ImportedLibraries(L"" SETUP_PROGRAM_FILE);
    ASSERT_FALSE(names.empty()) << "no import table read";
    EXPECT_EQ(std::find(names.begin(), names.end(), "shell32.dll"), names.end());
}
#endif

}  // namespace
