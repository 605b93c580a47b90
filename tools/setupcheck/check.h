// setupcheck: reads a medium as Setup.exe reads it and reports what is wrong with it, before it is
// burnt. Everything it checks goes through the program's own reader, placeholder expansion, script
// assembly and engine; what it adds is the knowledge of where an author made the mistake.
//
// A finding is one line for people: a severity, the place (file, section, key and column in the
// value, or a line of the custom code) and a message. Errors are mistakes that Setup.exe shows to a
// customer or that lose part of the medium; warnings are likely mistakes; notes are worth knowing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace setupcheck {

enum class Severity { Error, Warning, Note };

const char* SeverityName(Severity severity);  // "error", "warning", "note"

// Where a finding is; empty parts are left out when it is printed. Texts are UTF-8.
struct Place {
    std::string file;     // "Setup.ini", "CustomCode.txt", "custom code (built in)"
    std::string section;  // without brackets
    std::string key;
    int column = 0;       // in the value as the program reads it, from 1; 0: the whole value
    int line = 0;         // a line of the file (custom code), from 1; 0: none
};

struct Finding {
    Severity severity = Severity::Error;
    std::string check;  // what found it: compile, numbering, texts, length, encoding, files, quoting, script
    Place place;
    std::string message;
};

struct Options {
    // Files to pretend present, relative to the medium's folder or absolute Windows paths.
    std::vector<std::string> extraFiles;
    // Custom code to use instead of the code built into Setup.exe (the program without its resource
    // reads CustomCode.txt beside it).
    std::optional<std::filesystem::path> customCodeFile;
    // The folder that %MYDIR% gives in simulated command lines; empty: the medium's folder.
    std::u16string myDir;
};

// The medium could not be read at all (no such file or folder, no configuration file in it).
struct UnreadableMedium {
    std::string message;
};

struct Report {
    std::string iniName;                 // the configuration file's name, for places
    std::vector<Finding> findings;       // in the order found
    std::vector<std::string> script;     // the assembled script as Setup.exe compiles it, in UTF-8
    std::vector<std::string> languages;  // the language keys in order, in UTF-8
    std::size_t Count(Severity severity) const;
};

// The configuration file for a path: the path itself when it is a file, else "Setup.ini" in it.
std::optional<std::filesystem::path> ConfigFileFor(const std::filesystem::path& path, std::string& error);

// Every check. Throws UnreadableMedium when the configuration file cannot be read.
Report CheckMedium(const std::filesystem::path& path, const Options& options);

// The menu as Setup.exe shows it in the language lang: the visible entries with their texts and what
// each click would start, without starting anything. Throws UnreadableMedium as CheckMedium does.
std::string SimulateMenu(const std::filesystem::path& path, const std::string& lang, const Options& options);

// "Setup.ini: [List_3] OnClick, column 17: message"
std::string FormatPlace(const Place& place);
// The findings grouped by severity, one line each, with a summary line first.
std::string FormatHuman(const Report& report);
// {"file": ..., "errors": n, "warnings": n, "notes": n, "findings": [{severity, check, file, section,
// key, column, line, message}, ...]}, with "script": [lines] when asked for.
std::string FormatJson(const Report& report, bool withScript = false);
// The assembled script with its line numbers, which compiler messages of Setup.exe refer to.
std::string FormatScript(const Report& report);

}  // namespace setupcheck
