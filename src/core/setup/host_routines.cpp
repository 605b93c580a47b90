/*
 * Gives the script engine one Pascal declaration and one lambda for each window routine. When a
 * script calls the routine, the lambda fetches the arguments by their zero-based position in that
 * declaration, passes them to the host and, for a function, stores the result in the call.
 */
#include "core/setup/host_routines.h"

namespace setup {

void RegisterHostRoutines(script::TPSScript& engine, SetupHost& host) {
    using script::HostCall;
    engine.AddFunction("procedure RunExe(const ACommandLine: WideString; AWaitMode: Integer);",
                       [&host](HostCall& c) { host.ScriptRunExe(c.GetWideString(0), c.GetInteger(1)); });
    // ACommandLine and AParameters share one type, so the parameters are positions 0, 1 and 2.
    engine.AddFunction(
        "procedure ShellExec(const ACommandLine, AParameters: WideString; AWaitMode: Integer);",
        [&host](HostCall& c) { host.ScriptShellExec(c.GetWideString(0), c.GetWideString(1), c.GetInteger(2)); });
    engine.AddFunction("function ExpandEnvVars(const AStr: WideString): WideString;",
                       [&host](HostCall& c) { c.SetResultWideString(host.ScriptExpandEnvVars(c.GetWideString(0))); });
    engine.AddFunction("procedure ShowMessage(const Msg: WideString);",
                       [&host](HostCall& c) { host.ScriptShowMessage(c.GetWideString(0)); });
    engine.AddFunction("function FileExists(const AFileName: WideString): Boolean;",
                       [&host](HostCall& c) { c.SetResultBoolean(host.ScriptFileExists(c.GetWideString(0))); });
    engine.AddFunction("procedure ExtractSetups;", [&host](HostCall&) { host.ScriptExtractSetups(); });
    // The getter follows the declared type: AKey is a String, while the result goes back wide.
    engine.AddFunction("function GetText(const AKey: String): WideString;",
                       [&host](HostCall& c) { c.SetResultWideString(host.ScriptGetText(c.GetString(0))); });
    RegisterMachineRoutines(engine, host);
}

}  // namespace setup
