// The focus-aware panel and static text.
#include "win/gui/enhanced_controls.h"

#include "win/gui/application.h"

namespace gui {

// ---- FocusAwareControl ----

void FocusAwareControl::DoEnter() {
    // Focus changes the look only through the rectangle, so without it no repaint is requested.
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
    const RECT r{0, 0, width_, height_};
    if (!caption_.empty()) canvas.DrawText(r, caption_, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
    // Drawn last, so that it lies over the caption.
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

// While auto-sizing is on, the caption's extent replaces any width and height set earlier; the
// left and top stay. An empty caption is measured as a space to keep one line's height.
void TTntStaticText::AdjustBounds() {
    if (!autoSize_) return;
    SIZE size = MeasureText(Font(), caption_.empty() ? u" " : caption_, DrawFlags());
    SetBounds(left_, top_, size.cx, size.cy);
}

// Used for measuring and painting alike, so the text fits the measured bounds. There is no word
// break flag: long lines do not wrap.
UINT TTntStaticText::DrawFlags() const { return DT_LEFT | DT_TOP | DT_EXPANDTABS | (ShowAccelChar ? 0u : DT_NOPREFIX); }

void TTntStaticText::Paint(TCanvas& canvas) { canvas.DrawText({0, 0, width_, height_}, caption_, DrawFlags()); }

LRESULT TTntStaticText::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The base class must finish WM_PAINT first, or its painting would cover the rectangle. Its
    // result is returned unchanged.
    LRESULT r = TWinControl::WndProc(msg, wp, lp);
    if (msg == WM_PAINT && showFocusRect_ && Focused()) {
        // Drawn on the window after its own painting; the DC goes back whatever happens.
        WindowDC dc(Handle());
        if (dc.Get()) {
            RECT rect;
            // The rectangle is drawn straight on the window's DC, so it takes the real client size
            // and not width_ and height_, which Paint uses.
            GetClientRect(Handle(), &rect);
            DrawFocusRect(dc.Get(), &rect);
        }
    }
    return r;
}

}  // namespace gui
