// The focus-aware panel and static text: every panel and static text of the program is one of these.
//
// Both add ShowFocusRect (draw a dotted focus rectangle over the whole control while it has the keyboard
// focus, and repaint on every gain and loss of the focus) and the hover events OnMouseEnter and
// OnMouseLeave. The hover events fire for every enter or leave notification that reaches the control,
// its own and those passed on from its child controls, after the notification has gone on to the
// parent. So moving from the control onto a child fires OnMouseLeave then OnMouseEnter, and the last
// event fired always tells whether the pointer is over the control or one of its children.
#pragma once

#include "win/gui/control.h"

namespace gui {

// What the two share: the focus rectangle and the hover events.
class FocusAwareControl : public TWinControl {
public:
    bool ShowFocusRect() const { return showFocusRect_; }
    void SetShowFocusRect(bool show) { showFocusRect_ = show; }
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    void MouseEnterNotify(TControl* source) override;
    void MouseLeaveNotify(TControl* source) override;

protected:
    void DoEnter() override;
    void DoExit() override;

    bool showFocusRect_ = false;
};

// A panel: a container with a background colour and a centred one-line caption, no bevel.
class TTntPanel : public FocusAwareControl {
public:
    void Paint(TCanvas& canvas) override;
};

// A static text: a window that shows its caption and can take the focus; sizes itself to the caption.
class TTntStaticText : public FocusAwareControl {
public:
    TTntStaticText();

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool ShowAccelChar = true;

    void Paint(TCanvas& canvas) override;

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void Changed() override;

private:
    void AdjustBounds();
    UINT DrawFlags() const;
    bool autoSize_ = true;
};

}  // namespace gui
