/*
 * Converts between UTF-16 and Windows-1252 through one table for bytes 0x80 to 0x9F; the other
 * bytes equal their character values. Encoding searches the table and decoding indexes it, so the
 * two directions cannot disagree.
 */
#include "core/text/codepage.h"

#include <array>

namespace text {
namespace {

// 0x80..0x9F of Windows-1252; the undefined bytes keep their C1 control value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char EncodeOne(char16_t c) {
    // Values 0x80 to 0x9F are left to the table: U+0081 is in it and survives, U+0080 is not and
    // becomes '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

std::string Windows1252CodePage::FromWide(std::u16string_view wide) const {
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char16_t c = wide[i];
        // A surrogate pair is one character and becomes one replacement, as the system converts it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            // Skips the second half; a surrogate without its partner reaches EncodeOne and also
            // gives one '?'.
            ++i;
            out.push_back('?');
            continue;
        }
        out.push_back(EncodeOne(c));
    }
    return out;
}

std::u16string Windows1252CodePage::ToWide(std::string_view bytes) const {
    std::u16string out;
    out.reserve(bytes.size());
    // Unsigned, so that bytes from 0x80 up do not turn negative in the range test and the index.
    for (unsigned char b : bytes) {
        out.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

const CodePage& Windows1252() {
    static const Windows1252CodePage instance;
    return instance;
}

}  // namespace text
