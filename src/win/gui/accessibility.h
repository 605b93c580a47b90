// Screen readers: what a control is, what it is called and what it does, told through Microsoft
// Active Accessibility.
//
// The program's buttons, entries and links are windows of our own class, which say nothing useful
// to a screen reader by themselves. A control whose Accessible.role is set answers WM_GETOBJECT with
// a small accessible object of its own: the role, a name (the displayed text of its own caption or of
// the label named in nameFrom), a description, a value, its states (invisible while hidden,
// off-screen while scrolled out of view, focusable, focused, unavailable) and a default action that
// clicks it. What the object does not know itself (parent, navigation, the parts of a system control)
// it leaves to the system's standard object for the window. Controls without a role get the system's
// standard object, as before.
//
// oleacc.dll (and oleaut32.dll for the strings handed out) are loaded at run time from the system
// folder, so the program's import table stays as it is; without them the window simply answers as
// if it had no object of its own. An object handed out outlives its control only as a disconnected
// object, whose every method fails with CO_E_OBJNOTCONNECTED.
#pragma once

#include <windows.h>

#include <string>

#include "core/delegate.h"

namespace gui {

class TControl;
class TWinControl;

enum class AccessibleRole { None, PushButton, Link, ComboBox };

struct AccessibleInfo {
    AccessibleRole role = AccessibleRole::None;  // None: the system's standard object answers
    TControl* nameFrom = nullptr;          // whose caption names the control (a label); null: its own caption
    TControl* descriptionFrom = nullptr;   // whose caption describes it; null: no description
    core::Delegate<std::u16string()> value;   // the value shown (a combo box's choice); null: none
};

// The text a caption shows: a single ampersand marks an accelerator and is not shown, two show one.
std::u16string DisplayedText(const std::u16string& caption);

// The answer to WM_GETOBJECT for a control with a role; 0 lets the system answer.
LRESULT AnswerGetObject(TWinControl& control, WPARAM wp, LPARAM lp);

// The message that the default action posts to the control's window; the control clicks itself
// when it arrives, outside the screen reader's call.
UINT DefaultActionMessage();

// The control goes: the object it handed out no longer reaches it.
void DisconnectAccessible(TWinControl& control);

// `source` (a child of `parent`) goes: no control of the family names itself after it any more.
void ForgetAccessibleSource(TWinControl& parent, const TControl* source);

// `source`'s caption changed: controls named after it tell the screen reader.
void AccessibleSourceChanged(const TControl& source);

}  // namespace gui
