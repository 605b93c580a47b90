#include "win/gui/control_args.h"

namespace gui {
namespace {

void PlaceAt(TControl* control, const Placement& at) {
    control->SetBounds(at.bounds.left, at.bounds.top, at.bounds.width, at.bounds.height);
    control->SetAnchors(at.anchors);
    control->SetParent(at.parent);
}

// Creates a control of type T owned by `owner` and puts it where `at` says.
template <class T>
T* Place(TComponent* owner, const Placement& at) {
    T* control = Create<T>(owner);
    PlaceAt(control, at);
    return control;
}

// A clickable control shows the hand cursor and is a tab stop.
void MakeClickable(TWinControl* control) {
    control->SetCursor(TCursor::crHandPoint);
    control->SetTabStop(true);
}

}  // namespace

TTntPanel* CreatePanel(TComponent* owner, const PanelArgs& args) {
    TTntPanel* panel = Place<TTntPanel>(owner, args.at);
    panel->SetColor(args.colour);
    if (args.font) panel->SetFont(*args.font);
    if (!args.caption.empty()) panel->SetCaption(args.caption);
    if (args.onClick) MakeClickable(panel);
    if (args.tabOrder >= 0) panel->SetTabOrder(args.tabOrder);
    panel->SetShowFocusRect(args.showFocusRect);
    panel->Tag = args.tag;
    panel->OnClick = args.onClick;
    panel->OnKeyPress = args.onKeyPress;
    panel->OnMouseEnter = args.onMouseEnter;
    panel->OnMouseLeave = args.onMouseLeave;
    return panel;
}

TTntStaticText* CreateStaticText(TComponent* owner, const StaticTextArgs& args) {
    TTntStaticText* text = Place<TTntStaticText>(owner, args.at);
    if (args.font) text->SetFont(*args.font);
    text->SetCaption(args.caption);
    if (args.onClick) MakeClickable(text);
    text->OnClick = args.onClick;
    return text;
}

TTntLabel* CreateLabel(TComponent* owner, const LabelArgs& args) {
    TTntLabel* label = Create<TTntLabel>(owner);
    // A label of fixed size: AutoSize goes off before the bounds apply.
    label->SetAutoSize(args.autoSize);
    PlaceAt(label, args.at);
    label->SetWordWrap(args.wordWrap);
    if (args.font) label->SetFont(*args.font);
    label->SetCaption(args.caption);
    label->Tag = args.tag;
    label->OnClick = args.onClick;
    return label;
}

TTntImage* CreateImage(TComponent* owner, const ImageArgs& args) {
    TTntImage* image = Place<TTntImage>(owner, args.at);
    image->Center = args.center;
    image->Stretch = args.stretch;
    image->AutoSize = args.autoSize;
    if (args.onClick) image->SetCursor(TCursor::crHandPoint);
    image->SetPicture(args.picture);
    image->Tag = args.tag;
    image->OnClick = args.onClick;
    return image;
}

TTntComboBox* CreateComboBox(TComponent* owner, const ComboBoxArgs& args) {
    TTntComboBox* box = Create<TTntComboBox>(owner);
    // The window is made when the box gets its parent, and measures its items then.
    box->ItemHeight = args.itemHeight;
    PlaceAt(box, args.at);
    box->SetColor(args.colour);
    if (args.font) box->SetFont(*args.font);
    if (args.tabOrder >= 0) box->SetTabOrder(args.tabOrder);
    box->OnChange = args.onChange;
    box->OnDrawItem = args.onDrawItem;
    return box;
}

}  // namespace gui
