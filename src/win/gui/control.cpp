// Components, controls and the one window procedure of the layer.
#include "win/gui/control.h"

#include <windowsx.h>

#include <algorithm>

#include "core/error.h"
#include "win/gui/application.h"
#include "win/gui/form.h"
#include "win/gui/pointer_map.h"
#include "win/gui/screen_cursor.h"
#include "win/platform/wide_string.h"

namespace gui {

namespace {

// The layer's controls by window, kept here rather than in each window's user data: setting that costs
// a round trip to the system per window under Wine, hundreds of them for a long entry list. One thread.
PointerMap<HWND, TWinControl>& ControlsByHandle() {
    static PointerMap<HWND, TWinControl> controls;
    return controls;
}

const wchar_t kControlClass[] = L"SetupShellControl";

// Runs its body once per process. CreateHandle calls it when CreateParams has left the class name
// empty, and a class that already exists counts as registered.
void RegisterControlClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // A double click arrives as one message of its own, so that it makes one click, not two.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &TWinControl::StaticWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kControlClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw core::Error("The control window class could not be registered.");
    registered = true;
}

// Ids count up from 100 and are not handed out twice, so ChildById can tell siblings apart when
// the system names a child by its id.
int NextControlId() {
    static int next = 100;
    return next++;
}

// GetKeyState returns a negative number while a key is down, and gives the state that belongs to
// the message being handled, not the state of the keyboard at this instant.
TShiftState CurrentShiftState() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

}  // namespace

// These are shared system cursors, so callers must not destroy the handle. Every value without a
// case of its own, crDefault included, gives the arrow.
HCURSOR CursorHandle(TCursor cursor) {
    switch (cursor) {
    case TCursor::crHandPoint: return LoadCursorW(nullptr, IDC_HAND);
    case TCursor::crHourGlass: return LoadCursorW(nullptr, IDC_WAIT);
    default: return LoadCursorW(nullptr, IDC_ARROW);
    }
}

// ---- Window quota for tests ----

namespace {
int windowsLeft = -1;  // negative: no limit
int windowsCreated = 0;

// With a limit of 2, two calls succeed and bring windowsLeft to 0; the third is refused and
// CreateHandle throws. The counter counts permitted attempts: it goes up before the system has
// been asked for the window.
bool WindowAllowed() {
    if (windowsLeft == 0) return false;
    if (windowsLeft > 0) --windowsLeft;
    ++windowsCreated;
    return true;
}
}  // namespace

void RefuseWindowsAfter(int count) { windowsLeft = count; }
int WindowsCreated() { return windowsCreated; }

// ---- TComponent ----

TComponent::~TComponent() { DestroyComponents(); }

// The list owns the component from here on; it dies through FreeComponent or together with its
// owner.
void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
    component->owner_ = this;
    components_.push_back(std::move(component));
}

// Takes the component out of the list before destroying it, so a destructor that reaches back to
// the owner finds the list whole and without the dying entry. A component that is not in the list
// is left alone.
void TComponent::FreeComponent(TComponent* component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const std::unique_ptr<TComponent>& c) { return c.get() == component; });
    if (it == components_.end()) return;
    std::unique_ptr<TComponent> doomed = std::move(*it);
    components_.erase(it);
    doomed.reset();
}

// Destroys in reverse order of insertion. The list is looked at afresh on each pass rather than
// iterated, because a destructor may itself free other components of this owner.
void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        std::unique_ptr<TComponent> last = std::move(components_.back());
        components_.pop_back();
        last.reset();
    }
}

// ---- TControl ----

TControl::~TControl() {
    // The application must forget the control first, or a later mouse move would notify a dead
    // one. The rest needs parent_ still set: Invalidate finds the window through it. A parent that
    // died earlier has set parent_ to null, and nothing is left to undo.
    Application().ControlDestroyed(this);
    if (parent_) {
        ForgetAccessibleSource(*parent_, this);
        Invalidate();
        parent_->RemoveChild(this);
    }
}

// Invalidates twice: once under the old parent, to clear the place that is left, and once under
// the new one. A control that follows its parent's font now takes it from another chain, hence
// FontChanged.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        Invalidate();
        parent_->RemoveChild(this);
    }
    parent_ = parent;
    if (parent_) parent_->AddChild(this);
    if (parentFont_) FontChanged();
    Invalidate();
}

// Climbs to the topmost ancestor; the result is null while that is not a form, as for a control
// whose parent chain is not yet attached to one. A form returns itself.
TTntForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    return c->IsForm() ? static_cast<TTntForm*>(const_cast<TControl*>(c)) : nullptr;
}

// The first Invalidate marks the old rectangle and the second the new one, so the fields must
// change between them.
void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
    LayoutChanged();
}

// From content to window coordinates: a control at top 300 in a parent scrolled by 120 lies at
// 180. ControlAtPos adds the same amount to go the other way.
int TControl::WindowTop() const { return parent_ ? top_ - parent_->scrollPos_ : top_; }

// Converts each edge by itself instead of the size, so a control that ends at 101 and a neighbour
// that begins at 101 meet on the same pixel, however the conversion rounds. The result is relative
// to the parent's window; without a parent the numbers are taken as they are. The height is a
// parameter because a window's may differ from height_.
RECT TControl::ScreenBounds(int height) const {
    const int top = WindowTop();
    if (!parent_) return {left_, top, left_ + width_, top + height};
    return {ToScreen(left_), ToScreen(top), ToScreen(left_ + width_), ToScreen(top + height)};
}

void TControl::LayoutChanged() {
    if (parent_ && parent_->autoScroll_) parent_->UpdateScrollBar();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    if (!visible) Invalidate();
    visible_ = visible;
    // Goes through SetMouseControl rather than just clearing the pointer, so the control still
    // gets its leave notification.
    if (Application().MouseControl() == this && !visible) Application().SetMouseControl(nullptr);
    Invalidate();
    LayoutChanged();
}

// Tests the visible_ flags of the control and of all its ancestors, not the state of any window: a
// control can be showing before its window exists.
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
    }
    return true;
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Invalidate();
}

void TControl::SetCaption(const std::u16string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed();
    AccessibleSourceChanged(*this);
}

// While parentFont_ is set the answer comes from the nearest ancestor that has a font of its own,
// or from the topmost control; the control's own font_ is then ignored.
const TFont& TControl::Font() const {
    if (parentFont_ && parent_) return parent_->Font();
    return font_;
}

HFONT TControl::CaptionFont() const { return FontHandle(Font(), caption_); }

// Setting a font cuts the tie to the parent: later changes of the parent's font pass this control
// by.
void TControl::SetFont(const TFont& font) {
    font_ = font;
    parentFont_ = false;
    FontChanged();
}

// Starts from the font in effect, which may be the parent's. Changing just the name therefore
// keeps the parent's height, colour and style as they are now, but the control stops following the
// parent, as SetFont clears parentFont_. The three setters below work the same way.
void TControl::SetFontName(const std::u16string& name) {
    TFont f = Font();
    f.Name = name;
    SetFont(f);
}

void TControl::SetFontHeight(int height) {
    TFont f = Font();
    f.Height = height;
    SetFont(f);
}

void TControl::SetFontColor(TColor color) {
    TFont f = Font();
    f.Color = color;
    SetFont(f);
}

void TControl::SetFontStyle(bool bold, bool italic, bool underline) {
    TFont f = Font();
    f.Bold = bold;
    f.Italic = italic;
    f.Underline = underline;
    SetFont(f);
}

// Resolved like Font: up the chain for as long as parentColor_ is set.
TColor TControl::Color() const {
    if (parentColor_ && parent_) return parent_->Color();
    return color_;
}

void TControl::SetColor(TColor color) {
    color_ = color;
    parentColor_ = false;
    Invalidate();
}

// What the handler throws ends in the error box, so callers can go on after Click as if it had
// succeeded.
void TControl::Click() {
    if (OnClick) Application().SafeCall([&] { OnClick(this); });
}

// A window that is not on the screen has nothing to repaint, and showing it paints it whole; asking the
// system anyway costs a round trip per call under Wine, hundreds of them while a long list is built.
void TControl::Invalidate() {
    if (!parent_ || !parent_->hwnd_ || !IsWindowVisible(parent_->hwnd_)) return;
    RECT r = ScreenBounds(height_);
    InvalidateRect(parent_->hwnd_, &r, FALSE);
}

// Passes the notice up with the source unchanged, so an ancestor that reacts to it can tell which
// control was entered.
void TControl::MouseEnterNotify(TControl* source) {
    if (parent_) parent_->MouseEnterNotify(source);
}

void TControl::MouseLeaveNotify(TControl* source) {
    if (parent_) parent_->MouseLeaveNotify(source);
}

void TControl::FontChanged() { Changed(); }

void TControl::ParentFontChanged() {
    if (parentFont_) FontChanged();
}

// ---- TWinControl ----

TWinControl::TWinControl() : id_(NextControlId()) {}

// The order matters. The accessible object is cut off first, while the control is whole. Owned
// components go next and take themselves out of children_. Children still listed belong to another
// owner, so they are only detached; otherwise their destructors would call RemoveChild on a dead
// parent. The window goes last.
TWinControl::~TWinControl() {
    DisconnectAccessible(*this);
    DestroyComponents();
    if (TTntForm* form = ParentForm(); form && form != this && form->ActiveControl() == this)
        form->SetActiveControl(nullptr);
    for (TControl* child : children_) child->parent_ = nullptr;
    children_.clear();
    tabList_.clear();
    DestroyHandle();
}

// The order of adding is the drawing order, so later children lie on top. Controls with windows
// also enter tabList_, whose order is the tab order; CreateHandle and the two child lookups use
// that list too.
void TWinControl::AddChild(TControl* child) {
    children_.push_back(child);
    if (child->IsWinControl()) tabList_.push_back(static_cast<TWinControl*>(child));
    if (autoScroll_) UpdateScrollBar();
}

void TWinControl::RemoveChild(TControl* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), child), tabList_.end());
    // A control removed between press and release must not be clicked through a stale pointer by
    // the release.
    if (pressed_ == child) pressed_ = nullptr;
    if (autoScroll_) UpdateScrollBar();
}

void TWinControl::SetParent(TWinControl* parent) {
    TControl::SetParent(parent);
    // While the parent has no window there is nothing to do: the parent's own CreateHandle will
    // create this window later.
    if (!parent_ || !parent_->hwnd_) return;
    if (hwnd_) {
        ::SetParent(hwnd_, parent_->hwnd_);
        PlaceWindow(0);
    } else {
        CreateHandle();
    }
}

// Takes the same rounded edges as PlaceWindow, so a window is created exactly where a later
// placement would put it.
void TWinControl::CreateParams(CreateParamsW& params) {
    const RECT r = ScreenBounds(WindowHeight(height_));
    params.x = r.left;
    params.y = r.top;
    params.width = r.right - r.left;
    params.height = r.bottom - r.top;
    params.caption = caption_;
}

void TWinControl::PlaceWindow(UINT flags) {
    const RECT r = ScreenBounds(WindowHeight(height_));
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | flags);
}

void TWinControl::HandleNeeded() {
    if (!hwnd_) CreateHandle();
}

// Windows come into being from the top down: a child whose parent has no window returns quietly,
// and the parent creates it once its own window exists. A second call does nothing. A refused or
// failed creation throws.
void TWinControl::CreateHandle() {
    if (hwnd_) return;
    CreateParamsW p;
    p.parent = parent_ ? parent_->hwnd_ : nullptr;
    CreateParams(p);
    if (!p.className) {
        RegisterControlClass();
        p.className = kControlClass;
    }
    if (p.style & WS_CHILD) {
        if (!p.parent) return;  // a child window waits for its parent's window
        // A parent that holds placement shows the window when the batch ends, with its final bounds.
        if (visible_ && ParentDefersPlacement()) placementPending_ = true;
        else if (visible_) p.style |= WS_VISIBLE;
    }
    if (!enabled_) p.style |= WS_DISABLED;
    // For a child window this argument of CreateWindowExW carries the id, not a menu; the id comes
    // back in WM_DRAWITEM and WM_MEASUREITEM.
    HMENU menu = (p.style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)) : nullptr;
    // The last argument hands the control to StaticWndProc, which attaches it during WM_NCCREATE,
    // before this call returns. A system class has its own procedure and ignores it, so hwnd_ is
    // still null afterwards.
    HWND h = WindowAllowed() ? CreateWindowExW(p.exStyle, p.className, platform::WideArg(p.caption), p.style, p.x, p.y,
                                               p.width, p.height, p.parent, menu, GetModuleHandleW(nullptr), this)
                             : nullptr;
    if (!h) throw core::Error("A window could not be created.");
    if (!hwnd_) {  // a system class: attach now and route through the layer's procedure
        hwnd_ = h;
        SubclassSystemWindow();
    }
    // A system control draws its text with the font it was sent; the layer's own windows read
    // Font() at each paint and need no message.
    if (systemProc_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(Font())), FALSE);
    // Loops over a copy, since creating a window runs code that may change tabList_. Children that
    // already have a window return at once.
    for (TWinControl* child : std::vector<TWinControl*>(tabList_)) child->CreateHandle();
    HandleCreated();
}

// The map entry comes before the change of procedure, so the first message that arrives through
// StaticWndProc finds its control. The previous procedure is kept for DefaultHandler, and a
// non-null systemProc_ marks a system control throughout the class.
void TWinControl::SubclassSystemWindow() {
    ControlsByHandle().Set(hwnd_, this);
    systemProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::StaticWndProc)));
}

void TWinControl::DestroyHandle() {
    if (!hwnd_) return;
    HWND h = hwnd_;
    DestroyWindow(h);
    hwnd_ = nullptr;
}

// Measures the client area before and after, and hands the difference to the anchored children.
// The second measurement comes after the window has been placed and the bounds read back, so the
// children follow the bounds the control ended up with.
void TWinControl::SetBounds(int left, int top, int width, int height) {
    int ow, oh;
    ClientSize(ow, oh);
    if (left != left_ || top != top_ || width != width_ || height != height_) {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
        if (hwnd_ && ParentDefersPlacement()) {
            placementPending_ = true;
        } else if (hwnd_) {
            PlaceWindow(0);
            ReadBackBounds();
        }
        LayoutChanged();
    }
    int nw, nh;
    ClientSize(nw, nh);
    if (nw != ow || nh != oh) {
        AnchorChildren(nw - ow, nh - oh);
        if (autoScroll_) UpdateScrollBar();
    }
}

// In layout units. The system reports the scroll bar's width in pixels, so it is converted before
// being subtracted from width_.
void TWinControl::ClientSize(int& width, int& height) const {
    width = width_ - (vertScrollBar_ ? ToLayout(GetSystemMetrics(SM_CXVSCROLL), true) : 0);
    height = height_;
}

// For a parent that grows by 100, a child at left 10 and 80 wide becomes 180 wide when anchored
// left and right, moves to 110 when anchored right alone, stays put when anchored left alone, and
// moves to 60 with neither. Top and bottom follow the same rule. The loop uses a copy because
// SetBounds runs layout code that could change the list.
void TWinControl::AnchorChildren(int dw, int dh) {
    for (TControl* c : std::vector<TControl*>(children_)) {
        int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
        TAnchors a = c->anchors_;
        if (a & akRight) {
            if (a & akLeft) w += dw;
            else l += dw;
        } else if (!(a & akLeft)) {
            l += dw / 2;
        }
        if (a & akBottom) {
            if (a & akTop) h += dh;
            else t += dh;
        } else if (!(a & akTop)) {
            t += dh / 2;
        }
        c->SetBounds(l, t, w, h);
    }
}

void TWinControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    // Asked before anything is hidden, because hiding the window can take the focus away. IsChild
    // covers a focus that sits in a window deeper inside this one.
    bool hadFocus = !visible && hwnd_ && (GetFocus() == hwnd_ || IsChild(hwnd_, GetFocus()));
    visible_ = visible;
    if (!visible && Application().MouseControl()) {
        // The pointer may be over a control nested in this one, so the search climbs from there.
        for (TControl* c = Application().MouseControl(); c; c = c->parent_) {
            if (c == this) {
                Application().SetMouseControl(nullptr);
                break;
            }
        }
    }
    // A control without a parent only changes its flag here; its window is not shown or hidden.
    // SW_SHOWNA shows a child without activating it.
    if (hwnd_ && parent_) {
        if (ParentDefersPlacement()) placementPending_ = true;
        else ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    }
    LayoutChanged();
    if (hadFocus) {
        // A hidden control cannot keep the focus: pass it on as Tab would.
        if (TTntForm* form = ParentForm()) form->SelectNext(this, true);
    }
}

void TWinControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (hwnd_) EnableWindow(hwnd_, enabled);
    Invalidate();
}

void TWinControl::Invalidate() {
    if (hwnd_ && IsWindowVisible(hwnd_)) InvalidateRect(hwnd_, nullptr, FALSE);
}

int TWinControl::TabOrder() const {
    if (!parent_) return -1;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The control is taken out first, so the position counts among its siblings. In A, B, C, moving A
// to 2 gives B, C, A. A negative or too large order puts it at the end.
void TWinControl::SetTabOrder(int order) {
    if (!parent_) return;
    auto& list = parent_->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (order < 0 || order > static_cast<int>(list.size())) order = static_cast<int>(list.size());
    list.insert(list.begin() + order, this);
}

bool TWinControl::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

// One hidden or disabled ancestor is enough to refuse the focus, and so is a window that does not
// exist yet.
bool TWinControl::CanFocus() const {
    if (!hwnd_) return false;
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->visible_ || !c->enabled_) return false;
    }
    return true;
}

void TWinControl::SetFocus() {
    if (hwnd_) ::SetFocus(hwnd_);
}

// Finds the topmost windowless child at a point in layout units, searching backwards because later
// children are drawn over earlier ones. Children with windows are skipped, as the system sends
// them their own mouse messages. Hidden and disabled ones let the point through. The result is
// never null: with no match, even for a point outside the window, it is the control itself.
TControl* TWinControl::ControlAtPos(POINT p) {
    p.y += scrollPos_;  // window coordinates to content coordinates
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        TControl* c = *it;
        if (c->IsWinControl() || !c->visible_ || !c->enabled_) continue;
        RECT r = c->BoundsRect();
        if (PtInRect(&r, p)) return c;
    }
    return this;
}

TWinControl* TWinControl::ChildById(int id) {
    for (TWinControl* c : tabList_) {
        if (c->id_ == id) return c;
    }
    return nullptr;
}

TWinControl* TWinControl::ChildByHandle(HWND hwnd) {
    for (TWinControl* c : tabList_) {
        if (c->hwnd_ == hwnd) return c;
    }
    return nullptr;
}

// Works down the tree: each child passes the change on only if it follows its parent's font, so a
// child with a font of its own shields everything below it.
void TWinControl::FontChanged() {
    if (hwnd_ && systemProc_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(Font())), TRUE);
    for (TControl* c : children_) c->ParentFontChanged();
    Changed();
}

void TWinControl::ParentFontChanged() {
    if (parentFont_) FontChanged();
}

TWinControl* TWinControl::FromHandle(HWND hwnd) {
    return ControlsByHandle().Find(hwnd);
}

// Every message of the layer's windows and of the subclassed system controls enters here.
// WM_NCCREATE brings the control's address; from then on the map gives it. Messages that come
// before that, or after the control is detached, get the default treatment. No exception may
// leave, since the caller is the system: it is shown instead, and the message answers 0.
LRESULT CALLBACK TWinControl::StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    TWinControl* self = nullptr;
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        self = static_cast<TWinControl*>(cs->lpCreateParams);
        if (self) {
            try {
                ControlsByHandle().Set(hwnd, self);
            } catch (...) {
                return FALSE;  // no memory for the entry: the window is not created
            }
            self->hwnd_ = hwnd;
        }
    } else {
        self = FromHandle(hwnd);
    }
    if (!self || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    try {
        result = self->WndProc(msg, wp, lp);
    } catch (...) {
        Application().ShowCurrentException();
    }
    // The last message a window gets. The entry goes only now, so that the control still sees the
    // whole destruction, and before the system can give the same handle value to a new window. The
    // control itself must outlive this message.
    if (msg == WM_NCDESTROY) {
        ControlsByHandle().Erase(hwnd);
        self->hwnd_ = nullptr;
    }
    return result;
}

// The end of the line for messages the layer does not keep: the original procedure for a system
// control, the system default for the layer's own windows.
LRESULT TWinControl::DefaultHandler(UINT msg, WPARAM wp, LPARAM lp) {
    if (systemProc_) return CallWindowProcW(systemProc_, hwnd_, msg, wp, lp);
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// True means the key is used up and the window procedure stops. The form's preview comes first,
// then the control's handler, then Tab, scrolling and focus keys, and Alt+F4. A handler swallows a
// key by setting it to 0, or replaces it, in which case the steps below see the new key.
bool TWinControl::KeyDown(WORD& key, TShiftState shift) {
    TTntForm* form = ParentForm();
    if (form && form != this && form->KeyPreview && form->PreviewKeyDown(key, shift)) return true;
    if (key == 0) return true;
    if (OnKeyDown) {
        Application().SafeCall([&] { OnKeyDown(this, key, shift); });
        if (key == 0) return true;
    }
    // Shift turns the direction round. Tab is used up even without a form; with Ctrl or Alt it
    // goes on to the checks below.
    if (key == VK_TAB && !(shift & (ssCtrl | ssAlt))) {
        if (form) form->SelectNext(this, !(shift & ssShift));
        return true;
    }
    if (!KeepsKey(key) && (ScrollKey(key, shift) || FocusKey(key, shift))) return true;
    if (key == VK_F4 && (shift & ssAlt)) {
        // Closed here, before a system control can keep the key to itself (a combo box does under
        // some systems); the close takes the window's normal way, as the system menu's would.
        if (form && form->Handle()) SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    return false;
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) Application().SafeCall([&] { OnKeyPress(this, key); });
}

// A case that returns has answered the message; one that breaks passes it on to DefaultHandler,
// with wp as changed on the way.
LRESULT TWinControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        if (systemProc_) break;
        OnPaintMessage();
        return 0;
    case WM_ERASEBKGND:
        if (systemProc_) break;
        // Claims that the background is erased: PaintWindow fills it together with the rest, so it
        // does not flash up before the drawing.
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSELEAVE:
        // A system control still gets its mouse messages: the layer tracks the pointer over it,
        // and its own procedure does the rest.
        if (HandleMouse(msg, wp, lp) && !systemProc_) return 0;
        break;
    case WM_SETCURSOR:
        if (HandleSetCursor(reinterpret_cast<HWND>(wp), lp)) return TRUE;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        WORD key = static_cast<WORD>(wp);
        TShiftState shift = CurrentShiftState();
        // The message's own context bit says whether Alt was down when the key was pressed.
        if (msg == WM_SYSKEYDOWN && (lp & (1 << 29))) shift |= ssAlt;
        if (KeyDown(key, shift)) return 0;
        if (key != wp) wp = key;
        break;
    }
    case WM_CHAR: {
        if (wp == '\t') return 0;  // Tab was handled as a key
        // KeyPress takes a single char, so larger codes bypass the handler. The way back goes
        // through unsigned char: where char is signed, code 233 is held as -23 and must become 233
        // again, not a huge number.
        if (wp < 256) {
            char key = static_cast<char>(wp);
            KeyPress(key);
            if (key == 0) return 0;
            wp = static_cast<unsigned char>(key);
        }
        break;
    }
    case WM_SETFOCUS: {
        // The default procedure runs first, so a system control has taken the focus in before the
        // form and the enter handler react.
        LRESULT r = DefaultHandler(msg, wp, lp);
        if (TTntForm* form = ParentForm(); form && form != this) form->SetActiveControl(this);
        FocusIntoView();
        DoEnter();
        return r;
    }
    case WM_GETOBJECT:
        if (LRESULT r = AnswerGetObject(*this, wp, lp)) return r;
        break;
    case WM_VSCROLL:
        if (!autoScroll_ || lp) break;  // a scroll bar control of its own is not ours
        OnVScroll(LOWORD(wp));
        return 0;
    case WM_MOUSEWHEEL:
        if (OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wp), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) return 0;
        break;
    case WM_KILLFOCUS: {
        LRESULT r = DefaultHandler(msg, wp, lp);
        DoExit();
        return r;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        LRESULT r = 0;
        // The system sends this to the parent of the owner-drawn control; the child with that id
        // gets the first chance to answer.
        if (TWinControl* c = ChildById(static_cast<int>(dis->CtlID)); c && c->Reflected(msg, wp, lp, r)) return r;
        break;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        LRESULT r = 0;
        if (TWinControl* c = ChildById(static_cast<int>(mis->CtlID)); c && c->Reflected(msg, wp, lp, r)) return r;
        break;
    }
    case WM_COMMAND: {
        LRESULT r = 0;
        if (TWinControl* c = ChildByHandle(reinterpret_cast<HWND>(lp)); c && c->Reflected(msg, wp, lp, r)) return r;
        break;
    }
    default:
        // The number comes from a function call and so cannot be a case label.
        if (msg == DefaultActionMessage()) {
            Click();
            return 0;
        }
        break;
    }
    return DefaultHandler(msg, wp, lp);
}

// Returns true when the layer has dealt with the message. For system controls the button messages
// return false untouched, as such a control does its own clicking.
bool TWinControl::HandleMouse(UINT msg, WPARAM, LPARAM lp) {
    POINT p{ToLayout(GET_X_LPARAM(lp)), ToLayout(GET_Y_LPARAM(lp))};
    switch (msg) {
    case WM_MOUSEMOVE: {
        Application().SetMouseControl(ControlAtPos(p));
        // The system drops this request once it has sent WM_MOUSELEAVE, so it is renewed with
        // every move.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd_, 0};
        TrackMouseEvent(&tme);
        return true;
    }
    case WM_MOUSELEAVE:
        Application().MouseLeftWindow(hwnd_);
        return true;
    case WM_LBUTTONDOWN:
        if (systemProc_) return false;
        pressed_ = ControlAtPos(p);
        // With the mouse captured the release arrives here even when the pointer has left the
        // window; without it pressed_ could stay set.
        SetCapture(hwnd_);
        return true;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click: its release clicks nothing, so an entry runs once.
        if (systemProc_) return false;
        pressed_ = nullptr;
        SetCapture(hwnd_);
        return true;
    case WM_LBUTTONUP: {
        if (systemProc_) return false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        // Copied and cleared before Click runs, so the handler starts with no press pending.
        TControl* pressed = pressed_;
        pressed_ = nullptr;
        RECT client{0, 0, width_, height_};
        // A click needs the release over the same control as the press. The rectangle test is
        // needed as well, because ControlAtPos returns the window itself for points outside it.
        if (pressed && PtInRect(&client, p) && ControlAtPos(p) == pressed) pressed->Click();
        return true;
    }
    }
    return false;
}

bool TWinControl::HandleSetCursor(HWND target, LPARAM lp) {
    // Borders and scroll bars keep the cursors the system gives them.
    if (LOWORD(lp) != HTCLIENT) return false;
    // The application's screen cursor (the hourglass while a program starts) wins everywhere.
    ScreenCursor screen = GetScreenCursor();
    if (screen != ScreenCursor::Default) {
        ::SetCursor(CursorHandle(static_cast<TCursor>(static_cast<int>(screen))));
        return true;
    }
    // The default handling of this message asks the parent window first, so it also arrives here
    // for child windows. Returning false lets the child choose its own cursor.
    if (target != hwnd_) return false;
    POINT p;
    // The message carries no position, so the pointer is asked for.
    GetCursorPos(&p);
    ScreenToClient(hwnd_, &p);
    TControl* c = ControlAtPos({ToLayout(p.x), ToLayout(p.y)});
    TCursor cursor = c->Cursor() != TCursor::crDefault ? c->Cursor() : cursor_;
    if (cursor == TCursor::crDefault) return false;
    ::SetCursor(CursorHandle(cursor));
    return true;
}

void TWinControl::OnPaintMessage() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client, area;
    GetClientRect(hwnd_, &client);
    // The window's own drawing lies on the grid its edges were placed on.
    const POINT origin = parent_ ? POINT{left_, WindowTop()} : POINT{};
    if (!painted_) {
        // A window's first paint goes straight to it: nothing of the window shows yet that could
        // flicker, and a buffer per window was half of the first paint of the main window's dozen
        // windows at start-up.
        painted_ = true;
        TCanvas canvas(dc, origin);
        PaintWindow(canvas);
    } else if (IntersectRect(&area, &client, &ps.rcPaint)) {
        // Later paints through a buffer, which covers only what is to be painted, never more than the
        // visible client area.
        int w = area.right - area.left, h = area.bottom - area.top;
        MemoryDC mem;
        UniqueBitmap buffer(CreateCountedCompatibleBitmap(dc, w, h));
        if (buffer) {
            ScopedSelect sel(mem.Get(), buffer.get());
            // Shifts the drawing so that the painted area begins at the buffer's corner. For an
            // area from (40,20) to (140,60) the buffer is 100 by 40 and window point (40,20) lands
            // on its pixel (0,0). PaintWindow, and the copy below, can go on using window
            // coordinates.
            SetViewportOrgEx(mem.Get(), -area.left, -area.top, nullptr);
            {
                TCanvas canvas(mem.Get(), origin);
                PaintWindow(canvas);
            }
            BitBlt(dc, area.left, area.top, w, h, mem.Get(), area.left, area.top, SRCCOPY);
        }
    }
    EndPaint(hwnd_, &ps);
}

// Draws from back to front: background, the control's own Paint, then the visible windowless
// children in list order. Children with windows are left out, as they get their own WM_PAINT.
void TWinControl::PaintWindow(TCanvas& canvas) {
    HDC dc = canvas.Handle();
    RECT rc;
    GetClientRect(hwnd_, &rc);
    canvas.BrushColor = Color();
    FillScreenRect(dc, rc, canvas.BrushColor);
    canvas.Font = Font();
    Paint(canvas);
    RECT clip;
    // The clip box holds what this paint can change; children wholly outside it are skipped.
    GetClipBox(dc, &clip);
    for (TControl* c : children_) {
        if (c->IsWinControl() || !c->visible_) continue;
        const RECT r = c->ScreenBounds(c->height_);
        RECT visible;
        if (!IntersectRect(&visible, &r, &clip)) continue;
        // Clip and origin are set per child and must be undone, or the next child would be shifted
        // by this one's position as well.
        int saved = SaveDC(dc);
        // Must come before the origin moves, as r is in window coordinates. Afterwards the child
        // draws from (0,0) and cannot paint outside its bounds.
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        // Relative to the buffer's own origin, which need not be the window's.
        OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
        {
            TCanvas childCanvas(dc, POINT{c->left_, c->WindowTop()});
            childCanvas.Font = c->Font();
            childCanvas.BrushColor = c->Color();
            c->Paint(childCanvas);
        }
        RestoreDC(dc, saved);
    }
}

}  // namespace gui
