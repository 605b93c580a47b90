/*
 * Turns the numbered INI sections into menu records, counting up from 1 and converting each wide
 * value to the ANSI code page.
 */
#include "core/menu/list_item_info.h"

#include "core/text/wide.h"

namespace menu {

std::u16string ListItemSection(std::int32_t n) {
    // The digits are plain ASCII and unpadded: 7 gives "List_7", not "List_07".
    return u"List_" + text::AsciiToWide(std::to_string(n));
}

std::optional<TListItemInfo> ReadListItem(const config::TTntIniFile& ini, const text::CodePage& ansi, std::int32_t n) {
    std::u16string section = ListItemSection(n);
    if (!ini.SectionExists(section)) return std::nullopt;
    auto read = [&](std::u16string_view key) { return ansi.FromWide(ini.ReadString(section, key)); };
    TListItemInfo item;
    item.TitleKey = read(u"Title");
    item.DescriptionKey = read(u"Description");
    item.OnClickCode = read(u"OnClick");
    item.InfoLinkTitleKey = read(u"InfoLinkTitle");
    item.InfoLinkClickCode = read(u"InfoLinkClick");
    item.VisibleCode = read(u"Visible");
    item.Number = n;
    return item;
}

std::vector<TListItemInfo> ReadListItems(const config::TTntIniFile& ini, const text::CodePage& ansi,
                                         const core::Delegate<void(const TListItemInfo&)>& onRead) {
    std::vector<TListItemInfo> items;
    for (std::int32_t n = 1;; ++n) {
        std::optional<TListItemInfo> item = ReadListItem(ini, ansi, n);
        // With List_1, List_2 and List_4 present, n = 3 ends the loop and List_4 is not read.
        if (!item) break;
        items.push_back(std::move(*item));
        // The reference is to the stored element, and the next push_back may reallocate, so the
        // callback must not keep it.
        if (onRead) onRead(items.back());
    }
    return items;
}

}  // namespace menu
