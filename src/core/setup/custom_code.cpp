#include "core/setup/custom_code.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace setup {

std::optional<std::string> CustomCodeFile::Read() const {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path_, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return std::nullopt;
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + path_.string() + "\".");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("Cannot read file \"" + path_.string() + "\".");
    return bytes;
}

std::optional<std::string> LoadCustomCode(const CustomCodeSource& builtIn, const CustomCodeSource& file) {
    if (std::optional<std::string> code = builtIn.Read()) return code;
    return file.Read();
}

}  // namespace setup
