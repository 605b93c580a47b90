#include "app/form_parts.h"

#include "core/config/texts.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/wide_string.h"

namespace app {

using namespace gui;

TFont MakeFont(int height, TColor color, bool bold, const wchar_t* name) {
    TFont font;
    font.Name = name;
    font.Height = height;
    font.Color = color;
    font.Bold = bold;
    return font;
}

TTntPanel* CreatePanel(TComponent* owner, const PanelArgs& args) {
    TTntPanel* panel = Place<TTntPanel>(owner, args.parent, args.bounds, args.anchors);
    panel->SetColor(args.colour);
    if (args.font) panel->SetFont(*args.font);
    if (!args.caption.empty()) panel->SetCaption(args.caption);
    if (args.onClick) {
        panel->SetCursor(TCursor::crHandPoint);
        panel->SetTabStop(true);
    }
    if (args.tabOrder >= 0) panel->SetTabOrder(args.tabOrder);
    panel->SetShowFocusRect(args.showFocusRect);
    panel->Tag = args.tag;
    panel->OnClick = args.onClick;
    panel->OnKeyPress = args.onKeyPress;
    panel->OnMouseEnter = args.onMouseEnter;
    panel->OnMouseLeave = args.onMouseLeave;
    return panel;
}

TTntLabel* CreateLabel(TComponent* owner, const LabelArgs& args) {
    TTntLabel* label = Create<TTntLabel>(owner);
    // A label of fixed size: AutoSize goes off before the bounds apply.
    label->SetAutoSize(args.autoSize);
    label->SetBounds(args.bounds.left, args.bounds.top, args.bounds.width, args.bounds.height);
    label->SetAnchors(args.anchors);
    label->SetParent(args.parent);
    label->SetWordWrap(args.wordWrap);
    if (args.font) label->SetFont(*args.font);
    label->SetCaption(args.caption);
    label->Tag = args.tag;
    label->OnClick = args.onClick;
    return label;
}

TTntImage* CreateImage(TComponent* owner, const ImageArgs& args) {
    TTntImage* image = Place<TTntImage>(owner, args.parent, args.bounds, args.anchors);
    image->Center = args.center;
    image->Stretch = args.stretch;
    image->AutoSize = args.autoSize;
    if (args.onClick) image->SetCursor(TCursor::crHandPoint);
    image->SetPicture(args.picture);
    image->Tag = args.tag;
    image->OnClick = args.onClick;
    return image;
}

void ClickOnKey(TComponent* sender, char key) {
    if (key != ' ' && key != '\r') return;
    TNotifyEvent click;
    if (auto* panel = dynamic_cast<TTntPanel*>(sender)) click = panel->OnClick;
    else if (auto* text = dynamic_cast<TTntStaticText*>(sender)) click = text->OnClick;
    if (click) click(sender);
}

std::wstring ReadCaption(const config::TTntIniFile& ini, const std::string& langKey, const std::string& textKey) {
    return platform::ToWString(config::ReadText(ini, langKey, textKey, platform::Ansi()));
}

std::wstring ReadMultiLineCaption(const config::TTntIniFile& ini, const std::string& langKey,
                                  const std::string& textKey) {
    return platform::ToWString(config::ExpandLineBreaks(config::ReadText(ini, langKey, textKey, platform::Ansi())));
}

}  // namespace app
