#include "win/gui/message_box.h"

#include <algorithm>
#include <array>
#include <utility>

#include "win/platform/ansi_codepage.h"
#include "win/platform/wide_string.h"

namespace gui {
namespace {

BoxHandler& Handler() {
    static BoxHandler handler;
    return handler;
}

static_assert(static_cast<std::size_t>(BoxKind::CompileErrorDialog) + 1 == kBoxKinds, "a shower for every kind");

RealDialogShower& DialogShower(BoxKind kind) {
    static std::array<RealDialogShower, kBoxKinds> showers{};
    return showers[static_cast<std::size_t>(kind)];
}

std::size_t RowsOf(std::size_t lineLength) {
    return lineLength == 0 ? 1 : (lineLength + kBoxRowLength - 1) / kBoxRowLength;
}

// Cuts text after kBoxMaxRows rows and breaks runs without a blank after kBoxLongestRun characters.
std::u16string FitText(const std::u16string& text, const char16_t* ellipsis) {
    std::u16string out;
    std::size_t rows = 0;        // rows of the lines before the current one
    std::size_t lineLength = 0;  // characters of the current line so far
    std::size_t run = 0;         // characters since the last blank or line break
    for (std::size_t i = 0; i < text.size();) {
        // A surrogate pair is one character.
        const std::size_t after = i + (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]) ? 2 : 1);
        const wchar_t c = text[i];
        if (c == u'\n') {
            rows += RowsOf(lineLength);
            lineLength = run = 0;
        } else if (c == u' ' || c == u'\t') {
            ++lineLength;
            run = 0;
        } else if (c != u'\r') {
            // A box breaks lines at blanks only: a longer run would make it wider than the screen.
            if (run == kBoxLongestRun) {
                out += u"\r\n";
                rows += RowsOf(lineLength);
                lineLength = run = 0;
            }
            ++lineLength;
            ++run;
        }
        if (rows + (lineLength == 0 ? 0 : RowsOf(lineLength)) > kBoxMaxRows) {
            while (!out.empty() && (out.back() == u'\r' || out.back() == u'\n')) out.pop_back();
            return out + ellipsis;
        }
        out.append(text, i, after - i);
        i = after;
    }
    return out;
}

// Keeps every box that the system shows on this thread inside the work area of its monitor while it
// lives: the system centres a box on its owner, and an owner partly off the screen would take it along.
class BoxesOnScreen {
public:
    BoxesOnScreen() : hook_(SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId())) {}
    ~BoxesOnScreen() {
        if (hook_) UnhookWindowsHookEx(hook_);
    }
    BoxesOnScreen(const BoxesOnScreen&) = delete;
    BoxesOnScreen& operator=(const BoxesOnScreen&) = delete;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE) MoveIntoWorkArea(reinterpret_cast<HWND>(wParam));
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static void MoveIntoWorkArea(HWND window) {
        wchar_t cls[16] = L"";
        GetClassNameW(window, cls, 16);
        if (lstrcmpW(cls, L"#32770") != 0) return;  // dialog boxes only
        RECT r;
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetWindowRect(window, &r) || !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
            return;
        const RECT& work = info.rcWork;
        // The top left corner wins when the box is larger than the work area: caption and text first.
        LONG left = std::max(work.left, std::min(r.left, work.right - (r.right - r.left)));
        LONG top = std::max(work.top, std::min(r.top, work.bottom - (r.bottom - r.top)));
        if (left != r.left || top != r.top)
            SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HHOOK hook_;
};

int ShowForReal(const BoxRequest& r) {
    BoxesOnScreen onScreen;
    if (RealDialogShower shower = DialogShower(r.kind)) return shower(r);
    switch (r.kind) {
    case BoxKind::MessageBoxA:
    case BoxKind::CompileErrorDialog:
        return MessageBoxA(r.owner, r.textA.c_str(), r.captionA.c_str(), r.style);
    case BoxKind::MessageBoxW:
        return MessageBoxW(r.owner, platform::WideArg(r.text), platform::WideArg(r.caption), r.style);
    case BoxKind::MessageDialog:
    case BoxKind::ErrorBox:
        return MessageBoxW(r.owner, platform::WideArg(r.text), platform::WideArg(r.caption),
                           r.style | (r.kind == BoxKind::ErrorBox ? MB_ICONERROR : 0));
    }
    return 0;
}

}  // namespace

std::u16string FitBoxText(const std::u16string& text) { return FitText(text, u"\u2026"); }

std::string FitBoxText(const std::string& text) {
    // Through wide text, so that no character of the ANSI code page is split; a text that fits comes
    // back unchanged.
    if (text.size() <= kBoxLongestRun && text.find('\n') == std::string::npos) return text;
    const std::u16string wide = platform::AnsiToWide(text);
    const std::u16string fitted = FitText(wide, u"...");
    if (fitted == wide) return text;
    return platform::Ansi().FromWide(platform::ToU16String(fitted));
}

int ShowBox(const BoxRequest& request) {
    if (request.measured || request.kind == BoxKind::CompileErrorDialog) {
        // Measured by its caller, or our dialog that scrolls whatever it holds.
        if (Handler()) return Handler()(request);
        return ShowForReal(request);
    }
    BoxRequest fitted = request;
    fitted.text = FitBoxText(request.text);
    fitted.textA = FitBoxText(request.textA);
    if (Handler()) return Handler()(fitted);
    return ShowForReal(fitted);
}

int ShowMessageBoxA(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    return ShowBoxA(BoxKind::MessageBoxA, owner, text, caption, style);
}

int ShowBoxA(BoxKind kind, HWND owner, const std::string& text, const std::string& caption, UINT style) {
    BoxRequest r;
    r.kind = kind;
    r.owner = owner;
    r.textA = text;
    r.captionA = caption;
    r.style = style;
    return ShowBox(r);
}

int ShowMessageBoxW(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style) {
    BoxRequest r;
    r.kind = BoxKind::MessageBoxW;
    r.owner = owner;
    r.text = text;
    r.caption = caption;
    r.style = style;
    return ShowBox(r);
}

ScopedBoxHandler::ScopedBoxHandler(BoxHandler handler) : previous_(std::move(Handler())) {
    Handler() = std::move(handler);
}

ScopedBoxHandler::~ScopedBoxHandler() { Handler() = std::move(previous_); }

RealDialogShower SetRealDialogShower(BoxKind kind, RealDialogShower shower) {
    return std::exchange(DialogShower(kind), shower);
}

}  // namespace gui
