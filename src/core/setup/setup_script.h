// SetupScript: the setup script of the main window, from assembly to the calls by name.
//
// BuildScript assembles the script (script_assembly.h) with the custom code of the first source that
// has one, and compiles it once. A failed compilation is reported through OnCompileError with the
// text of the "Script Compile Error" box and is not repeated; afterwards nothing is found, so
// RunScriptProc does nothing, RunScriptBoolFunc gives its default and IsListItemVisible gives true.
// A script that compiles but has lost routines that the assembly wrote counts as failed too: a snippet
// that ends the script early ('end.', a main block) makes the engine ignore everything after it, so
// later entries would silently do nothing; the error is placed at the snippet before the first lost
// routine.
// Errors of a called routine (run-time errors, errors raised by host routines) pass to the caller
// unchanged. Calls may nest: a host routine can call back in while an outer routine is suspended.
//
// Conditions (RunScriptBoolFunc, IsListItemVisible) run while the windows lay themselves out, where the
// user has no way to stop them, and a sound one takes a handful of steps; so each runs under a budget
// of kConditionStepLimit loop iterations and calls and otherwise ends with the run-time error "step
// limit exceeded", which reaches the caller like any other. Actions (RunScriptProc) have no budget: a
// click may rightly loop while it waits in host routines, and that waiting is not counted. The budget
// belongs to the outermost call, so a condition asked for while an action waits runs unbounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/ini_file.h"
#include "core/delegate.h"
#include "core/menu/list_item_info.h"
#include "core/setup/custom_code.h"
#include "core/setup/script_assembly.h"
#include "core/script/engine.h"
#include "core/text/codepage.h"

namespace setup {

// A failed compilation, as the "Script Compile Error" box shows it.
struct CompileFailure {
    std::vector<std::string> script;                 // the compiled lines
    std::vector<script::CompilerMessage> messages;
    // One per message, in the ANSI code page: where the author wrote the line it points at
    // ("D:\\Setup.ini line 12, column 5: [List_3] OnClick", "custom code line 4"); empty for text the
    // assembly wrote.
    std::vector<std::string> places;

    // "[Error] (LINE:COL): TEXT", followed by " (PLACE)" when there is one; i below messages.size().
    std::string MessageLine(std::size_t i) const;
    // The script, every line followed by CR LF; the message lines, each followed by CR LF.
    std::string ScriptText() const;
    std::string MessagesText() const;
    // The text of the box: the script, an empty line, then the message lines.
    std::string Text() const;
};

// Loop iterations and calls that a condition may take: far more than any sound condition needs, a
// fraction of a second for one that never ends.
inline constexpr std::uint64_t kConditionStepLimit = 1000000;

class SetupScript {
public:
    // ansi must outlive the object.
    explicit SetupScript(const text::CodePage& ansi);
    SetupScript(const SetupScript&) = delete;
    SetupScript& operator=(const SetupScript&) = delete;

    // Raised while the script compiles; the window registers its host routines here.
    core::Delegate<void(script::TPSScript&)> OnCompile;
    // Shows a failed compilation (the window: the "Script Compile Error" box with its Text(), owned by
    // the application window). Nothing is shown when it is not set.
    core::Delegate<void(const CompileFailure& failure)> OnCompileError;

    // Appends the assembled script to ScriptLines and compiles it. An error while the custom code is
    // read leaves the script uncompiled and passes to the caller.
    void BuildScript(const config::TTntIniFile& ini, const std::vector<menu::TListItemInfo>& items,
                     const CustomCodeSource& builtIn, const CustomCodeSource& file);

    // Compiles lines unless a compilation has already succeeded. Messages name the configuration's
    // places when the configuration and the origins of the lines from firstOrigin on are given.
    void CompileScript(const std::vector<std::string>& lines, const std::vector<LineOrigin>& origins = {},
                       const config::TTntIniFile* ini = nullptr, std::size_t firstOrigin = 0);

    void RunScriptProc(std::string_view name);
    bool RunScriptBoolFunc(std::string_view name, bool def);
    bool IsListItemVisible(std::int32_t n);

    const std::vector<std::string>& ScriptLines() const { return FScriptLines; }
    bool ScriptCompiled() const { return FScriptCompiled; }
    // The messages of the last compilation: the engine's, or the one of a script that lost routines.
    const std::vector<script::CompilerMessage>& CompilerMessages() const;
    // The menu entries were rebuilt: the script must be compiled again to be trusted.
    void ClearScriptCompiled() { FScriptCompiled = false; }
    // Forgets the assembled script, for a configuration read anew; no routine may be running.
    void ClearScript() {
        FScriptLines.clear();
        FScriptCompiled = false;
    }
    script::TPSScript& Engine() { return PSScript; }

private:
    // The error of a compiled script that lacks a routine the origins declare; nullopt when none is lost.
    std::optional<script::CompilerMessage> LostRoutines(const std::vector<LineOrigin>& origins,
                                                       std::size_t firstOrigin) const;
    const script::Routine* Find(std::string_view name) const;

    const text::CodePage& ansi_;
    std::vector<script::CompilerMessage> cutMessages_;  // non-empty: the script compiled but lost routines
    std::vector<std::string> FScriptLines;
    bool FScriptCompiled = false;
    script::TPSScript PSScript;
};

}  // namespace setup
