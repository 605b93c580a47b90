// A light reading of one snippet for what the checker needs to know beyond compiling it: the calls of
// RunExe, ShellExec, FileExists, DirExists and GetText whose first argument is written as text, and where a
// comment or string opens that the snippet does not close. The compiler stays the judge of whether
// the snippet is right; this only finds the texts that name files and text keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace setupcheck {

struct TextArgument {
    std::string routine;     // "RunExe", "ShellExec", "FileExists", "DirExists" or "GetText", as named here
    int column = 0;          // where the first string literal of the argument starts, from 1
    std::string text;        // the literals of the argument joined, up to the first part that is not one
    // The same literals one by one, each with whether it is inside ExpandEnvVars(...).
    std::vector<std::pair<std::string, bool>> pieces;
    bool complete = false;   // the whole argument is literals, joined with "+"
    bool expanded = false;   // every literal is inside ExpandEnvVars(...)
    bool anyExpanded = false;
};

// The calls in order; arguments without any string literal at their start are left out.
std::vector<TextArgument> ScanTextArguments(std::string_view snippet);

// Whether the snippet names the identifier (any case) outside comments and strings.
bool UsesIdentifier(std::string_view snippet, std::string_view identifier);

// Where a comment or string opens that runs to the end of the snippet, from 1.
std::optional<int> UnclosedAt(std::string_view snippet);

}  // namespace setupcheck
