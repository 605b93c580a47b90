// The standard-library file reader, apart from the other sources so that the Windows program, which
// reads through its own wide-path reader, does not link the stream and file-system library.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/config/file_source.h"
#include "core/text/wide.h"

namespace config {

std::optional<std::string> StdFileSource::ReadAll(const std::u16string& path, std::u16string* failure) const {
    std::string name = text::WideToUtf8(path);
    std::error_code error;
    // A folder opens as a stream on some hosts; it is no file to read.
    if (std::filesystem::is_directory(name, error)) return std::nullopt;
    std::ifstream in(name, std::ios::binary);
    auto failed = [&] {
        if (failure) *failure = text::Utf8ToWide(std::strerror(errno));
        return std::nullopt;
    };
    if (!in) return failed();
    std::string bytes;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (in.bad()) return failed();
    return bytes;
}

std::optional<FileStamp> StdFileSource::Stamp(const std::u16string& path) const {
#ifdef _WIN32
    // Only for tools built for Windows; the program itself stamps through the platform layer.
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path name(path);
    if (!fs::is_regular_file(name, error)) return std::nullopt;
    std::uintmax_t size = fs::file_size(name, error);
    if (error) return std::nullopt;
    fs::file_time_type written = fs::last_write_time(name, error);
    if (error) return std::nullopt;
    return FileStamp{size, std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count() / 100};
#else
    // One stat, since this runs on every read.
    struct stat st {};
    if (stat(text::WideToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * kTicksPerSecond + st.st_mtim.tv_nsec / 100};
#endif
}

std::int64_t StdFileSource::Now() const {
    // The clock that stamps the files.
#ifdef _WIN32
    auto now = std::filesystem::file_time_type::clock::now().time_since_epoch();
#else
    auto now = std::chrono::system_clock::now().time_since_epoch();
#endif
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

}  // namespace config
