// The one seam through which every modal box of the program passes: system message boxes (ANSI and
// wide), the standard message dialog of scripts, and the standard error box for exceptions that leave
// an event handler.
//
// In the program each request is shown for real. In-process tests install a handler that sees the
// request (owner, text, caption, style) and answers it without a window, so that a test can check the
// exact text a user would read and the code under test goes on as if the user had pressed a button.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace gui {

enum class BoxKind {
    MessageBoxA,    // MessageBoxA: 8-bit text in the ANSI code page (textA, captionA)
    MessageBoxW,    // MessageBoxW: wide text (text, caption)
    MessageDialog,  // the standard message dialog: wide text, OK only, no icon, application title
    ErrorBox,       // the standard error box for an exception that left an event handler
    CompileErrorDialog,  // our own dialog for a compile error text too big for MessageBoxA (textA, captionA)
};

struct BoxRequest {
    BoxKind kind = BoxKind::MessageBoxW;
    HWND owner = nullptr;
    std::wstring text;      // wide kinds
    std::wstring caption;   // wide kinds
    std::string textA;      // MessageBoxA
    std::string captionA;   // MessageBoxA
    UINT style = MB_OK;
    // CompileErrorDialog: textA in its two parts, and the script's line to show near the top (from 1;
    // 0: none).
    std::string scriptA;
    std::string messagesA;
    int errorLine = 0;
};

// Returns the button the user chose (IDOK and so on).
using BoxHandler = std::function<int(const BoxRequest&)>;

// Shows a box through the installed handler, or for real when none is installed.
int ShowBox(const BoxRequest& request);

int ShowMessageBoxA(HWND owner, const std::string& text, const std::string& caption, UINT style);
// A request of an 8-bit kind (MessageBoxA, CompileErrorDialog).
int ShowBoxA(BoxKind kind, HWND owner, const std::string& text, const std::string& caption, UINT style);
int ShowMessageBoxW(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);

// Replaces the handler for as long as the returned guard lives; the previous one comes back after.
class ScopedBoxHandler {
public:
    explicit ScopedBoxHandler(BoxHandler handler);
    ~ScopedBoxHandler();
    ScopedBoxHandler(const ScopedBoxHandler&) = delete;
    ScopedBoxHandler& operator=(const ScopedBoxHandler&) = delete;

private:
    BoxHandler previous_;
};

// Shows MessageDialog and ErrorBox requests for real; the control layer installs the real
// implementation (the application's title and centring) with SetRealDialogShower.
using RealDialogShower = std::function<int(const BoxRequest&)>;
void SetRealDialogShower(RealDialogShower shower);

}  // namespace gui
