/*
 * Cuts script text into tokens and raises the errors that stop a compile. Lexer::Next first lets
 * SkipBlanksAndComments move to the next meaningful character, then picks a branch by that
 * character: identifier or keyword, number, string or symbol. The offset p_ and the line and
 * column counters have to move together; Advance keeps them in step over line breaks, while runs
 * that cannot contain one add to col_ directly. Failures leave as a thrown CompileError, so Next
 * has no status to return. The keyword table serves both directions: Next finds a token by its
 * spelling, TokName a spelling by its token.
 */
#include <string_view>

#include "core/script/lexer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/text/float_text.h"

namespace script {

void ThrowCompileError(Pos pos, const char* message, Pos opened) { throw CompileError{pos, message, opened}; }
// Pos{0, 0} stands for "no opening place": the lexer counts lines and columns from 1, so it cannot
// be mistaken for a real position.
void ThrowCompileError(Pos pos, const char* message) { ThrowCompileError(pos, message, Pos{0, 0}); }
// Builds messages such as Duplicate identifier 'Count', with the name spelled as the caller passed
// it.
void ThrowNameError(Pos pos, const char* what, const std::string& name) {
    std::string text = what;
    text += " '";
    text += name;
    text += '\'';
    throw CompileError{pos, std::move(text)};
}

namespace {

// The spellings are views of string literals, which end in a zero byte; TokName relies on that
// when it returns upper.data() as a C string.
struct Keyword {
    std::string_view upper;
    Tok tok;
};

// Must stay sorted by spelling, since Next searches it with std::lower_bound; an entry out of
// place could make keywords come out as identifiers. A word longer than 9 letters would also need
// the length test in Next raised.
constexpr Keyword kKeywords[] = {
    {"AND", Tok::And}, {"ARRAY", Tok::Array}, {"BEGIN", Tok::Begin}, {"CASE", Tok::Case},
    {"CONST", Tok::Const}, {"DIV", Tok::Div}, {"DO", Tok::Do}, {"DOWNTO", Tok::Downto},
    {"ELSE", Tok::Else}, {"END", Tok::End}, {"EXCEPT", Tok::Except}, {"FINALLY", Tok::Finally},
    {"FOR", Tok::For}, {"FORWARD", Tok::Forward}, {"FUNCTION", Tok::Function}, {"IF", Tok::If},
    {"IN", Tok::In}, {"MOD", Tok::Mod}, {"NIL", Tok::Nil}, {"NOT", Tok::Not}, {"OF", Tok::Of}, {"OR", Tok::Or},
    {"OUT", Tok::Out}, {"PROCEDURE", Tok::Procedure}, {"RECORD", Tok::Record}, {"REPEAT", Tok::Repeat},
    {"SET", Tok::Set}, {"SHL", Tok::Shl}, {"SHR", Tok::Shr}, {"THEN", Tok::Then}, {"TO", Tok::To}, {"TRY", Tok::Try},
    {"TYPE", Tok::Type}, {"UNTIL", Tok::Until}, {"VAR", Tok::Var}, {"WHILE", Tok::While},
    {"WITH", Tok::With}, {"XOR", Tok::Xor},
};

// Digits are left out because they may continue an identifier but not start one. Bytes outside
// ASCII are no letters here, so they are accepted only inside strings and comments.
bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Gives 0 to 15, or -1 for any other character, so callers test for >= 0 first. For 'b' the result
// is 'b' - 'a' + 10 = 11.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const char* TokName(Tok t) {
    switch (t) {
        case Tok::Eof: return "end of file";
        case Tok::Ident: return "Identifier";
        case Tok::Int: return "Integer";
        case Tok::Str: return "String";
        case Tok::Semicolon: return "Semicolon (';')";
        case Tok::Comma: return "comma (',')";
        case Tok::Colon: return "colon (':')";
        case Tok::Dot: return "period ('.')";
        case Tok::DotDot: return "'..'";
        case Tok::LParen: return "opening parenthesis ('(')";
        case Tok::RParen: return "closing parenthesis (')')";
        case Tok::LBracket: return "opening bracket ('[')";
        case Tok::RBracket: return "closing bracket (']')";
        case Tok::Assign: return "':='";
        case Tok::Eq: return "'='";
        case Tok::Then: return "'THEN'";
        case Tok::Do: return "'DO'";
        case Tok::Of: return "'OF'";
        case Tok::To: return "'TO'";
        case Tok::End: return "'END'";
        case Tok::Begin: return "'BEGIN'";
        case Tok::Until: return "'UNTIL'";
        default: break;
    }
    // Keywords without a case above come out bare, as DIV rather than 'DIV'.
    for (const Keyword& k : kKeywords) {
        if (k.tok == t) return k.upper.data();
    }
    // Tokens found in neither place, such as Plus or Float, get this general word rather than
    // null, so Parser::Expected can build a string from the result.
    return "token";
}

// Call it only when AtEnd() is false, as the character is read without a bounds check.
void Lexer::Advance() {
    char c = text_[p_++];
    if (c == '\r') {
        // CR LF is one line break; if the LF stayed behind, the next call would count a second
        // line.
        if (Peek() == '\n') ++p_;
        ++line_;
        col_ = 1;
    } else if (c == '\n') {
        ++line_;
        col_ = 1;
    } else {
        ++col_;
    }
}

void Lexer::SkipBlanksAndComments() {
    for (;;) {
        // Peek gives a zero character past the end, and a zero character counts as a blank below,
        // so without this test the loop would not finish.
        if (AtEnd()) return;
        char c = Peek();
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\0') {
            ++p_;
            ++col_;
        } else if (c == '\r' || c == '\n') {
            Advance();
        } else if (c == '/' && Peek(1) == '/') {
            // The line break itself is left for the next round, where Advance counts the line.
            std::size_t start = p_;
            while (p_ < text_.size() && text_[p_] != '\r' && text_[p_] != '\n') ++p_;
            col_ += static_cast<int>(p_ - start);
        } else if (c == '{') {
            // The body goes through Advance because it may span lines. Comments do not nest: the
            // first closing brace ends it.
            const Pos opened = Here();
            while (!AtEnd() && Peek() != '}') Advance();
            if (AtEnd()) ThrowCompileError(Here(), "Comment error", opened);
            Advance();
        } else if (c == '(' && Peek(1) == '*') {
            const Pos opened = Here();
            // Both opening characters are passed before the search, so the star in (*) cannot also
            // begin the closing pair.
            Advance();
            Advance();
            while (!AtEnd() && !(Peek() == '*' && Peek(1) == ')')) Advance();
            if (AtEnd()) ThrowCompileError(Here(), "Comment error", opened);
            Advance();
            Advance();
        } else {
            return;
        }
    }
}

void Lexer::Next(Token& t) {
    SkipBlanksAndComments();
    // Set after the blanks, so TokenStart() gives the token itself and not the space before it.
    start_ = p_;
    t.pos = Here();
    t.text.clear();
    t.upper.clear();
    // fvalue is not reset, so it has a meaning only while kind is Float.
    t.value = 0;
    if (AtEnd()) {
        t.kind = Tok::Eof;
        return;
    }
    char c = Peek();
    if (IsIdentStart(c)) {
        size_t start = p_;
        while (p_ < text_.size() && (IsIdentStart(text_[p_]) || IsDigit(text_[p_]))) ++p_;
        col_ += static_cast<int>(p_ - start);
        t.text.assign(text_.substr(start, p_ - start));
        t.upper.assign(t.text);
        for (char& ch : t.upper) {
            // 'a' is 97 and 'A' is 65; digits and underscores stay as they are.
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        }
        t.kind = Tok::Ident;
        // Keywords are at most 9 letters.
        if (t.upper.size() >= 2 && t.upper.size() <= 9) {
            // The table is in alphabetical order.
            std::string_view u(t.upper);
            const Keyword* k = std::lower_bound(std::begin(kKeywords), std::end(kKeywords), u,
                                                [](const Keyword& a, std::string_view b) { return a.upper < b; });
            if (k != std::end(kKeywords) && k->upper == u) t.kind = k->tok;
        }
        return;
    }
    // A $ without a hex digit after it does not enter here and ends as a syntax error in the
    // switch below.
    if (IsDigit(c) || (c == '$' && HexValue(Peek(1)) >= 0)) {
        std::uint64_t v = 0;
        bool overflow = false;
        if (c == '$') {
            Advance();
            while (!AtEnd() && HexValue(Peek()) >= 0) {
                // Multiplying by 16 would push out any bit set in the top four. $FFFFFFFFFFFFFFFF
                // passes this test, but fails the INT64_MAX test further down.
                if (v >> 60) overflow = true;
                v = v * 16 + static_cast<unsigned>(HexValue(Peek()));
                Advance();
            }
        } else {
            while (!AtEnd() && IsDigit(Peek())) {
                std::uint64_t nv = v * 10 + static_cast<unsigned>(Peek() - '0');
                // Unsigned arithmetic wraps, and dividing back then no longer gives v. The flag is
                // only recorded here because it matters for an Int alone: 99999999999999999999.5
                // still becomes a Float.
                if (nv / 10 != v) overflow = true;
                v = nv;
                Advance();
            }
        }
        // A fraction or an exponent makes a Float ("1..5" is a range, not a fraction).
        bool fraction = c != '$' && Peek() == '.' && IsDigit(Peek(1));
        bool exponent = c != '$' && (Peek() == 'e' || Peek() == 'E');
        if (fraction || exponent) {
            // For 12.5 p_ stands at the dot, and walking back finds the 1, so ParseDecimal gets
            // the whole number.
            std::size_t start = p_;
            while (start > 0 && IsDigit(text_[start - 1])) --start;
            if (fraction) {
                Advance();
                while (!AtEnd() && IsDigit(Peek())) Advance();
            }
            if (Peek() == 'e' || Peek() == 'E') {
                // Without a digit after the e, as in 2e+, the lexer steps back to the e and the
                // check below reports it there. Restoring p_ and col_ is enough, since no line
                // break has been passed.
                std::size_t save = p_;
                int saveCol = col_;
                Advance();
                if (Peek() == '+' || Peek() == '-') Advance();
                if (!IsDigit(Peek())) {
                    p_ = save;
                    col_ = saveCol;
                } else {
                    while (!AtEnd() && IsDigit(Peek())) Advance();
                }
            }
            if (IsIdentStart(Peek())) ThrowCompileError(Here(), "Syntax error");
            t.kind = Tok::Float;
            if (!text::ParseDecimal(text_.substr(start, p_ - start), &t.fvalue)) ThrowCompileError(Here(), "Syntax error");
            return;
        }
        // A minus is a token of its own, so 9223372036854775807 is the largest literal, and
        // 9223372036854775808 is refused even behind a minus.
        if (overflow || v > static_cast<std::uint64_t>(INT64_MAX)) ThrowCompileError(t.pos, "Constant out of range");
        // 12ab is an error rather than the number 12 followed by the name ab.
        if (IsIdentStart(Peek())) ThrowCompileError(Here(), "Syntax error");
        t.kind = Tok::Int;
        t.value = static_cast<std::int64_t>(v);
        return;
    }
    if (c == '\'' || c == '#') {
        t.kind = Tok::Str;
        // Parts join only when they touch: a blank between two quoted parts ends the token after
        // the first.
        for (;;) {
            if (Peek() == '\'') {
                Pos start = Here();
                Advance();
                for (;;) {
                    // The run up to the next quote or line end in one piece.
                    std::size_t run = p_;
                    while (run < text_.size() && text_[run] != '\'' && text_[run] != '\r' && text_[run] != '\n') ++run;
                    t.text.append(text_.data() + p_, run - p_);
                    col_ += static_cast<int>(run - p_);
                    p_ = run;
                    if (AtEnd() || Peek() == '\r' || Peek() == '\n') ThrowCompileError(start, "String error");
                    if (Peek() == '\'') {
                        // A doubled quote stands for one quote: 'it''s' adds it, then a quote,
                        // then s.
                        if (Peek(1) == '\'') {
                            t.text.push_back('\'');
                            Advance();
                            Advance();
                            continue;
                        }
                        Advance();
                        break;
                    }
                    t.text.push_back(Peek());
                    ++p_;
                    ++col_;
                }
            } else if (Peek() == '#') {
                Pos start = Here();
                Advance();
                std::int64_t v = 0;
                bool any = false;
                if (Peek() == '$') {
                    Advance();
                    while (!AtEnd() && HexValue(Peek()) >= 0) {
                        v = v * 16 + HexValue(Peek());
                        // Testing after each digit also keeps v small, so a long run of digits
                        // cannot overflow it.
                        if (v > 0xFFFF) ThrowCompileError(start, "Constant out of range");
                        Advance();
                        any = true;
                    }
                } else {
                    while (!AtEnd() && IsDigit(Peek())) {
                        v = v * 10 + (Peek() - '0');
                        if (v > 0xFFFF) ThrowCompileError(start, "Constant out of range");
                        Advance();
                        any = true;
                    }
                }
                // The flag tells a bare # from #0, as v is 0 in both.
                if (!any) ThrowCompileError(start, "Syntax error");
                t.text.push_back(static_cast<char>(v & 0xFF));
            } else {
                break;
            }
        }
        return;
    }
    // The first character is passed here, so Peek in the cases below sees the second one of pairs
    // such as <> and :=.
    Advance();
    switch (c) {
        case '+': t.kind = Tok::Plus; break;
        case '-': t.kind = Tok::Minus; break;
        case '*': t.kind = Tok::Star; break;
        case '/': t.kind = Tok::Slash; break;
        case '=': t.kind = Tok::Eq; break;
        case '(': t.kind = Tok::LParen; break;
        case ')': t.kind = Tok::RParen; break;
        case '[': t.kind = Tok::LBracket; break;
        case ']': t.kind = Tok::RBracket; break;
        case ',': t.kind = Tok::Comma; break;
        case ';': t.kind = Tok::Semicolon; break;
        case '^': t.kind = Tok::Caret; break;
        case '@': t.kind = Tok::At; break;
        case '<':
            if (Peek() == '>') { Advance(); t.kind = Tok::Ne; }
            else if (Peek() == '=') { Advance(); t.kind = Tok::Le; }
            else t.kind = Tok::Lt;
            break;
        case '>':
            if (Peek() == '=') { Advance(); t.kind = Tok::Ge; }
            else t.kind = Tok::Gt;
            break;
        case ':':
            if (Peek() == '=') { Advance(); t.kind = Tok::Assign; }
            else t.kind = Tok::Colon;
            break;
        case '.':
            if (Peek() == '.') { Advance(); t.kind = Tok::DotDot; }
            else t.kind = Tok::Dot;
            break;
        default:
            // Reported at t.pos, since the lexer already stands behind the character.
            ThrowCompileError(t.pos, "Syntax error");
    }
}

}  // namespace script
