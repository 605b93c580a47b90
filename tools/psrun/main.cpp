// psrun [--max-steps N] FILE [ROUTINE ...]: compiles a script file and calls routines by name (see
// psrun_host.h). --max-steps ends each call after N loop iterations and calls with a run-time error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "psrun_host.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
    std::uint64_t maxSteps = 0;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--max-steps") == 0) {
        char* end = nullptr;
        maxSteps = std::strtoull(argv[2], &end, 10);
        if (argv[2][0] < '0' || argv[2][0] > '9' || *end != '\0') {
            std::fprintf(stderr, "psrun: --max-steps needs a number, not %s\n", argv[2]);
            return 2;
        }
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: psrun [--max-steps N] FILE [ROUTINE ...]\n");
        return 2;
    }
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
    int rc = psrun::RunScriptFile(bytes, routines, out, maxSteps);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return rc;
}
