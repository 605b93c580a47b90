// The entries of the menu as the List_n sections give them.
#include "core/menu/list_item_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/config/file_source.h"

namespace {

TEST(ReadListItems, ReadsEveryKeyInSectionOrderUpToTheFirstMissingSection) {
    config::MemoryFileSource files;
    // Section 2 stands before section 1 to show that the numbers and not the file give the order.
    // There is no List_3, so reading ends there and List_4 is left out.
    files.Set(u"S.ini",
              "[List_2]\r\nTitle=t2\r\n[list_1]\r\ntitle=txtCatalog\r\nDescription=txtCatalogDesc\r\nOnClick=a;\r\n"
              "InfoLinkTitle=txtMore\r\nInfoLinkClick=b;\r\nVisible=c\r\n[List_4]\r\nTitle=t4\r\n");
    config::TTntIniFile ini(u"S.ini", files, text::Windows1252());
    std::vector<std::int32_t> seen;
    // The callback gets each entry as well as the returned list, in the same order, so seen ends
    // as 1, 2.
    auto items = menu::ReadListItems(ini, text::Windows1252(), [&](const menu::TListItemInfo& item) {
        seen.push_back(item.Number);
    });
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(items[0].TitleKey, "txtCatalog");
    EXPECT_EQ(items[0].DescriptionKey, "txtCatalogDesc");
    EXPECT_EQ(items[0].OnClickCode, "a;");
    EXPECT_EQ(items[0].InfoLinkTitleKey, "txtMore");
    EXPECT_EQ(items[0].InfoLinkClickCode, "b;");
    EXPECT_EQ(items[0].VisibleCode, "c");
    EXPECT_EQ(items[0].Number, 1);
    EXPECT_TRUE(items[0].HasInfoLink());
    EXPECT_EQ(items[1].TitleKey, "t2");
    // A key that is missing from its section leaves its field empty and does not end the reading.
    EXPECT_EQ(items[1].OnClickCode, "");
    EXPECT_EQ(items[1].VisibleCode, "");
    EXPECT_EQ(items[1].Number, 2);
    EXPECT_FALSE(items[1].HasInfoLink());
}

TEST(ReadListItems, NoFileOrNoListOneGivesNoEntries) {
    config::MemoryFileSource files;
    config::TTntIniFile missing(u"S.ini", files, text::Windows1252());
    EXPECT_TRUE(menu::ReadListItems(missing, text::Windows1252()).empty());
    files.Set(u"S.ini", "[List_2]\r\nTitle=t\r\n");
    // The same reader now finds a file, but without List_1 the reading ends at once and List_2 is
    // not reached.
    EXPECT_TRUE(menu::ReadListItems(missing, text::Windows1252()).empty());
}

}  // namespace
