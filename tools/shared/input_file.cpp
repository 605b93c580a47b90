/*
 * Checks a path, then reads the whole file into a string, or returns nullopt with one sentence in
 * error. The kind of file is checked before the open, because opening a FIFO could block.
 */
#include "input_file.h"

#include <fstream>

namespace input {

namespace fs = std::filesystem;

std::optional<std::string> ReadInputFile(const fs::path& path, const std::string& what, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = "no such file: " + PathUtf8(path);
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        error = PathUtf8(path) + " is not a regular file" + (fs::is_directory(status) ? " but a folder" : "") + "; " +
                what + " must be one";
        return std::nullopt;
    }
    auto tooLarge = [&] {
        error = PathUtf8(path) + " is larger than " + std::to_string(kMaxInputBytes / (1024 * 1024)) + " MB, more than " +
                what + " can be";
        return std::nullopt;
    };
    const std::uintmax_t size = fs::file_size(path, ec);
    // A size that cannot be found is not an error here; the check after the loop still keeps the
    // limit.
    if (!ec && size > kMaxInputBytes) return tooLarge();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + PathUtf8(path);
        return std::nullopt;
    }
    // At most one chunk beyond the limit, for a file that grows while it is read.
    std::string bytes;
    char chunk[65536];
    // The last read normally comes up short and fails, so gcount decides whether its bytes still
    // count: 70000 bytes arrive as 65536 and then 4464.
    while (bytes.size() <= kMaxInputBytes && (in.read(chunk, sizeof chunk) || in.gcount() > 0))
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        error = "cannot read " + PathUtf8(path);
        return std::nullopt;
    }
    if (bytes.size() > kMaxInputBytes) return tooLarge();
    return bytes;
}

}  // namespace input
