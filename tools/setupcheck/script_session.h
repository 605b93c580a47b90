// The medium's script compiled as Setup.exe compiles it (the same assembly, host declarations and
// engine), with the host routines of a medium that is only looked at, and the way back from a position
// in the assembled script to the place where the author wrote it.
#pragma once

#include <set>
#include <string>

#include "checks.h"
#include "core/setup/setup_script.h"
#include "medium_host.h"

namespace setupcheck {

// The note of a compile error placed after its snippet's value, which left something open.
inline constexpr const char* kAtTheEndOfTheValue = " (at the end of the value)";

struct ScriptPlace {
    Place place;
    std::string note;   // added to the message, e.g. " (at the end of the value)"
    int line = -1;      // the line of the assembled script held responsible, from 0; -1: none
    bool custom = false;
};

class ScriptSession {
public:
    ScriptSession(const Medium& medium, const setup::AssembledScript& assembled, Findings& findings,
                  std::string customCodeName, setup::SimulatedMachine machine);
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

    // Compiles the script; when it fails, reports the error (if report) and compiles again without the
    // snippet at fault, until the rest compiles or the fault lies in the custom code. True when some
    // script compiled.
    bool Compile(bool report);
    bool CompiledAsIs() const { return compiledAsIs_; }

    // The configuration's place of a position (line and column from 1) in the assembled script
    // (setup::PlaceInAssembly), and of a compiler message (an unclosed comment: where it opened).
    ScriptPlace PlaceOf(int line, int column) const;
    ScriptPlace PlaceOf(const script::CompilerMessage& m) const;

    setup::SetupScript& Script() { return script_; }
    MediumHost& Host() { return host_; }

private:
    const Medium& medium_;
    const setup::AssembledScript& assembled_;
    Findings& findings_;
    std::string customCodeName_;
    MediumHost host_;
    setup::SetupScript script_;
    bool compiledAsIs_ = false;
    std::set<int> neutralised_;  // lines of snippets left out after an error
};

// "custom code (built in)" or the file's name.
std::string CustomCodeName(const Options& options);

// The files that RunExe, ShellExec and FileExists name in text, in every language.
void CheckFiles(const Medium& medium, const std::vector<Snippet>& snippets, MediumHost& host, Findings& findings);

}  // namespace setupcheck
