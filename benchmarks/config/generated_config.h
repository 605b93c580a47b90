// Setup configuration files of any size for the start-up benchmarks and the Wine start-up timing: a
// medium with `entries` menu entries, two languages and long descriptions, as UTF-16LE with its
// byte-order mark. Every entry has a visibility condition, a click snippet and an information link,
// so every kind of read of the start-up path is exercised.
#pragma once

#include <string>

namespace benchconfig {

// About 3.2 KB per entry: 50 entries give about 160 KB, 300 entries about 1 MB.
std::string GeneratedConfig(int entries);

}  // namespace benchconfig
