// The language list of the configuration: the records read from the section "Langs", the equality of
// language keys, and the choice of the language that was stored at the last run. The registry access
// and the selector control are the window's; everything here is plain data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config/ini_file.h"
#include "core/text/codepage.h"

namespace config {

struct TLangInfo {
    std::string Key;             // LangKey<n> in the ANSI code page: suffix of "Texts_<key>", stored value
    std::u16string Description;  // LangDesc<n>; empty when missing
};

// Same length and equal byte by byte once a to z are taken as A to Z; no other byte is folded, so
// accented letters and blanks must match exactly.
bool LangKeysEqual(std::string_view a, std::string_view b);

// LangKey1, LangKey2, ... of section "Langs" up to the first that does not exist (an empty value
// exists), each with its LangDesc<n>.
std::vector<TLangInfo> ReadLanguages(const TTntIniFile& ini, const text::CodePage& ansi);

// The index to select for the stored key: the first language whose key equals it, else 0; -1 when
// the list is empty (nothing can be selected).
int ChooseLanguageIndex(const std::vector<TLangInfo>& langs, std::string_view storedKey);

// The key of the language at index; the empty key when the index selects none (no language at all),
// so that texts come from the section "Texts_" and an empty value is stored.
std::string LangKeyAt(const std::vector<TLangInfo>& langs, int index);

}  // namespace config
