// A file handle that closes itself, and reading an open file to its end.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace platform {

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        if (*this) CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE Get() const { return h_; }

private:
    HANDLE h_;
};

// All bytes from the current position to the end; nullopt when a read fails (GetLastError tells why).
std::optional<std::string> ReadWholeFile(HANDLE file);

}  // namespace platform
