// The configuration path of start-up on generated media: read the entries, the languages and every
// text of one language as the main window shows them, and assemble the script. The file is a real file
// read through the portable file source, as the program reads its own.
//
// "Settled" files were last written long ago (a medium as it is copied or burnt). "Unsettled" ones are
// read as if every read came within the settle time of the last write, when the reader cannot trust the
// write time alone and reads the bytes again on every read (see ini_file.h): the worst case, which a
// real start meets only when it begins within moments of a save.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/config/file_source.h"
#include "core/config/ini_file.h"
#include "core/config/languages.h"
#include "core/config/texts.h"
#include "core/menu/list_item_info.h"
#include "core/setup/script_assembly.h"
#include "core/text/wide.h"
#include "generated_config.h"
#include "script_host.h"

namespace {

std::string WriteConfig(int entries) {
    std::string path = "/tmp/startup_bench_" + std::to_string(getpid()) + "_" + std::to_string(entries) + ".ini";
    std::ofstream(path, std::ios::binary) << benchconfig::GeneratedConfig(entries);
    struct timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
}

// Real files on a clock that stands at each file's last write time.
class UnsettledFiles final : public config::FileSource {
public:
    std::optional<std::string> ReadAll(const std::u16string& path, std::u16string* failure) const override {
        return files_.ReadAll(path, failure);
    }
    std::optional<config::FileStamp> Stamp(const std::u16string& path) const override {
        std::optional<config::FileStamp> stamp = files_.Stamp(path);
        if (stamp) lastWrite_ = stamp->writeTime;
        return stamp;
    }
    std::int64_t Now() const override { return lastWrite_; }

private:
    config::StdFileSource files_;
    mutable std::int64_t lastWrite_ = 0;
};

// What FormCreate reads and builds from the configuration, in its order.
size_t StartUp(const std::u16string& path, const config::FileSource& files) {
    const text::CodePage& ansi = text::Windows1252();
    config::TTntIniFile ini(path, files, ansi);
    std::vector<menu::TListItemInfo> items = menu::ReadListItems(ini, ansi);
    std::vector<config::TLangInfo> langs = config::ReadLanguages(ini, ansi);
    std::string lang = config::LangKeyAt(langs, 1);
    size_t shown = 0;
    for (const char* key : {"txtTitle", "txtLang", "txtInfo", "txtInfoLong", "txtShow", "txtExit"}) {
        shown += config::ReadText(ini, lang, key, ansi).size();
    }
    for (const menu::TListItemInfo& item : items) {
        shown += config::ReadText(ini, lang, item.TitleKey, ansi).size();
        shown += config::ExpandLineBreaks(config::ReadText(ini, lang, item.DescriptionKey, ansi)).size();
        if (item.HasInfoLink()) shown += config::ReadText(ini, lang, item.InfoLinkTitleKey, ansi).size();
    }
    std::vector<std::string> script = setup::AssembleScript(ini, items, std::string("// custom code"), ansi);
    return shown + script.size();
}

void ConfigStartUp(benchmark::State& state, bool settled) {
    const int entries = static_cast<int>(state.range(0));
    std::string path = WriteConfig(entries);
    struct stat st {};
    stat(path.c_str(), &st);
    config::StdFileSource settledFiles;
    UnsettledFiles unsettledFiles;
    const config::FileSource& files = settled ? static_cast<const config::FileSource&>(settledFiles) : unsettledFiles;
    const std::u16string widePath = text::Utf8ToWide(path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(StartUp(widePath, files));
    }
    state.counters["KB"] = static_cast<double>(st.st_size) / 1024.0;
    std::remove(path.c_str());
}

// The compilation that follows at start, of the script assembled from the same medium; for comparison
// with the configuration path above.
void CompileAssembledScript(benchmark::State& state) {
    const text::CodePage& ansi = text::Windows1252();
    config::MemoryFileSource files;
    files.Set(u"Setup.ini", benchconfig::GeneratedConfig(static_cast<int>(state.range(0))));
    config::TTntIniFile ini(u"Setup.ini", files, ansi);
    std::string source;
    for (const std::string& line : setup::AssembleScript(ini, menu::ReadListItems(ini, ansi), std::nullopt, ansi)) {
        source += line + "\r\n";
    }
    for (auto _ : state) {
        std::string out;
        psrun::RunScriptFile(source, {}, out);
        if (out.rfind("COMPILED", 0) != 0) {
            state.SkipWithError(out.c_str());
            break;
        }
    }
}

}  // namespace

BENCHMARK(CompileAssembledScript)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConfigStartUp, settled, true)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConfigStartUp, unsettled, false)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond);
