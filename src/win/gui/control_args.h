// Controls made from small argument structs: one struct per kind of control, its fields the control's
// stored properties, and one function that creates the control from it.
//
// A control's stored properties are given once, as one struct per control, instead of a chain of
// setters; the struct's defaults are the layer's own, so a field is written only where a layout says
// something. Where a control goes (parent, bounds, anchors) is one field of every struct, a Placement.
// The functions apply the fields in one fixed order (size and anchors, parent, then look, then events),
// which is the order the stored layouts were applied in.
#pragma once

#include <optional>
#include <string>

#include "win/gui/controls.h"
#include "win/gui/enhanced_controls.h"

namespace gui {

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
};

// Where a control goes: its parent, its bounds in the parent's client area, the sides it keeps its
// distance to when the parent is resized.
struct Placement {
    TWinControl* parent = nullptr;
    Bounds bounds{};
    TAnchors anchors = akLeft | akTop;
};

// A focus-aware panel. One with a click handler is a button: it shows the hand cursor and is a tab stop.
struct PanelArgs {
    Placement at{};
    TColor colour = clBtnFace;
    std::optional<TFont> font{};  // none: the parent's
    std::u16string caption{};
    int tabOrder = -1;  // -1: after the focusable siblings already there
    int tag = 0;
    bool showFocusRect = false;
    TNotifyEvent onClick{};
    TKeyPressEvent onKeyPress{};
    TNotifyEvent onMouseEnter{};
    TNotifyEvent onMouseLeave{};
};
TTntPanel* CreatePanel(TComponent* owner, const PanelArgs& args);

// A focus-aware static text, sized to its caption. One with a click handler is a link: it shows the hand
// cursor and is a tab stop.
struct StaticTextArgs {
    Placement at{};
    std::optional<TFont> font{};  // none: the parent's
    std::u16string caption{};
    TNotifyEvent onClick{};
};
TTntStaticText* CreateStaticText(TComponent* owner, const StaticTextArgs& args);

// A label; with autoSize off it keeps its bounds, else it sizes itself to its caption.
struct LabelArgs {
    Placement at{};
    bool autoSize = true;
    bool wordWrap = false;
    std::optional<TFont> font{};  // none: the parent's
    std::u16string caption{};
    int tag = 0;
    TNotifyEvent onClick{};
};
TTntLabel* CreateLabel(TComponent* owner, const LabelArgs& args);

// A picture; a clickable one shows the hand cursor. autoSize sizes it to its picture.
struct ImageArgs {
    Placement at{};
    TBitmap picture{};
    bool center = false;
    bool stretch = false;
    bool autoSize = false;
    int tag = 0;
    TNotifyEvent onClick{};
};
TTntImage* CreateImage(TComponent* owner, const ImageArgs& args);

// An owner-drawn drop-down list; its items are added afterwards.
struct ComboBoxArgs {
    Placement at{};
    int itemHeight = 18;
    TColor colour = clWindow;
    std::optional<TFont> font{};  // none: the parent's
    int tabOrder = -1;  // -1: after the focusable siblings already there
    TNotifyEvent onChange{};
    TTntComboBox::TDrawItemEvent onDrawItem{};
};
TTntComboBox* CreateComboBox(TComponent* owner, const ComboBoxArgs& args);

}  // namespace gui
