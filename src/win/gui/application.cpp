// The application object, its hidden owner window, the message loop and the error boundary.
#include "win/gui/application.h"

#include <objbase.h>

#include <new>

#include "core/error.h"
#include "win/gui/control.h"
#include "win/gui/form.h"
#include "win/gui/message_box.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/os_error.h"
#include "win/platform/wide_string.h"

namespace gui {

namespace {

const wchar_t kApplicationClass[] = L"SetupShellApplication";

HWND WindowOf(TControl* control) {
    for (TControl* c = control; c; c = c->Parent()) {
        if (c->IsWinControl()) return static_cast<TWinControl*>(c)->Handle();
    }
    return nullptr;
}

// The real message dialog and error box: modal for the whole program, centred on the screen.
int ShowDialogForReal(const BoxRequest& r) {
    UINT style = MB_OK | MB_TASKMODAL | MB_SETFOREGROUND;
    if (r.kind == BoxKind::ErrorBox) style |= MB_ICONERROR;
    return MessageBoxW(nullptr, platform::WideArg(r.text), platform::WideArg(r.caption), style);
}

// The text of the exception being handled as the error box shows it: an operating-system error's own
// wide text, any other message read in the ANSI code page (script errors are script text). Told apart
// by throwing the exception again: the program is built without run-time type information.
std::u16string CurrentExceptionText() {
    try {
        throw;
    } catch (const platform::OsError& e) {
        return e.Text();  // the system's wide text; other messages are 8-bit
    } catch (const std::bad_alloc&) {
        return u"Out of memory";  // the library's own text means nothing to a user
    } catch (const std::exception& e) {
        const char* what = e.what();
        return what ? platform::AnsiToWide(what) : u"";
    } catch (...) {
        return u"An unknown error occurred.";
    }
}

}  // namespace

TApplication& Application() {
    static TApplication app;
    return app;
}

void TApplication::Initialize() {
    if (handle_) return;
    // The shell calls of the host routines run on this thread and need a single-threaded apartment.
    comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    wc.lpszClassName = kApplicationClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw core::Error("The application window class could not be registered.");
    handle_.Reset(CreateWindowExW(0, kApplicationClass, platform::WideArg(title_), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!handle_) throw core::Error("The application window could not be created.");
    SetRealDialogShower(BoxKind::MessageDialog, &ShowDialogForReal);
    SetRealDialogShower(BoxKind::ErrorBox, &ShowDialogForReal);
}

void TApplication::Finalize() {
    handle_.Reset();
    if (comInitialized_) CoUninitialize();
    comInitialized_ = false;
}

void TApplication::SetTitle(const std::u16string& title) {
    title_ = title;
    if (handle_) SetWindowTextW(handle_.Get(), platform::WideArg(title_));
}

void TApplication::SetMainForm(TTntForm* form) {
    mainForm_ = form;
    // Forms are owned by the hidden application window, which keeps them off the task bar; the main
    // form asks for a button of its own.
    if (form && form->Handle()) {
        LONG_PTR ex = GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE);
        SetWindowLongPtrW(form->Handle(), GWL_EXSTYLE, ex | WS_EX_APPWINDOW);
    }
}

void TApplication::Run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    terminated_ = true;
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::Minimize() {
    if (mainForm_ && mainForm_->Handle()) ShowWindow(mainForm_->Handle(), SW_MINIMIZE);
}

void TApplication::Restore() {
    if (mainForm_ && mainForm_->Handle() && IsIconic(mainForm_->Handle())) ShowWindow(mainForm_->Handle(), SW_RESTORE);
}

void TApplication::BringToFront() {
    if (!mainForm_ || !mainForm_->Handle()) return;
    Restore();
    HWND target = GetLastActivePopup(mainForm_->Handle());
    SetForegroundWindow(target ? target : mainForm_->Handle());
}

void TApplication::ShowCurrentException() {
    BoxRequest r;
    r.kind = BoxKind::ErrorBox;
    r.owner = handle_.Get();
    r.text = CurrentExceptionText();
    r.caption = title_;
    r.style = MB_OK | MB_ICONERROR;
    try {
        ShowBox(r);
    } catch (...) {
        // The error box is the last boundary; a failing box must not end the program.
    }
}

void TApplication::SetMouseControl(TControl* control) {
    if (control == mouseControl_) return;
    TControl* old = mouseControl_;
    mouseControl_ = control;
    if (old) old->MouseLeaveNotify(old);
    // A leave handler may have moved the pointer's control on; only the latest one is entered.
    if (control && mouseControl_ == control) control->MouseEnterNotify(control);
}

void TApplication::MouseLeftWindow(HWND owner) {
    if (mouseControl_ && WindowOf(mouseControl_) == owner) SetMouseControl(nullptr);
}

void TApplication::ControlDestroyed(TControl* control) {
    if (mouseControl_ == control) mouseControl_ = nullptr;
    if (mainForm_ == control) mainForm_ = nullptr;
}

}  // namespace gui
