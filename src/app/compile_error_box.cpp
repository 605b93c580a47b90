#include "app/compile_error_box.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "win/gui/graphics.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/wide_string.h"

namespace app {

using namespace gui;

namespace {

// What the system box adds around its text: the icon and the margins beside it, the button row
// below, the caption and frame. Generous, so that "fits" never means "fits but for a few pixels".
constexpr int kBoxExtraWidth = 120;
constexpr int kBoxExtraHeight = 130;

// Our dialog: as large as a comfortable reading size, never larger than the work area.
constexpr int kDialogWidth = 900;
constexpr int kDialogHeight = 700;
constexpr int kWorkAreaMargin = 16;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kMaxMessageLines = 6;
constexpr int kScriptLinesAboveError = 3;
constexpr int kScriptFontHeight = -13;

enum ControlId { kIdMessages = 101, kIdScriptLabel, kIdScript, kIdIcon };

RECT WorkAreaOf(HWND owner) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY);
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

// The font message boxes use; the caller deletes it.
HFONT CreateMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

int CountLines(const std::u16string& text) {
    return std::max(static_cast<int>(std::count(text.begin(), text.end(), u'\n')), 1);
}

// A dialog template without controls: the controls are made in WM_INITDIALOG, where the work area
// is known in pixels. DS_SETFONT gives the dialog the shell's dialog font.
std::vector<std::uint16_t> EmptyDialogTemplate(const std::u16string& caption) {
    std::vector<std::uint16_t> t(sizeof(DLGTEMPLATE) / sizeof(std::uint16_t), 0);
    auto* dlg = reinterpret_cast<DLGTEMPLATE*>(t.data());
    dlg->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    dlg->cdit = 0;
    t.push_back(0);  // no menu
    t.push_back(0);  // the standard dialog class
    t.insert(t.end(), caption.begin(), caption.end());
    t.push_back(0);
    t.push_back(8);  // point size
    const wchar_t face[] = L"MS Shell Dlg";
    t.insert(t.end(), face, face + wcslen(face) + 1);
    return t;
}

struct DialogState {
    std::u16string script;
    std::u16string messages;
    int errorLine = 0;
};

// The dialog's own font as a font value, so that the texts of its edits get their fonts where every font
// of the program is made: in a face that draws them.
TFont DialogFont(HWND dialog) {
    TFont font;
    LOGFONTW lf{};
    auto handle = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    if (handle && GetObjectW(handle, sizeof lf, &lf)) {
        font.Name = platform::WideView(lf.lfFaceName);
        // The system's font is in the screen's pixels already; a font value is in layout pixels.
        font.Height = -ToLayout(-lf.lfHeight, true);
    }
    return font;
}

// A control in the dialog's own font; the two edits get fonts for their texts (SetEditText), the fixed
// English words need none.
HWND AddControl(HWND dialog, DWORD exStyle, const wchar_t* cls, const std::u16string& text, DWORD style, int id,
                const RECT& r) {
    HWND h = CreateWindowExW(exStyle, cls, platform::WideArg(text), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, dialog,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(h, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    return h;
}

// The edit's text and a font that draws it.
void SetEditText(HWND edit, const std::u16string& text, const TFont& font) {
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);  // no 32 KB limit for a long script
    SetWindowTextW(edit, platform::WideArg(text));
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(font, text)), FALSE);
}

// Sizes the dialog to the work area and lays out: icon and messages at the top, the script below,
// OK at the bottom right.
void LayOut(HWND dialog, const DialogState& state) {
    // The sizes above are layout pixels; the dialog is laid out in the screen's.
    const int margin = ToScreen(kMargin), iconSize = ToScreen(kIconSize), buttonWidth = ToScreen(kButtonWidth),
              buttonHeight = ToScreen(kButtonHeight), workAreaMargin = ToScreen(kWorkAreaMargin);
    const int dialogWidth = ToScreen(kDialogWidth), dialogHeight = ToScreen(kDialogHeight);
    RECT work = WorkAreaOf(GetWindow(dialog, GW_OWNER));
    int outerWidth = std::min<int>(dialogWidth, work.right - work.left - 2 * workAreaMargin);
    int outerHeight = std::min<int>(dialogHeight, work.bottom - work.top - 2 * workAreaMargin);
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - outerWidth) / 2,
                 work.top + (work.bottom - work.top - outerHeight) / 2, outerWidth, outerHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(dialog, &client);
    const int width = client.right;
    const int height = client.bottom;

    const TFont font = DialogFont(dialog);
    // The script keeps its columns: a fixed-pitch face, in a size that reads well.
    TFont scriptFont = font;
    scriptFont.Name = u"Courier New";
    scriptFont.Height = kScriptFontHeight;

    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, FontHandle(font, state.messages));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    const int lineHeight = tm.tmHeight + tm.tmExternalLeading;

    HWND icon = AddControl(dialog, 0, L"STATIC", u"", SS_ICON, kIdIcon,
                           RECT{margin, margin, margin + iconSize, margin + iconSize});
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_ERROR)), 0);

    const int textLeft = margin + iconSize + margin;
    const int allMessageLines = CountLines(state.messages);
    const int messageLines = std::min(allMessageLines, kMaxMessageLines);
    int messagesBottom = std::max(margin + messageLines * lineHeight + 6, margin + iconSize);
    HWND messages = AddControl(dialog, 0, L"EDIT", u"",
                               ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                                   (allMessageLines > kMaxMessageLines ? WS_VSCROLL : 0),
                               kIdMessages, RECT{textLeft, margin, width - margin, messagesBottom});
    SetEditText(messages, state.messages, font);

    int labelTop = messagesBottom + margin;
    AddControl(dialog, 0, L"STATIC", u"Script:", SS_NOPREFIX, kIdScriptLabel,
               RECT{margin, labelTop, width - margin, labelTop + lineHeight});

    int buttonTop = height - margin - buttonHeight;
    HWND script = AddControl(dialog, WS_EX_CLIENTEDGE, L"EDIT", u"",
                             ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL |
                                 WS_TABSTOP,
                             kIdScript, RECT{margin, labelTop + lineHeight + 4, width - margin, buttonTop - margin});
    SetEditText(script, state.script, scriptFont);
    if (state.errorLine > kScriptLinesAboveError + 1)
        SendMessageW(script, EM_LINESCROLL, 0, state.errorLine - 1 - kScriptLinesAboveError);

    HWND ok = AddControl(dialog, 0, L"BUTTON", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK,
                         RECT{width - margin - buttonWidth, buttonTop, width - margin, buttonTop + buttonHeight});
    SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
    SetFocus(ok);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_INITDIALOG:
        LayOut(dialog, *reinterpret_cast<const DialogState*>(lp));
        return FALSE;  // the focus is set: on OK
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

bool FitsSystemBox(HWND owner, const std::string& text) {
    RECT work = WorkAreaOf(owner);
    HDC dc = GetDC(nullptr);
    HFONT font = CreateMessageFont();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    if (font) {
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ReleaseDC(nullptr, dc);
    return r.right - r.left + ToScreen(kBoxExtraWidth) <= work.right - work.left &&
           r.bottom - r.top + ToScreen(kBoxExtraHeight) <= work.bottom - work.top;
}

BoxRequest CompileErrorRequest(HWND owner, const std::string& script, const std::string& messages, int errorLine) {
    BoxRequest r;
    r.kind = BoxKind::CompileErrorDialog;
    r.owner = owner;
    r.textA = script;
    r.textA += "\r\n";
    r.textA += messages;
    r.scriptLength = script.size();
    r.errorLine = errorLine;
    r.captionA = kCompileErrorCaption;
    r.style = MB_ICONERROR;
    return r;
}

int ShowCompileErrorBox(HWND owner, const setup::CompileFailure& failure) {
    BoxRequest r = CompileErrorRequest(owner, failure.ScriptText(), failure.MessagesText(),
                                       failure.messages.empty() ? 0 : failure.messages.front().line);
    if (FitsSystemBox(owner, r.textA)) r.kind = BoxKind::MessageBoxA;
    r.measured = true;  // measured against the work area: shown whole, the messages at its end included
    return ShowBox(r);
}

int ShowCompileErrorDialog(const BoxRequest& request) {
    const std::size_t split = std::min(request.scriptLength, request.textA.size());
    const std::size_t messages = std::min(split + 2, request.textA.size());
    DialogState state{platform::AnsiToWide(request.textA.substr(0, split)), platform::AnsiToWide(request.textA.substr(messages)), request.errorLine};
    std::vector<std::uint16_t> t = EmptyDialogTemplate(platform::AnsiToWide(request.captionA));
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(t.data()),
                                             request.owner, DialogProc, reinterpret_cast<LPARAM>(&state));
    return result == -1 ? 0 : static_cast<int>(result);
}

}  // namespace app
