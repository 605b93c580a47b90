/*
 * Turns a finished Report into text in three forms: a summary with compiler-style finding lines, a
 * numbered script listing and a JSON object. The functions only read the report and return a new
 * string, so they can be called in any order. The readable lines are put together from FormatPlace
 * and FormatEntry, which the menu simulation also uses to say where a run-time error lies. The
 * JSON form bypasses both and writes the fields of each place as they are stored.
 */
#include <algorithm>
#include <cstdio>

#include "setupcheck.h"

namespace setupcheck {
namespace {

// Adds a plain "s" for the plural, so what must be a noun that takes one: 0 gives "no errors", 1
// gives "1 error", 2 gives "2 errors".
std::string Counted(std::size_t n, const char* what) {
    if (n == 0) return std::string("no ") + what + "s";
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Quotes UTF-8 text for JSON. The bytes are read as unsigned char because a signed one would make
// every byte from 0x80 negative, hence below 0x20, and tear multi-byte characters into escapes.
std::string Json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A path below the medium's folder ("Docs/Manual.pdf") after the folder as the caller named it, with
// the system's separator, so that an editor opens it.
std::string InFolder(const std::string& folder, std::string path) {
#ifdef _WIN32
    const char separator = '\\';
    for (char& c : path) {
        if (c == '/') c = separator;
    }
#else
    const char separator = '/';
#endif
    if (folder.empty()) return path.empty() ? "." : path;
    if (path.empty()) return folder;
    // A folder given with its separator, such as "/" or "medium/", gets no second one.
    const bool ends = folder.back() == '/' || folder.back() == separator;
    return folder + (ends ? "" : std::string(1, separator)) + path;
}

}  // namespace

std::string FormatPlace(const Place& place) {
    if (place.line <= 0) return place.file;
    return place.file + ":" + std::to_string(place.line) + ":" + std::to_string(std::max(place.column, 1));
}

std::string FormatEntry(const Place& place) {
    std::string out;
    if (!place.section.empty()) out = "[" + place.section + "]";
    if (!place.key.empty()) out += (out.empty() ? "" : " ") + place.key;
    return out;
}

std::string FormatHuman(const Report& report) {
    std::string out = report.iniName + ": " + Counted(report.Count(Severity::Error), "error") + ", " +
                      Counted(report.Count(Severity::Warning), "warning") + ", " +
                      Counted(report.Count(Severity::Note), "note") + "\n";
    for (Severity severity : {Severity::Error, Severity::Warning, Severity::Note}) {
        for (const Finding& f : report.findings) {
            if (f.severity != severity) continue;
            // A copy, since the path is rewritten for display only; the report keeps the short
            // names that FormatJson writes.
            Place place = f.place;
            if (place.file == report.iniName && !report.iniPath.empty()) place.file = report.iniPath;
            if (place.inFolder) place.file = InFolder(report.folderPath, place.file);
            std::string entry = FormatEntry(place);
            out += FormatPlace(place) + ": " + SeverityName(severity) + ": " + (entry.empty() ? "" : entry + ": ") +
                   f.message + "\n";
        }
    }
    return out;
}

std::string FormatScript(const Report& report) {
    std::string out;
    for (std::size_t i = 0; i < report.script.size(); ++i) {
        char number[32];
        // Numbers count from 1, while the script vector counts from 0.
        std::snprintf(number, sizeof number, "%5zu  ", i + 1);
        out += number + report.script[i] + "\n";
    }
    return out;
}

std::string FormatJson(const Report& report, bool withScript) {
    std::string out = "{\n  \"file\": " + Json(report.iniName) +
                      ",\n  \"errors\": " + std::to_string(report.Count(Severity::Error)) +
                      ",\n  \"warnings\": " + std::to_string(report.Count(Severity::Warning)) +
                      ",\n  \"notes\": " + std::to_string(report.Count(Severity::Note)) + ",\n  \"findings\": [";
    bool first = true;
    for (const Finding& f : report.findings) {
        out += std::string(first ? "" : ",") + "\n    {\"severity\": " + Json(SeverityName(f.severity)) +
               ", \"check\": " + Json(f.check) + ", \"file\": " + Json(f.place.file) +
               ", \"section\": " + Json(f.place.section) + ", \"key\": " + Json(f.place.key) +
               ", \"line\": " + std::to_string(f.place.line) + ", \"column\": " + std::to_string(f.place.column) +
               ", \"message\": " + Json(f.message) + "}";
        first = false;
    }
    // Without findings the bracket closes at once, giving "[]".
    out += first ? "]" : "\n  ]";
    if (withScript) {
        out += ",\n  \"script\": [";
        for (std::size_t i = 0; i < report.script.size(); ++i) out += (i ? ", " : "") + Json(report.script[i]);
        out += "]";
    }
    return out + "\n}\n";
}

}  // namespace setupcheck
