// What the main window tells screen readers: each entry is a push button named by its title and
// described by its description, each information link a link named by its text, the two buttons
// push buttons named by their captions (the information button described by the information text),
// and the language box a combo box named by its label, whose value is the language as the box shows it.
#include "app/main_window.h"
#include "win/platform/ansi_codepage.h"

namespace app {

using namespace gui;

void TFMain::DescribeForScreenReaders() {
    PShowInfo->Accessible.Role = TAccRole::PushButton;
    PShowInfo->Accessible.DescriptionFrom = LInfoText;  // what the button is about, shown above it
    PExit->Accessible.Role = TAccRole::PushButton;
    CBLang->Accessible.Role = TAccRole::ComboBox;
    CBLang->Accessible.NameFrom = LLanguage;
    CBLang->Accessible.Value = [this]() -> std::wstring {
        const int index = CBLang->ItemIndex();
        if (index < 0 || index >= static_cast<int>(FLangs.size())) return L"";
        const config::TLangInfo& lang = FLangs[static_cast<std::size_t>(index)];
        const std::u16string key = platform::Ansi().ToWide(lang.Key);
        return L"(" + std::wstring(key.begin(), key.end()) + L") " +
               std::wstring(lang.Description.begin(), lang.Description.end());
    };
    for (const TListItemControls& c : FListControls) {
        if (c.EntryPanel) {
            c.EntryPanel->Accessible.Role = TAccRole::PushButton;
            c.EntryPanel->Accessible.NameFrom = c.TitleLabel;
            c.EntryPanel->Accessible.DescriptionFrom = c.DescriptionLabel;
        }
        if (c.LinkPanel) {
            c.LinkPanel->Accessible.Role = TAccRole::Link;
            c.LinkPanel->Accessible.NameFrom = c.LinkLabel;
        }
    }
}

}  // namespace app
