/*
 * Runs the checks over one medium and gathers their findings in a Report, and gives findings their
 * place in the configuration file. CheckMedium reads the medium, assembles the script once and
 * hands both to the checks, which report through a shared Findings object. The At overloads turn a
 * section, key and column into a line and column of the file, falling back to a wider place when
 * the key or section is not there.
 */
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

Place Findings::File() const {
    Place place;
    place.file = medium_.IniName();
    place.line = 1;
    place.column = 1;
    return place;
}

// Returns the first match, with the check name compared exactly and section and key without regard
// to case. The pointer leads into the findings vector, so it must not be kept while findings are
// added.
Finding* Findings::Find(std::string_view check, std::u16string_view section, std::u16string_view key) {
    for (Finding& f : report_.findings) {
        if (f.check == check && text::EqualsIgnoreCase(text::Utf8ToWide(f.place.section), section) &&
            text::EqualsIgnoreCase(text::Utf8ToWide(f.place.key), key)) {
            return &f;
        }
    }
    return nullptr;
}

Place Findings::At(std::u16string_view section, std::u16string_view key, int column) const {
    const config::IniIndex& index = medium_.Index();
    if (const config::IniSection* s = index.FindSection(text::TrimBlanks(section))) {
        // A key that is not in the section gives a null pointer, and the place is then the
        // section's own line. The name asked for is still recorded below, so the finding can say
        // which key it means.
        Place place = At(*s, key.empty() ? nullptr : index.FindKey(*s, text::TrimBlanks(key)), column);
        place.key = Utf8(key);
        return place;
    }
    Place place = File();
    place.section = Utf8(section);
    place.key = Utf8(key);
    // Without the section there is no line to show, so the place is the end of the file.
    place.line = medium_.EndLine();
    return place;
}

Place Findings::At(const config::IniSection& section, const config::IniKey* key, int column) const {
    Place place = File();
    place.section = Utf8(section.name);
    place.line = section.line;
    if (!key) return place;
    place.key = Utf8(key->name);
    if (column > 0) {
        config::IniPosition value = config::ValuePosition(*key);
        place.line = value.line;
        // Both columns count from 1, hence the minus 1: column 17 of a value that starts at column
        // 9 is column 25 of the line.
        place.column = value.column + column - 1;
    } else {
        place.line = key->line;
        place.column = key->nameColumn;
    }
    return place;
}

std::string Utf8(std::u16string_view wide) { return text::WideToUtf8(wide); }

std::string AnsiUtf8(const Medium& medium, std::string_view ansi) { return Utf8(medium.Ansi().ToWide(ansi)); }

std::string CustomCodeName(const Options& options) {
    return options.customCodeFile ? PathUtf8(*options.customCodeFile) : "custom code (built in)";
}

std::optional<std::string> CustomCodeOf(const Options& options) {
    if (!options.customCodeFile) return std::string(setup::BuiltInCustomCodeText());
    return ReadInputFile(*options.customCodeFile, "the custom code");
}

Report CheckMedium(const fs::path& path, const Options& options) {
    Medium medium(path, options);
    Report report;
    report.iniName = medium.IniName();
    report.iniPath = PathUtf8(medium.IniPath());
    report.folderPath = PathUtf8(medium.IniPath().parent_path());
    for (const config::TLangInfo& lang : medium.Langs()) report.languages.push_back(AnsiUtf8(medium, lang.Key));
    Findings findings(medium, report);

    setup::AssembledScript script =
        setup::AssembleScriptWithOrigins(medium.Ini(), medium.Items(), CustomCodeOf(options), medium.Ansi());
    for (const std::string& line : script.lines) report.script.push_back(AnsiUtf8(medium, line));

    // The order of these calls decides the order of the findings in the report.
    CheckEncoding(medium, findings);
    CheckCodePages(medium, findings);
    CheckFonts(medium, findings);
    CheckLayout(medium, findings);
    // The snippets are taken from the script assembled above, so the text and disc checks work on
    // the same code as CheckScript.
    const std::vector<Snippet> snippets = SnippetsOf(script);
    CheckTexts(medium, snippets, findings);
    CheckScript(medium, options, script, findings);
    if (options.disc) CheckDisc(medium, options, snippets, findings);

    std::error_code ec;
    // With the error code argument, a failing file query counts as "not there" instead of throwing
    // and losing the finished report.
    if (!options.customCodeFile && fs::exists(medium.Folder() / "CustomCode.txt", ec)) {
        // Filled by hand, since File() would name the configuration file.
        Place place;
        place.file = "CustomCode.txt";
        place.line = place.column = 1;
        findings.Add(Severity::Note, "script", place,
                     "Setup.exe carries its own custom code and never reads this file (the checker used the "
                     "built-in code; --custom-code checks with a file instead)");
    }
    return report;
}

}  // namespace setupcheck
