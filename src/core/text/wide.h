// Small helpers for UTF-16 text (std::u16string) that the configuration layer needs: case folding for
// names, blank trimming, ASCII upper-casing and UTF-8 conversion.
//
// Names in the configuration file (sections, keys, placeholder names) match without regard to case, as
// the system's profile functions match them. The folding here covers the letters that appear in such
// names in practice (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic); it needs no locale tables,
// so the portable core and the Windows program fold alike.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The lower-case partner of c where it has a simple one, else c.
char16_t FoldCase(char16_t c);

// Equal after FoldCase of every character.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

// The letters a to z become A to Z; nothing else changes.
std::string AsciiUpper(std::string_view s);
std::u16string AsciiUpper(std::u16string_view s);

// White space as the profile functions trim it: the C white-space characters, the Unicode spaces and
// Ctrl-Z (the DOS end-of-file mark found at the end of old files).
bool IsBlank(char16_t c);
std::u16string_view TrimBlanks(std::u16string_view s);

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD (decoding) or is encoded as three bytes of its
// replacement (a lone surrogate), so the conversions never fail.
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);

// ASCII-only text as UTF-16, for names built from fixed words and numbers.
std::u16string AsciiToWide(std::string_view ascii);

}  // namespace text
