// The application object: one per process. It owns the hidden top-level window that owns every form
// and every message box of the program, holds the title that the task bar shows, runs the message
// loop, tracks the control under the mouse pointer, and is the error boundary of every event handler:
// an exception that leaves a handler is shown in the standard error box and the program goes on.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "win/platform/handles.h"
#include "win/platform/process_start.h"

namespace gui {

class TControl;
class TTntForm;

class TApplication {
public:
    // Initialises COM for the thread (single-threaded apartment) and creates the hidden window.
    void Initialize();
    bool Initialized() const { return handle_.Valid(); }
    HWND Handle() const { return handle_.Get(); }
    // Destroys the hidden window and ends COM for the thread; the last step of the program main.
    void Finalize();

    const std::u16string& Title() const { return title_; }
    void SetTitle(const std::u16string& title);

    TTntForm* MainForm() const { return mainForm_; }
    // The main form ends the application when it closes and has the program's task bar button.
    void SetMainForm(TTntForm* form);

    // Runs the message loop until WM_QUIT.
    void Run();
    // Asks the loop to end (posts WM_QUIT).
    void Terminate();
    bool Terminated() const { return terminated_; }

    void Minimize();
    void Restore();
    // Restores the main form if minimised and brings it to the front.
    void BringToFront();

    // Shows the exception being handled in the standard error box (owner: the application window;
    // caption: title). Called from a catch block only.
    void ShowCurrentException();

    // Runs `fn`; what it throws is shown by ShowCurrentException and goes no further.
    template <class F>
    void SafeCall(F&& fn) noexcept {
        try {
            fn();
        } catch (const platform::WaitEndedByQuit&) {
            // The program is closing; the handler's work ends without a message.
        } catch (...) {
            ShowCurrentException();
        }
    }

    // The innermost control under the pointer; changing it sends the leave and enter notifications.
    TControl* MouseControl() const { return mouseControl_; }
    void SetMouseControl(TControl* control);
    // The pointer left the window of `owner` (WM_MOUSELEAVE).
    void MouseLeftWindow(HWND owner);
    // A control is going away: forget every reference to it.
    void ControlDestroyed(TControl* control);

private:
    platform::UniqueWindow handle_;
    std::u16string title_;
    TTntForm* mainForm_ = nullptr;
    TControl* mouseControl_ = nullptr;
    bool terminated_ = false;
    bool comInitialized_ = false;
};

TApplication& Application();

}  // namespace gui
