/*
 * Reads the numbered language records from the configuration, picks the list index for a stored
 * key, and gives the key that belongs to an index.
 */
#include "core/config/languages.h"

#include "core/text/wide.h"

namespace config {

bool LangKeysEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && text::AsciiUpper(a) == text::AsciiUpper(b);
}

std::vector<TLangInfo> ReadLanguages(const TTntIniFile& ini, const text::CodePage& ansi) {
    std::vector<TLangInfo> langs;
    for (int n = 1;; ++n) {
        std::u16string number = text::AsciiToWide(std::to_string(n));
        std::u16string keyName = u"LangKey" + number;
        // The numbering must have no gap: with LangKey1, LangKey2 and LangKey4 the list holds two
        // languages.
        if (!ini.ValueExists(u"Langs", keyName)) break;
        TLangInfo info;
        info.Key = ansi.FromWide(ini.ReadString(u"Langs", keyName));
        info.Description = ini.ReadString(u"Langs", u"LangDesc" + number);
        langs.push_back(std::move(info));
    }
    return langs;
}

int ChooseLanguageIndex(const std::vector<TLangInfo>& langs, std::string_view storedKey) {
    for (size_t i = 0; i < langs.size(); ++i) {
        if (LangKeysEqual(langs[i].Key, storedKey)) return static_cast<int>(i);
    }
    return langs.empty() ? -1 : 0;
}

std::string LangKeyAt(const std::vector<TLangInfo>& langs, int index) {
    // The -1 that ChooseLanguageIndex gives for an empty list ends here, as the empty key.
    if (index < 0 || static_cast<size_t>(index) >= langs.size()) return {};
    return langs[static_cast<size_t>(index)].Key;
}

}  // namespace config
