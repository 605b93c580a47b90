/*
 * Fills in fonts, passes Space and Enter on to a control's click handler, and reads captions from
 * the configuration through the ANSI code page.
 */
#include "app/form_parts.h"

#include "core/config/texts.h"
#include "win/gui/enhanced_controls.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/wide_string.h"

namespace app {

using namespace gui;

TFont MakeFont(int height, TColor color, bool bold, const char16_t* name) {
    TFont font;
    font.Name = name;
    font.Height = height;
    font.Color = color;
    font.Bold = bold;
    return font;
}

// The cast to TControl is unchecked, so hook this only to controls; one without a click handler
// ignores the key.
void ClickOnKey(TComponent* sender, char key) {
    if (key != ' ' && key != '\r') return;
    // Key presses come from windowed controls only: the sender is the control itself.
    const TNotifyEvent& click = static_cast<TControl*>(sender)->OnClick;
    if (click) click(sender);
}

std::u16string ReadCaption(const config::TTntIniFile& ini, const std::string& langKey, const std::string& textKey) {
    return (config::ReadText(ini, langKey, textKey, platform::Ansi()));
}

std::u16string ReadMultiLineCaption(const config::TTntIniFile& ini, const std::string& langKey,
                                  const std::string& textKey) {
    // Only the returned text gets the line breaks: ReadCaption on the same key still gives it
    // unexpanded.
    return (config::ExpandLineBreaks(config::ReadText(ini, langKey, textKey, platform::Ansi())));
}

}  // namespace app
