// What the fuzz targets share: a check that counts as a finding, and the UTF-16LE spelling of a file.
#pragma once

#include <cstdlib>
#include <string>

namespace fuzz {

// A broken promise of the code under test: abort, which libFuzzer reports with the input.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

// The text as a file in UTF-16LE with its byte-order mark.
inline std::string Utf16LeWithMark(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

}  // namespace fuzz
