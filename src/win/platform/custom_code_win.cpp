/*
 * Fetches the custom code as raw bytes, either from a resource of a module or from a file on disk.
 * An absent source gives nullopt, while one that is there but cannot be read raises the last
 * system error.
 */
#include "win/platform/custom_code_win.h"

#include "win/platform/file_handle.h"
#include "win/platform/os_error.h"
#include "win/platform/wide_string.h"

namespace platform {

std::optional<std::string> CustomCodeResource::Read() const {
    HMODULE module = module_ ? module_ : GetModuleHandleW(nullptr);
    HRSRC info = FindResourceA(module, "CustomCode", "PascalScript");
    if (!info) return std::nullopt;
    HGLOBAL data = LoadResource(module, info);
    if (!data) RaiseLastOsError();
    const void* bytes = LockResource(data);
    DWORD size = SizeofResource(module, info);
    // A null pointer counts as a failure only when the resource has bytes to give.
    if (!bytes && size != 0) RaiseLastOsError();
    return std::string(static_cast<const char*>(bytes), size);
}

std::optional<std::string> CustomCodeFileWin::Read() const {
    // Asked before opening, so that a missing file or a folder ends as nullopt instead of the
    // error raised below.
    DWORD attributes = GetFileAttributesW(WideArg(path_));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    FileHandle file(CreateFileW(WideArg(path_), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) RaiseLastOsError();
    std::optional<std::string> bytes = ReadWholeFile(file.Get());
    if (!bytes) RaiseLastOsError();
    return bytes;
}

}  // namespace platform
