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
#include "win/platform/script_values.h"
#include "win/platform/wide_string.h"
#include "win/gui/application.h"
#include "win/gui/message_box.h"
#include "win/gui/platform_feedback.h"

namespace app {

void TFMain::BuildScript() {
    platform::CustomCodeResource resource;
    platform::CustomCodeFileWin file(L"CustomCode.txt");
    const setup::CustomCodeSource& builtIn = options_.builtInCustomCode ? *options_.builtInCustomCode : resource;
    PSScript.BuildScript(Ini(), FListItems, builtIn, file);
}

void TFMain::RunScriptProc(const std::string& name) { PSScript.RunScriptProc(name); }

bool TFMain::RunScriptBoolFunc(const std::string& name, bool def) { return PSScript.RunScriptBoolFunc(name, def); }

bool TFMain::IsListItemVisible(int n) { return PSScript.IsListItemVisible(n); }

void TFMain::PSScriptCompile(script::TPSScript& engine) { setup::RegisterHostRoutines(engine, *this); }

void TFMain::ScriptShowMessage(const std::u16string& Msg) {
    gui::BoxRequest r;
    r.kind = gui::BoxKind::MessageDialog;
    r.owner = gui::Application().Handle();
    r.text = platform::ToWString(Msg);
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
    return platform::ScriptExpandEnvVars(AStr, GetCurrentLangKey(), std::u16string(programPath_.begin(), programPath_.end()),
                                         platform::Environment(), platform::Ansi());
}

bool TFMain::ScriptFileExists(const std::u16string& AFileName) { return platform::ScriptFileExists(AFileName); }

bool TFMain::ScriptIsWin64() { return platform::ScriptIsWin64(); }

std::u16string TFMain::ScriptGetEnv(const std::u16string& AName) { return platform::Environment().GetEnvVar(AName); }

bool TFMain::ScriptDirExists(const std::u16string& APath) { return platform::ScriptDirExists(APath); }

bool TFMain::ScriptRegKeyExists(std::int32_t ARootKey, const std::u16string& ASubKey) {
    return platform::ScriptRegKeyExists(ARootKey, ASubKey);
}

bool TFMain::ScriptRegValueExists(std::int32_t ARootKey, const std::u16string& ASubKey,
                                  const std::u16string& AValueName) {
    return platform::ScriptRegValueExists(ARootKey, ASubKey, AValueName);
}

std::optional<std::u16string> TFMain::ScriptRegQueryStringValue(std::int32_t ARootKey, const std::u16string& ASubKey,
                                                                const std::u16string& AValueName) {
    return platform::ScriptRegQueryStringValue(ARootKey, ASubKey, AValueName);
}

std::u16string TFMain::ScriptGetText(const std::string& AKey) { return Text(GetCurrentLangKey(), AKey); }

// The network install dialog, shown modally, then the menu entries laid out again, since the dialog's
// actions may have changed what their conditions test.
void TFMain::ScriptExtractSetups() {
    ShowNetworkInstall(
        *this, Ini(), [this] { return GetCurrentLangKey(); }, [this] { UpdateListItems(); });
}

}  // namespace app
