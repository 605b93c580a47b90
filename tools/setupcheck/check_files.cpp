// The files that snippets start (RunExe), open (ShellExec) and test for (FileExists, DirExists), where the
// snippet names them in text: does the medium hold them, in every language, and is a program path with
// blanks quoted. A start that a FileExists test of the same file guards (the entry's Visible, or an if of
// the snippet around the call) is only worth a note: the test decides, as it does in Setup.exe.
#include <algorithm>
#include <map>
#include <set>

#include "core/text/wide.h"
#include "script_session.h"
#include "snippet_scan.h"

namespace setupcheck {
namespace {

bool Contains(std::string_view text, std::string_view upperNeedle) {
    return text::AsciiUpper(text).find(upperNeedle) != std::string::npos;
}

// The argument as the host routine receives it (the parts inside ExpandEnvVars expanded), with the
// column in the snippet that each character comes from; a placeholder's value comes from its "%".
struct ExpandedText {
    std::u16string text;
    std::vector<int> columns;
    int ColumnAt(size_t i, int otherwise) const { return i < columns.size() ? columns[i] : otherwise; }
};

ExpandedText Expanded(const Medium& medium, const MediumHost& host, const TextArgument& arg, const std::string& lang) {
    ExpandedText out;
    for (const TextPiece& piece : arg.pieces) {
        const std::u16string wide = medium.Ansi().ToWide(piece.text);
        std::vector<int> columns = piece.columns;
        if (columns.size() != wide.size()) columns.assign(wide.size(), columns.empty() ? arg.column : columns.front());
        // Placeholder by placeholder, from one "%" to the next, as ExpandVariables reads the text:
        // nothing it inserts is read again, so the parts expand alike one by one and all at once.
        for (size_t i = 0; i < wide.size();) {
            if (!piece.expanded || wide[i] != u'%') {
                out.text.push_back(wide[i]);
                out.columns.push_back(columns[i]);
                ++i;
                continue;
            }
            const size_t close = wide.find(u'%', i + 1);
            const size_t end = close == std::u16string::npos ? wide.size() : close + 1;
            const std::u16string value = host.Expand(std::u16string_view(wide).substr(i, end - i), lang, medium.MyDir());
            out.text += value;
            out.columns.insert(out.columns.end(), value.size(), columns[i]);
            i = end;
        }
    }
    return out;
}

bool NamesAFile(std::u16string_view path) {
    if (path.empty() || path.find(u'%') != path.npos) return false;  // a name only the machine knows
    if (path.find(u"://") != path.npos) return false;                // an address
    size_t colon = path.find(u':');
    return colon == path.npos || colon == 1;
}

struct Missing {
    Place place;
    std::string routine;
    std::u16string path;
    std::vector<std::string> langs;
    bool perLanguage = false;
    std::string testedBy;  // the FileExists or DirExists of the same snippet that runs the call only once it exists
};

// The FileExists or DirExists of the snippet that holds True wherever the call runs and tests for the
// same file on the medium (inside: folded); null when none does.
const TextArgument* TestOverCall(const Medium& medium, const MediumHost& host, const std::vector<TextArgument>& args,
                                 const TextArgument& call, const std::string& lang, const std::u16string& inside) {
    for (size_t g : call.guards) {
        const TextArgument& test = args[g];
        if (!test.complete) continue;
        const std::u16string path = Expanded(medium, host, test, lang).text;
        if (!NamesAFile(path)) continue;
        std::optional<std::u16string> tested = medium.InsideMedium(path);
        if (tested && FoldPath(*tested) == inside) return &test;
    }
    return nullptr;
}

}  // namespace

void CheckFiles(const Medium& medium, const std::vector<Snippet>& snippets, MediumHost& host, Findings& findings) {
    std::vector<std::string> langs;
    for (const config::TLangInfo& lang : medium.Langs()) langs.push_back(lang.Key);
    if (langs.empty()) langs.push_back("");

    // Files that a condition tests for, by the section whose starts it guards: an entry's Visible
    // guards its click and its link, ExtractCatVisible the catalogue link of the dialog.
    std::map<std::u16string, std::set<std::u16string>> guarded;  // folded section -> folded files
    for (const Snippet& s : snippets) {
        bool visible = text::EqualsIgnoreCase(s.key, u"Visible");
        if (!visible && !text::EqualsIgnoreCase(s.key, u"ExtractCatVisible")) continue;
        std::u16string guards = FoldPath(s.section) + (visible ? u"" : u"\n" + FoldPath(u"ExtractCat"));
        for (const TextArgument& arg : ScanTextArguments(s.code)) {
            if (arg.routine != "FileExists" || !arg.complete) continue;
            for (const std::string& lang : langs) {
                std::u16string path = Expanded(medium, host, arg, lang).text;
                if (!NamesAFile(path)) continue;
                if (std::optional<std::u16string> inside = medium.InsideMedium(path)) {
                    guarded[guards].insert(FoldPath(*inside));
                }
            }
        }
    }
    auto guard = [&](const Missing& m) -> const char* {
        std::u16string section = FoldPath(text::Utf8ToWide(m.place.section));
        auto has = [&](const std::u16string& key) {
            auto it = guarded.find(key);
            return it != guarded.end() && it->second.count(FoldPath(m.path)) > 0;
        };
        if (text::EqualsIgnoreCase(text::Utf8ToWide(m.place.key), u"ExtractCat")) {
            return has(section + u"\n" + FoldPath(u"ExtractCat")) ? "ExtractCatVisible shows the link only once it exists"
                                                                   : nullptr;
        }
        return has(section) ? "Visible shows the entry only once it exists" : nullptr;
    };

    std::map<std::string, Missing> missing;  // by place, routine, path and test, in a stable order
    std::vector<std::string> order;
    for (const Snippet& s : snippets) {
        const std::vector<TextArgument> args = ScanTextArguments(s.code);
        for (const TextArgument& arg : args) {
            if (arg.routine == "GetText") continue;
            auto at = [&](int column) { return findings.At(s.section, s.key, column); };
            // A placeholder outside ExpandEnvVars, at its "%".
            std::optional<int> unexpanded;
            for (const TextPiece& piece : arg.pieces) {
                if (piece.expanded || unexpanded) continue;
                const std::string upper = text::AsciiUpper(piece.text);
                const size_t found = std::min(upper.find("%MYDIR%"), upper.find("%LANG%"));
                if (found != std::string::npos) unexpanded = piece.columns[found];
            }
            if (unexpanded) {
                findings.Add(Severity::Error, "files", at(*unexpanded),
                             arg.routine + " does not expand placeholders: %MYDIR% and %LANG% reach the system as "
                             "written. Pass the text through ExpandEnvVars('...')");
                continue;
            }
            // An empty name fails in Setup.exe with the system's error box.
            if ((arg.routine == "RunExe" || arg.routine == "ShellExec") && arg.complete &&
                text::TrimBlanks(Expanded(medium, host, arg, langs.front()).text).empty()) {
                findings.Add(Severity::Error, "files", at(arg.column),
                             arg.routine == "RunExe"
                                 ? "RunExe is given an empty command line: Setup.exe shows the system's error 2 "
                                   "(the file cannot be found) instead of starting anything"
                                 : "ShellExec is given an empty name: Setup.exe shows the system's error 87 (the "
                                   "parameter is incorrect) instead of opening anything");
                continue;
            }
            bool perLanguage = false;
            for (const TextPiece& piece : arg.pieces) {
                perLanguage = perLanguage || (piece.expanded && Contains(piece.text, "%LANG%"));
            }
            bool runExe = arg.routine == "RunExe";
            if (runExe && !arg.pieces.empty() && arg.pieces.front().expanded &&
                text::AsciiUpper(arg.pieces.front().text).rfind("%MYDIR%", 0) == 0) {
                findings.Add(Severity::Warning, "files", at(arg.pieces.front().columns.front()),
                             "the program path starts with %MYDIR% and is not in quotation marks: when the medium's "
                             "folder has a blank (a copy in \"C:\\Setup Files\"), Windows cuts the path there. Write "
                             "'\"' + ExpandEnvVars('%MYDIR%\\...') + '\" ...'");
            }
            bool blanksReported = false;
            for (const std::string& lang : langs) {
                const ExpandedText expanded = Expanded(medium, host, arg, lang);
                const std::u16string& command = expanded.text;
                std::u16string path;
                size_t blank = std::u16string::npos;
                bool quoted = false;
                if (runExe && !command.empty() && command[0] == u'"') {
                    size_t end = command.find(u'"', 1);
                    if (end == command.npos && !arg.complete) continue;
                    path = command.substr(1, end == command.npos ? command.npos : end - 1);
                    quoted = true;
                } else if (runExe) {
                    blank = command.find(u' ');
                    if (blank == command.npos && !arg.complete) continue;
                    path = command.substr(0, blank);
                } else {
                    if (!arg.complete) continue;
                    path = command;
                }
                if (!NamesAFile(path)) continue;
                std::optional<std::u16string> inside = medium.InsideMedium(path);
                if (!inside) continue;
                // The place is the name on the medium, past %MYDIR% and the opening quotation mark.
                const size_t pathStart = quoted ? 1 : 0;
                const Place place = at(expanded.ColumnAt(pathStart + medium.InsideStart(path), arg.column));
                if (runExe && !quoted && blank != command.npos && !medium.FileExists(path)) {
                    // Windows takes the program path up to the first blank; a longer one may be meant.
                    for (size_t next = command.find(u' ', blank + 1);; next = command.find(u' ', next + 1)) {
                        if (next == command.npos && !arg.complete) break;
                        std::u16string longer = command.substr(0, next);
                        if (medium.FileExists(longer)) {
                            if (!blanksReported) {
                                findings.Add(Severity::Error, "files", place,
                                             "the program path \"" + Utf8(longer) + "\" has blanks and is not in "
                                             "quotation marks: Windows tries to start \"" + Utf8(path) +
                                             "\". Put the path in quotation marks");
                            }
                            blanksReported = true;
                            break;
                        }
                        if (next == command.npos) break;
                    }
                    if (blanksReported) continue;
                }
                // ShellExec opens a folder as well as a file.
                const bool folder = arg.routine == "DirExists" || arg.routine == "ShellExec";
                if ((arg.routine != "DirExists" && medium.FileExists(path)) || (folder && medium.DirExists(path))) continue;
                const std::u16string folded = FoldPath(*inside);
                const TextArgument* test = arg.routine == "FileExists" || arg.routine == "DirExists"
                                               ? nullptr
                                               : TestOverCall(medium, host, args, arg, lang, folded);
                std::string key = Utf8(FoldPath(text::Utf8ToWide(FormatPlace(place)) + u"\n" +
                                                text::AsciiToWide(arg.routine) + u"\n" + *inside)) +
                                  (test ? "\n" + test->routine : "");
                auto [it, added] =
                    missing.emplace(key, Missing{place, arg.routine, *inside, {}, perLanguage, test ? test->routine : ""});
                if (added) order.push_back(key);
                it->second.langs.push_back(lang);
            }
        }
    }

    for (const std::string& key : order) {
        const Missing& m = missing.at(key);
        std::string verb = m.routine == "RunExe"      ? "starts"
                           : m.routine == "ShellExec" ? "opens"
                           : m.routine == "DirExists" ? "tests for the folder"
                                                      : "tests for";
        std::string message = m.routine + " " + verb + " \"" + Utf8(m.path) + "\", which is not on the medium";
        if (m.perLanguage && m.langs.size() < langs.size()) {
            message += m.langs.size() == 1 ? " (language " : " (languages ";
            for (size_t i = 0; i < m.langs.size(); ++i) message += (i ? ", " : "") + AnsiUtf8(medium, m.langs[i]);
            message += ")";
        }
        if (m.routine == "FileExists" || m.routine == "DirExists") {
            findings.Add(Severity::Note, "files", m.place, message + "; the condition is False until it exists");
        } else if (!m.testedBy.empty()) {
            findings.Add(Severity::Note, "files", m.place,
                         message + "; the " + m.testedBy + " of the if around it decides: the snippet " + verb +
                             " it only once it exists");
        } else if (const char* why = guard(m)) {
            findings.Add(Severity::Note, "files", m.place, message + "; " + why);
        } else {
            findings.Add(Severity::Error, "files", m.place, message);
        }
    }
}

}  // namespace setupcheck
