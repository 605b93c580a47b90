// Top-level forms: frame, client size, showing (plain and modal), closing, keyboard preview and Tab.
#include "win/gui/form.h"

#include <algorithm>

#include "win/gui/application.h"
#include "win/platform/wide_string.h"

namespace gui {

namespace {

const wchar_t kFormClass[] = L"SetupShellForm";

void RegisterFormClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;  // as the controls: a double click on a picture of the form clicks once
    wc.lpfnWndProc = &TWinControl::StaticWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    wc.lpszClassName = kFormClass;
    RegisterClassExW(&wc);
    registered = true;
}

DWORD FormStyle(TBorderStyle border, bool minimizeBox) {
    DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (border == TBorderStyle::bsSingle && minimizeBox) style |= WS_MINIMIZEBOX;
    return style;
}

DWORD FormExStyle(TBorderStyle border) {
    return border == TBorderStyle::bsDialog ? WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE : WS_EX_WINDOWEDGE;
}

void CollectTabOrder(const TWinControl* container, std::vector<TWinControl*>& out) {
    for (TWinControl* c : container->TabList()) {
        out.push_back(c);
        CollectTabOrder(c, out);
    }
}

// Collects the visible, enabled top-level windows of the thread other than the one in `lp`.
BOOL CALLBACK CollectEnabledWindow(HWND w, LPARAM lp) {
    auto* d = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(lp);
    if (w != d->first && IsWindowVisible(w) && IsWindowEnabled(w)) d->second->push_back(w);
    return TRUE;
}

}  // namespace

TTntForm::TTntForm(TBorderStyle border, bool minimizeBox) : border_(border), minimizeBox_(minimizeBox) {
    visible_ = false;
    color_ = clBtnFace;
    CreateHandle();
}

TTntForm::~TTntForm() { DoDestroy(); }

void TTntForm::DoDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (OnDestroy) Application().SafeCall([&] { OnDestroy(this); });
}

void TTntForm::CreateParams(CreateParamsW& params) {
    TWinControl::CreateParams(params);
    RegisterFormClass();
    params.className = kFormClass;
    params.style = FormStyle(border_, minimizeBox_);
    params.exStyle = FormExStyle(border_);
    params.parent = Application().Handle();
}

void TTntForm::FrameSize(int& dw, int& dh) const {
    RECT r{0, 0, 100, 100};
    AdjustWindowRectEx(&r, FormStyle(border_, minimizeBox_), FALSE, FormExStyle(border_));
    dw = (r.right - r.left) - 100;
    dh = (r.bottom - r.top) - 100;
}

// A client size in layout pixels, rounded to the nearest: a size set from layout pixels reads back as
// it was set.
static int LayoutSize(int screen) { return MulDiv(screen, USER_DEFAULT_SCREEN_DPI, ScreenDpi()); }

void TTntForm::ClientSize(int& width, int& height) const {
    int dw, dh;
    FrameSize(dw, dh);
    width = LayoutSize(width_ - dw);
    height = LayoutSize(height_ - dh);
}

int TTntForm::ClientWidth() const {
    int w, h;
    ClientSize(w, h);
    return w;
}

int TTntForm::ClientHeight() const {
    int w, h;
    ClientSize(w, h);
    return h;
}

void TTntForm::SetClientWidth(int width) {
    int dw, dh;
    FrameSize(dw, dh);
    SetBounds(left_, top_, ToScreen(width) + dw, height_);
}

void TTntForm::SetClientHeight(int height) {
    int dw, dh;
    FrameSize(dw, dh);
    SetBounds(left_, top_, width_, ToScreen(height) + dh);
}

void TTntForm::SetMinClientSize(int width, int height) {
    int dw, dh;
    FrameSize(dw, dh);
    MinWidth = ToScreen(width) + dw;
    MinHeight = ToScreen(height) + dh;
}

RECT TTntForm::WorkArea() const {
    if (hasWorkArea_) return workArea_;
    RECT r{left_, top_, left_ + width_, top_ + height_};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void TTntForm::SetWorkArea(const RECT& area) {
    hasWorkArea_ = true;
    workArea_ = area;
    SetBounds(left_, top_, width_, height_);
}

void TTntForm::SetFitsWorkArea(bool fits) {
    fitsWorkArea_ = fits;
    SetBounds(left_, top_, width_, height_);
}

void TTntForm::SetBounds(int left, int top, int width, int height) {
    // The constraints are outer sizes and prevail over what code asks for; the work area prevails
    // over both, so that the bottom bar of a long window and the right-hand boxes of a wide one stay
    // on the screen.
    width = std::max(width, MinWidth);
    height = std::max(height, MinHeight);
    if (fitsWorkArea_) {
        const RECT area = WorkArea();
        width = std::min<int>(width, area.right - area.left);
        height = std::min<int>(height, area.bottom - area.top);
        if (top + height > area.bottom) top = area.bottom - height;
        if (top < area.top) top = area.top;
        if (left + width > area.right) left = area.right - width;
        if (left < area.left) left = area.left;
    }
    settingBounds_ = true;
    TWinControl::SetBounds(left, top, width, height);
    settingBounds_ = false;
}

void TTntForm::ReadBackBounds() {
    if (!Handle() || IsIconic(Handle())) return;
    RECT r;
    if (!GetWindowRect(Handle(), &r)) return;
    left_ = r.left;
    top_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
}

void TTntForm::SetCaption(const std::u16string& caption) {
    caption_ = caption;
    if (Handle()) SetWindowTextW(Handle(), platform::WideArg(caption_));
}

void TTntForm::CenterOnScreen() {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    SetBounds((sw - width_) / 2, (sh - height_) / 2, width_, height_);
}

void TTntForm::Show() {
    if (CenterOnFirstShow && !shownOnce_) CenterOnScreen();
    shownOnce_ = true;
    visible_ = true;
    ShowWindow(Handle(), SW_SHOW);
    if (!activeControl_ || !activeControl_->CanFocus()) SelectNext(nullptr, true);
    else activeControl_->SetFocus();
}

void TTntForm::SetVisible(bool visible) {
    if (visible) {
        Show();
        return;
    }
    visible_ = false;
    if (Handle()) ShowWindow(Handle(), SW_HIDE);
}

int TTntForm::ShowModal() {
    // Every other window of the program stops taking input until the form closes.
    struct Disabled {
        std::vector<HWND> windows;
        ~Disabled() {
            for (HWND w : windows) EnableWindow(w, TRUE);
        }
    } disabled;
    std::pair<HWND, std::vector<HWND>*> search(Handle(), &disabled.windows);
    EnumThreadWindows(GetCurrentThreadId(), &CollectEnabledWindow, reinterpret_cast<LPARAM>(&search));
    for (HWND w : disabled.windows) EnableWindow(w, FALSE);

    HWND previous = GetActiveWindow();
    modalResult_ = mrNone;
    inModalLoop_ = true;
    struct LoopEnd {
        TTntForm* form;
        HWND previous;
        ~LoopEnd() {
            form->inModalLoop_ = false;
            if (form->Handle()) {
                form->visible_ = false;
                ShowWindow(form->Handle(), SW_HIDE);
            }
            if (previous && IsWindow(previous)) SetActiveWindow(previous);
        }
    } loopEnd{this, previous};
    Show();
    MSG msg;
    while (modalResult_ == mrNone && Handle()) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // A quit request ends the dialog and is handed on to the outer loop.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            modalResult_ = mrCancel;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    for (HWND w : disabled.windows) EnableWindow(w, TRUE);
    disabled.windows.clear();
    return modalResult_;
}

void TTntForm::Close() {
    if (inModalLoop_) {
        modalResult_ = mrCancel;
        return;
    }
    if (Application().MainForm() == this) {
        Application().Terminate();
        return;
    }
    SetVisible(false);
}

std::vector<TWinControl*> TTntForm::TabOrderList() const {
    std::vector<TWinControl*> list;
    CollectTabOrder(this, list);
    return list;
}

void TTntForm::SelectNext(TWinControl* current, bool forward) {
    std::vector<TWinControl*> list = TabOrderList();
    if (list.empty()) return;
    int n = static_cast<int>(list.size());
    auto it = std::find(list.begin(), list.end(), current);
    int start = it == list.end() ? (forward ? -1 : n) : static_cast<int>(it - list.begin());
    for (int step = 1; step <= n; ++step) {
        int i = forward ? start + step : start - step;
        i = ((i % n) + n) % n;
        TWinControl* c = list[static_cast<std::size_t>(i)];
        if (c != current && c->TabStop() && c->CanFocus()) {
            c->SetFocus();
            activeControl_ = c;
            return;
        }
    }
}

bool TTntForm::PreviewKeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) Application().SafeCall([&] { OnKeyDown(this, key, shift); });
    return key == 0;
}

LRESULT TTntForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CLOSE:
        Close();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) {
            if (activeControl_ && activeControl_->CanFocus()) activeControl_->SetFocus();
            else SelectNext(nullptr, true);
            return 0;
        }
        break;
    case WM_GETMINMAXINFO: {
        // The work area prevails over the constraints here too, as in SetBounds.
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        const RECT area = WorkArea();
        mmi->ptMinTrackSize.x = std::max<LONG>(mmi->ptMinTrackSize.x, std::min<LONG>(MinWidth, area.right - area.left));
        mmi->ptMinTrackSize.y = std::max<LONG>(mmi->ptMinTrackSize.y, std::min<LONG>(MinHeight, area.bottom - area.top));
        // Until the window fits its work area it holds its stored layout at full size, even where that
        // exceeds a small screen: cut to the system's largest size, the anchored controls would start
        // from a width their positions were not written for and stay too wide once the window fits.
        if (!fitsWorkArea_) {
            mmi->ptMaxTrackSize.x = std::max<LONG>(mmi->ptMaxTrackSize.x, width_);
            mmi->ptMaxTrackSize.y = std::max<LONG>(mmi->ptMaxTrackSize.y, height_);
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        // The user or the system moved or sized the window: keep the stored bounds in step, and the
        // children anchored to the size the window really has. Changes made by SetBounds are read
        // back there.
        auto* wpos = reinterpret_cast<WINDOWPOS*>(lp);
        if (!settingBounds_ && !IsIconic(Handle())) {
            if (!(wpos->flags & SWP_NOMOVE)) {
                left_ = wpos->x;
                top_ = wpos->y;
            }
            if (!(wpos->flags & SWP_NOSIZE) && (wpos->cx != width_ || wpos->cy != height_)) {
                int ow, oh;
                ClientSize(ow, oh);
                width_ = wpos->cx;
                height_ = wpos->cy;
                int nw, nh;
                ClientSize(nw, nh);
                AnchorChildren(nw - ow, nh - oh);
            }
        }
        break;
    }
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends without a return to the message loop: do the closing work now.
        if (wp) DoDestroy();
        return 0;
    default:
        break;
    }
    return TWinControl::WndProc(msg, wp, lp);
}

}  // namespace gui
