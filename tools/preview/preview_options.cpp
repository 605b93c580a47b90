#include "preview_options.h"

#include "medium_host.h"

namespace preview {

bool ParsePreviewOptions(const std::vector<std::string>& args, const ReadFile& readFile, PreviewOptions& options,
                         std::string& error) {
    // The machine options are setupcheck's own parser's, in its spelling; only the options' names are
    // respelled, never a value or a medium's path that starts with "/".
    std::vector<std::string> spelled = args;
    for (std::string& a : spelled) {
        for (const char* name : {"/dry", "/windows", "/env", "/registry"}) {
            if (a == name) a = "--" + a.substr(1);
        }
    }
    auto recordingRead = [&](const std::string& path) -> std::optional<std::string> {
        options.registryFiles.push_back(path);
        return readFile(path);
    };
    for (std::size_t i = 0; i < spelled.size(); ++i) {
        const std::string& a = spelled[i];
        if (a == "--dry") {
            options.dry = true;
        } else if (setup::ParseMachineOption(spelled, i, options.machine, recordingRead, error)) {
            if (!error.empty()) return false;
        } else if (a.size() > 1 && (a[0] == '-' || (a[0] == '/' && a.find('/', 1) == std::string::npos &&
                                                        a.find('\\') == std::string::npos))) {
            error = "unknown option " + args[i];
            return false;
        } else if (!options.medium.empty()) {
            error = "only one medium at a time";
            return false;
        } else {
            options.medium = args[i];  // a path as written, "/" and all
        }
    }
    return true;
}

std::string DescribeRunExe(const std::string& commandLine, int waitMode) {
    return "RunExe(\"" + commandLine + "\", " + setupcheck::WaitModeName(waitMode) + ")";
}

std::string DescribeShellExec(const std::string& file, const std::string& parameters, int waitMode) {
    // ShellExec waits only in modes 1 and 2; any other mode is no wait.
    const int mode = waitMode == 1 || waitMode == 2 ? waitMode : 0;
    return "ShellExec(\"" + file + "\", \"" + parameters + "\", " + setupcheck::WaitModeName(mode) + ")";
}

}  // namespace preview
