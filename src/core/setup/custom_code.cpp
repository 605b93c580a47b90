/*
 * Chooses the custom code; a first source that is present but empty still leaves the second
 * unread.
 */
#include "core/setup/custom_code.h"

namespace setup {

std::optional<std::string> LoadCustomCode(const CustomCodeSource& builtIn, const CustomCodeSource& file) {
    if (std::optional<std::string> code = builtIn.Read()) return code;
    return file.Read();
}

}  // namespace setup
