// The host routines that the setup script may call, declared once for every program that compiles a
// medium's script: Setup.exe binds them to the window and the platform, the checker to a medium on disk
// that it only pretends to run. Both compile the same declarations, so a snippet that compiles in one
// compiles in the other. Beside the seven routines of the window come the machine's questions
// (machine.h), which psrun declares as well.
#pragma once

#include <string>

#include "core/script/engine.h"
#include "core/setup/machine.h"

namespace setup {

// What the host routines do; each member is the body of the routine of the same name.
class SetupHost : public MachineHost {
public:
    virtual void ScriptRunExe(const std::u16string& ACommandLine, int AWaitMode) = 0;
    virtual void ScriptShellExec(const std::u16string& ACommandLine, const std::u16string& AParameters,
                                 int AWaitMode) = 0;
    virtual std::u16string ScriptExpandEnvVars(const std::u16string& AStr) = 0;
    virtual void ScriptShowMessage(const std::u16string& Msg) = 0;
    virtual bool ScriptFileExists(const std::u16string& AFileName) = 0;
    virtual void ScriptExtractSetups() = 0;
    virtual std::u16string ScriptGetText(const std::string& AKey) = 0;
};

// Registers RunExe, ShellExec, ExpandEnvVars, ShowMessage, FileExists, ExtractSetups and GetText, and
// the machine's routines (RegisterMachineRoutines), on an engine whose OnCompile runs; host must
// outlive the compiled script.
void RegisterHostRoutines(script::TPSScript& engine, SetupHost& host);

}  // namespace setup
