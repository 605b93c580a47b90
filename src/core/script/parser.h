// Parser: recursive descent over the token stream, one routine at a time.
//
// Each grammar function starts with its rule. The parser builds the syntax tree of a routine body and
// hands every declaration and every whole expression to the Checker as soon as it is read (so errors come
// out in text order), then passes the checked body to the Emitter. The language is the script dialect:
// no main block needed (one is read and checked but never run), text after "end." is ignored,
// semicolons between the statements of a list are optional, but the statement of an if, while or for
// branch must be followed by a separator or a closing keyword. Nesting deeper than kMaxNesting is an
// error, so no script can exhaust the C++ stack of the compiler.
#pragma once

#include <string_view>

#include "core/script/ast.h"
#include "core/script/checker.h"
#include "core/script/emitter.h"
#include "core/script/lexer.h"

namespace script {

class Parser {
public:
    static constexpr int kMaxNesting = 256;

    Parser(std::string_view text, Checker& checker, Emitter* emitter)
        : lexer_(text), checker_(checker), emitter_(emitter) {}

    // The whole script.
    void ParseProgram();
    // A host declaration ("procedure Name(params);" or "function Name(params): Type;").
    Signature ParseHostDeclaration();

private:
    void Next() { lexer_.Next(tok_); }
    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void Fail(const char* message) const;  // a fixed message: no string made at the call
    [[noreturn]] void Expected(Tok t) const;
    void Expect(Tok t);
    std::string ExpectIdent();

    void ParseConstSection();
    void ParseVarSection();
    void ParseTypeSection();
    const Type* ParseType();
    Signature ParseHeader(bool isFunction);
    void ParseRoutine();
    void ParseMainBlock();
    void ParseBody(std::uint32_t function);

    std::vector<StmtPtr> ParseStatementList();
    StmtPtr ParseStatement();
    StmtPtr ParseBranch();
    StmtPtr ParseIf();
    StmtPtr ParseWhile();
    StmtPtr ParseRepeat();
    StmtPtr ParseFor();
    StmtPtr ParseCase();
    StmtPtr ParseTry();
    StmtPtr ParseWith();
    StmtPtr ParseSimpleStatement();

    ExprPtr ParseCheckedExpr();
    ExprPtr ParseExpr();
    ExprPtr ParseBinary(int level);
    ExprPtr ParseFactor();
    ExprPtr ParseDesignator();
    void ParseArgs(Expr& call);

    struct Depth {
        Parser& p;
        explicit Depth(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxNesting) p.Fail("Nesting too deep");
        }
        ~Depth() { --p.depth_; }
    };

    Lexer lexer_;
    Token tok_;
    Checker& checker_;
    Emitter* emitter_;
    int depth_ = 0;
    int exprNodes_ = 0;
    int loops_ = 0;
};

}  // namespace script
