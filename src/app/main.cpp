// Setup.exe: the program main. Hardens the library search, hands over to a running instance or guards
// against a second one, checks the Windows version, then runs the main window until it closes. The
// exit code is 0 on every path.
#include <windows.h>

#include <memory>

#include "app/compile_error_box.h"
#include "app/main_window.h"
#include "win/gui/application.h"
#include "win/gui/message_box.h"
#include "win/gui/platform_feedback.h"
#include "win/platform/dll_search.h"
#include "win/platform/os_check.h"
#include "win/platform/single_instance.h"

namespace {

void RunProgram() {
    platform::HardenDllSearch();
    platform::CheckSingleInstance();  // ends the process when a running instance takes over
    if (!platform::CheckRunningWindowsVersion(gui::PlatformFeedback())) return;

    gui::TApplication& application = gui::Application();
    application.SafeCall([&] {
        application.Initialize();
        // The seam shows every box; the compile error dialog is the program's own.
        gui::SetRealDialogShower(gui::BoxKind::CompileErrorDialog, &app::ShowCompileErrorDialog);
        platform::SetBringToFrontHandler([] {
            gui::Application().Minimize();
            gui::Application().Restore();
            gui::Application().BringToFront();
        });
        auto mainWindow = std::make_unique<app::TFMain>();
        application.SetMainForm(mainWindow.get());
        mainWindow->Show();
        application.Run();
        // Destroying the window runs FormDestroy, which stores the language.
        mainWindow.reset();
    });
    platform::SetBringToFrontHandler(nullptr);
    platform::ReleaseSingleInstance();
    application.Finalize();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        RunProgram();
    } catch (...) {
        // Nothing is left to show it to; the exit code stays 0 on every path.
    }
    return 0;
}
