// Languages and texts of the main window: the language selector, the stored choice, and the captions
// of the selected language.
#include "app/main_window.h"

#include <algorithm>

#include "core/config/texts.h"
#include "win/platform/ansi_codepage.h"
#include "win/gui/application.h"
#include "win/platform/wide_string.h"

namespace app {

using namespace gui;

void TFMain::LoadLanguages() {
    CBLang->Clear();
    FLangs = config::ReadLanguages(Ini(), platform::Ansi());
    langNameColumn_ = 0;
    for (config::TLangInfo& lang : FLangs) {
        CBLang->AddItem(platform::AnsiToWide(lang.Key), &lang);
    }
    std::string stored = options_.loadStoredLanguage ? options_.loadStoredLanguage() : std::string();
    // Selecting from code fires no change; FormCreate applies the texts next.
    CBLang->SetItemIndex(config::ChooseLanguageIndex(FLangs, stored));
}

std::string TFMain::GetCurrentLangKey() const { return config::LangKeyAt(FLangs, CBLang->ItemIndex()); }

void TFMain::SaveLanguage() {
    // Without any language there is no choice to remember; a stored one stays for the next start.
    if (FLangs.empty() || !options_.storeLanguage) return;
    options_.storeLanguage(GetCurrentLangKey());
}

void TFMain::CBLangDrawItem(TTntComboBox& control, int index, const RECT& rect, UINT) {
    if (index < 0 || index >= static_cast<int>(FLangs.size())) return;
    const config::TLangInfo& lang = FLangs[static_cast<std::size_t>(index)];
    TCanvas& canvas = control.Canvas();
    // Every item alike, white with black text: the focus rectangle alone marks the current one.
    canvas.BrushColor = control.Color();
    canvas.FillRect(rect);
    canvas.Font.Color = control.Font().Color;
    auto keyText = [](const config::TLangInfo& l) {
        return u"(" + platform::AnsiToWide(l.Key) + u")";
    };
    // The names start in one column after the widest key in the font that draws it: a long key or a wide
    // fallback face must not run into its name. Measured once per list of languages.
    if (langNameColumn_ == 0) {
        constexpr int kNameColumn = 42, kGap = 6;
        int widest = 0;
        for (const config::TLangInfo& l : FLangs) widest = std::max(widest, canvas.TextWidth(keyText(l)));
        langNameColumn_ = std::max(kNameColumn, widest + kGap);
    }
    canvas.TextOut(rect.left, rect.top, keyText(lang));
    canvas.TextOut(rect.left + langNameColumn_, rect.top, (lang.Description));
}

void TFMain::CBLangChange(TComponent*) { ApplyTexts(); }

std::u16string TFMain::Text(const std::string& langKey, const std::string& key) const {
    if (!FIniFile) return u"";
    return config::ReadText(Ini(), langKey, key, platform::Ansi());
}

void TFMain::ApplyTexts() {
    const std::string lang = GetCurrentLangKey();
    auto text = [&](const std::string& key) { return (Text(lang, key)); };
    // Only the entries' descriptions turn "\n" into line breaks.
    auto description = [&](const std::string& key) {
        return (config::ExpandLineBreaks(Text(lang, key)));
    };
    SetCaption(text("txtTitle"));
    LTitle->SetCaption(Caption());
    Application().SetTitle(Caption());
    LLanguage->SetCaption(text("txtLang"));
    LInfoTitle->SetCaption(text("txtInfo"));
    LInfoText->SetCaption(text("txtInfoLong"));
    PShowInfo->SetCaption(text("txtShow"));
    PExit->SetCaption(text("txtExit"));
    for (std::size_t i = 0; i < FListItems.size() && i < listControls_.size(); ++i) {
        const menu::TListItemInfo& item = FListItems[i];
        const ListItemControls& c = listControls_[i];
        c.titleLabel->SetCaption(text(item.TitleKey));
        c.descriptionLabel->SetCaption(description(item.DescriptionKey));
        if (c.linkLabel) c.linkLabel->SetCaption(text(item.InfoLinkTitleKey));
    }
}

}  // namespace app
