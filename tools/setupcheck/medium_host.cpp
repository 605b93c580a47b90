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

void MediumHost::ScriptRunExe(const std::u16string& ACommandLine, int AWaitMode) {
    Started.push_back("RunExe " + text::WideToUtf8(ACommandLine) + "   (" + WaitModeName(AWaitMode) + ")");
}

void MediumHost::ScriptShellExec(const std::u16string& ACommandLine, const std::u16string& AParameters,
                                 int AWaitMode) {
    std::string line = "ShellExec " + text::WideToUtf8(ACommandLine);
    if (!AParameters.empty()) line += "  parameters: " + text::WideToUtf8(AParameters);
    Started.push_back(line + "   (" + WaitModeName(AWaitMode == 1 || AWaitMode == 2 ? AWaitMode : 0) + ")");
}

std::u16string MediumHost::Expand(std::u16string_view text, const std::string& langKey,
                                  std::u16string_view myDir) const {
    static const config::MapEnvironment kNoEnvironment;
    std::vector<std::u16string> vars = {u"LANG", medium_.Ansi().ToWide(langKey), u"MYDIR", std::u16string(myDir)};
    return config::ExpandVariables(text, vars, kNoEnvironment, medium_.Ansi());
}

std::u16string MediumHost::ScriptExpandEnvVars(const std::u16string& AStr) {
    std::u16string expanded = Expand(AStr, LangKey, medium_.MyDir());
    // A name that only the customer's environment knows stays as written.
    if (expanded.find(u'%') != std::u16string::npos) DependsOnMachine = true;
    return expanded;
}

void MediumHost::ScriptShowMessage(const std::u16string& Msg) {
    Started.push_back("ShowMessage " + text::WideToUtf8(Msg));
}

bool MediumHost::ScriptFileExists(const std::u16string& AFileName) {
    if (AssumeFiles) return *AssumeFiles;
    if (medium_.IsOutside(AFileName)) DependsOnMachine = true;
    return medium_.FileExists(AFileName);
}

void MediumHost::ScriptExtractSetups() { Started.push_back("ExtractSetups (the network install dialog)"); }

std::u16string MediumHost::ScriptGetText(const std::string& AKey) {
    return config::ReadText(medium_.Ini(), LangKey, AKey, medium_.Ansi());
}

}  // namespace setupcheck
