// The focus-aware panel and static text.
#include "win/gui/enhanced_controls.h"

#include "win/gui/application.h"

namespace gui {

// ---- FocusAwareControl ----

void FocusAwareControl::DoEnter() {
    if (showFocusRect_) Invalidate();
}

void FocusAwareControl::DoExit() {
    if (showFocusRect_) Invalidate();
}

void FocusAwareControl::MouseEnterNotify(TControl* source) {
    TWinControl::MouseEnterNotify(source);
    if (OnMouseEnter) Application().SafeCall([&] { OnMouseEnter(this); });
}

void FocusAwareControl::MouseLeaveNotify(TControl* source) {
    TWinControl::MouseLeaveNotify(source);
    if (OnMouseLeave) Application().SafeCall([&] { OnMouseLeave(this); });
}

// ---- TTntPanel ----

void TTntPanel::Paint(TCanvas& canvas) {
    HDC dc = canvas.Handle();
    RECT r{0, 0, width_, height_};
    if (!caption_.empty()) {
        ScopedSelect font(dc, CaptionFont());
        SetTextColor(dc, ColorToRGB(Font().Color));
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
    }
    if (showFocusRect_ && Focused()) canvas.DrawFocusRect(r);
}

// ---- TTntStaticText ----

TTntStaticText::TTntStaticText() { parentColor_ = true; }

void TTntStaticText::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    Changed();
}

void TTntStaticText::Changed() {
    AdjustBounds();
    Invalidate();
}

void TTntStaticText::AdjustBounds() {
    if (!autoSize_) return;
    std::wstring text = caption_.empty() ? L" " : caption_;
    WindowDC screen(nullptr);
    ScopedSelect font(screen.Get(), FontHandle(Font(), text));
    RECT r{0, 0, 0, 0};
    DrawTextW(screen.Get(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_EXPANDTABS | (ShowAccelChar ? 0u : DT_NOPREFIX));
    SetBounds(left_, top_, r.right, r.bottom);
}

void TTntStaticText::Paint(TCanvas& canvas) {
    HDC dc = canvas.Handle();
    ScopedSelect font(dc, CaptionFont());
    SetTextColor(dc, ColorToRGB(Font().Color));
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, width_, height_};
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r,
              DT_LEFT | DT_TOP | DT_EXPANDTABS | (ShowAccelChar ? 0u : DT_NOPREFIX));
}

LRESULT TTntStaticText::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = TWinControl::WndProc(msg, wp, lp);
    if (msg == WM_PAINT && showFocusRect_ && Focused()) {
        // Drawn on the window after its own painting; the DC goes back whatever happens.
        WindowDC dc(Handle());
        if (dc.Get()) {
            RECT rect{0, 0, width_, height_};
            DrawFocusRect(dc.Get(), &rect);
        }
    }
    return r;
}

}  // namespace gui
