// The menu entry list of the main window: the controls of each entry, their layout from the entries'
// visibility, activation by mouse and keyboard, hover colours and F5.
#include <typeinfo>

#include "app/main_window.h"
#include "core/setup/script_assembly.h"
#include "win/platform/ansi_codepage.h"

namespace app {

using namespace gui;

namespace {

constexpr int kEntryHeight = 60;
constexpr int kLinkHeight = 20;
constexpr int kEntryGap = 8;

std::wstring Wide(const std::string& ansi) {
    std::u16string w = platform::Ansi().ToWide(ansi);
    return std::wstring(w.begin(), w.end());
}

}  // namespace

void TFMain::BuildListItems() {
    FListItems.clear();
    FListControls.clear();
    int tabOrder = 2;  // 0 and 1 of the entry area belong to the language box and the information box
    FListItems = menu::ReadListItems(Ini(), platform::Ansi(), [&](const menu::TListItemInfo& item) {
        CreateEntryControls(item, tabOrder);
    });
    PSScript.ClearScriptCompiled();
}

void TFMain::CreateEntryControls(const menu::TListItemInfo& item, int& tabOrder) {
    TListItemControls c;
    const int n = item.Number;
    auto onClick = [this](TComponent* s) { ListItemClick(s); };
    auto onLinkClick = [this](TComponent* s) { InfoLinkClick(s); };

    c.EntryPanel = Create<TTntPanel>(this);
    c.EntryPanel->SetParent(PListItems);
    c.EntryPanel->SetBounds(48, 0, PLanguage->Left() - 48 - 10, kEntryHeight);
    c.EntryPanel->SetShowFocusRect(true);
    c.EntryPanel->SetCursor(TCursor::crHandPoint);
    c.EntryPanel->SetTabStop(true);
    c.EntryPanel->SetTabOrder(tabOrder++);
    c.EntryPanel->SetColor(PListItems->Color());
    c.EntryPanel->OnKeyPress = [this](TComponent* s, char& k) { PanelKeyPress(s, k); };
    c.EntryPanel->OnClick = onClick;
    c.EntryPanel->OnMouseEnter = [this](TComponent* s) { ItemMouseEnter(s); };
    c.EntryPanel->OnMouseLeave = [this](TComponent* s) { ItemMouseLeave(s); };
    c.EntryPanel->Tag = n;

    c.EntryImage = Create<TTntImage>(this);
    c.EntryImage->SetParent(c.EntryPanel);
    c.EntryImage->SetBounds(1, 1, 0, 0);
    c.EntryImage->SetPicture(ImageList1->GetBitmap(0));
    c.EntryImage->SetBounds(1, 1, c.EntryImage->Picture().Width(), c.EntryImage->Picture().Height());
    c.EntryImage->OnClick = onClick;
    c.EntryImage->Tag = n;

    c.TitleLabel = Create<TTntLabel>(this);
    c.TitleLabel->SetCaption(Wide(item.TitleKey));
    c.TitleLabel->SetBounds(c.EntryImage->Left() + c.EntryImage->Width() + 15, 1, 0, 0);
    c.TitleLabel->SetParent(c.EntryPanel);
    c.TitleLabel->SetAutoSize(true);
    c.TitleLabel->SetFontColor(clGray);
    c.TitleLabel->SetFontHeight(-20);
    c.TitleLabel->SetWordWrap(false);
    c.TitleLabel->Tag = n;
    c.TitleLabel->OnClick = onClick;

    // The arrow sits beside the title line, 3 px below its centre (integer division toward zero).
    c.EntryImage->SetTop((c.TitleLabel->Height() - c.EntryImage->Height()) / 2 + 3);

    c.DescriptionLabel = Create<TTntLabel>(this);
    c.DescriptionLabel->SetCaption(Wide(item.DescriptionKey));
    c.DescriptionLabel->SetAutoSize(false);
    int top = c.TitleLabel->Top() + c.TitleLabel->Height();
    int left = c.TitleLabel->Left();
    c.DescriptionLabel->SetBounds(left, top, c.EntryPanel->Width() - 2 - left, c.EntryPanel->Height() - top - 1);
    c.DescriptionLabel->SetParent(c.EntryPanel);
    c.DescriptionLabel->OnClick = onClick;
    c.DescriptionLabel->SetFontColor(clGray);
    c.DescriptionLabel->SetFontHeight(-12);
    c.DescriptionLabel->Tag = n;
    c.DescriptionLabel->SetWordWrap(true);

    if (item.HasInfoLink()) {
        c.LinkPanel = Create<TTntPanel>(this);
        c.LinkPanel->SetParent(PListItems);
        c.LinkPanel->SetBounds(79, 0, PLanguage->Left() - 79 - 10, kLinkHeight);
        c.LinkPanel->SetShowFocusRect(true);
        c.LinkPanel->SetCursor(TCursor::crHandPoint);
        c.LinkPanel->SetTabStop(true);
        c.LinkPanel->SetTabOrder(tabOrder++);
        c.LinkPanel->SetColor(PListItems->Color());
        c.LinkPanel->OnKeyPress = [this](TComponent* s, char& k) { PanelKeyPress(s, k); };
        c.LinkPanel->OnClick = onLinkClick;
        c.LinkPanel->OnMouseEnter = [this](TComponent* s) { ItemMouseEnter(s); };
        c.LinkPanel->OnMouseLeave = [this](TComponent* s) { ItemMouseLeave(s); };
        c.LinkPanel->Tag = n;

        c.LinkImage = Create<TTntImage>(this);
        c.LinkImage->SetParent(c.LinkPanel);
        c.LinkImage->SetPicture(ImageList2->GetBitmap(0));
        c.LinkImage->SetBounds(1, 6, c.LinkImage->Picture().Width(), c.LinkImage->Picture().Height());
        c.LinkImage->OnClick = onLinkClick;
        c.LinkImage->Tag = n;

        c.LinkLabel = Create<TTntLabel>(this);
        c.LinkLabel->SetBounds(c.LinkImage->Left() + c.LinkImage->Width() + 5, 1, 0, 0);
        c.LinkLabel->SetParent(c.LinkPanel);
        c.LinkLabel->SetAutoSize(true);
        c.LinkLabel->SetFontColor(clGray);
        c.LinkLabel->SetFontHeight(-12);
        c.LinkLabel->SetWordWrap(false);
        c.LinkLabel->Tag = n;
        c.LinkLabel->OnClick = onLinkClick;
    }
    FListControls.push_back(c);
}

void TFMain::UpdateListItems() {
    int y = 0;
    for (std::size_t i = 0; i < FListItems.size() && i < FListControls.size(); ++i) {
        const TListItemControls& c = FListControls[i];
        // The script decides anew on every pass; an error here ends the pass at this entry.
        if (IsListItemVisible(static_cast<int>(i) + 1)) {
            c.EntryPanel->SetTop(y);
            c.EntryPanel->SetVisible(true);
            y += kEntryHeight;
            if (c.LinkPanel) {
                c.LinkPanel->SetTop(y);
                c.LinkPanel->SetVisible(true);
                y += kLinkHeight;
            }
            y += kEntryGap;
        } else {
            c.EntryPanel->SetVisible(false);
            if (c.LinkPanel) c.LinkPanel->SetVisible(false);
        }
    }
    SetClientHeight(PListItems->Top() + y + PBottom->Height() + 8);
}

void TFMain::ListItemClick(TComponent* sender) { RunScriptProc(setup::ListItemOnClickName(sender->Tag)); }

void TFMain::InfoLinkClick(TComponent* sender) { RunScriptProc(setup::InfoLinkOnClickName(sender->Tag)); }

void TFMain::PanelKeyPress(TComponent* sender, char& key) {
    if (key != ' ' && key != '\r') return;
    auto* panel = dynamic_cast<TTntPanel*>(sender);
    if (panel && panel->OnClick) panel->OnClick(panel);
}

namespace {

void ColourLabels(TComponent* sender, TColor color) {
    auto& panel = dynamic_cast<TTntPanel&>(*sender);  // attached to focus-aware panels only
    for (TControl* child : panel.Controls()) {
        if (auto* label = dynamic_cast<TTntLabel*>(child)) label->SetFontColor(color);
    }
}

}  // namespace

void TFMain::ItemMouseEnter(TComponent* sender) { ColourLabels(sender, clBlack); }

void TFMain::ItemMouseLeave(TComponent* sender) { ColourLabels(sender, clGray); }

}  // namespace app
