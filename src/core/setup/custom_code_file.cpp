// The standard-library reader of the custom code file, kept apart from LoadCustomCode so that a
// program which reads the file its own way does not link the stream and file-system library.
#include <fstream>
#include <iterator>

#include "core/error.h"
#include "core/setup/custom_code.h"

namespace setup {

std::optional<std::string> CustomCodeFile::Read() const {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path_, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return std::nullopt;
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw core::Error("Cannot open file \"" + path_.string() + "\".");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw core::Error("Cannot read file \"" + path_.string() + "\".");
    return bytes;
}

}  // namespace setup
