/*
 * Supplies the values behind two script routines by passing the language key, program path and
 * code page on to the config functions.
 */
#include "win/platform/script_values.h"

#include <vector>

#include "core/config/texts.h"

namespace platform {

std::u16string ScriptExpandEnvVars(const std::u16string& AStr, const std::string& langKey,
                                   const std::u16string& programPath, const config::Environment& env,
                                   const text::CodePage& ansi) {
    // A flat list in which each name is followed by its value, so entries are added two at a time.
    const std::vector<std::u16string> pairs = {
        u"LANG", ansi.ToWide(langKey),
        u"MYDIR", config::MyDirFolder(programPath),
    };
    return config::ExpandVariables(AStr, pairs, env, ansi);
}

std::u16string ScriptGetText(const config::TTntIniFile& ini, const std::string& langKey,
                             const std::string& AKey, const text::CodePage& ansi) {
    return config::ReadText(ini, langKey, AKey, ansi);
}

}  // namespace platform
