#include "win/platform/script_values.h"

#include <vector>

#include "core/config/texts.h"

namespace platform {

std::u16string ScriptExpandEnvVars(const std::u16string& AStr, const std::string& LangKey,
                                   const std::u16string& ProgramPath, const config::Environment& Env,
                                   const text::CodePage& Ansi) {
    const std::vector<std::u16string> pairs = {
        u"LANG", Ansi.ToWide(LangKey),
        u"MYDIR", config::MyDirFolder(ProgramPath),
    };
    return config::ExpandVariables(AStr, pairs, Env, Ansi);
}

std::u16string ScriptGetText(const config::TTntIniFile& IniFile, const std::string& LangKey,
                             const std::string& AKey, const text::CodePage& Ansi) {
    return config::ReadText(IniFile, LangKey, AKey, Ansi);
}

}  // namespace platform
