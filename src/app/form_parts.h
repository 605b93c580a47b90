// The building blocks both windows share: their font, Space and Enter as a click, and the texts of a
// language as wide text at the window boundary. The controls themselves are made from the window layer's
// argument structs (win/gui/control_args.h).
#pragma once

#include <string>

#include "core/config/ini_file.h"
#include "win/gui/control.h"
#include "win/gui/graphics.h"

namespace app {

// The typeface of every text of both windows, unless a control names another.
inline constexpr char16_t kFontName[] = u"Arial Unicode MS";

gui::TFont MakeFont(int height, gui::TColor color, bool bold = false, const char16_t* name = kFontName);

// The key-press handler of every button and link: Space or Enter on a focus-aware panel or static text
// calls its click handler with it, as a mouse click would. The key is left unchanged.
void ClickOnKey(gui::TComponent* sender, char key);

// The text `textKey` of the language `langKey`, read afresh from the configuration file; empty when
// missing.
std::u16string ReadCaption(const config::TTntIniFile& ini, const std::string& langKey, const std::string& textKey);
// The same with "\n" turned into line breaks, for the texts that may span lines.
std::u16string ReadMultiLineCaption(const config::TTntIniFile& ini, const std::string& langKey,
                                  const std::string& textKey);

}  // namespace app
