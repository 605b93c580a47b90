#include "core/config/ini_file.h"

#include "core/config/ini_parse.h"
#include "core/text/wide.h"

namespace config {
namespace {

std::vector<IniSection> Load(const FileSource& files, const std::u16string& path, const text::CodePage& ansi) {
    std::optional<std::string> bytes = files.ReadAll(path);
    if (!bytes) return {};
    return ParseIni(DecodeIniText(*bytes, ansi));
}

const IniSection* FindSection(const std::vector<IniSection>& sections, std::u16string_view name) {
    name = text::TrimBlanks(name);
    for (const IniSection& s : sections) {
        if (text::EqualsIgnoreCase(s.name, name)) return &s;
    }
    return nullptr;
}

}  // namespace

ShapedValue ShapeValue(std::u16string_view value) {
    ShapedValue shaped;
    value = value.substr(0, value.find(u'\0'));
    if (value.size() > 1 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0]) {
        value = value.substr(1, value.size() - 2);
        shaped.quotesRemoved = true;
    }
    shaped.cut = value.size() > kMaxValueLength;
    shaped.value = value.substr(0, kMaxValueLength);
    return shaped;
}

TTntIniFile::TTntIniFile(std::u16string fileName, const FileSource& files, const text::CodePage& ansi)
    : fileName_(std::move(fileName)), files_(files), ansi_(ansi) {}

TTntIniFile TTntIniFile::Snapshot(std::u16string fileName, const FileSource& files, const text::CodePage& ansi) {
    TTntIniFile ini(std::move(fileName), files, ansi);
    ini.snapshot_ = std::make_shared<const std::vector<IniSection>>(Load(files, ini.fileName_, ansi));
    return ini;
}

std::shared_ptr<const std::vector<IniSection>> TTntIniFile::Sections() const {
    if (snapshot_) return snapshot_;
    return std::make_shared<const std::vector<IniSection>>(Load(files_, fileName_, ansi_));
}

std::u16string TTntIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view def) const {
    std::shared_ptr<const std::vector<IniSection>> sections = Sections();
    if (const IniSection* s = FindSection(*sections, section)) {
        key = text::TrimBlanks(key);
        for (const IniKey& k : s->keys) {
            if (text::EqualsIgnoreCase(k.name, key)) return ShapeValue(k.value).value;
        }
    }
    return std::u16string(def);
}

std::vector<std::u16string> TTntIniFile::ReadSection(std::u16string_view section) const {
    std::shared_ptr<const std::vector<IniSection>> sections = Sections();
    std::vector<std::u16string> names;
    if (const IniSection* s = FindSection(*sections, section)) {
        for (const IniKey& k : s->keys) {
            if (k.name.empty()) break;
            names.push_back(k.name);
        }
    }
    return names;
}

bool TTntIniFile::SectionExists(std::u16string_view section) const {
    return !ReadSection(section).empty();
}

bool TTntIniFile::ValueExists(std::u16string_view section, std::u16string_view key) const {
    for (const std::u16string& name : ReadSection(section)) {
        if (text::EqualsIgnoreCase(name, key)) return true;
    }
    return false;
}

}  // namespace config
