// setupcheck [options] PATH: checks a medium (its folder, or its configuration file) before it is
// burnt. Exit code 0 when there is no error, 1 when there is, 2 when the input cannot be read.
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "setupcheck.h"
#include "input_file.h"
#include "core/text/wide.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Goes to standard output for --help, and to standard error after the problem when the options are
// wrong.
const char kUsage[] =
    "usage: setupcheck [options] PATH\n"
    "\n"
    "Checks a medium as Setup.exe reads it. PATH is the medium's folder (its Setup.ini) or an .ini file.\n"
    "\n"
    "  --json               the report as JSON, for build scripts\n"
    "  --script             also print the assembled script, with the line numbers Setup.exe's messages use\n"
    "  --simulate LANG      print the menu in the language LANG and what each click would start\n"
    "  --files FILE         pretend that FILE is present (relative to the medium, or an absolute Windows\n"
    "                       path); may be given more than once, or with several names separated by \";\"\n"
    "  --mydir DIR          the folder that %MYDIR% gives in simulated command lines (default: D:\\, a disc)\n"
    "  --windows 32|64      the machine's Windows, for IsWin64 and the registry's views\n"
    "  --env NAME=VALUE     a variable of the machine's environment, for GetEnv and ExpandEnvVars; may be\n"
    "                       given more than once (once one is given, all others are unset)\n"
    "  --registry FILE      the machine's registry keys and values, a .reg file or lines \"[HKLM\\Key]\" and\n"
    "                       \"Name=Text\", for RegKeyExists, RegValueExists and RegQueryStringValue\n"
    "  --custom-code FILE   check with this custom code instead of the code built into Setup.exe\n"
    "  --no-disc            check the configuration only, not the folder as a disc (names, paths, sizes,\n"
    "                       autorun.inf, the program beside the configuration)\n"
    "\n"
    "What the machine options do not tell, a snippet's question is tried both ways: an entry whose\n"
    "condition depends on it is listed as \"depends on the machine (...)\", not as hidden.\n"
    "\n"
    "Findings are printed as PATH:LINE:COLUMN: error|warning|note: [section] key: message.\n"
    "\n"
    "Exit code: 0 no error, 1 errors found, 2 the input cannot be read or the options are wrong.\n";

// Returns the exit code for wrong options, so that Run can report a problem and leave in one
// statement.
int Usage(const std::string& problem) {
    std::cerr << "setupcheck: " << problem << "\n\n" << kUsage;
    return 2;
}

// On Windows a path built from a narrow string would be read in the ANSI code page, so the UTF-8
// goes through UTF-16 first. Copying unit by unit loses nothing there, as wchar_t has 16 bits.
std::filesystem::path PathOf(const std::string& utf8) {
#ifdef _WIN32
    std::u16string wide = text::Utf8ToWide(utf8);
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

// Handed to ParseMachineOption as its way to read a file, which keeps the conversion of names in
// PathOf. The error text stays here; the caller learns of a failure through nullopt.
std::optional<std::string> ReadFile(const std::string& name) {
    std::string error;
    return input::ReadInputFile(PathOf(name), "the registry file", error);
}

// Reads all arguments before it touches the medium, so a wrong option ends the run with 2 before
// anything is checked. Options may stand before or after PATH. The result is the exit code of the
// process.
int Run(const std::vector<std::string>& args) {
    setupcheck::Options options;
    options.disc = true;
    bool json = false;
    bool script = false;
    // Optional, so that "not given" differs from an empty text: --simulate with an empty language
    // still simulates.
    std::optional<std::string> simulate;
    std::optional<std::string> path;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i, captured by reference, past it, so the loop does
        // not read the value as an option. A value may therefore begin with "-" too.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (std::string error; setup::ParseMachineOption(args, i, options.machine, ReadFile, error)) {
            // A machine option with a text in error was recognised but cannot be used; it must
            // stop here rather than fall through to the other options.
            if (!error.empty()) return Usage(error);
        } else if (a == "--json") {
            json = true;
        } else if (a == "--script") {
            script = true;
        } else if (a == "--no-disc") {
            options.disc = false;
        } else if (a == "--simulate" || a == "--files" || a == "--mydir" || a == "--custom-code") {
            std::optional<std::string> v = value();
            if (!v) return Usage(a + " needs a value");
            if (a == "--simulate") {
                simulate = *v;
            } else if (a == "--files") {
                // Splits at ";" and leaves out empty names: "a.exe;;b.exe;" gives "a.exe" and
                // "b.exe". Names from a repeated --files are added to those already there.
                size_t start = 0;
                for (size_t end; (end = v->find(';', start)) != std::string::npos; start = end + 1) {
                    if (end > start) options.extraFiles.push_back(v->substr(start, end - start));
                }
                // The last name has no ";" after it, so the loop leaves it over; nothing is left
                // when the value ends with one.
                if (start < v->size()) options.extraFiles.push_back(v->substr(start));
            } else if (a == "--mydir") {
                options.myDir = text::Utf8ToWide(*v);
            } else {
                options.customCodeFile = PathOf(*v);
            }
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            // Reached only for a text that starts with "-" and goes on after it. A lone "-" or an
            // empty argument is taken as PATH instead.
            return Usage("unknown option " + a);
        } else if (path) {
            return Usage("only one medium at a time");
        } else {
            path = a;
        }
    }
    if (!path) return Usage("no medium given");

    try {
        // A simulation replaces the check: --json and --script have no effect on it, and it gives
        // 0 whenever the menu could be printed.
        if (simulate) {
            std::cout << setupcheck::SimulateMenu(PathOf(*path), *simulate, options);
            return 0;
        }
        setupcheck::Report report = setupcheck::CheckMedium(PathOf(*path), options);
        if (json) {
            // The script is passed into the JSON instead of being printed after it, as text behind
            // the report would leave output that a JSON parser rejects.
            std::cout << setupcheck::FormatJson(report, script);
        } else {
            std::cout << setupcheck::FormatHuman(report);
            if (script) std::cout << "\nassembled script:\n" << setupcheck::FormatScript(report);
        }
        // Only errors decide the code; a report with nothing but warnings and notes still gives 0.
        return report.Count(setupcheck::Severity::Error) > 0 ? 1 : 0;
    } catch (const setupcheck::UnreadableMedium& e) {
        // Handlers are tried in order, so the two specific ones must stand before std::exception,
        // from which std::invalid_argument derives. Its wording, "cannot read the medium", would
        // be wrong for a bad argument.
        std::cerr << "setupcheck: " << e.message << "\n";
        return 2;
    } catch (const std::invalid_argument& e) {
        std::cerr << "setupcheck: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        // A folder that cannot be listed, a file system that fails while it is read.
        std::cerr << "setupcheck: cannot read the medium: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace

#ifdef _WIN32
// Takes the arguments as UTF-16, because the narrow ones would lose characters outside the
// machine's ANSI code page. They become UTF-8 here, the form that Run expects on both platforms
// and that PathOf turns back for file names.
int wmain(int argc, wchar_t** argv) {
    // The reports are written as UTF-8 bytes, which the console would otherwise show in its own
    // code page.
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::wstring w = argv[i];
        args.push_back(text::WideToUtf8(std::u16string(w.begin(), w.end())));
    }
    return Run(args);
}
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
