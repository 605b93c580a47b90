#include <fstream>
#include <iterator>

#include "checks.h"
#include "core/setup/builtin_custom_code.h"
#include "core/text/wide.h"
#include "script_session.h"

namespace fs = std::filesystem;

namespace setupcheck {

const char* SeverityName(Severity severity) {
    switch (severity) {
        case Severity::Error: return "error";
        case Severity::Warning: return "warning";
        default: return "note";
    }
}

std::size_t Report::Count(Severity severity) const {
    std::size_t n = 0;
    for (const Finding& f : findings) n += f.severity == severity;
    return n;
}

Place Findings::At(std::u16string_view section, std::u16string_view key, int column) const {
    Place place;
    place.file = medium_.IniName();
    place.section = Utf8(section);
    place.key = Utf8(key);
    place.column = column;
    return place;
}

std::string Utf8(std::u16string_view wide) { return text::WideToUtf8(wide); }

std::string AnsiUtf8(const Medium& medium, std::string_view ansi) { return Utf8(medium.Ansi().ToWide(ansi)); }

std::string CustomCodeName(const Options& options) {
    return options.customCodeFile ? PathUtf8(options.customCodeFile->filename()) : "custom code (built in)";
}

std::optional<std::string> CustomCodeOf(const Options& options) {
    if (!options.customCodeFile) return std::string(setup::BuiltInCustomCodeText());
    return ReadInputFile(*options.customCodeFile, "the custom code");
}

Report CheckMedium(const fs::path& path, const Options& options) {
    Medium medium(path, options);
    Report report;
    report.iniName = medium.IniName();
    for (const config::TLangInfo& lang : medium.Langs()) report.languages.push_back(AnsiUtf8(medium, lang.Key));
    Findings findings(medium, report);

    setup::AssembledScript script =
        setup::AssembleScriptWithOrigins(medium.Ini(), medium.Items(), CustomCodeOf(options), medium.Ansi());
    for (const std::string& line : script.lines) report.script.push_back(AnsiUtf8(medium, line));

    CheckEncoding(medium, findings);
    CheckLayout(medium, findings);
    CheckTexts(medium, SnippetsOf(script), findings);
    CheckScript(medium, options, script, findings);

    std::error_code ec;
    if (!options.customCodeFile && fs::exists(medium.Folder() / "CustomCode.txt", ec)) {
        Place place;
        place.file = "CustomCode.txt";
        findings.Add(Severity::Note, "script", place,
                     "Setup.exe carries its own custom code and never reads this file (the checker used the "
                     "built-in code; --custom-code checks with a file instead)");
    }
    return report;
}

}  // namespace setupcheck
