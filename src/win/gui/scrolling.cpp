// Vertical scrolling of a container's children, and moving the focus and the view by keyboard.
//
// The children keep their bounds in content coordinates; only their windows (and the painting of
// the graphic children) are offset by the scroll position. So a layout computed for a window that
// has room for everything stays the same when the window gets less room than it asked for.

#include <algorithm>

#include "win/gui/control.h"
#include "win/gui/form.h"

namespace gui {

namespace {

// One line of the scroll bar's arrows and of the mouse wheel.
constexpr int kScrollLine = 20;
// Room kept above or below a control that is scrolled into view.
constexpr int kInViewMargin = 8;

// The layer's control behind a window of this thread, if the window is one of ours.
TWinControl* ControlOfWindow(HWND hwnd) {
    if (!hwnd || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return nullptr;
    if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&TWinControl::StaticWndProc))
        return nullptr;
    TWinControl* control = TWinControl::FromHandle(hwnd);
    if (!control || control->Handle() != hwnd) return nullptr;
    return control;
}

TWinControl* FirstScrollingDescendant(TWinControl* container) {
    for (TWinControl* c : container->TabList()) {
        if (c->VertScrollBarShown() && c->Showing()) return c;
        if (TWinControl* inner = FirstScrollingDescendant(c)) return inner;
    }
    return nullptr;
}

// The container that the wheel or a paging key scrolls: the nearest one around `from`, else the
// first one in the window.
TWinControl* ScrollTarget(TWinControl* from) {
    if (!from) return nullptr;
    if (TWinControl* s = from->ScrollingContainer()) return s;
    TControl* top = from;
    while (top->Parent()) top = top->Parent();
    return FirstScrollingDescendant(static_cast<TWinControl*>(top));
}

}  // namespace

void TWinControl::SetAutoScroll(bool autoScroll) {
    if (autoScroll == autoScroll_) return;
    autoScroll_ = autoScroll;
    UpdateScrollBar();
}

void TWinControl::SetContentHeight(int height) {
    if (height == contentHeight_) return;
    contentHeight_ = height;
    if (autoScroll_) UpdateScrollBar();
}

int TWinControl::ScrollRange() const {
    int range = contentHeight_;
    for (const TControl* c : children_) {
        if (c->visible_) range = std::max(range, c->top_ + c->height_);
    }
    return range;
}

void TWinControl::EnableAlign() {
    if (alignDisabled_ > 0) --alignDisabled_;
    if (alignDisabled_ > 0) return;
    // The scroll bar is decided while the children's windows are still held, so that a child that
    // moved and then narrowed for the bar is placed once: a round trip to the system each under Wine.
    deferringPlacement_ = true;
    if (autoScroll_) UpdateScrollBar();
    deferringPlacement_ = false;
    PlacePendingChildren();
}

bool TWinControl::ParentDefersPlacement() const {
    return parent_ && (parent_->alignDisabled_ > 0 || parent_->deferringPlacement_);
}

void TWinControl::PlacePendingChildren() {
    // Off the screen (the window before it is first shown) nothing needs repainting: showing paints all.
    const UINT redraw = hwnd_ && IsWindowVisible(hwnd_) ? 0 : SWP_NOREDRAW;
    for (TWinControl* c : tabList_) {
        if (!c->placementPending_) continue;
        c->placementPending_ = false;
        if (!c->hwnd_) continue;
        c->PlaceWindow(redraw | (c->visible_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
}

TWinControl* TWinControl::ScrollingContainer() {
    for (TControl* c = this; c; c = c->parent_) {
        if (c->IsWinControl() && static_cast<TWinControl*>(c)->vertScrollBar_) return static_cast<TWinControl*>(c);
    }
    return nullptr;
}

void TWinControl::UpdateScrollBar() {
    if (alignDisabled_ > 0 || updatingScroll_) return;
    updatingScroll_ = true;
    // Showing or hiding the bar changes the client width, and anchored children may change height
    // with it; two rounds settle it.
    for (int round = 0; round < 2; ++round) {
        bool needed = autoScroll_ && ScrollRange() > height_;
        if (needed == vertScrollBar_) break;
        int ow, oh;
        ClientSize(ow, oh);
        vertScrollBar_ = needed;
        if (hwnd_) ShowScrollBar(hwnd_, SB_VERT, needed);
        int nw, nh;
        ClientSize(nw, nh);
        if (nw != ow) AnchorChildren(nw - ow, 0);
    }
    updatingScroll_ = false;
    int range = ScrollRange();
    int maxPos = vertScrollBar_ ? std::max(0, range - height_) : 0;
    if (scrollPos_ > maxPos) {
        scrollPos_ = maxPos;
        PlaceChildWindows();
    }
    if (hwnd_ && vertScrollBar_) {
        // Told only when something changed: children come and go by the hundred.
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        GetScrollInfo(hwnd_, SB_VERT, &si);
        if (si.nMin != 0 || si.nMax != range - 1 || si.nPage != static_cast<UINT>(height_) || si.nPos != scrollPos_) {
            si.nMin = 0;
            si.nMax = range - 1;
            si.nPage = static_cast<UINT>(height_);
            si.nPos = scrollPos_;
            SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
        }
    }
}

void TWinControl::SetVertScrollPos(int pos) {
    int maxPos = vertScrollBar_ ? std::max(0, ScrollRange() - height_) : 0;
    pos = std::clamp(pos, 0, maxPos);
    if (pos == scrollPos_) return;
    scrollPos_ = pos;
    PlaceChildWindows();
    if (hwnd_ && vertScrollBar_) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_POS;
        si.nPos = scrollPos_;
        SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    }
}

void TWinControl::ScrollBy(int delta) { SetVertScrollPos(scrollPos_ + delta); }

void TWinControl::PlaceChildWindows() {
    if (!hwnd_) return;
    for (TWinControl* c : tabList_) {
        if (c->hwnd_ && !c->placementPending_)  // a held child is placed whole when the hold ends
            c->PlaceWindow(SWP_NOSIZE | SWP_NOREDRAW);
    }
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TWinControl::ScrollInView(const TControl* control) {
    // The control's top and bottom in this container's content coordinates.
    int top = 0;
    const TControl* c = control;
    for (; c && c != this; c = c->parent_) top += c->top_;
    if (c != this) return;  // not a descendant
    int bottom = top + control->height_;
    int pos = scrollPos_;
    if (bottom + kInViewMargin > pos + height_) pos = bottom + kInViewMargin - height_;
    if (top - kInViewMargin < pos) pos = top - kInViewMargin;
    SetVertScrollPos(pos);
}

void TWinControl::FocusIntoView() {
    for (TWinControl* p = parent_; p; p = p->parent_) {
        if (p->vertScrollBar_) p->ScrollInView(this);
    }
}

void TWinControl::OnVScroll(WORD request) {
    int page = std::max(kScrollLine, height_ - kScrollLine);
    switch (request) {
    case SB_LINEUP: ScrollBy(-kScrollLine); break;
    case SB_LINEDOWN: ScrollBy(kScrollLine); break;
    case SB_PAGEUP: ScrollBy(-page); break;
    case SB_PAGEDOWN: ScrollBy(page); break;
    case SB_TOP: SetVertScrollPos(0); break;
    case SB_BOTTOM: SetVertScrollPos(ScrollRange()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(hwnd_, SB_VERT, &si)) SetVertScrollPos(si.nTrackPos);
        break;
    }
    default: break;
    }
}

bool TWinControl::OnMouseWheel(short delta, POINT screen) {
    if (KeepsKey(0)) return false;  // an open drop-down list scrolls itself
    // The container under the pointer scrolls, else the one in this window, whoever got the message.
    TWinControl* under = ControlOfWindow(WindowFromPoint(screen));
    TWinControl* target = nullptr;
    if (under && under->ParentForm() == ParentForm()) target = ScrollTarget(under);
    if (!target) target = ScrollTarget(this);
    if (!target) return false;
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == WHEEL_PAGESCROLL) lines = static_cast<UINT>(std::max(1, target->height_ / kScrollLine));
    // Fine-grained wheels send parts of a notch; they add up.
    target->wheelRemainder_ += delta;
    int notches = target->wheelRemainder_ / WHEEL_DELTA;
    target->wheelRemainder_ -= notches * WHEEL_DELTA;
    target->ScrollBy(-notches * static_cast<int>(lines) * kScrollLine);
    return true;
}

bool TWinControl::ScrollKey(WORD key, TShiftState shift) {
    if ((key != VK_PRIOR && key != VK_NEXT) || (shift & (ssAlt | ssCtrl))) return false;
    TWinControl* target = ScrollTarget(this);
    if (!target) return false;
    int page = std::max(kScrollLine, target->height_ - kScrollLine);
    target->ScrollBy(key == VK_NEXT ? page : -page);
    return true;
}

bool TWinControl::FocusKey(WORD key, TShiftState shift) {
    // Arrow keys move the focus through the tab order as Tab does, on the layer's own controls; the
    // system's controls use them for themselves.
    if (IsSystemControl() || (shift & (ssAlt | ssCtrl))) return false;
    bool forward;
    switch (key) {
    case VK_DOWN:
    case VK_RIGHT: forward = true; break;
    case VK_UP:
    case VK_LEFT: forward = false; break;
    default: return false;
    }
    TTntForm* form = ParentForm();
    if (!form || form == this) return false;
    form->SelectNext(this, forward);
    return true;
}

}  // namespace gui
