#include "core/config/file_source.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/text/wide.h"

namespace config {

std::optional<std::string> StdFileSource::ReadAll(const std::u16string& path) const {
    std::string name = text::WideToUtf8(path);
    std::error_code error;
    // A folder opens as a stream on some hosts; it is no file to read.
    if (std::filesystem::is_directory(name, error)) return std::nullopt;
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<std::string> MemoryFileSource::ReadAll(const std::u16string& path) const {
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

}  // namespace config
