// SetupPreview's command line, and the words it uses for what a click did. Portable, so that both are
// tested natively.
//
//   SetupPreview.exe [/dry] [/windows 32|64] [/env NAME=VALUE]... [/registry FILE] [MEDIUM]
//
// MEDIUM is the medium's folder, or its configuration file or program file in it (Start.ini or
// Start.exe: the menu of Start.exe); none: the preview's own folder. The machine options are setupcheck's
// (--windows, --env, --registry) and may be written with "/" or "--"; what they do not tell, the
// preview asks this machine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "core/setup/machine.h"

namespace preview {

struct PreviewOptions {
    std::string medium;  // UTF-8, as given; empty: the program's own folder
    bool dry = false;    // run nothing, only show what would run
    setup::SimulatedMachine machine;
    std::vector<std::string> registryFiles;  // UTF-8, as given: watched with the medium
    // Whether any machine option was given; without one, every question goes to this machine.
    bool MachineTold() const { return machine.win64.has_value() || machine.EnvGiven() || machine.RegistryGiven(); }
};

using ReadFile = core::Delegate<std::optional<std::string>(const std::string& path)>;

// Parses the arguments (UTF-8, without the program's name); readFile reads a registry file. False with
// a message in error when an option is unknown or wrong, or more than one medium is named.
bool ParsePreviewOptions(const std::vector<std::string>& args, const ReadFile& readFile, PreviewOptions& options,
                         std::string& error);

// What a click started, as the trace line shows it: RunExe("D:\x\setup.exe /lang=de", wait for exit),
// ShellExec("D:\x\manual.pdf", "", no wait). The wait modes are named as setupcheck names them.
std::string DescribeRunExe(const std::string& commandLine, int waitMode);
std::string DescribeShellExec(const std::string& file, const std::string& parameters, int waitMode);

inline constexpr char kUsage[] =
    "SetupPreview [/dry] [/windows 32|64] [/env NAME=VALUE] [/registry FILE] [MEDIUM]\n\n"
    "Shows the menu of the medium in the folder MEDIUM (default: the program's own folder) and shows it\n"
    "again whenever Setup.ini, CustomCode.txt or the registry file is saved.\n"
    "  /dry       start nothing: a click only shows what it would start\n"
    "  /windows   the machine's Windows, 32 or 64, for IsWin64\n"
    "  /env       a variable of the machine's environment; once one is given, all others are unset\n"
    "  /registry  the machine's registry keys and values, as setupcheck reads them\n";

}  // namespace preview
