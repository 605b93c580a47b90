// ScanText: the compiler's own lexer, run over a text for tools that read snippets without compiling
// them, so that they and the compiler never disagree on where a comment or string begins and ends.
#include "core/script/engine.h"
#include "core/script/lexer.h"

namespace script {
namespace {

// The column of each byte of a string token's value, from the token as written (which the lexer has
// read, so it is well formed and on one line): a doubled quote and a #code count where they start.
// Kept out of the lexer, which the program runs and which has no use for them.
std::vector<int> StringColumns(std::string_view written, int column) {
    std::vector<int> columns;
    std::size_t i = 0;
    while (i < written.size()) {
        const bool code = written[i] == '#';
        columns.push_back(column + static_cast<int>(i));
        ++i;
        if (code) {
            while (i < written.size() && written[i] != '\'' && written[i] != '#') ++i;  // its digits
            continue;
        }
        columns.pop_back();  // the opening quote is no byte of the value
        for (; i < written.size(); ++i) {
            if (written[i] != '\'') {
                columns.push_back(column + static_cast<int>(i));
            } else if (i + 1 < written.size() && written[i + 1] == '\'') {
                columns.push_back(column + static_cast<int>(i++));
            } else {
                ++i;
                break;
            }
        }
    }
    return columns;
}

}  // namespace

ScannedText ScanText(std::string_view text) {
    ScannedText scan;
    Lexer lexer(text);
    Token t;
    for (;;) {
        try {
            lexer.Next(t);
        } catch (const CompileError& e) {
            const bool comment = e.opened.line > 0;
            if (comment || e.message == "String error") {
                scan.unclosedLine = comment ? e.opened.line : e.pos.line;
                scan.unclosedColumn = comment ? e.opened.col : e.pos.col;
                return scan;
            }
            // Something the compiler refuses but that ends where it stands: kept as a symbol of what was read.
            if (lexer.Offset() <= lexer.TokenStart()) return scan;
            scan.tokens.push_back({ScannedToken::Kind::Symbol,
                                   std::string(text.substr(lexer.TokenStart(), lexer.Offset() - lexer.TokenStart())),
                                   t.pos.line, t.pos.col, {}});
            continue;
        }
        if (t.kind == Tok::Eof) return scan;
        ScannedToken token;
        token.line = t.pos.line;
        token.column = t.pos.col;
        const std::string_view written = text.substr(lexer.TokenStart(), lexer.Offset() - lexer.TokenStart());
        if (t.kind == Tok::Str) {
            token.kind = ScannedToken::Kind::String;
            token.text = t.text;
            token.columns = StringColumns(written, t.pos.col);
        } else {
            token.kind = t.kind == Tok::Int || t.kind == Tok::Float ? ScannedToken::Kind::Number
                         : t.kind == Tok::Ident || t.text.size() > 0 ? ScannedToken::Kind::Word
                                                                     : ScannedToken::Kind::Symbol;
            token.text = std::string(written);
        }
        scan.tokens.push_back(std::move(token));
    }
}

}  // namespace script
