/*
 * Stands in for the machine while a script runs: it answers the script's questions and notes what
 * would be started, without starting anything. Routines that act add a line to Started, in the
 * order of the calls. Questions about files go to the medium and the rest to Machine. An answer
 * that neither can give marks the result through DependsOnMachine, and file questions, texts and
 * variables also follow the AssumeFiles and LangKey set on the host.
 */
#include "medium_host.h"

#include "core/config/placeholders.h"
#include "core/config/texts.h"
#include "core/text/wide.h"

namespace setupcheck {

std::string WaitModeName(int mode) {
    switch (mode) {
        case 1: return "wait for exit";
        case 2: return "wait for input idle";
        default: return "no wait";
    }
}

namespace {

// The longest command line Windows hands a program; Setup.exe refuses a longer one with error 206.
constexpr std::size_t kMaxCommandLineChars = 32766;

std::string Refused(const char* routine, std::size_t length) {
    return std::string(routine) + " refused: the command line would have " + std::to_string(length) +
           " characters, more than the " + std::to_string(kMaxCommandLineChars) +
           " Windows takes; Setup.exe shows the system's error 206 instead of starting anything";
}

}  // namespace

void MediumHost::ScriptRunExe(const std::u16string& ACommandLine, int AWaitMode) {
    // The limit itself still passes: 32766 UTF-16 units are noted as started, 32767 as refused.
    if (ACommandLine.size() > kMaxCommandLineChars) {
        Started.push_back(Refused("RunExe", ACommandLine.size()));
        return;
    }
    Started.push_back("RunExe " + text::WideToUtf8(ACommandLine) + "   (" + WaitModeName(AWaitMode) + ")");
}

void MediumHost::ScriptShellExec(const std::u16string& ACommandLine, const std::u16string& AParameters,
                                 int AWaitMode) {
    // The program gets "\"file\" parameters".
    if (const std::size_t length = ACommandLine.size() + AParameters.size() + 3; length > kMaxCommandLineChars) {
        Started.push_back(Refused("ShellExec", length));
        return;
    }
    std::string line = "ShellExec " + text::WideToUtf8(ACommandLine);
    if (!AParameters.empty()) line += "  parameters: " + text::WideToUtf8(AParameters);
    Started.push_back(line + "   (" + WaitModeName(AWaitMode == 1 || AWaitMode == 2 ? AWaitMode : 0) + ")");
}

std::u16string MediumHost::Expand(std::u16string_view text, const std::string& langKey,
                                  std::u16string_view myDir) const {
    // A flat list in which each name is followed by its value, so entries must be added in pairs.
    // The language key is held as bytes and has to be widened with the medium's code page.
    std::vector<std::u16string> vars = {u"LANG", medium_.Ansi().ToWide(langKey), u"MYDIR", std::u16string(myDir)};
    return config::ExpandVariables(text, vars, Machine, medium_.Ansi());
}

std::u16string MediumHost::ScriptExpandEnvVars(const std::u16string& AStr) {
    std::u16string expanded = Expand(AStr, LangKey, medium_.MyDir());
    // A name that only the customer's environment knows stays as written.
    if (!Machine.EnvGiven() && expanded.find(u'%') != std::u16string::npos) {
        DependsOnMachine = true;
        Machine.Unknown("ExpandEnvVars('" + text::WideToUtf8(AStr) + "')");
    }
    return expanded;
}

void MediumHost::ScriptShowMessage(const std::u16string& Msg) {
    Started.push_back("ShowMessage " + text::WideToUtf8(Msg));
}

// Marks the run as dependent on the machine and leaves the answer to Machine. The question is
// passed on as the script would write it, such as FileExists('C:\a.exe').
bool MediumHost::Unknown(const char* routine, const std::u16string& path) {
    DependsOnMachine = true;
    return Machine.Unknown(std::string(routine) + "('" + text::WideToUtf8(path) + "')");
}

// AssumeFiles overrides everything, even files that are on the medium. Otherwise a missing
// "Setup\a.exe" is plainly false, since the medium is fully known, while "C:\a.exe" becomes an
// open question.
bool MediumHost::ScriptFileExists(const std::u16string& AFileName) {
    if (AssumeFiles) return *AssumeFiles;
    if (medium_.FileExists(AFileName)) return true;
    return medium_.IsOutside(AFileName) ? Unknown("FileExists", AFileName) : false;
}

// Follows the same order as ScriptFileExists, so both give the same assumed answer when
// AssumeFiles is set.
bool MediumHost::ScriptDirExists(const std::u16string& APath) {
    if (AssumeFiles) return *AssumeFiles;
    if (medium_.DirExists(APath)) return true;
    return medium_.IsOutside(APath) ? Unknown("DirExists", APath) : false;
}

bool MediumHost::ScriptIsWin64() {
    // The count must be taken in a statement of its own before Machine is asked. Inside the call
    // to Asked, the order in which the two arguments are evaluated would not be fixed, and the old
    // count could be read too late. The routines below do the same.
    const std::size_t before = Machine.unknownAsked;
    return Asked(Machine.IsWin64(), before);
}

std::u16string MediumHost::ScriptGetEnv(const std::u16string& AName) {
    const std::size_t before = Machine.unknownAsked;
    return Asked(Machine.GetEnv(AName), before);
}

bool MediumHost::ScriptRegKeyExists(std::int32_t ARootKey, const std::u16string& ASubKey) {
    const std::size_t before = Machine.unknownAsked;
    return Asked(Machine.RegKeyExists(ARootKey, ASubKey), before);
}

bool MediumHost::ScriptRegValueExists(std::int32_t ARootKey, const std::u16string& ASubKey,
                                      const std::u16string& AValueName) {
    const std::size_t before = Machine.unknownAsked;
    return Asked(Machine.RegValueExists(ARootKey, ASubKey, AValueName), before);
}

std::optional<std::u16string> MediumHost::ScriptRegQueryStringValue(std::int32_t ARootKey, const std::u16string& ASubKey,
                                                                    const std::u16string& AValueName) {
    const std::size_t before = Machine.unknownAsked;
    return Asked(Machine.RegQueryStringValue(ARootKey, ASubKey, AValueName), before);
}

// Nothing is unpacked or shown; the line in Started is the whole effect.
void MediumHost::ScriptExtractSetups() { Started.push_back("ExtractSetups (the network install dialog)"); }

// Reads in the language that LangKey holds at the time of the call, the same one that
// ScriptExpandEnvVars uses for LANG, so it must be set before the script runs.
std::u16string MediumHost::ScriptGetText(const std::string& AKey) {
    return config::ReadText(medium_.Ini(), LangKey, AKey, medium_.Ansi());
}

}  // namespace setupcheck
