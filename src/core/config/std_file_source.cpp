// The standard-library file reader, apart from the other sources so that the Windows program, which
// reads through its own wide-path reader, does not link the stream and file-system library.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/config/file_source.h"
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

}  // namespace config
