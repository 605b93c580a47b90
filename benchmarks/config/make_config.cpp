// Writes a generated setup configuration file: make_config ENTRIES OUT_FILE.
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "generated_config.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[1]) < 0) {
        std::cerr << "usage: make_config ENTRIES OUT_FILE\n";
        return 2;
    }
    // Binary mode keeps the UTF-16 bytes as they are.
    std::ofstream out(argv[2], std::ios::binary);
    out << benchconfig::GeneratedConfig(std::atoi(argv[1]));
    // Flushing here brings out buffered write errors, and a failed open, while the exit code can
    // still report them.
    if (!out.flush()) {
        std::cerr << "make_config: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
