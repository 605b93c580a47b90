// The parsed form of a configuration file, used by TTntIniFile for one read and then dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text/codepage.h"

namespace config {

struct IniKey {
    std::u16string name;
    std::u16string value;
};

struct IniSection {
    std::u16string name;
    std::vector<IniKey> keys;
};

// The file's bytes as text, by its byte-order mark (see ini_file.h).
std::u16string DecodeIniText(std::string_view bytes, const text::CodePage& ansi);

// Sections in file order, duplicates kept (lookups take the first).
std::vector<IniSection> ParseIni(std::u16string_view text);

}  // namespace config
