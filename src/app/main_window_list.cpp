// The menu entry list of the main window: the controls of each entry, their layout from the entries'
// visibility, activation by mouse and keyboard, hover colours and F5.
#include <optional>
#include <typeinfo>

#include "app/form_parts.h"
#include "app/main_window.h"
#include "core/setup/script_assembly.h"
#include "win/gui/control_args.h"
#include "win/platform/ansi_codepage.h"

namespace app {

using namespace gui;

namespace {

constexpr int kEntryHeight = 60;
constexpr int kLinkHeight = 20;
constexpr int kEntryGap = 8;

}  // namespace

void TFMain::BuildListItems() {
    FListItems.clear();
    listControls_.clear();
    MediumScript.ClearScriptCompiled();
    int tabOrder = 2;  // 0 and 1 of the entry area belong to the language box and the information box
    // The records are read once and shared with the script assembly. Records and controls stay parallel
    // when creating the controls fails part-way (the system refuses further windows): the list keeps
    // only the records whose controls exist, the error goes on to the error box, and the later start
    // steps serve the entries built so far.
    FListItems = menu::ReadListItems(Ini(), platform::Ansi());
    std::size_t built = 0;
    try {
        for (; built < FListItems.size(); ++built) CreateEntryControls(FListItems[built], tabOrder);
    } catch (...) {
        while (FListItems.size() > built) FListItems.pop_back();
        throw;
    }
}

void TFMain::CreateEntryControls(const menu::TListItemInfo& item, int& tabOrder) {
    ListItemControls c;
    try {
        FillEntryControls(item, tabOrder, c);
    } catch (...) {
        // None of the entry's controls stay behind, newest first so that children go before parents.
        TComponent* created[] = {c.linkLabel, c.linkImage, c.linkPanel, c.descriptionLabel,
                                 c.titleLabel, c.entryImage, c.entryPanel};
        for (TComponent* control : created) {
            if (control) FreeComponent(control);
        }
        throw;
    }
    listControls_.push_back(c);
}

void TFMain::FillEntryControls(const menu::TListItemInfo& item, int& tabOrder, ListItemControls& c) {
    const int n = item.Number;
    auto onClick = [this](TComponent* s) { ListItemClick(s); };
    auto onLinkClick = [this](TComponent* s) { InfoLinkClick(s); };
    // The entry and its link are panels of the entry area alike, each a tab stop of its own; both end
    // 10 px left of the language box.
    auto entryAreaPanel = [&](int left, int height, TNotifyEvent click) {
        // Anchored right too: the panel keeps its distance from the language box, which moves left
        // when a scroll bar shows.
        return CreatePanel(this, {.at = {PListItems, {left, 0, PLanguage->Left() - left - 10, height},
                                         akLeft | akTop | akRight},
                                  .colour = PListItems->Color(), .tabOrder = tabOrder++, .tag = n,
                                  .showFocusRect = true, .onClick = std::move(click),
                                  .onKeyPress = [this](TComponent* s, char& k) { PanelKeyPress(s, k); },
                                  .onMouseEnter = [this](TComponent* s) { ItemMouseEnter(s); },
                                  .onMouseLeave = [this](TComponent* s) { ItemMouseLeave(s); }});
    };
    // The entry's texts start in the grey of an entry not under the pointer.
    const TFont listFont = PListItems->Font();
    auto greyText = [&](int height) {
        TFont font = listFont;
        font.Color = clGray;
        font.Height = height;
        return font;
    };

    c.entryPanel = entryAreaPanel(48, kEntryHeight, onClick);
    const TBitmap arrow = EntryArrowImages->GetBitmap(0);
    c.entryImage = CreateImage(this, {.at = {c.entryPanel, {1, 1, arrow.Width(), arrow.Height()}},
                                      .picture = arrow, .tag = n, .onClick = onClick});
    c.titleLabel = CreateLabel(
        this, {.at = {c.entryPanel, {c.entryImage->Left() + c.entryImage->Width() + 15, 1, 0, 0}},
               .font = greyText(-20), .caption = platform::AnsiToWide(item.TitleKey), .tag = n, .onClick = onClick});
    // The arrow sits beside the title line, 3 px below its centre (integer division toward zero).
    c.entryImage->SetTop((c.titleLabel->Height() - c.entryImage->Height()) / 2 + 3);

    const int top = c.titleLabel->Top() + c.titleLabel->Height();
    const int left = c.titleLabel->Left();
    c.descriptionLabel = CreateLabel(
        this, {.at = {c.entryPanel, {left, top, c.entryPanel->Width() - 2 - left, c.entryPanel->Height() - top - 1},
                      akLeft | akTop | akRight},
               .autoSize = false, .wordWrap = true, .font = greyText(-12), .caption = platform::AnsiToWide(item.DescriptionKey),
               .tag = n, .onClick = onClick});

    if (item.HasInfoLink()) {
        c.linkPanel = entryAreaPanel(79, kLinkHeight, onLinkClick);
        const TBitmap linkArrow = LinkArrowImages->GetBitmap(0);
        c.linkImage = CreateImage(this, {.at = {c.linkPanel, {1, 6, linkArrow.Width(), linkArrow.Height()}},
                                         .picture = linkArrow, .tag = n, .onClick = onLinkClick});
        c.linkLabel = CreateLabel(this, {.at = {c.linkPanel, {c.linkImage->Left() + c.linkImage->Width() + 5, 1, 0, 0}},
                                         .font = greyText(-12), .tag = n, .onClick = onLinkClick});
    }
}

void TFMain::UpdateListItems() {
    // A condition may open the network install dialog, whose closing lays the entries out again, or
    // wait for a program while F5 is pressed: such a pass inside a running one would run the same
    // condition again, and reopen the dialog on every close. The running pass goes on and lays out
    // every entry; the nested request adds nothing to it.
    if (layingOut_) return;
    struct LayingOut {
        bool& flag;
        explicit LayingOut(bool& f) : flag(f) { flag = true; }
        ~LayingOut() { flag = false; }
    } layingOut{layingOut_};
    // The scroll bar is decided once, for the final layout.
    ScopedDisableAlign placeOnce(*PListItems);
    int y = 0;
    for (std::size_t i = 0; i < FListItems.size() && i < listControls_.size(); ++i) {
        const ListItemControls& c = listControls_[i];
        // The script decides anew on every pass; an error here ends the pass at this entry, and this
        // entry and the later ones are hidden until the next pass rather than left where they were
        // (at start: all at the top, over the entries placed).
        bool visible = false;
        try {
            visible = IsListItemVisible(static_cast<int>(i) + 1);
        } catch (...) {
            for (std::size_t j = i; j < listControls_.size(); ++j) {
                listControls_[j].entryPanel->SetVisible(false);
                if (listControls_[j].linkPanel) listControls_[j].linkPanel->SetVisible(false);
            }
            throw;
        }
        if (visible) {
            c.entryPanel->SetTop(y);
            c.entryPanel->SetVisible(true);
            y += kEntryHeight;
            if (c.linkPanel) {
                c.linkPanel->SetTop(y);
                c.linkPanel->SetVisible(true);
                y += kLinkHeight;
            }
            y += kEntryGap;
        } else {
            c.entryPanel->SetVisible(false);
            if (c.linkPanel) c.linkPanel->SetVisible(false);
        }
    }
    const int clientHeight = PListItems->Top() + y + PBottom->Height() + 8;
    // The entry area's content is as high as the area would be in a window of that height; a window
    // that the work area keeps lower scrolls it.
    const int distanceBelow = ClientHeight() - (PListItems->Top() + PListItems->Height());
    PListItems->SetContentHeight(clientHeight - PListItems->Top() - distanceBelow);
    SetClientHeight(clientHeight);
}

void TFMain::ListItemClick(TComponent* sender) { RunScriptProc(setup::ListItemOnClickName(sender->Tag)); }

void TFMain::InfoLinkClick(TComponent* sender) { RunScriptProc(setup::InfoLinkOnClickName(sender->Tag)); }

void TFMain::PanelKeyPress(TComponent* sender, char& key) { ClickOnKey(sender, key); }

void TFMain::ColourEntryTexts(TComponent* sender, TColor color) {
    for (const ListItemControls& c : listControls_) {
        if (sender == c.entryPanel) {
            c.titleLabel->SetFontColor(color);
            c.descriptionLabel->SetFontColor(color);
            return;
        }
        if (sender == c.linkPanel) {
            c.linkLabel->SetFontColor(color);
            return;
        }
    }
}

void TFMain::ItemMouseEnter(TComponent* sender) { ColourEntryTexts(sender, clBlack); }

void TFMain::ItemMouseLeave(TComponent* sender) { ColourEntryTexts(sender, clGray); }

}  // namespace app
