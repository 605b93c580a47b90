/*
 * Pairs LANG and MYDIR with their values and leaves the expansion itself to
 * config::ExpandVariables.
 */
#include "win/platform/expand_env_vars.h"

#include <vector>


namespace platform {

std::u16string ScriptExpandEnvVars(const std::u16string& AStr, const std::string& langKey,
                                   const std::u16string& programPath, const config::Environment& env,
                                   const text::CodePage& ansi) {
    // A flat list: each name is followed directly by its value.
    const std::vector<std::u16string> pairs = {
        u"LANG", ansi.ToWide(langKey),
        u"MYDIR", config::MyDirFolder(programPath),
    };
    return config::ExpandVariables(AStr, pairs, env, ansi);
}

}  // namespace platform
