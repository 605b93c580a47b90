// The checks, each a pass over the medium that adds its findings to the report.
#pragma once

#include <string>
#include <string_view>

#include "setupcheck.h"
#include "core/setup/script_assembly.h"
#include "medium.h"

namespace setupcheck {

class Findings {
public:
    Findings(const Medium& medium, Report& report) : medium_(medium), report_(report) {}

    void Add(Severity severity, const char* check, Place place, std::string message) {
        report_.findings.push_back(Finding{severity, check, std::move(place), std::move(message)});
    }
    // The configuration file as a whole: its first line.
    Place File() const;
    // The key of the section that Setup.ini's reads take: column in its value as the program reads it
    // (from 1), or 0 for the key itself. A key that is missing points at its section's header, where it
    // would be added, and a missing section at the end of the file.
    Place At(std::u16string_view section, std::u16string_view key = u"", int column = 0) const;
    // The same for a section and key of the file as parsed (one written twice among them).
    Place At(const config::IniSection& section, const config::IniKey* key = nullptr, int column = 0) const;
    // The first finding of the check at the section and key (any case), for a later check that knows
    // its fault better; null when there is none.
    Finding* Find(std::string_view check, std::u16string_view section, std::u16string_view key);
    const Medium& medium() const { return medium_; }

private:
    const Medium& medium_;
    Report& report_;
};

// A snippet of the configuration as the assembly placed it into the script.
struct Snippet {
    std::u16string section;
    std::u16string key;
    std::string code;  // ANSI bytes
};
std::vector<Snippet> SnippetsOf(const setup::AssembledScript& script);

// The custom code to assemble: the built-in code, or the file of --custom-code (UnreadableMedium
// when it cannot be read).
std::optional<std::string> CustomCodeOf(const Options& options);

// UTF-8 for messages.
std::string Utf8(std::u16string_view wide);
// ANSI bytes of the medium's code page as UTF-8.
std::string AnsiUtf8(const Medium& medium, std::string_view ansi);

// Whether bytes without a byte-order mark are UTF-8 holding more than ASCII.
bool LooksLikeUtf8(std::string_view bytes);
// Whether Setup.exe reads the file's texts in another encoding than they were written in (UTF-8 without
// its byte-order mark, read as ANSI): the encoding error says so once, and the checks that read letters
// and lengths of the texts say nothing of what the wrong reading makes of them.
bool TextsMisread(const Medium& medium);
// Whether the file is UTF-32, which Setup.exe reads as nothing but noise: the encoding error stands
// for what the checks of the sections would say of that reading (no language, no entry).
bool Utf32File(const Medium& medium);

// The layout of the configuration: numbering, empty and repeated sections and keys.
void CheckLayout(const Medium& medium, Findings& findings);
// How values are stored: the file's encoding, characters the code page lacks, quotes, cut values.
void CheckEncoding(const Medium& medium, Findings& findings);
// An 8-bit file on Windows of other code pages: where its texts show as written, languages that need
// different code pages, letters lost when it was saved.
void CheckCodePages(const Medium& medium, Findings& findings);
// A note for each language whose letters are beyond Western Europe: the face Windows shows them in.
void CheckFonts(const Medium& medium, Findings& findings);
// Texts of every language: keys used and missing, keys one language has and another lacks, texts
// longer than their place.
void CheckTexts(const Medium& medium, const std::vector<Snippet>& snippets, Findings& findings);
// The registry routines' roots and key paths as the snippets write them: a root inside the key path, a
// root written as text or after the key path. Runs after the compile check, whose errors it sharpens.
void CheckRegistryPaths(const std::vector<Snippet>& snippets, Findings& findings);
// The script: compile errors at their place, run-time errors and never-true conditions of Visible,
// files that the snippets start or test.
void CheckScript(const Medium& medium, const Options& options, const setup::AssembledScript& script,
                 Findings& findings);
// The folder as a disc or stick: names and paths that ISO 9660 and Joliet cannot hold or Windows
// refuses, files too large for them, a medium too large for a DVD, autorun.inf, the program beside the
// configuration, and files that the snippets name outside the medium.
void CheckDisc(const Medium& medium, const Options& options, const std::vector<Snippet>& snippets,
               Findings& findings);

}  // namespace setupcheck
