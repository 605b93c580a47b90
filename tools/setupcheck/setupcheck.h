// setupcheck: reads a medium as Setup.exe reads it and reports what is wrong with it, before it is
// burnt. Everything it checks goes through the program's own reader, placeholder expansion, script
// assembly and engine; what it adds is the knowledge of where an author made the mistake.
//
// A finding is one line in the form compilers use, so that editors and build servers jump to it:
// "Setup.ini:LINE:COLUMN: error: [List_3] OnClick: message". Errors are mistakes that Setup.exe shows to a
// customer or that lose part of the medium; warnings are likely mistakes; notes are worth knowing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/setup/machine.h"

namespace setupcheck {

enum class Severity { Error, Warning, Note };

const char* SeverityName(Severity severity);  // "error", "warning", "note"

// Where a finding is: the place to edit, as the file's line and column (from 1; columns count UTF-16
// units of the line), and the section and key it concerns when there is one. Texts are UTF-8.
struct Place {
    std::string file;     // "Setup.ini", "CustomCode.txt", "custom code (built in)"
    std::string section;  // without brackets; empty: none
    std::string key;
    int line = 0;         // 0: the file has no line to point at
    int column = 0;
    // The file is a path inside the medium's folder ("Docs/Manual.pdf", "" for the folder itself): the
    // text report puts the folder as the caller named it in front.
    bool inFolder = false;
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
    // The folder that %MYDIR% gives in simulated command lines; empty: D:\, the root of a disc.
    std::u16string myDir;
    // What the machine answers (--windows, --env, --registry); what it was not told depends on it.
    setup::SimulatedMachine machine;
    // Also check the folder as it will be burnt: names, paths, sizes, autorun.inf and the program beside
    // the configuration (the program turns it on unless told --no-disc).
    bool disc = false;
};

// The medium could not be read at all (no such file or folder, no configuration file in it).
struct UnreadableMedium {
    std::string message;
};

struct Report {
    std::string iniName;                 // the configuration file's name, for places
    std::string iniPath;                 // the configuration file as the caller named it, for the text report
    std::string folderPath;              // the medium's folder as the caller named it ("" for the current one)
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

// "Setup.ini:12:17" ("Setup.ini" without a line).
std::string FormatPlace(const Place& place);
// "[List_3] OnClick", "[Texts_de]" or "".
std::string FormatEntry(const Place& place);
// A summary line, then the findings by severity, one line each: "PATH:LINE:COLUMN: error: [section]
// key: message", PATH being the configuration file as the caller named it.
std::string FormatHuman(const Report& report);
// {"file": ..., "errors": n, "warnings": n, "notes": n, "findings": [{severity, check, file, section,
// key, line, column, message}, ...]}, with "script": [lines] when asked for.
std::string FormatJson(const Report& report, bool withScript = false);
// The assembled script with its line numbers, which compiler messages of Setup.exe refer to.
std::string FormatScript(const Report& report);

}  // namespace setupcheck
