// A light reading of one snippet for what the checker needs to know beyond compiling it: the calls of
// RunExe, ShellExec, FileExists, DirExists and GetText whose first argument is written as text, the if
// statements that test for a file before a call uses it, the arguments of the registry routines, and
// where a comment or string opens that the snippet does not close. The compiler stays the judge of
// whether the snippet is right; this only finds the texts that name files, text keys and registry keys.
// The tokens are the compiler's own (script::ScanText), so a comment or string ends here where it ends
// for the compiler.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setupcheck {

// One string literal of an argument (quoted parts and character codes written together count as one).
struct TextPiece {
    std::string text;
    bool expanded = false;     // inside ExpandEnvVars(...)
    std::vector<int> columns;  // the column of each byte of text, from 1; a doubled quote or a #code: its first
};

struct TextArgument {
    std::string routine;     // "RunExe", "ShellExec", "FileExists", "DirExists" or "GetText", as named here
    int column = 0;          // where the first string literal of the argument starts, from 1
    std::string text;        // the literals of the argument joined, up to the first part that is not one
    std::vector<TextPiece> pieces;  // the same literals one by one
    bool complete = false;   // the whole argument is literals, joined with "+"
    bool expanded = false;   // every literal is inside ExpandEnvVars(...)
    bool anyExpanded = false;
    // The FileExists and DirExists calls of the same scan (by their index in it) that hold True wherever
    // this call runs: those an enclosing "if X then <here>" tests for, and those that "if not X then ...
    // else <here>" does.
    std::vector<std::size_t> guards;
};

// The column of the byte at offset in the argument's joined text; the argument's column past its end.
int ColumnOf(const TextArgument& arg, std::size_t offset);

// The calls in order; arguments without any string literal at their start are left out.
std::vector<TextArgument> ScanTextArguments(std::string_view snippet);

// A call of RegKeyExists, RegValueExists or RegQueryStringValue with its arguments as written.
struct RegistryCall {
    std::string routine;
    int column = 0;                      // of the routine's name
    std::vector<std::string> arguments;  // each as written, without the blanks around it
    std::vector<int> argumentColumns;
    // The first argument (the root) and the second (the key path) where they start with text; routine
    // is empty where they do not.
    TextArgument root;
    TextArgument key;
};
std::vector<RegistryCall> ScanRegistryCalls(std::string_view snippet);

// Whether the snippet names the identifier (any case) outside comments and strings.
bool UsesIdentifier(std::string_view snippet, std::string_view identifier);

// Where a comment or string opens that runs to the end of the snippet, from 1.
std::optional<int> UnclosedAt(std::string_view snippet);

}  // namespace setupcheck
