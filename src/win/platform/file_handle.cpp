/*
 * Reads an open file in pieces of 64 KB until a successful read returns zero bytes, marking the
 * end.
 */
#include "win/platform/file_handle.h"

namespace platform {

std::optional<std::string> ReadWholeFile(HANDLE file) {
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(buffer, got);
    }
}

}  // namespace platform
