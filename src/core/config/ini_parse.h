// The parsed form of a configuration file, which TTntIniFile keeps for as long as the file is unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/hash_map.h"
#include "core/text/codepage.h"

namespace config {

// Positions count from 1, lines as the reader breaks them, columns in UTF-16 units of the line.
struct IniKey {
    std::u16string name;
    std::u16string value;
    int line = 0;
    int nameColumn = 0;   // where the name starts
    int valueColumn = 0;  // where the value as held starts (after the blanks that follow "=")
};

struct IniSection {
    std::u16string name;
    std::vector<IniKey> keys;
    int line = 0;  // of the header
};

// The file's bytes as text, by its byte-order mark (see ini_file.h).
std::u16string DecodeIniText(std::string_view bytes, const text::CodePage& ansi);

// Sections in file order, duplicates kept (lookups take the first). Section names are trimmed inside
// their brackets.
std::vector<IniSection> ParseIni(std::u16string_view text);

// The sections with an index by folded name, so that a lookup costs the same whatever the file's size;
// the first of equal section names and the first of equal key names in a section count.
class IniIndex {
public:
    IniIndex() = default;
    explicit IniIndex(std::vector<IniSection> sections);

    // The first section of that name (matched without regard to case), or null.
    const IniSection* FindSection(std::u16string_view name) const;
    // The first key of that name in the section, or null.
    const IniKey* FindKey(const IniSection& section, std::u16string_view name) const;
    // How many keys the profile functions list for the section: those before the first empty name.
    std::size_t ListedKeys(const IniSection& section) const;
    // Every section in file order, duplicates kept.
    const std::vector<IniSection>& Sections() const { return sections_; }
    // The position of a key among the section's keys.
    std::size_t Position(const IniSection& section, const IniKey& key) const { return &key - section.keys.data(); }

private:
    struct Entry {
        core::HashMap<std::u16string, std::size_t> keys;  // folded name -> first position
        std::size_t listed = 0;
    };
    std::vector<IniSection> sections_;
    std::vector<Entry> entries_;                                     // parallel to sections_
    core::HashMap<std::u16string, std::size_t> sectionByName_;  // folded name -> first position
};

}  // namespace config
