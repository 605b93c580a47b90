#include "snippet_scan.h"

#include <utility>

#include "core/script/engine.h"
#include "core/text/wide.h"

namespace setupcheck {
namespace {

// The snippet's tokens as the compiler reads them (script::ScanText); keywords are words here too.
using Token = script::ScannedToken;
using Kind = script::ScannedToken::Kind;

bool Is(const Token& t, std::string_view ident) {
    return t.kind == Kind::Word && text::AsciiUpper(t.text) == text::AsciiUpper(ident);
}
bool IsPunct(const Token& t, char c) { return t.kind == Kind::Symbol && t.text.size() == 1 && t.text[0] == c; }
// A symbol that starts with c ('<' for "<", "<=" and "<>"), or exactly ":" for c ':'.
bool IsOther(const Token& t, char c) {
    return t.kind == Kind::Symbol && !t.text.empty() && t.text[0] == c && (c != ':' || t.text.size() == 1);
}
bool Opens(const Token& t) { return IsPunct(t, '(') || IsPunct(t, '['); }
bool Closes(const Token& t) { return IsPunct(t, ')') || IsPunct(t, ']'); }

// The token after the bracket that the one at tokens[open] opens; past tokens.size() when it is not closed.
size_t AfterClosing(const std::vector<Token>& tokens, size_t open) {
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (Opens(tokens[i])) ++depth;
        if (Closes(tokens[i]) && --depth == 0) return i + 1;
    }
    return tokens.size() + 1;
}

// The token where argument index of the call whose "(" is at tokens[open] starts; nullopt when the call
// has fewer arguments.
std::optional<size_t> ArgumentStart(const std::vector<Token>& tokens, size_t open, size_t index) {
    int depth = 0;
    size_t i = open + 1;
    for (size_t n = 0; n < index; ++i) {
        if (i >= tokens.size()) return std::nullopt;
        const Token& t = tokens[i];
        if (depth == 0 && IsPunct(t, ')')) return std::nullopt;
        if (depth == 0 && IsPunct(t, ',')) ++n;
        if (Opens(t)) ++depth;
        if (Closes(t)) --depth;
    }
    return i;
}

// The argument that starts at tokens[first], read as text.
TextArgument ReadArgument(const std::vector<Token>& tokens, size_t first, const std::string& routine) {
    TextArgument arg;
    arg.routine = routine;
    arg.complete = true;
    arg.expanded = true;
    int depth = 0;
    std::vector<int> expandDepths;  // the depths at which ExpandEnvVars( opened
    bool stopped = false;
    bool any = false;
    for (size_t i = first; i < tokens.size(); ++i) {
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
        if (t.kind == Kind::String) {
            if (!any) arg.column = t.column;
            any = true;
            bool inside = !expandDepths.empty();
            arg.expanded = arg.expanded && inside;
            arg.anyExpanded = arg.anyExpanded || inside;
            if (!stopped) {
                arg.text += t.text;
                arg.pieces.push_back(TextPiece{t.text, inside, t.columns});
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

// Which FileExists and DirExists calls hold True wherever each token runs, from the if statements around
// it. The statements are read only as far as their structure (if, begin, try, case, loops); anything
// else is a simple statement up to its ";". A snippet the compiler rejects is read somehow and never
// loops: every call consumes at least the token it stands on or leaves it to the caller, which skips it.
class GuardReader {
public:
    using Guards = std::vector<size_t>;  // the tokens of the FileExists or DirExists names

    explicit GuardReader(const std::vector<Token>& tokens) : t_(tokens), held_(tokens.size()) {}

    std::vector<Guards> Read() && {
        while (i_ < t_.size()) {
            const size_t before = i_;
            Statements({});
            if (i_ == before) Hold({});  // a stray "end", "else" or "until"
        }
        return std::move(held_);
    }

private:
    bool At(std::string_view word) const { return i_ < t_.size() && Is(t_[i_], word); }
    bool AtPunct(char c) const { return i_ < t_.size() && IsPunct(t_[i_], c); }
    bool AtClose() const {
        return i_ >= t_.size() || At("end") || At("else") || At("until") || At("except") || At("finally");
    }
    void Hold(const Guards& guards) { held_[i_++] = guards; }

    // statements -> statement { ";" statement }
    void Statements(const Guards& guards) {
        for (;;) {
            Statement(guards);
            if (!AtPunct(';')) return;
            Hold(guards);
        }
    }

    // statement -> if | begin | try | case | loop | repeat | simple statement
    void Statement(const Guards& guards) {
        if (AtClose()) return;
        if (At("if")) return If(guards);
        if (At("begin")) {
            Hold(guards);
            Statements(guards);
            if (At("end")) Hold(guards);
            return;
        }
        if (At("try")) {
            Hold(guards);
            Statements(guards);
            if (At("except") || At("finally")) {
                Hold(guards);
                Statements(guards);
            }
            if (At("end")) Hold(guards);
            return;
        }
        if (At("case")) return Case(guards);
        if (At("while") || At("for") || At("with") || At("on")) {
            // The body runs whatever the loop's head says about files.
            Hold(guards);
            Expression(guards, "do");
            if (At("do")) Hold(guards);
            return Statement(guards);
        }
        if (At("repeat")) {
            Hold(guards);
            Statements(guards);
            if (!At("until")) return;
            Hold(guards);
        }
        Expression(guards, "");
    }

    // if -> "if" condition "then" statement [ "else" statement ]
    void If(const Guards& guards) {
        Hold(guards);
        const size_t from = i_;
        Expression(guards, "then");
        const size_t to = i_;
        if (!At("then")) return;
        Hold(guards);
        Statement(Joined(guards, Tested(from, to, true)));
        if (!At("else")) return;
        Hold(guards);
        Statement(Joined(guards, Tested(from, to, false)));
    }

    // case -> "case" expression "of" { labels ":" statement [";"] } [ "else" statements ] "end"
    void Case(const Guards& guards) {
        Hold(guards);
        Expression(guards, "of");
        if (At("of")) Hold(guards);
        while (i_ < t_.size() && !At("end")) {
            if (At("else")) {
                Hold(guards);
                Statements(guards);
                break;
            }
            const size_t before = i_;
            Expression(guards, ":");
            if (i_ < t_.size() && IsOther(t_[i_], ':')) Hold(guards);
            Statement(guards);
            if (AtPunct(';')) Hold(guards);
            if (i_ == before) break;
        }
        if (At("end")) Hold(guards);
    }

    // Tokens up to a ";", a word that closes a statement or the word stop, outside brackets.
    void Expression(const Guards& guards, std::string_view stop) {
        int depth = 0;
        while (i_ < t_.size()) {
            const Token& t = t_[i_];
            if (depth == 0 && (AtPunct(';') || AtClose() || (!stop.empty() && (stop == ":" ? IsOther(t, ':') : At(stop))))) {
                return;
            }
            if (Opens(t)) ++depth;
            if (Closes(t) && depth > 0) --depth;
            Hold(guards);
        }
    }

    // The calls that the condition tokens [from, to) being True (or False) proves to have given True:
    // each term of "A and B" for True, each "not X" term of "not A or not B" for False. Anything with a
    // comparison, xor or the other operator on the outside proves nothing.
    Guards Tested(size_t from, size_t to, bool whenTrue) const {
        const std::string_view split = whenTrue ? "and" : "or";
        const std::string_view other = whenTrue ? "or" : "and";
        std::vector<std::pair<size_t, size_t>> terms;
        int depth = 0;
        size_t termStart = from;
        for (size_t i = from; i < to; ++i) {
            const Token& t = t_[i];
            if (Opens(t)) ++depth;
            if (Closes(t)) --depth;
            if (depth != 0) continue;
            if (IsOther(t, '=') || IsOther(t, '<') || IsOther(t, '>') || Is(t, "in") || Is(t, "is") || Is(t, "xor")) {
                return {};
            }
            if (whenTrue && Is(t, other)) return {};
            if (Is(t, split)) {
                terms.emplace_back(termStart, i);
                termStart = i + 1;
            }
        }
        terms.emplace_back(termStart, to);
        Guards tested;
        for (auto [a, b] : terms) {
            Unwrap(a, b);
            if (!whenTrue) {
                if (a >= b || !Is(t_[a], "not")) continue;
                ++a;
                Unwrap(a, b);
            }
            if (b - a >= 3 && (Is(t_[a], "FileExists") || Is(t_[a], "DirExists")) && IsPunct(t_[a + 1], '(') &&
                AfterClosing(t_, a + 1) == b) {
                tested.push_back(a);
            }
        }
        return tested;
    }

    // Drops brackets around the whole of tokens [a, b).
    void Unwrap(size_t& a, size_t& b) const {
        while (b - a >= 2 && IsPunct(t_[a], '(') && AfterClosing(t_, a) == b) ++a, --b;
    }

    static Guards Joined(Guards outer, const Guards& inner) {
        outer.insert(outer.end(), inner.begin(), inner.end());
        return outer;
    }

    const std::vector<Token>& t_;
    std::vector<Guards> held_;
    size_t i_ = 0;
};

}  // namespace

int ColumnOf(const TextArgument& arg, size_t offset) {
    for (const TextPiece& piece : arg.pieces) {
        if (offset < piece.columns.size()) return piece.columns[offset];
        offset -= piece.columns.size();
    }
    return arg.column;
}

std::vector<TextArgument> ScanTextArguments(std::string_view snippet) {
    static const char* const kRoutines[] = {"RunExe", "ShellExec", "FileExists", "DirExists", "GetText"};
    const script::ScannedText scan = script::ScanText(snippet);
    const std::vector<GuardReader::Guards> held = GuardReader(scan.tokens).Read();
    std::vector<TextArgument> found;
    std::vector<size_t> tokenOf;  // the token of each call found
    for (size_t i = 0; i + 1 < scan.tokens.size(); ++i) {
        if (!IsPunct(scan.tokens[i + 1], '(')) continue;
        for (const char* routine : kRoutines) {
            if (!Is(scan.tokens[i], routine)) continue;
            TextArgument arg = ReadArgument(scan.tokens, i + 2, routine);
            if (arg.routine.empty()) continue;
            found.push_back(std::move(arg));
            tokenOf.push_back(i);
        }
    }
    for (size_t n = 0; n < found.size(); ++n) {
        for (size_t guard : held[tokenOf[n]]) {
            for (size_t g = 0; g < found.size(); ++g) {
                if (tokenOf[g] == guard) found[n].guards.push_back(g);
            }
        }
    }
    return found;
}

std::vector<RegistryCall> ScanRegistryCalls(std::string_view snippet) {
    static const char* const kRoutines[] = {"RegKeyExists", "RegValueExists", "RegQueryStringValue"};
    const std::vector<Token> tokens = script::ScanText(snippet).tokens;
    std::vector<RegistryCall> calls;
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!IsPunct(tokens[i + 1], '(')) continue;
        for (const char* routine : kRoutines) {
            if (!Is(tokens[i], routine)) continue;
            RegistryCall call;
            call.routine = routine;
            call.column = tokens[i].column;
            for (size_t n = 0;; ++n) {
                std::optional<size_t> start = ArgumentStart(tokens, i + 1, n);
                if (!start || *start >= tokens.size() || IsPunct(tokens[*start], ')')) break;
                // The argument ends at its "," or at the call's ")", or with the snippet.
                std::optional<size_t> next = ArgumentStart(tokens, i + 1, n + 1);
                const size_t closing = AfterClosing(tokens, i + 1);
                const int from = tokens[*start].column;
                const int to = next                              ? tokens[*next - 1].column
                               : closing <= tokens.size() ? tokens[closing - 1].column
                                                          : static_cast<int>(snippet.size()) + 1;
                std::string written(snippet.substr(from - 1, to - from));
                while (!written.empty() && (written.back() == ' ' || written.back() == '\t')) written.pop_back();
                call.arguments.push_back(std::move(written));
                call.argumentColumns.push_back(from);
                if (n < 2) (n == 0 ? call.root : call.key) = ReadArgument(tokens, *start, routine);
            }
            calls.push_back(std::move(call));
        }
    }
    return calls;
}

bool UsesIdentifier(std::string_view snippet, std::string_view identifier) {
    for (const Token& t : script::ScanText(snippet).tokens) {
        if (Is(t, identifier)) return true;
    }
    return false;
}

std::optional<int> UnclosedAt(std::string_view snippet) {
    const int column = script::ScanText(snippet).unclosedColumn;
    return column > 0 ? std::optional<int>(column) : std::nullopt;
}

}  // namespace setupcheck
