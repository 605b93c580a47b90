// Reads whole files by wide path for the configuration reader (CreateFileW/ReadFile). Others may read,
// write and delete the file meanwhile, so an editor that holds the configuration open does not stop
// the program from reading it. The stamp comes from GetFileAttributesExW, which opens nothing, and the
// clock is the system time that stamps files (FILETIME ticks, UTC).
#pragma once

#include "core/config/file_source.h"

namespace platform {

class WideFileSource final : public config::FileSource {
public:
    std::optional<std::string> ReadAll(const std::u16string& path, std::u16string* failure = nullptr) const override;
    std::optional<config::FileStamp> Stamp(const std::u16string& path) const override;
    std::int64_t Now() const override;
};

// The process-wide instance.
const config::FileSource& WideFiles();

}  // namespace platform
