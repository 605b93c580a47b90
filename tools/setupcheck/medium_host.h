// The host routines for a medium that is only looked at: nothing is started or shown. Starts and
// messages are written down for the simulated menu; FileExists looks at the medium's files (and the
// files named to pretend present); ExpandEnvVars knows LANG and MYDIR and no environment, since the
// customer's machine is not this one. Whatever a result drew from outside the medium is noted, so a
// condition that depends on the machine is not taken for one that is always false.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/setup/host_routines.h"
#include "medium.h"

namespace setupcheck {

class MediumHost final : public setup::SetupHost {
public:
    explicit MediumHost(const Medium& medium) : medium_(medium) {}

    std::string LangKey;                 // the selected language (ANSI bytes)
    std::vector<std::string> Started;    // one line per start or message, UTF-8
    bool DependsOnMachine = false;       // a result came from outside the medium
    // When set, FileExists gives this for every name, to learn whether a condition depends on files.
    std::optional<bool> AssumeFiles;

    void ScriptRunExe(const std::u16string& ACommandLine, int AWaitMode) override;
    void ScriptShellExec(const std::u16string& ACommandLine, const std::u16string& AParameters,
                         int AWaitMode) override;
    std::u16string ScriptExpandEnvVars(const std::u16string& AStr) override;
    void ScriptShowMessage(const std::u16string& Msg) override;
    bool ScriptFileExists(const std::u16string& AFileName) override;
    void ScriptExtractSetups() override;
    std::u16string ScriptGetText(const std::string& AKey) override;

    // ExpandEnvVars for a language, with %MYDIR% as given.
    std::u16string Expand(std::u16string_view text, const std::string& langKey, std::u16string_view myDir) const;

private:
    const Medium& medium_;
};

// "no wait", "wait for exit", "wait for input idle"
std::string WaitModeName(int mode);

}  // namespace setupcheck
