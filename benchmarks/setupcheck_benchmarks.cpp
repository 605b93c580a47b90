// Benchmarks of the medium checker on generated media: the whole check of a medium of about 150 KB
// (60 entries) and of about 1 MB (640 entries), UTF-16LE, two languages, long descriptions, every
// entry with a click, an information link and every third with a Visible condition, and the files
// they name present. `setupcheck_benchmarks --write-medium DIR` writes the 1 MB medium to DIR, so that
// the program itself can be timed on it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "setupcheck.h"

namespace {

namespace fs = std::filesystem;

// Widens each character with a zero high byte, which is right for ASCII input only. A line feed
// becomes CR LF, so "A\n" gives 41 00 0D 00 0A 00 after the mark.
std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        // The length is given because the literal holds zero bytes; without it the string would
        // end after "\r".
        if (c == '\n') out += std::string("\r\0\n\0", 4);
        else out += std::string(1, c) + '\0';
    }
    return out;
}

// The parent directories come first, since opening a stream does not create them.
void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "stand-in";
}

// Deletes whatever dir already holds, so files of an earlier run cannot affect the check.
void WriteMedium(const fs::path& dir, int entries) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* langs[] = {"engb", "de"};
    std::string ini = "[Langs]\nLangKey1=engb\nLangDesc1=English\nLangKey2=de\nLangDesc2=Deutsch\n\n";
    for (int n = 1; n <= entries; ++n) {
        std::string s = std::to_string(n);
        ini += "[List_" + s + "]\nTitle=txtTitle" + s + "\nDescription=txtDesc" + s + "\n" +
               "OnClick=RunExe('\"' + ExpandEnvVars('%MYDIR%\\Setup\\setup.exe') + '\" /product=" + s +
               " /lang=' + ExpandEnvVars('%LANG%'), WAIT_FOR_EXIT);\n" + "InfoLinkTitle=txtLink" + s + "\n" +
               "InfoLinkClick=ShellExec(ExpandEnvVars('%MYDIR%\\Docs\\notes-" + s +
               "-%LANG%.html'), '', WAIT_NONE);\n";
        // No part file is ever written, so the condition holds through setup.exe, the second
        // operand; entry 3 asks for part3.cab first.
        if (n % 3 == 0) ini += "Visible=FileExists('Setup\\part" + s + ".cab') or FileExists('Setup\\setup.exe')\n";
        ini += "\n";
        // The link contains %LANG%, so each entry needs a page per language: entry 7 gets
        // notes-7-engb.html and notes-7-de.html.
        for (const char* lang : langs) Touch(dir / "Docs" / ("notes-" + s + "-" + lang + ".html"));
    }
    ini += "[Info]\nOnClick=ShowMessage(GetText('txtAbout'));\n\n";
    for (const char* lang : langs) {
        ini += std::string("[Texts_") + lang + "]\ntxtTitle=Generated medium\ntxtLang=Language\ntxtInfo=Info\n"
               "txtInfoLong=A generated medium.\ntxtShow=Show\ntxtExit=Exit\ntxtAbout=About it.\n";
        for (int n = 1; n <= entries; ++n) {
            std::string s = std::to_string(n);
            ini += "txtTitle" + s + "=Install product number " + s + " (" + lang + ")\n";
            // The doubled backslash keeps the break as two characters, which Utf16 leaves alone,
            // so the value stays on one line.
            ini += "txtDesc" + s + "=Installs product " + s +
                   " with its components and sample data.\\nThe menu stays usable while the setup runs; "
                   "a restart is not needed.\n";
            ini += "txtLink" + s + "=What is new in product " + s + "?\n";
        }
        ini += "\n";
    }
    // One file serves the click of every entry, as they differ only in their parameters.
    Touch(dir / "Setup" / "setup.exe");
    std::ofstream(dir / "Setup.ini", std::ios::binary) << Utf16(ini);
}

// The medium is written before the loop and removed after it, so neither is timed. The entry count
// in the directory name keeps the two sizes apart.
void CheckGeneratedMedium(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("setupcheck_bench_" + std::to_string(state.range(0)));
    WriteMedium(dir, static_cast<int>(state.range(0)));
    std::size_t findings = 0;
    for (auto _ : state) {
        setupcheck::Report report = setupcheck::CheckMedium(dir, {});
        findings = report.findings.size();
        // Only errors stop the benchmark; other findings are just counted and shown as a counter.
        if (report.Count(setupcheck::Severity::Error) > 0) {
            state.SkipWithError(setupcheck::FormatHuman(report).c_str());
            break;
        }
        benchmark::DoNotOptimize(report);
    }
    // The size has to be read before the directory is removed.
    state.counters["bytes"] = static_cast<double>(fs::file_size(dir / "Setup.ini"));
    state.counters["findings"] = static_cast<double>(findings);
    fs::remove_all(dir);
}
BENCHMARK(CheckGeneratedMedium)->Arg(60)->Arg(640)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments; 640 matches the larger benchmark
    // size.
    if (argc == 3 && std::strcmp(argv[1], "--write-medium") == 0) {
        WriteMedium(argv[2], 640);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
