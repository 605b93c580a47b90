// Lexer: turns the script text into tokens with their positions.
//
// Identifiers and keywords are case-insensitive; each identifier token carries its spelling and its ASCII
// upper-case form. A string token is the whole run of quoted parts and #char codes ('a'#13#10'b'), with
// the quotes resolved. Line breaks are CR LF, a lone CR or a lone LF. The lexer stops at the first error
// and reports it through CompileError: an unterminated string at its start, an unterminated comment at
// the end of the text, with the place where it opened.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/script/compile_error.h"
#include "core/text/wide.h"

namespace script {

enum class Tok : std::uint8_t {
    Eof, Ident, Int, Str,
    // symbols
    Plus, Minus, Star, Slash, Eq, Ne, Lt, Gt, Le, Ge, Assign, LParen, RParen, LBracket, RBracket,
    Comma, Semicolon, Colon, Dot, DotDot, Caret, At,
    // keywords
    And, Array, Begin, Case, Const, Div, Do, Downto, Else, End, Except, Finally, For, Forward, Function,
    If, In, Mod, Nil, Not, Of, Or, Procedure, Record, Repeat, Shl, Shr, Then, To, Try, Type, Until, Var,
    While, Xor, Out, Set, With,
    Float,  // a number with a fraction or an exponent
};

// Whether a relation holds, given the sign of a three-way comparison (<0, 0, >0); `op` is one of the
// six relational tokens, Ge the rest.
inline bool RelationHolds(Tok op, int c) {
    switch (op) {
        case Tok::Eq: return c == 0;
        case Tok::Ne: return c != 0;
        case Tok::Lt: return c < 0;
        case Tok::Le: return c <= 0;
        case Tok::Gt: return c > 0;
        default: return c >= 0;
    }
}

struct Token {
    Tok kind = Tok::Eof;
    Pos pos;
    std::string text;   // identifier spelling or string value
    std::string upper;  // identifiers: ASCII upper case
    std::int64_t value = 0;  // integers
    double fvalue = 0;       // Float
};

const char* TokName(Tok t);

inline bool IsRelational(Tok t) {
    return t == Tok::Eq || t == Tok::Ne || t == Tok::Lt || t == Tok::Le || t == Tok::Gt || t == Tok::Ge;
}  // for messages: "'THEN'", "Semicolon (';')", ...

// Names fold to upper case as the core folds them.
using text::AsciiUpper;

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}
    // Reads the next token into t (reusing its buffers); throws CompileError.
    void Next(Token& t);

    // For reading a text without compiling it (ScanText): where the last token starts and where the
    // lexer stands, as offsets into the text.
    std::size_t TokenStart() const { return start_; }
    std::size_t Offset() const { return p_; }

private:
    void SkipBlanksAndComments();
    void Advance();  // one character, keeping line and column
    char Peek(size_t ahead = 0) const { return p_ + ahead < text_.size() ? text_[p_ + ahead] : '\0'; }
    bool AtEnd() const { return p_ >= text_.size(); }
    Pos Here() const { return Pos{line_, col_}; }

    std::string_view text_;
    size_t start_ = 0;
    size_t p_ = 0;
    int line_ = 1;
    int col_ = 1;
};

}  // namespace script
