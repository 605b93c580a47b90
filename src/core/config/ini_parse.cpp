#include "core/config/ini_parse.h"

#include "core/text/wide.h"

namespace config {

std::u16string DecodeIniText(std::string_view bytes, const text::CodePage& ansi) {
    auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (startsWith("\xFF\xFE")) {
        std::u16string out;
        out.reserve(bytes.size() / 2);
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
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        std::u16string_view line = text::TrimBlanks(text.substr(pos, end - pos));
        pos = end;
        while (pos < text.size() && (text[pos] == u'\r' || text[pos] == u'\n')) ++pos;

        if (line.empty() || line[0] == u';') continue;
        if (line[0] == u'[') {
            size_t close = line.find(u']', 1);
            std::u16string_view name = line.substr(1, close == line.npos ? line.npos : close - 1);
            sections.push_back(IniSection{std::u16string(name), {}});
            current = &sections.back();
            continue;
        }
        if (!current) continue;
        size_t eq = line.find(u'=');
        if (eq == line.npos) continue;  // no key: neither listed nor read
        current->keys.push_back(IniKey{std::u16string(text::TrimBlanks(line.substr(0, eq))),
                                       std::u16string(text::TrimBlanks(line.substr(eq + 1)))});
    }
    return sections;
}

}  // namespace config
