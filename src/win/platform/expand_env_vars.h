// The body of the host routine ExpandEnvVars. (GetText is config::ReadText, asked through the main
// window's Text.)
//
// It needs the selected language's key, which belongs to the main window; it comes in as a parameter,
// 8-bit text in the ANSI code page like every language key, and the code page that converts it comes
// along with it.
#pragma once

#include <string>

#include "core/config/placeholders.h"
#include "core/text/codepage.h"

namespace platform {

// Expands AStr with the pairs LANG (langKey as UTF-16) and MYDIR (the folder of programPath, the
// program file's full path: D:\ at a drive's root, D:\Media elsewhere), then the environment. Raises
// whatever env raises when a variable cannot be read.
std::u16string ScriptExpandEnvVars(const std::u16string& AStr, const std::string& langKey,
                                   const std::u16string& programPath, const config::Environment& env,
                                   const text::CodePage& ansi);

}  // namespace platform
