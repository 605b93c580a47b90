// The building blocks both windows are made of: their font, controls placed from small argument
// structs, Space and Enter as a click, the texts of a language and wide text at the window boundary.
//
// A control's stored properties are given once, as one struct per control, instead of a chain of
// setters; the struct's defaults are the control layer's own, so a field is written only where the
// stored layout says something. The functions apply the fields in one fixed order (size and anchors,
// parent, then look, then events), which is the order the stored layouts were applied in.
#pragma once

#include <optional>
#include <string>

#include "core/config/ini_file.h"
#include "win/gui/controls.h"
#include "win/gui/enhanced_controls.h"

namespace app {

// The typeface of every text of both windows, unless a control names another.
inline constexpr wchar_t kFontName[] = L"Arial Unicode MS";

gui::TFont MakeFont(int height, gui::TColor color, bool bold = false, const wchar_t* name = kFontName);

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
};

// Creates a control of type T owned by `owner`, at `bounds` in `parent`.
template <class T>
T* Place(gui::TComponent* owner, gui::TWinControl* parent, Bounds bounds,
         gui::TAnchors anchors = gui::akLeft | gui::akTop) {
    T* control = gui::Create<T>(owner);
    control->SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
    control->SetAnchors(anchors);
    control->SetParent(parent);
    return control;
}

// A focus-aware panel. One with a click handler is a button: it shows the hand cursor and is a tab stop.
struct PanelArgs {
    gui::TWinControl* parent = nullptr;
    Bounds bounds{};
    gui::TAnchors anchors = gui::akLeft | gui::akTop;
    gui::TColor colour = gui::clBtnFace;
    std::optional<gui::TFont> font{};  // none: the parent's
    std::wstring caption{};
    int tabOrder = -1;  // -1: after the focusable siblings already there
    int tag = 0;
    bool showFocusRect = false;
    gui::TNotifyEvent onClick{};
    gui::TKeyPressEvent onKeyPress{};
    gui::TNotifyEvent onMouseEnter{};
    gui::TNotifyEvent onMouseLeave{};
};
gui::TTntPanel* CreatePanel(gui::TComponent* owner, const PanelArgs& args);

// A label; with autoSize off it keeps its bounds, else it sizes itself to its caption.
struct LabelArgs {
    gui::TWinControl* parent = nullptr;
    Bounds bounds{};
    gui::TAnchors anchors = gui::akLeft | gui::akTop;
    bool autoSize = true;
    bool wordWrap = false;
    std::optional<gui::TFont> font{};  // none: the parent's
    std::wstring caption{};
    int tag = 0;
    gui::TNotifyEvent onClick{};
};
gui::TTntLabel* CreateLabel(gui::TComponent* owner, const LabelArgs& args);

// A picture; a clickable one shows the hand cursor. autoSize sizes it to its picture.
struct ImageArgs {
    gui::TWinControl* parent = nullptr;
    Bounds bounds{};
    gui::TAnchors anchors = gui::akLeft | gui::akTop;
    gui::TBitmap picture{};
    bool center = false;
    bool stretch = false;
    bool autoSize = false;
    int tag = 0;
    gui::TNotifyEvent onClick{};
};
gui::TTntImage* CreateImage(gui::TComponent* owner, const ImageArgs& args);

// The key-press handler of every button and link: Space or Enter on a focus-aware panel or static text
// calls its click handler with it, as a mouse click would. The key is left unchanged.
void ClickOnKey(gui::TComponent* sender, char key);

// The text `textKey` of the language `langKey`, read afresh from the configuration file; empty when
// missing.
std::wstring ReadCaption(const config::TTntIniFile& ini, const std::string& langKey, const std::string& textKey);
// The same with "\n" turned into line breaks, for the texts that may span lines.
std::wstring ReadMultiLineCaption(const config::TTntIniFile& ini, const std::string& langKey,
                                  const std::string& textKey);

}  // namespace app
