// What the main window tells screen readers: each entry is a push button named by its title and
// described by its description, each information link a link named by its text, the two buttons
// push buttons named by their captions (the information button described by the information text),
// and the language box a combo box named by its label, whose value is the language as the box shows it.
#include "app/main_window.h"
#include "win/platform/ansi_codepage.h"

namespace app {

using namespace gui;

void TFMain::DescribeForScreenReaders() {
    PShowInfo->Accessible.role = AccessibleRole::PushButton;
    PShowInfo->Accessible.descriptionFrom = LInfoText;  // what the button is about, shown above it
    PExit->Accessible.role = AccessibleRole::PushButton;
    CBLang->Accessible.role = AccessibleRole::ComboBox;
    CBLang->Accessible.nameFrom = LLanguage;
    CBLang->Accessible.value = [this]() -> std::u16string {
        const int index = CBLang->ItemIndex();
        if (index < 0 || index >= static_cast<int>(FLangs.size())) return u"";
        const config::TLangInfo& lang = FLangs[static_cast<std::size_t>(index)];
        const std::u16string key = platform::Ansi().ToWide(lang.Key);
        return u"(" + std::u16string(key.begin(), key.end()) + u") " +
               std::u16string(lang.Description.begin(), lang.Description.end());
    };
    for (const ListItemControls& c : listControls_) {
        if (c.entryPanel) {
            c.entryPanel->Accessible.role = AccessibleRole::PushButton;
            c.entryPanel->Accessible.nameFrom = c.titleLabel;
            c.entryPanel->Accessible.descriptionFrom = c.descriptionLabel;
        }
        if (c.linkPanel) {
            c.linkPanel->Accessible.role = AccessibleRole::Link;
            c.linkPanel->Accessible.nameFrom = c.linkLabel;
        }
    }
}

}  // namespace app
