/*
 * Turns the bytes of a configuration file into sections and keys that can be looked up by name.
 * The bytes are decoded to UTF-16 text, the text is split into lines and gathered into sections,
 * and the finished list is moved into an index of folded names. The hash maps hold positions in
 * that list, so the list must not change once the index is built.
 */
#include "core/config/ini_parse.h"

#include "core/text/wide.h"

namespace config {

std::u16string DecodeIniText(std::string_view bytes, const text::CodePage& ansi) {
    auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (startsWith("\xFF\xFE")) {
        std::u16string out;
        out.reserve(bytes.size() / 2);
        // Stops before an odd last byte, which is dropped: five bytes, mark included, give one
        // character.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        }
        return out;
    }
    if (startsWith("\xEF\xBB\xBF")) return text::Utf8ToWide(bytes.substr(3));
    if (startsWith("\xFE\xFF")) return {};
    return ansi.ToWide(bytes);
}

std::vector<IniSection> ParseIni(std::u16string_view text) {
    std::vector<IniSection> sections;
    IniSection* current = nullptr;  // keys before the first header belong to no section
    size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        ++number;
        size_t end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        std::u16string_view raw = text.substr(pos, end - pos);
        const size_t lineStart = pos;
        pos = end;
        // CR LF is stepped over as one break; counted as two it would shift the line numbers kept
        // for sections and keys.
        if (pos < text.size()) pos += text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n' ? 2 : 1;

        std::u16string_view line = text::TrimBlanks(raw);
        if (line.empty() || line[0] == u';') continue;
        // Column of a view into this line.
        auto column = [&](std::u16string_view part) { return static_cast<int>(part.data() - text.data() - lineStart) + 1; };
        if (line[0] == u'[') {
            size_t close = line.find(u']', 1);
            // Blanks inside the brackets are no part of the name: "[ List_1 ]" is List_1.
            std::u16string_view name = text::TrimBlanks(line.substr(1, close == line.npos ? line.npos : close - 1));
            sections.push_back(IniSection{std::u16string(name), {}, number});
            // Taken anew after each push_back, since growing the vector may move the sections and
            // leave the old pointer dangling.
            current = &sections.back();
            continue;
        }
        if (!current) continue;
        size_t eq = line.find(u'=');
        if (eq == line.npos) continue;  // no key: neither listed nor read
        std::u16string_view name = text::TrimBlanks(line.substr(0, eq));
        std::u16string_view value = text::TrimBlanks(line.substr(eq + 1));
        // An empty value is placed just past the "=", measured on the untrimmed part: "Key=" gives
        // 5, "Key= x" gives 6.
        int valueColumn = value.empty() ? column(line.substr(eq + 1)) : column(value);
        current->keys.push_back(IniKey{std::u16string(name), std::u16string(value), number,
                                       name.empty() ? column(line) : column(name), valueColumn});
    }
    return sections;
}

namespace {

std::u16string Folded(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out) c = text::FoldCase(c);
    return out;
}

}  // namespace

IniIndex::IniIndex(std::vector<IniSection> sections) : sections_(std::move(sections)) {
    entries_.resize(sections_.size());
    sectionByName_.Reserve(sections_.size());
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        sectionByName_.TryEmplace(Folded(sections_[i].name), i);  // keeps the first
        const std::vector<IniKey>& keys = sections_[i].keys;
        Entry& entry = entries_[i];
        entry.keys.Reserve(keys.size());
        entry.listed = keys.size();
        for (std::size_t k = 0; k < keys.size(); ++k) {
            entry.keys.TryEmplace(Folded(keys[k].name), k);
            // The second test lets only the first empty name set the count, as k is below
            // keys.size(): the names A, empty, B give 1. Keys after it still go into the map, so
            // FindKey finds them.
            if (keys[k].name.empty() && entry.listed == keys.size()) entry.listed = k;
        }
    }
}

const IniSection* IniIndex::FindSection(std::u16string_view name) const {
    const std::size_t* index = sectionByName_.Find(Folded(name));
    return index ? &sections_[*index] : nullptr;
}

const IniKey* IniIndex::FindKey(const IniSection& section, std::u16string_view name) const {
    // The section's place is worked out from its address, so it must be an element of this index's
    // own list, as FindSection or Sections gives it; a copy would yield a meaningless position.
    const Entry& entry = entries_[static_cast<std::size_t>(&section - sections_.data())];
    const std::size_t* index = entry.keys.Find(Folded(name));
    return index ? &section.keys[*index] : nullptr;
}

std::size_t IniIndex::ListedKeys(const IniSection& section) const {
    return entries_[static_cast<std::size_t>(&section - sections_.data())].listed;
}

}  // namespace config
