#include "snippet_scan.h"

#include <cctype>

#include "core/text/wide.h"

namespace setupcheck {
namespace {

enum class Tok { Ident, String, Punct, Other };

struct Token {
    Tok kind;
    std::string text;  // identifier, string value, or the punctuation character
    int column;        // from 1
};

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

struct Scan {
    std::vector<Token> tokens;
    std::optional<int> unclosed;
};

Scan Tokenise(std::string_view s) {
    Scan scan;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        int column = static_cast<int>(i) + 1;
        if (c == '{') {
            size_t end = s.find('}', i + 1);
            if (end == s.npos) return scan.unclosed = column, scan;
            i = end + 1;
        } else if (c == '(' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*)", i + 2);
            if (end == s.npos) return scan.unclosed = column, scan;
            i = end + 2;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            break;  // the snippet is one line: the rest is comment
        } else if (c == '\'' || c == '#') {
            // Quoted parts and character codes written next to each other make one string.
            std::string value;
            while (i < s.size() && (s[i] == '\'' || s[i] == '#')) {
                if (s[i] == '\'') {
                    ++i;
                    for (;;) {
                        if (i >= s.size()) return scan.unclosed = column, scan;
                        if (s[i] == '\'') {
                            if (i + 1 < s.size() && s[i + 1] == '\'') {
                                value += '\'';
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        value += s[i++];
                    }
                } else {
                    ++i;
                    int base = 10;
                    if (i < s.size() && s[i] == '$') base = 16, ++i;
                    long code = 0;
                    while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])) &&
                           (base == 16 || std::isdigit(static_cast<unsigned char>(s[i])))) {
                        code = code * base + std::stol(std::string(1, s[i]), nullptr, 16);
                        ++i;
                    }
                    value += static_cast<char>(code & 0xFF);
                }
            }
            scan.tokens.push_back({Tok::String, value, column});
        } else if (IsIdentStart(c)) {
            size_t start = i;
            while (i < s.size() && IsIdentChar(s[i])) ++i;
            scan.tokens.push_back({Tok::Ident, std::string(s.substr(start, i - start)), column});
        } else if (c == '(' || c == ')' || c == ',' || c == '+' || c == ';' || c == '[' || c == ']') {
            scan.tokens.push_back({Tok::Punct, std::string(1, c), column});
            ++i;
        } else if (c == ' ' || c == '\t') {
            ++i;
        } else {
            scan.tokens.push_back({Tok::Other, std::string(1, c), column});
            ++i;
        }
    }
    return scan;
}

bool Is(const Token& t, std::string_view ident) {
    return t.kind == Tok::Ident && text::AsciiUpper(t.text) == text::AsciiUpper(ident);
}
bool IsPunct(const Token& t, char c) { return t.kind == Tok::Punct && t.text[0] == c; }

// The first argument of the call whose "(" is at tokens[open].
TextArgument ReadArgument(const std::vector<Token>& tokens, size_t open, const std::string& routine) {
    TextArgument arg;
    arg.routine = routine;
    arg.complete = true;
    arg.expanded = true;
    int depth = 0;
    std::vector<int> expandDepths;  // the depths at which ExpandEnvVars( opened
    bool stopped = false;
    bool any = false;
    for (size_t i = open + 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (depth == 0 && (IsPunct(t, ',') || IsPunct(t, ')'))) break;
        if (IsPunct(t, '(')) {
            ++depth;
            continue;
        }
        if (IsPunct(t, ')')) {
            if (!expandDepths.empty() && expandDepths.back() == depth) expandDepths.pop_back();
            --depth;
            continue;
        }
        if (Is(t, "ExpandEnvVars") && i + 1 < tokens.size() && IsPunct(tokens[i + 1], '(')) {
            expandDepths.push_back(depth + 1);
            continue;
        }
        if (IsPunct(t, '+')) continue;
        if (t.kind == Tok::String) {
            if (!any) arg.column = t.column;
            any = true;
            bool inside = !expandDepths.empty();
            arg.expanded = arg.expanded && inside;
            arg.anyExpanded = arg.anyExpanded || inside;
            if (!stopped) {
                arg.text += t.text;
                arg.pieces.emplace_back(t.text, inside);
            }
            continue;
        }
        arg.complete = false;
        if (!any) return TextArgument{};  // an argument that does not start with text
        stopped = true;
    }
    if (!any) return TextArgument{};
    return arg;
}

}  // namespace

std::vector<TextArgument> ScanTextArguments(std::string_view snippet) {
    static const char* const kRoutines[] = {"RunExe", "ShellExec", "FileExists", "DirExists", "GetText"};
    Scan scan = Tokenise(snippet);
    std::vector<TextArgument> found;
    for (size_t i = 0; i + 1 < scan.tokens.size(); ++i) {
        if (!IsPunct(scan.tokens[i + 1], '(')) continue;
        for (const char* routine : kRoutines) {
            if (!Is(scan.tokens[i], routine)) continue;
            TextArgument arg = ReadArgument(scan.tokens, i + 1, routine);
            if (!arg.routine.empty()) found.push_back(std::move(arg));
        }
    }
    return found;
}

bool UsesIdentifier(std::string_view snippet, std::string_view identifier) {
    for (const Token& t : Tokenise(snippet).tokens) {
        if (Is(t, identifier)) return true;
    }
    return false;
}

std::optional<int> UnclosedAt(std::string_view snippet) { return Tokenise(snippet).unclosed; }

}  // namespace setupcheck
