// psrun FILE [ROUTINE ...]: compiles a script file and calls routines by name (see psrun_host.h).
#include <cstdio>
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
    if (argc < 2) {
        std::fprintf(stderr, "usage: psrun FILE [ROUTINE ...]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "psrun: cannot read %s\n", argv[1]);
        return 2;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> routines(argv + 2, argv + argc);
#ifdef _WIN32
    // The output is bytes with LF line ends, the same on every platform.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::string out;
    int rc = psrun::RunScriptFile(bytes, routines, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return rc;
}
