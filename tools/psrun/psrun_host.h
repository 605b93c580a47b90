// The psrun host: compiles a script file with the nine test host routines and calls routines by name,
// printing what the script printed and how each call ended.
//
// Output format (one line each): "COMPILED" or "COMPILE ERROR" followed by the compiler messages; then per
// routine "CALL NAME", the script's own output ("> text", "W> text", "RunExe(cmd,mode)", ...), and
// "MISSING", "RESULT value" or "RUNTIME ERROR: message". Wide text is printed as UTF-8, 8-bit text as its
// bytes. The psrun program and the conformance tests both run the script through RunScriptFile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/engine.h"

namespace psrun {

// Registers the nine test host routines (Print, PrintW, FileExists, ...) on an engine whose OnCompile is
// running; what they print is appended to `out`.
void RegisterHostRoutines(script::TPSScript& engine, std::string& out);

// Splits bytes into lines at CR LF, a lone CR and a lone LF; a line break at the very end adds no line.
std::vector<std::string> SplitLines(std::string_view bytes);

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
                  const std::vector<std::string>& prelude = {}, std::uint64_t maxSteps = 0,
                  std::uint64_t maxMemory = script::kDefaultMemoryLimit);

// What every setup script starts with: the wait-mode constants and the built-in custom code
// (GetCadSetupParams), exactly as the program assembles them.
std::vector<std::string> SetupPrelude();

// A message with its first "(LINE:COL)" moved `offset` lines up; a LINE inside the first `offset`
// lines becomes "(setup prelude LINE:COL)". Other text is left as it is.
std::string ShiftMessageLine(const std::string& message, int offset);

}  // namespace psrun
