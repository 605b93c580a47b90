// The "Script Compile Error" box.
//
// Its text is the whole assembled script, an empty line and the compiler's messages. For a real medium
// that is taller than the screen, and a long line in a snippet makes it wider than the screen, so the
// system's message box would put the messages and its OK button out of reach. A text that fits the
// work area of the owner's monitor therefore still goes to the system box (MessageBoxA, error icon, OK),
// and one that does not goes to a dialog of our own that fits the work area: the messages first, the
// script below them in a scrollable read-only text (scrolled to the first error's line), OK as the
// default button. Same caption, same content. Both pass through the modal-box seam, so in-process tests
// see which one was chosen and with what; the seam shows the dialog for real through the shower that
// the program installs for its kind at start (ShowCompileErrorDialog).
#pragma once

#include <windows.h>

#include <string>

#include "core/setup/setup_script.h"
#include "win/gui/message_box.h"

namespace app {

inline constexpr char kCompileErrorCaption[] = "Script Compile Error";

// True when the system box would show the 8-bit text, unwrapped, in the message font, with its icon,
// button and frame, inside the work area of the owner's monitor.
bool FitsSystemBox(HWND owner, const std::string& text);

// The request of kind CompileErrorDialog for a script and its messages: textA is the script, an empty
// line and the messages, scriptLength where the script ends, errorLine the script's line to show first.
gui::BoxRequest CompileErrorRequest(HWND owner, const std::string& script, const std::string& messages,
                                    int errorLine);

// Shows the failure as the compile error box (kind MessageBoxA or CompileErrorDialog, textA its Text())
// and waits until it is closed; returns the button (IDOK).
int ShowCompileErrorBox(HWND owner, const setup::CompileFailure& failure);

// The dialog of our own for a request of kind CompileErrorDialog (textA, scriptLength, errorLine,
// captionA, owner): what the program installs as the seam's shower of that kind.
int ShowCompileErrorDialog(const gui::BoxRequest& request);

}  // namespace app
