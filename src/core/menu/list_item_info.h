// TListItemInfo: the text keys and script code of one menu entry, read from its section List_<n>. The
// records are read once (ReadListItems) and shared: the window builds its entries from them, the script
// assembly takes their snippets, and the checker looks at the same records.
//
// The record holds no controls. The window keeps each entry's controls (panel, labels, pictures) in a
// list of its own, parallel to the records: the controls of the record at position i belong to
// List_<i+1>, and Number is the link between the two (a control's Tag). So the record stays plain data
// that the portable script assembly and its tests can use without any window type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config/ini_file.h"
#include "core/delegate.h"
#include "core/text/codepage.h"

namespace menu {

// The strings are 8-bit text in the ANSI code page, converted as they were read.
struct TListItemInfo {
    std::string TitleKey;           // key "Title": the Texts_<lang> key of the entry's title
    std::string DescriptionKey;     // key "Description": the Texts_<lang> key of its description
    std::string OnClickCode;        // key "OnClick": body of ListItem<n>OnClick
    std::int32_t Number = 0;        // n of List_<n>, from 1
    std::string InfoLinkTitleKey;   // key "InfoLinkTitle": the link caption's key; empty: no link
    std::string InfoLinkClickCode;  // key "InfoLinkClick": body of InfoLink<n>OnClick
    std::string VisibleCode;        // key "Visible": the condition of ListItem<n>Visible; empty: always shown

    bool HasInfoLink() const { return !InfoLinkTitleKey.empty(); }
};

// The record of List_<n>; nullopt when that section does not exist (absent, or a header with no key).
std::optional<TListItemInfo> ReadListItem(const config::TTntIniFile& ini, const text::CodePage& ansi, std::int32_t n);

// The records of List_1, List_2, ... up to the first section that does not exist (an absent section,
// or a header with no key under it); a gap ends the list. onRead, when given, is called right after
// each record is read and before the next one, with the record's final place in the list.
std::vector<TListItemInfo> ReadListItems(const config::TTntIniFile& ini, const text::CodePage& ansi,
                                         const core::Delegate<void(const TListItemInfo&)>& onRead = {});

// "List_<n>", the section of entry n.
std::u16string ListItemSection(std::int32_t n);

}  // namespace menu
