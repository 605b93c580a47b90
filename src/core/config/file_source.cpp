#include "core/config/file_source.h"

namespace config {

std::optional<std::string> MemoryFileSource::ReadAll(const std::u16string& path) const {
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

}  // namespace config
