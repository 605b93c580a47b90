// Where the configuration reader gets a file's bytes and the cheap facts that tell whether the file
// changed. The core opens no file itself: natively a std::ifstream reader is used, on Windows a
// wide-path reader of the platform layer, and tests hand in files held in memory.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace config {

// Time in 100-ns ticks on a source's own clock (FILETIME's unit, so Windows needs no conversion).
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;

// What one cheap look at a file gives: its size and its last write time.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t writeTime = 0;  // ticks on the source's clock
    bool operator==(const FileStamp& o) const { return size == o.size && writeTime == o.writeTime; }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

class FileSource {
public:
    virtual ~FileSource() = default;
    // The whole content of the file; nullopt when it is missing or cannot be read, and then, when
    // failure is given, the system's reason in it (empty when the source knows none). Never throws for
    // either: callers treat an unreadable file as an empty one.
    virtual std::optional<std::string> ReadAll(const std::u16string& path, std::u16string* failure = nullptr) const = 0;
    // Size and last write time without reading the file; nullopt when there is no file (a folder is
    // none) or the system will not say. Never throws.
    virtual std::optional<FileStamp> Stamp(const std::u16string& path) const = 0;
    // The current time on the clock of FileStamp::writeTime.
    virtual std::int64_t Now() const = 0;
};

// Reads through std::ifstream and stamps through stat (the path passed on as UTF-8, the native file-name
// encoding of the hosts that run the portable build); Now is the system clock that stamps local files.
class StdFileSource final : public FileSource {
public:
    std::optional<std::string> ReadAll(const std::u16string& path, std::u16string* failure = nullptr) const override;
    std::optional<FileStamp> Stamp(const std::u16string& path) const override;
    std::int64_t Now() const override;
};

// Files held in memory, keyed by their exact path; for tests and tools that build a configuration. The
// clock stands still until SetNow moves it; Set stamps a file with the current time unless told
// otherwise, so tests can make an edit that keeps size and write time.
class MemoryFileSource final : public FileSource {
public:
    void Set(const std::u16string& path, std::string bytes) { Set(path, std::move(bytes), now_); }
    void Set(const std::u16string& path, std::string bytes, std::int64_t writeTime) {
        files_[path] = File{std::move(bytes), writeTime};
    }
    void Remove(const std::u16string& path) { files_.erase(path); }
    void SetNow(std::int64_t now) { now_ = now; }
    // How often ReadAll has been asked, to show that an unchanged file is not read again.
    int Reads() const { return reads_; }

    std::optional<std::string> ReadAll(const std::u16string& path, std::u16string* failure = nullptr) const override;
    std::optional<FileStamp> Stamp(const std::u16string& path) const override;
    std::int64_t Now() const override { return now_; }

private:
    struct File {
        std::string bytes;
        std::int64_t writeTime;
    };
    std::map<std::u16string, File> files_;
    std::int64_t now_ = 0;
    mutable int reads_ = 0;
};

}  // namespace config
