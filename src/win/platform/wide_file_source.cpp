#include "win/platform/wide_file_source.h"

#include <windows.h>

#include "win/platform/file_handle.h"

namespace platform {

std::optional<std::string> WideFileSource::ReadAll(const std::u16string& path) const {
    FileHandle file(CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    return ReadWholeFile(file.Get());
}

const config::FileSource& WideFiles() {
    static const WideFileSource instance;
    return instance;
}

}  // namespace platform
