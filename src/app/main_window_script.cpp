// The main window's script: assembly and compilation at start, the calls by name, and the host
// routines registered while the script compiles.
#include "app/main_window.h"
#include "app/network_install.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/custom_code_win.h"
#include "win/platform/file_exists.h"
#include "win/platform/machine_queries.h"
#include "win/platform/process_environment.h"
#include "win/platform/process_start.h"
#include "win/platform/expand_env_vars.h"
#include "win/gui/application.h"
#include "win/gui/message_box.h"
#include "win/gui/platform_feedback.h"
#include "win/platform/wide_string.h"

namespace app {

// Takes the entries from FListItems, so BuildListItems has to run first; after a part-way failure
// there, the script covers just the entries whose controls exist. Ini() raises an error when the
// configuration was not opened, which ends this step.
void TFMain::BuildScript() {
    platform::CustomCodeResource resource;
    platform::CustomCodeFileWin file(u"CustomCode.txt");
    // Binds a reference to one of the two sources; `resource` and `file` are locals, so neither
    // may be used after this call returns.
    const setup::CustomCodeSource& builtIn = options_.builtInCustomCode ? *options_.builtInCustomCode : resource;
    MediumScript.BuildScript(Ini(), FListItems, builtIn, file);
}

void TFMain::RunScriptProc(const std::string& name) { MediumScript.RunScriptProc(name); }

bool TFMain::RunScriptBoolFunc(const std::string& name, bool def) { return MediumScript.RunScriptBoolFunc(name, def); }

// `n` counts from 1: UpdateListItems passes index + 1, so the entry at index 0 is asked for as 1.
// An error passes through to that layout pass, which hides this entry and the later ones.
bool TFMain::IsListItemVisible(int n) { return MediumScript.IsListItemVisible(n); }

void TFMain::PSScriptCompile(script::TPSScript& engine) { setup::RegisterHostRoutines(engine, *this, platform::Machine()); }

void TFMain::ScriptShowMessage(const std::u16string& Msg) {
    gui::BoxRequest r;
    r.kind = gui::BoxKind::MessageDialog;
    r.owner = gui::Application().Handle();
    r.text = Msg;
    // ApplyTexts sets this title from txtTitle, so the caption follows the selected language.
    r.caption = gui::Application().Title();
    r.style = MB_OK;
    gui::ShowBox(r);
}

void TFMain::ScriptRunExe(const std::u16string& ACommandLine, int AWaitMode) {
    platform::ScriptRunExe(gui::PlatformFeedback(), Handle(), ACommandLine, AWaitMode);
}

void TFMain::ScriptShellExec(const std::u16string& ACommandLine, const std::u16string& AParameters, int AWaitMode) {
    platform::ScriptShellExec(gui::PlatformFeedback(), gui::Application().Handle(), ACommandLine, AParameters,
                              AWaitMode);
}

std::u16string TFMain::ScriptExpandEnvVars(const std::u16string& AStr) {
    // The language key is read on each call, so a change in the language box counts from the next
    // expansion.
    return platform::ScriptExpandEnvVars(AStr, GetCurrentLangKey(), std::u16string(programPath_.begin(), programPath_.end()),
                                         platform::Environment(), platform::Ansi());
}

bool TFMain::ScriptFileExists(const std::u16string& AFileName) { return platform::ScriptFileExists(AFileName); }

// Gives an empty text, not an error, while no configuration is open, because Text checks FIniFile
// before it calls Ini().
std::u16string TFMain::ScriptGetText(const std::string& AKey) { return Text(GetCurrentLangKey(), AKey); }

// The network install dialog, shown modally, then the menu entries laid out again, since the dialog's
// actions may have changed what their conditions test.
void TFMain::ScriptExtractSetups() {
    // When an entry's condition opened the dialog, layingOut_ is still set and this
    // UpdateListItems returns at once; the outer pass finishes the layout.
    ShowNetworkInstall(
        *this, Ini(), [this] { return GetCurrentLangKey(); }, [this] { UpdateListItems(); });
}

}  // namespace app
