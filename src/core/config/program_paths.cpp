#include "core/config/program_paths.h"

namespace config {

std::u16string StartupFolder(std::u16string_view programPath) {
    size_t last = programPath.find_last_of(u"\\:");
    if (last == programPath.npos) return {};
    // Keep the "\" of a root: after a drive colon, after another "\" (\\ prefixes) or at the very start.
    bool keep = programPath[last] != u'\\' || last == 0 ||
                programPath[last - 1] == u':' || programPath[last - 1] == u'\\';
    return std::u16string(programPath.substr(0, keep ? last + 1 : last));
}

std::u16string ConfigFilePath(std::u16string_view programPath) {
    size_t dot = programPath.find_last_of(u".\\:");
    std::u16string_view base = programPath;
    if (dot != programPath.npos && programPath[dot] == u'.') base = programPath.substr(0, dot);
    return std::u16string(base) + u".ini";
}

}  // namespace config
