// Benchmarks of the script engine over the scripts in scripts/ (NAME.pas, NAME.call, NAME.expected),
// run in-process through psrun's host code. Each run is checked against NAME.expected; a benchmark whose
// output differs stops with an error. README.md in scripts/ has the reference engine's figures.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/lines.h"
#include "core/script/engine.h"
#include "core/text/codepage.h"
#include "script_host.h"

namespace {

struct BenchScript {
    std::string text;
    std::vector<std::string> routines;
    std::string expected;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

BenchScript Load(const std::string& name) {
    std::string base = std::string(BENCH_SCRIPTS_DIR) + "/" + name;
    BenchScript s;
    s.text = ReadFile(base + ".pas");
    std::istringstream call(ReadFile(base + ".call"));
    for (std::string r; call >> r;) s.routines.push_back(r);
    s.expected = ReadFile(base + ".expected");
    return s;
}

// Compile and call, as psrun does; checks the output.
void CompileAndRun(benchmark::State& state, const char* name) {
    BenchScript s = Load(name);
    if (s.text.empty()) {
        state.SkipWithError("script not found");
        return;
    }
    for (auto _ : state) {
        std::string out;
        psrun::RunScriptFile(s.text, s.routines, out);
        if (out != s.expected) {
            state.SkipWithError(("output differs from " + std::string(name) + ".expected:\n" + out).c_str());
            break;
        }
        benchmark::DoNotOptimize(out);
    }
}

// One compile in-process, the engine and its host routines set up beforehand.
void CompileOnly(benchmark::State& state, const char* name) {
    BenchScript s = Load(name);
    std::string check;
    psrun::RunScriptFile(s.text, s.routines, check);
    if (s.text.empty() || check != s.expected) {
        state.SkipWithError("output differs from .expected");
        return;
    }
    std::string sink;
    script::TPSScript engine(text::Windows1252());
    engine.Script = text::SplitLines(s.text);
    engine.OnCompile = [&sink](script::TPSScript& e) { psrun::RegisterHostRoutines(e, sink); };
    for (auto _ : state) {
        if (!engine.Compile()) {
            state.SkipWithError("does not compile");
            break;
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(CompileAndRun, int_loop, "int_loop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileAndRun, fib, "fib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileAndRun, string_concat, "string_concat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileAndRun, calls_const_string, "calls_const_string")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileAndRun, case_if, "case_if")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileAndRun, config_typical, "config_typical")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileAndRun, config_large, "config_large")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileOnly, config_typical, "config_typical")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileOnly, config_large, "config_large")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
