// Where the configuration reader gets a file's bytes. The core opens no file itself: natively a
// std::ifstream reader is used, on Windows a wide-path reader of the platform layer, and tests hand in
// files held in memory.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace config {

class FileSource {
public:
    virtual ~FileSource() = default;
    // The whole content of the file; nullopt when it is missing or cannot be read. Never throws for
    // either: callers treat an unreadable file as an empty one.
    virtual std::optional<std::string> ReadAll(const std::u16string& path) const = 0;
};

// Reads through std::ifstream; the path is passed on as UTF-8 (the native file-name encoding of the
// hosts that run the portable build).
class StdFileSource final : public FileSource {
public:
    std::optional<std::string> ReadAll(const std::u16string& path) const override;
};

// Files held in memory, keyed by their exact path; for tests and tools that build a configuration.
class MemoryFileSource final : public FileSource {
public:
    void Set(const std::u16string& path, std::string bytes) { files_[path] = std::move(bytes); }
    void Remove(const std::u16string& path) { files_.erase(path); }
    std::optional<std::string> ReadAll(const std::u16string& path) const override;

private:
    std::map<std::u16string, std::string> files_;
};

}  // namespace config
