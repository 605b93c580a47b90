// The host routines for a medium that is only looked at: nothing is started or shown. Starts and
// messages are written down for the simulated menu; FileExists and DirExists look at the medium's files
// (and the files named to pretend present); ExpandEnvVars knows LANG, MYDIR and the simulated
// environment, since the customer's machine is not this one; the machine's questions are answered by
// the simulated machine. Whatever a result drew from outside the medium without an answer from the
// options is noted, so a condition that depends on the machine is not taken for one that is always false.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/setup/host_routines.h"
#include "medium.h"

namespace setupcheck {

class MediumHost final : public setup::SetupHost {
public:
    MediumHost(const Medium& medium, setup::SimulatedMachine machine) : Machine(std::move(machine)), medium_(medium) {}

    // What the options told about the machine, and what was asked that they did not tell.
    setup::SimulatedMachine Machine;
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
    bool ScriptIsWin64() override;
    std::u16string ScriptGetEnv(const std::u16string& AName) override;
    bool ScriptDirExists(const std::u16string& APath) override;
    bool ScriptRegKeyExists(std::int32_t ARootKey, const std::u16string& ASubKey) override;
    bool ScriptRegValueExists(std::int32_t ARootKey, const std::u16string& ASubKey,
                              const std::u16string& AValueName) override;
    std::optional<std::u16string> ScriptRegQueryStringValue(std::int32_t ARootKey, const std::u16string& ASubKey,
                                                            const std::u16string& AValueName) override;

    // ExpandEnvVars for a language, with %MYDIR% as given.
    std::u16string Expand(std::u16string_view text, const std::string& langKey, std::u16string_view myDir) const;

private:
    // Notes a dependence on the machine when the question had no answer from the options.
    template <typename Answer>
    Answer Asked(Answer answer, std::size_t unknownBefore) {
        if (Machine.unknownAsked != unknownBefore) DependsOnMachine = true;
        return answer;
    }
    // A question about a file or folder outside the medium that no option answers.
    bool Unknown(const char* routine, const std::u16string& path);

    const Medium& medium_;
};

// "no wait", "wait for exit", "wait for input idle"
std::string WaitModeName(int mode);

}  // namespace setupcheck
