#include "core/config/file_source.h"

#include <chrono>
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

std::optional<FileStamp> StdFileSource::Stamp(const std::u16string& path) const {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path name(path);
    if (!fs::is_regular_file(name, error)) return std::nullopt;
    std::uintmax_t size = fs::file_size(name, error);
    if (error) return std::nullopt;
    fs::file_time_type written = fs::last_write_time(name, error);
    if (error) return std::nullopt;
    return FileStamp{size, std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count() / 100};
}

std::int64_t StdFileSource::Now() const {
    // The clock that stamps the files, whatever its epoch.
    auto now = std::filesystem::file_time_type::clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

std::optional<std::string> MemoryFileSource::ReadAll(const std::u16string& path) const {
    ++reads_;
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second.bytes;
}

std::optional<FileStamp> MemoryFileSource::Stamp(const std::u16string& path) const {
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return FileStamp{it->second.bytes.size(), it->second.writeTime};
}

}  // namespace config
