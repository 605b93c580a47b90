/*
 * Serves reads and stamps from an in-memory map by exact path; an unknown path gives nullopt.
 */
#include "core/config/file_source.h"

namespace config {

std::optional<std::string> MemoryFileSource::ReadAll(const std::u16string& path, std::u16string*) const {
    // Counted before the lookup, so asking for a missing file counts too.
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
