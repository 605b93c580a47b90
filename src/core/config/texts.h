// The texts of a language: the section "Texts_<key>" and the line-break rule of descriptions.
#pragma once

#include <string>
#include <string_view>

#include "core/config/ini_file.h"
#include "core/text/codepage.h"

namespace config {

// "Texts_" followed by the 8-bit language key converted back to wide; the empty key gives "Texts_".
std::u16string TextsSection(std::string_view langKey, const text::CodePage& ansi);

// The text textKey (8-bit, as held by the entry records and scripts) of the language langKey; empty
// when the section or the key is missing. Read afresh from the file on every call.
std::u16string ReadText(const TTntIniFile& ini, std::string_view langKey, std::string_view textKey,
                        const text::CodePage& ansi);

// Every backslash followed by a lower-case n becomes CR LF, left to right, without rescanning what
// was inserted; "\N" stays. Only for the texts shown with line breaks (entry descriptions and the
// network install dialog's description and hint).
std::u16string ExpandLineBreaks(std::u16string_view text);

}  // namespace config
