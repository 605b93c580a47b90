// psrun [--setup-prelude] [--max-steps N] [--max-memory N] FILE [ROUTINE ...]: compiles a script file
// and calls routines by name (see psrun_host.h). --setup-prelude compiles the file behind what every
// setup script starts with (the wait-mode constants and GetCadSetupParams), so a snippet can be tried as
// the program would run it; --max-steps ends each call after N loop iterations and calls with a run-time
// error; --max-memory sets the engine's memory ceiling in bytes (0: none).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/script/engine.h"
#include "psrun_host.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: psrun [--setup-prelude] [--max-steps N] [--max-memory N] FILE [ROUTINE ...]\n"
                 "  --setup-prelude  start the script with WAIT_NONE, WAIT_FOR_EXIT, WAIT_FOR_INPUT_IDLE\n"
                 "                   and GetCadSetupParams, as Setup.exe does; line numbers stay the file's\n"
                 "  --max-steps N    end each call after N loop iterations and calls\n"
                 "  --max-memory N   what the script's values may hold together, in bytes (0: no ceiling)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool setupPrelude = false;
    std::uint64_t maxSteps = 0;
    std::uint64_t maxMemory = script::kDefaultMemoryLimit;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        if (std::strcmp(argv[first], "--setup-prelude") == 0) {
            setupPrelude = true;
        } else if ((std::strcmp(argv[first], "--max-steps") == 0 || std::strcmp(argv[first], "--max-memory") == 0) &&
                   first + 1 < argc) {
            const char* option = argv[first];
            const char* number = argv[++first];
            char* end = nullptr;
            std::uint64_t value = std::strtoull(number, &end, 10);
            if (number[0] < '0' || number[0] > '9' || *end != '\0') {
                std::fprintf(stderr, "psrun: %s needs a number, not %s\n", option, number);
                return 2;
            }
            (option[6] == 's' ? maxSteps : maxMemory) = value;
        } else {
            std::fprintf(stderr, "psrun: unknown option %s\n", argv[first]);
            return Usage();
        }
    }
    if (first >= argc) return Usage();
    std::ifstream in(argv[first], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "psrun: cannot read %s\n", argv[first]);
        return 2;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> routines(argv + first + 1, argv + argc);
#ifdef _WIN32
    // The output is bytes with LF line ends, the same on every platform.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::string out;
    int rc = psrun::RunScriptFile(bytes, routines, out,
                                  setupPrelude ? psrun::SetupPrelude() : std::vector<std::string>(), maxSteps, maxMemory);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return rc;
}
