// psrun [options] FILE [ROUTINE ...]: compiles a script file and calls routines by name (see
// tools/shared/script_host.h). --setup-prelude compiles the file behind what every setup script starts with (the
// wait-mode constants and GetCadSetupParams), so a snippet can be tried as the program would run it;
// --max-steps ends each call after N loop iterations and calls with a run-time error; --max-memory
// sets the engine's memory ceiling in bytes (0: none); the machine's
// options say what the simulated machine answers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/script/engine.h"
#include "core/setup/machine.h"
#include "core/text/wide.h"
#include "input_file.h"
#include "script_host.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Returns the exit status for bad arguments, so that main can print the help and leave in one
// statement. The text is a printf format, which is why the percent signs around LANG are doubled.
int Usage() {
    std::fprintf(stderr,
                 "usage: psrun [options] FILE [ROUTINE ...]\n"
                 "  --setup-prelude   start the script with WAIT_NONE, WAIT_FOR_EXIT, WAIT_FOR_INPUT_IDLE\n"
                 "                    and GetCadSetupParams, as Setup.exe does; line numbers stay the file's\n"
                 "  --max-steps N     end each call after N loop iterations and calls\n"
                 "  --max-memory N    what the script's values may hold together, in bytes (0: no ceiling)\n"
                 "The simulated machine (what it is not told, it answers with False, empty, not found):\n"
                 "  --windows 32|64   the machine's Windows, for IsWin64 and the registry's views\n"
                 "  --env NAME=VALUE  a variable for GetEnv and ExpandEnvVars (may be repeated)\n"
                 "  --registry FILE   keys and values, a .reg file or lines \"[HKLM\\Key]\" and \"Name=Text\"\n"
                 "  --files F1;F2     the files that exist, for FileExists and DirExists (may be repeated);\n"
                 "                    without it, a name exists when it contains \"yes\"\n"
                 "  --lang KEY        what %%LANG%% gives (default de)\n");
    return 2;
}

// Handed to ParseMachineOption as its reader of registry files. The callback can return only the
// bytes or nothing, so the message of ReadInputFile is dropped here.
std::optional<std::string> ReadFile(const std::string& name) {
    std::string error;
    return input::ReadInputFile(name, "the registry file", error);
}

}  // namespace

// Options come first; the first argument without a leading "--" is the script, and whatever
// follows it is a routine name, even if it starts with "--". Bad arguments and unreadable files
// end with 2, otherwise the status is that of RunScriptFile.
int main(int argc, char** argv) {
    bool setupPrelude = false;
    std::uint64_t maxSteps = 0;
    std::uint64_t maxMemory = script::kDefaultMemoryLimit;
    psrun::Machine machine;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::size_t first = 0;
    for (; first < args.size() && args[first].rfind("--", 0) == 0; ++first) {
        const std::string& a = args[first];
        std::string error;
        // True means that the option belongs to the machine's, not that its value was good, so
        // error has to be looked at as well. It is declared inside the loop and starts empty for
        // each option.
        if (setup::ParseMachineOption(args, first, machine.machine, ReadFile, error)) {
            if (!error.empty()) {
                std::fprintf(stderr, "psrun: %s\n", error.c_str());
                return 2;
            }
        } else if (a == "--setup-prelude") {
            setupPrelude = true;
        } else if ((a == "--max-steps" || a == "--max-memory" || a == "--files" || a == "--lang") && first + 1 < args.size()) {
            // Steps onto the value, so that the loop's own increment goes on to the next option.
            // One of these options standing last, without a value, fails the bounds test above and
            // ends in the unknown option branch.
            const std::string& value = args[++first];
            if (a == "--lang") {
                machine.lang = text::Utf8ToWide(value);
            } else if (a == "--files") {
                // Set even if the value names no file, as ";" does: an empty list is not the same
                // as no list, where names containing "yes" exist.
                machine.filesGiven = true;
                std::size_t start = 0;
                // Empty pieces are skipped. For "a;;b", the first pass adds "a", the second finds
                // end equal to start at 2 and adds nothing, and start is left at 3.
                for (std::size_t end; (end = value.find(';', start)) != std::string::npos; start = end + 1) {
                    if (end > start) machine.files.push_back(text::Utf8ToWide(value.substr(start, end - start)));
                }
                // The piece after the last semicolon, "b" in that example; a value ending in a
                // semicolon leaves nothing here.
                if (start < value.size()) machine.files.push_back(text::Utf8ToWide(value.substr(start)));
            } else {
                char* end = nullptr;
                (a == "--max-steps" ? maxSteps : maxMemory) = std::strtoull(value.c_str(), &end, 10);
                // strtoull alone would accept leading blanks and a sign, and turn "-1" into a huge
                // number, so the first character must be a digit. The test of *end refuses
                // trailing text such as "10k".
                if (value.empty() || value[0] < '0' || value[0] > '9' || *end != '\0') {
                    std::fprintf(stderr, "psrun: %s needs a number, not %s\n", a.c_str(), value.c_str());
                    return 2;
                }
            }
        } else {
            std::fprintf(stderr, "psrun: unknown option %s\n", a.c_str());
            return Usage();
        }
    }
    // Reached with options only, or with no arguments at all.
    if (first >= args.size()) return Usage();
    std::string error;
    std::optional<std::string> bytes = input::ReadInputFile(args[first], "the script", error);
    if (!bytes) {
        std::fprintf(stderr, "psrun: %s\n", error.c_str());
        return 2;
    }
    // The extra 1 skips the script's own name; the list is empty when no routine was given.
    std::vector<std::string> routines(args.begin() + static_cast<std::ptrdiff_t>(first) + 1, args.end());
#ifdef _WIN32
    // The output is bytes with LF line ends, the same on every platform.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::string out;
    int rc = psrun::RunScriptFile(*bytes, routines, out,
                                  setupPrelude ? psrun::SetupPrelude() : std::vector<std::string>(), maxSteps,
                                  std::move(machine), maxMemory);
    // Written by length, so a zero byte in the output does not cut it short, and whatever rc says,
    // so output gathered before a failure still appears.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return rc;
}
