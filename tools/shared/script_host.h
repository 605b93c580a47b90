// The script host that psrun, the conformance tests, the fuzz targets and the benchmarks share: compiles a
// script file with Print and PrintW, the setup script's own host routines (the one declaration in
// core/setup/host_routines.h, bound to a host that writes down what it is asked to do) and the machine's
// routines (IsWin64, GetEnv, DirExists, the registry; core/setup/machine.h), and calls routines by name, printing
// what the script printed and how each call ended. The machine is simulated from psrun's options; what
// they do not tell is answered as a machine that says no (False, empty, not found).
//
// Output format (one line each): "COMPILED" or "COMPILE ERROR" followed by the compiler messages; then per
// routine "CALL NAME", the script's own output ("> text", "W> text", "RunExe(cmd,mode)", ...), and
// "MISSING", "RESULT value" or "RUNTIME ERROR: message". Wide text is printed as UTF-8, 8-bit text as its
// bytes. Everything that shares it runs a script through RunScriptFile, so psrun's output is what the
// conformance tests compare.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/engine.h"
#include "core/setup/machine.h"

namespace script {
class TPSScript;
}

namespace psrun {

// The simulated machine that the host routines answer from.
struct Machine final : setup::MachineHost {
    setup::SimulatedMachine machine;  // --windows, --env, --registry
    // --files: the files that exist (Windows paths, matched without regard to case); FileExists and
    // DirExists answer from them once one is given, and otherwise by the test rule (the name has "yes").
    std::vector<std::u16string> files;
    bool filesGiven = false;
    // --lang: what %LANG% gives ("de" unless given).
    std::u16string lang = u"de";

    bool FileExists(const std::u16string& name) const;
    bool ScriptIsWin64() override { return machine.IsWin64(); }
    std::u16string ScriptGetEnv(const std::u16string& AName) override { return machine.GetEnv(AName); }
    bool ScriptDirExists(const std::u16string& APath) override;
    bool ScriptRegKeyExists(std::int32_t ARootKey, const std::u16string& ASubKey) override {
        return machine.RegKeyExists(ARootKey, ASubKey);
    }
    bool ScriptRegValueExists(std::int32_t ARootKey, const std::u16string& ASubKey,
                              const std::u16string& AValueName) override {
        return machine.RegValueExists(ARootKey, ASubKey, AValueName);
    }
    std::optional<std::u16string> ScriptRegQueryStringValue(std::int32_t ARootKey, const std::u16string& ASubKey,
                                                            const std::u16string& AValueName) override {
        return machine.RegQueryStringValue(ARootKey, ASubKey, AValueName);
    }
};

// Registers Print and PrintW and the setup script's host routines (setup::RegisterHostRoutines, with the
// machine's routines) on an engine whose OnCompile is running; what they print or are asked to start is
// appended to `out`. Without a machine the
// defaults answer (no options given); the machine must outlive the compiled script.
void RegisterHostRoutines(script::TPSScript& engine, std::string& out);
void RegisterHostRoutines(script::TPSScript& engine, std::string& out, Machine& machine);

// Runs the script text (the bytes of a file) and calls the routines in order; everything printed is
// appended to `out`. Returns the exit code: 1 when the script did not compile, else 0.
//
// prelude lines, when given, are compiled ahead of the file's lines, as the program puts its constants
// and custom code ahead of the configuration's snippets (SetupPrelude). Line numbers in compiler
// messages and run-time errors are then counted from the file's first line, so that they point into the
// file the author wrote; a place inside the prelude keeps its number and says so. A maxSteps above 0
// bounds every call (TPSScript::SetStepLimit); maxMemory is the memory ceiling (TPSScript::SetMemoryLimit,
// 0 for none).
int RunScriptFile(std::string_view fileBytes, const std::vector<std::string>& routines, std::string& out,
                  const std::vector<std::string>& prelude = {}, std::uint64_t maxSteps = 0, Machine machine = {},
                  std::uint64_t maxMemory = script::kDefaultMemoryLimit);

// What every setup script starts with: the wait-mode constants and the built-in custom code
// (GetCadSetupParams), exactly as the program assembles them.
std::vector<std::string> SetupPrelude();

// "(LINE:COL)" of a place in a script compiled behind `offset` prelude lines, with LINE counted from the
// file's first line; a place inside the prelude gives "(setup prelude LINE:COL)".
std::string PlaceText(int line, int column, int offset);

}  // namespace psrun
