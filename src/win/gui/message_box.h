// The one seam through which every modal box of the program passes: system message boxes (ANSI and
// wide), the standard message dialog of scripts, and the standard error box for exceptions that leave
// an event handler.
//
// No text freezes the window or pushes a box off the screen: the seam cuts what a box shows to what a
// screen holds (FitBoxText: kBoxMaxRows rows of kBoxRowLength characters, the cut marked with an
// ellipsis, no run without a blank longer than a row of the screen) before anyone sees the request, except for a request whose caller measured the text
// against the screen itself (measured), and a box that the system would place partly off the screen
// (centred on an owner that is) is moved into the work area of its monitor.
//
// In the program each request is shown for real. In-process tests install a handler that sees the
// request (owner, text, caption, style) and answers it without a window, so that a test can check the
// exact text a user would read and the code under test goes on as if the user had pressed a button.
#pragma once

#include <windows.h>

#include <string>

#include "core/delegate.h"

namespace gui {

enum class BoxKind {
    MessageBoxA,    // MessageBoxA: 8-bit text in the ANSI code page (textA, captionA)
    MessageBoxW,    // MessageBoxW: wide text (text, caption)
    MessageDialog,  // the standard message dialog: wide text, OK only, no icon, application title
    ErrorBox,       // the standard error box for an exception that left an event handler
    CompileErrorDialog,  // the program's dialog for a compile error text too big for MessageBoxA (textA, captionA)
};
inline constexpr std::size_t kBoxKinds = 5;

struct BoxRequest {
    BoxKind kind = BoxKind::MessageBoxW;
    HWND owner = nullptr;
    std::u16string text;      // wide kinds
    std::u16string caption;   // wide kinds
    std::string textA;      // MessageBoxA
    std::string captionA;   // MessageBoxA
    UINT style = MB_OK;
    bool measured = false;  // the caller made sure the text fits the screen; it is shown whole
    // CompileErrorDialog: textA is the script, an empty line and the messages; scriptLength is the
    // script's length in bytes and errorLine the script's line to show near the top (from 1; 0: none).
    std::size_t scriptLength = 0;
    int errorLine = 0;
};

// What a box shows at most: rows of the message font as a box of a small screen (1024 by 768) holds
// them, and the characters that one such row takes; a longer line counts as the rows it wraps into.
inline constexpr std::size_t kBoxMaxRows = 30;
inline constexpr std::size_t kBoxRowLength = 64;
// A box breaks its lines at blanks only; a run of more characters without one is broken after this
// many, which the width of such a screen still holds.
inline constexpr std::size_t kBoxLongestRun = 100;

// The text cut after what kBoxMaxRows rows hold, with an ellipsis ("\u2026"; "..." for 8-bit text,
// never splitting a character of the ANSI code page) where it was cut, and runs without a blank broken
// after kBoxLongestRun characters; a text of shorter lines and runs that fits is unchanged.
std::u16string FitBoxText(const std::u16string& text);
std::string FitBoxText(const std::string& text);

// Returns the button the user chose (IDOK and so on).
using BoxHandler = core::Delegate<int(const BoxRequest&)>;

// Shows a box through the installed handler, or for real when none is installed.
int ShowBox(const BoxRequest& request);

int ShowMessageBoxA(HWND owner, const std::string& text, const std::string& caption, UINT style);
// A request of an 8-bit kind (MessageBoxA, CompileErrorDialog).
int ShowBoxA(BoxKind kind, HWND owner, const std::string& text, const std::string& caption, UINT style);
int ShowMessageBoxW(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style);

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

// Shows the requests of one kind for real when no handler is installed: the control layer installs the
// message dialog and the error box (the application's title and centring), the program its compile error
// dialog. A kind without one is shown in the system's message box. Returns the shower it replaces.
// A plain function: each is one routine of the program, and the release program stays small.
using RealDialogShower = int (*)(const BoxRequest& request);
RealDialogShower SetRealDialogShower(BoxKind kind, RealDialogShower shower);

}  // namespace gui
