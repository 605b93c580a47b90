// psrun's simulated machine: the machine's routines answer from the options (--windows, --env,
// --registry, --files, --lang), and without them as a machine that says no; a script's own routine of
// the same name replaces the host's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_host.h"

namespace {

const char kScript[] =
    "procedure Show;\n"
    "var V: WideString;\n"
    "begin\n"
    "  if IsWin64 then PrintW('64') else PrintW('32');\n"
    "  PrintW('site=' + GetEnv('SITE'));\n"
    "  PrintW(ExpandEnvVars('%LANG%/%SITE%'));\n"
    "  if RegKeyExists(HKLM, 'SOFTWARE\\Vendor\\CAD') then PrintW('cad');\n"
    "  if RegKeyExists(HKLM32, 'SOFTWARE\\Vendor\\CAD') then PrintW('cad32');\n"
    "  if RegValueExists(HKEY_LOCAL_MACHINE, 'SOFTWARE\\Vendor\\CAD', 'Version') then PrintW('version');\n"
    "  V := 'unchanged';\n"
    "  if RegQueryStringValue(HKLM, 'SOFTWARE\\Vendor\\CAD', 'InstallDir', V) then PrintW('dir=' + V) else PrintW(V);\n"
    "  if FileExists('C:\\CAD\\cad.exe') then PrintW('file');\n"
    "  if DirExists('C:\\CAD') then PrintW('dir');\n"
    "  if FileExists('yes.txt') then PrintW('yes');\n"
    "end;\n";

std::string RunShow(psrun::Machine machine, const std::string& script = kScript) {
    std::string out;
    psrun::RunScriptFile(script, {"Show"}, out, {}, 0, std::move(machine));
    return out;
}

TEST(PsrunMachine, AnswersFromTheOptionsAndSaysNoToTheRest) {
    struct Case {
        const char* name;
        psrun::Machine machine;
        std::string expected;
    };
    psrun::Machine bare;
    psrun::Machine win64;
    win64.machine.win64 = true;
    win64.machine.LoadRegistry("[HKLM\\SOFTWARE\\Vendor\\CAD]\nInstallDir=C:\\CAD\nVersion=dword:3\n",
                               text::Windows1252());
    win64.machine.AddEnv(u"SITE=Berlin");
    win64.files = {u"c:/cad/CAD.EXE"};
    win64.filesGiven = true;
    win64.lang = u"engb";
    psrun::Machine win32 = win64;
    win32.machine.win64 = false;
    const Case cases[] = {
        // Without options: no, empty, not found; FileExists and DirExists by the test rule.
        {"no options", bare,
         "W> 32\nW> site=\nW> de/%SITE%\nW> unchanged\nW> yes\n"},
        {"64-bit", win64,
         "W> 64\nW> site=Berlin\nW> engb/Berlin\nW> cad\nW> version\nW> dir=C:\\CAD\nW> file\nW> dir\n"},
        // On 32-bit Windows the one view is the 32-bit one.
        {"32-bit", win32,
         "W> 32\nW> site=Berlin\nW> engb/Berlin\nW> cad\nW> cad32\nW> version\nW> dir=C:\\CAD\nW> file\nW> dir\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunShow(c.machine), "COMPILED\nCALL Show\n" + c.expected) << c.name;
    }
}

TEST(PsrunMachine, AScriptsOwnRoutineOrConstantOfTheSameNameIsKept) {
    const std::string script =
        "const HKLM = 7;\n"
        "function IsWin64: Boolean; begin Result := True; end;\n"
        "procedure Show; begin if IsWin64 then Print(IntToStr(HKLM)); end;\n";
    EXPECT_EQ(RunShow(psrun::Machine{}, script), "COMPILED\nCALL Show\n> 7\n");
}

}  // namespace
