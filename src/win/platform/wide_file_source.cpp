/*
 * Reads whole files, stamps them by size and last write time, and tells the current time. Stamp
 * and Now both go through Ticks, so their times share one scale of 100-nanosecond units and
 * compare directly. ReadAll and Stamp report failure as an empty optional.
 */
#include "win/platform/wide_file_source.h"

#include <windows.h>

#include "win/platform/file_handle.h"
#include "win/platform/os_error.h"
#include "win/platform/wide_string.h"

namespace platform {

std::optional<std::string> WideFileSource::ReadAll(const std::u16string& path, std::u16string* failure) const {
    FileHandle file(CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    std::optional<std::string> bytes = file ? ReadWholeFile(file.Get()) : std::nullopt;
    if (!bytes && failure) {
        // The code is taken before the message is built, because the system calls made for the
        // text can replace it.
        const DWORD code = GetLastError();
        *failure = ToU16String(OsError(code).Text());
    }
    return bytes;
}

namespace {

std::int64_t Ticks(const FILETIME& time) {
    // The high half is widened first, since a 32-bit value cannot be shifted by 32: high 1 and low
    // 5 give 4294967301.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

std::optional<config::FileStamp> WideFileSource::Stamp(const std::u16string& path) const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(reinterpret_cast<const wchar_t*>(path.c_str()), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::nullopt;
    }
    return config::FileStamp{(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                             Ticks(data.ftLastWriteTime)};
}

std::int64_t WideFileSource::Now() const {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return Ticks(now);
}

const config::FileSource& WideFiles() {
    static const WideFileSource instance;
    return instance;
}

}  // namespace platform
