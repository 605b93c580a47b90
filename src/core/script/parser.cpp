/*
 * Parses scripts by recursive descent, with one method for each larger grammar rule and tok_ as
 * the single token of look-ahead. A rule's method is entered with tok_ on its first token and
 * leaves it on the first token behind the rule; ParseProgram and ParseHostDeclaration read the
 * first token of the text themselves. Declarations go to checker_ as they are read, so that later
 * text can be resolved against them, while expressions are built as trees and then checked. A
 * routine's body is parsed between BeginBody and EndBody and then handed to emitter_. Errors are
 * thrown, so the first one ends the parse.
 */
#include "core/script/parser.h"

namespace script {
namespace {

// Binary operator precedence, one row per token: 1 relational, 2 additive, 3 multiplicative.
int Level(Tok t) {
    switch (t) {
        case Tok::Eq: case Tok::Ne: case Tok::Lt: case Tok::Le: case Tok::Gt: case Tok::Ge: case Tok::In: return 1;
        case Tok::Plus: case Tok::Minus: case Tok::Or: case Tok::Xor: return 2;
        case Tok::Star: case Tok::Slash: case Tok::Div: case Tok::Mod: case Tok::And: case Tok::Shl: case Tok::Shr: return 3;
        // Level 0 matches no round of ParseBinary, so any other token ends the expression and is
        // left for the caller.
        default: return 0;
    }
}

// The tokens that may stand directly behind a branch. They are only looked at here; the enclosing
// rule consumes them.
bool ClosesStatement(Tok t) {
    return t == Tok::Semicolon || t == Tok::Else || t == Tok::End || t == Tok::Until || t == Tok::Except ||
           t == Tok::Finally || t == Tok::Eof;
}

// Binary operators, indexes and fields in one expression; more is an error, which bounds the depth of
// the trees that the checker and the emitter walk recursively.
constexpr int kMaxExprNodes = 1000;

}  // namespace

// Does not return: callers such as ParseType and ParseFactor end in it without a value.
void Parser::Fail(const std::string& message) const {
    // At the end of the text this message replaces the caller's, whatever was expected there.
    if (tok_.kind == Tok::Eof) ThrowCompileError(tok_.pos, "Unexpected end of file");
    throw CompileError{tok_.pos, message};
}

void Parser::Fail(const char* message) const {
    if (tok_.kind == Tok::Eof) ThrowCompileError(tok_.pos, "Unexpected end of file");
    ThrowCompileError(tok_.pos, message);
}

void Parser::Expected(Tok t) const { Fail(std::string(TokName(t)) + " expected"); }

// Tests the current token and then moves past it, so tok_ is on the following token when it
// returns.
void Parser::Expect(Tok t) {
    if (tok_.kind != t) Expected(t);
    Next();
}

std::string Parser::ExpectIdent() {
    if (tok_.kind != Tok::Ident) Fail("Identifier expected");
    // Copied before Next(), which overwrites tok_ with the following token.
    std::string s = tok_.text;
    Next();
    return s;
}

// program -> [ 'program' ident ';' ] { constsection | varsection | typesection | routine }
//            [ 'begin' statements 'end' '.' ]
void Parser::ParseProgram() {
    Next();
    // PROGRAM is not in the keyword table, so it arrives as an identifier and is recognized by its
    // upper-case form, and only at the start.
    if (tok_.kind == Tok::Ident && tok_.upper == "PROGRAM") {
        Next();
        ExpectIdent();
        Expect(Tok::Semicolon);
    }
    for (;;) {
        switch (tok_.kind) {
            // A text with declarations and no main block is complete.
            case Tok::Eof: return;
            case Tok::Const: ParseConstSection(); break;
            case Tok::Var: ParseVarSection(); break;
            case Tok::Type: ParseTypeSection(); break;
            case Tok::Procedure:
            case Tok::Function: ParseRoutine(); break;
            case Tok::Begin: ParseMainBlock(); return;
            default: Fail("'BEGIN' expected");
        }
    }
}

// constsection -> 'const' { ident [ ':' type ] '=' expr ';' }
void Parser::ParseConstSection() {
    Next();
    // The section ends at the first token that is not an identifier, so a section without entries
    // is accepted too.
    while (tok_.kind == Tok::Ident) {
        std::string name = tok_.text;
        Pos pos = tok_.pos;
        Next();
        const Type* type = nullptr;
        if (tok_.kind == Tok::Colon) {
            Next();
            type = ParseType();
        }
        Expect(Tok::Eq);
        ExprPtr value = ParseExpr();
        // With a stated type the value is checked and converted before it is declared; without one
        // the tree goes to DeclareConst as parsed.
        if (type) value = checker_.Coerce(checker_.Check(std::move(value), tok_.pos), type, tok_.pos);
        checker_.DeclareConst(name, pos, std::move(value), tok_.pos);
        Expect(Tok::Semicolon);
    }
}

// varsection -> 'var' { ident { ',' ident } ':' type ';' }
void Parser::ParseVarSection() {
    Next();
    while (tok_.kind == Tok::Ident) {
        std::vector<std::pair<std::string, Pos>> names;
        for (;;) {
            // Saved first, because ExpectIdent moves tok_ on to the next token.
            Pos pos = tok_.pos;
            names.emplace_back(ExpectIdent(), pos);
            if (tok_.kind != Tok::Comma) break;
            Next();
        }
        Expect(Tok::Colon);
        const Type* type = ParseType();
        // The names wait in a list because their common type comes after them: in "a, b: T" both
        // are declared once T is known.
        for (auto& n : names) checker_.DeclareVar(n.first, n.second, type);
        Expect(Tok::Semicolon);
    }
}

// typesection -> 'type' { ident '=' type ';' }
void Parser::ParseTypeSection() {
    Next();
    while (tok_.kind == Tok::Ident) {
        std::string name = tok_.text;
        Pos pos = tok_.pos;
        Next();
        Expect(Tok::Eq);
        // The argument is parsed before the call, so the new name is not yet declared while its
        // own definition is read.
        checker_.DeclareType(name, pos, ParseType());
        Expect(Tok::Semicolon);
    }
}

// type -> ident | 'array' [ '[' const '..' const { ',' const '..' const } ']' ] 'of' type
//       | 'record' { ident { ',' ident } ':' type ';' } 'end'
//       | '(' ident { ',' ident } ')' | 'set' 'of' type
const Type* Parser::ParseType() {
    // ParseType calls itself for the elements of sets and arrays and for record fields; this
    // object lives as long as each level of that recursion.
    Depth depth(*this);
    if (tok_.kind == Tok::Ident) {
        Pos pos = tok_.pos;
        std::string name = tok_.text;
        Next();
        return checker_.LookupType(name, pos);
    }
    // New types are created in the emitter's program, so a parser without an emitter accepts only
    // the names of types.
    if (!emitter_) Fail("Identifier expected");
    Program& program = emitter_->program();
    if (tok_.kind == Tok::LParen) {
        Next();
        std::vector<std::pair<std::string, Pos>> names;
        for (;;) {
            Pos pos = tok_.pos;
            names.emplace_back(ExpectIdent(), pos);
            if (tok_.kind != Tok::Comma) break;
            Next();
        }
        Expect(Tok::RParen);
        // The values are numbered from 0, so the last one is at most 255.
        if (names.size() > 256) Fail("Too many values in an enumeration");
        Type t{TypeKind::Enum};
        t.count = static_cast<std::int64_t>(names.size());
        const Type* et = program.NewType(std::move(t));
        // The type has to exist first, since each value is declared with it. For (Red, Green) Red
        // gets 0 and Green gets 1.
        for (std::size_t i = 0; i < names.size(); ++i) {
            checker_.DeclareEnumValue(names[i].first, names[i].second, et, static_cast<std::int64_t>(i));
        }
        return et;
    }
    if (tok_.kind == Tok::Set) {
        Next();
        Expect(Tok::Of);
        // Kept so that a wrong element type is reported where it starts and not behind it.
        Pos pos = tok_.pos;
        const Type* elem = ParseType();
        if (elem->kind != TypeKind::Enum && elem->kind != TypeKind::Char && elem->kind != TypeKind::Byte) {
            ThrowCompileError(pos, "Type mismatch");
        }
        Type t{TypeKind::Set};
        t.elem = elem;
        return program.NewType(std::move(t));
    }
    if (tok_.kind == Tok::Array) {
        Next();
        std::vector<std::pair<std::int64_t, std::int64_t>> bounds;
        if (tok_.kind == Tok::LBracket) {
            Next();
            for (;;) {
                std::int64_t lo = checker_.ConstOrdinal(ParseExpr(), nullptr, tok_.pos);
                Expect(Tok::DotDot);
                std::int64_t hi = checker_.ConstOrdinal(ParseExpr(), nullptr, tok_.pos);
                // Both ends are included, so 1..10 holds 10 elements, and 5..5 is a valid array of
                // one. An empty range is refused.
                if (hi < lo || hi - lo >= kMaxTypeSlots) Fail("Invalid array bounds");
                bounds.emplace_back(lo, hi);
                if (tok_.kind != Tok::Comma) break;
                Next();
            }
            Expect(Tok::RBracket);
        }
        Expect(Tok::Of);
        const Type* elem = ParseType();
        // No brackets means a dynamic array; empty brackets do not get here, as ParseExpr fails on
        // the closing one.
        if (bounds.empty()) {
            Type t{TypeKind::DynArray};
            t.elem = elem;
            return program.NewType(std::move(t));
        }
        // Builds from the last dimension outwards, each step wrapping the previous type.
        // "array[0..1, 0..2] of T" becomes an array of 2 whose elements are arrays of 3; if T
        // takes 1 slot, the inner type takes 3 and the outer 2 * 3 = 6.
        for (size_t i = bounds.size(); i-- > 0;) {
            Type t{TypeKind::StaticArray};
            t.elem = elem;
            t.low = bounds[i].first;
            t.count = bounds[i].second - bounds[i].first + 1;
            t.slots = t.count * elem->slots;
            // Tested for each dimension, so an oversized inner array stops the loop before it is
            // multiplied again.
            if (t.slots > kMaxTypeSlots) Fail("Array too large");
            elem = program.NewType(std::move(t));
        }
        return elem;
    }
    if (tok_.kind == Tok::Record) {
        Next();
        Type t{TypeKind::Record};
        while (tok_.kind == Tok::Ident) {
            std::vector<std::pair<std::string, Pos>> names;
            for (;;) {
                Pos pos = tok_.pos;
                names.emplace_back(ExpectIdent(), pos);
                if (tok_.kind != Tok::Comma) break;
                Next();
            }
            Expect(Tok::Colon);
            const Type* ft = ParseType();
            for (auto& n : names) {
                std::string upper = AsciiUpper(n.first);
                // Compares the upper-case forms, so X and x clash. Each field is added before the
                // next name is tested, which also catches a repeat within one group such as "a, a:
                // T".
                for (const Field& f : t.fields) {
                    if (f.upper == upper) ThrowNameError(n.second, "Duplicate identifier", n.first);
                }
                t.fields.push_back(Field{n.first, upper, ft});
            }
            // The semicolon may be left out behind the last field only.
            if (tok_.kind != Tok::End) Expect(Tok::Semicolon);
        }
        Expect(Tok::End);
        // A record takes one slot more than its fields together: two fields of one slot each make
        // 3.
        t.slots = 1;
        for (const Field& f : t.fields) t.slots += f.type->slots;
        if (t.slots > kMaxTypeSlots) Fail("Record too large");
        return program.NewType(std::move(t));
    }
    Fail("Identifier expected");
}

// header -> ident [ '(' [ param { ';' param } ] ')' ] [ ':' type ]
// param -> [ 'var' | 'const' | 'out' ] ident { ',' ident } ':' type
Signature Parser::ParseHeader(bool isFunction) {
    Signature sig;
    if (tok_.kind != Tok::Ident) Fail("Identifier expected");
    sig.name = tok_.text;
    sig.upper = tok_.upper;
    Next();
    if (tok_.kind == Tok::LParen) {
        Next();
        // The test at the top accepts an empty pair of parentheses, and also a semicolon right
        // before the closing one.
        while (tok_.kind != Tok::RParen) {
            bool byRef = false, isConst = false;
            // 'var' and 'out' are treated alike from here on: both only set byRef.
            if (tok_.kind == Tok::Var || tok_.kind == Tok::Out) {
                byRef = true;
                Next();
            } else if (tok_.kind == Tok::Const) {
                isConst = true;
                Next();
            }
            std::vector<std::string> names;
            for (;;) {
                Pos pos = tok_.pos;
                std::string n = ExpectIdent();
                std::string upper = AsciiUpper(n);
                for (const Param& p : sig.params) {
                    if (AsciiUpper(p.name) == upper) ThrowNameError(pos, "Duplicate identifier", n);
                }
                // Names of the current group enter sig.params only once their type is known, so a
                // repeat such as "a, a: T" has to be looked for here as well.
                for (const std::string& m : names) {
                    if (AsciiUpper(m) == upper) ThrowNameError(pos, "Duplicate identifier", n);
                }
                names.push_back(n);
                if (tok_.kind != Tok::Comma) break;
                Next();
            }
            Expect(Tok::Colon);
            const Type* t = ParseType();
            for (auto& n : names) sig.params.push_back(Param{n, t, byRef, isConst});
            if (tok_.kind == Tok::Semicolon) Next();
            else if (tok_.kind != Tok::RParen) Expected(Tok::RParen);
        }
        Next();
    }
    // A function must state its result type. For a procedure sig.result is left as it was, and a
    // colon in that place is refused by the caller.
    if (isFunction) {
        Expect(Tok::Colon);
        sig.result = ParseType();
    }
    return sig;
}

// Reads a text that consists of a single routine header. The closing semicolon is optional, but
// nothing else may follow it.
Signature Parser::ParseHostDeclaration() {
    Next();
    if (tok_.kind != Tok::Procedure && tok_.kind != Tok::Function) Fail("'PROCEDURE' expected");
    bool isFunction = tok_.kind == Tok::Function;
    Next();
    Signature sig = ParseHeader(isFunction);
    if (tok_.kind == Tok::Semicolon) Next();
    if (tok_.kind != Tok::Eof) Fail("Syntax error");
    return sig;
}

// routine -> ( 'procedure' | 'function' ) header ';' ( 'forward' ';' | body ';' )
void Parser::ParseRoutine() {
    bool isFunction = tok_.kind == Tok::Function;
    Next();
    // Taken before ParseHeader moves past the name, so that DeclareRoutine gets the place of the
    // name.
    Pos namePos = tok_.pos;
    Signature sig = ParseHeader(isFunction);
    Expect(Tok::Semicolon);
    if (tok_.kind == Tok::Forward) {
        Next();
        Expect(Tok::Semicolon);
        // The last argument marks a declaration without a body; the method returns here because no
        // body follows.
        checker_.DeclareRoutine(std::move(sig), namePos, true);
        return;
    }
    // Declared before its body is parsed, so that the body can call the routine itself.
    std::uint32_t index = checker_.DeclareRoutine(std::move(sig), namePos, false);
    ParseBody(index);
    Expect(Tok::Semicolon);
}
// mainblock -> 'begin' statements 'end' [ '.' ]   (checked, never run; the rest of the text is ignored)
void Parser::ParseMainBlock() {
    std::uint32_t index = checker_.DeclareMain(tok_.pos);
    checker_.BeginBody(index);
    Next();
    // The statements are parsed for the checks made on the way; the list is then dropped and does
    // not go to the emitter.
    std::vector<StmtPtr> body = ParseStatementList();
    Expect(Tok::End);
    checker_.EndBody();
}

// body -> { constsection | varsection | typesection } 'begin' statements 'end'
void Parser::ParseBody(std::uint32_t function) {
    // Comes before the local sections, so that local constants, variables and types are declared
    // inside the body.
    checker_.BeginBody(function);
    for (;;) {
        if (tok_.kind == Tok::Var) ParseVarSection();
        else if (tok_.kind == Tok::Const) ParseConstSection();
        else if (tok_.kind == Tok::Type) ParseTypeSection();
        else break;
    }
    // Routines cannot be nested: 'procedure' or 'function' in this place ends the loop above and
    // fails here.
    if (tok_.kind != Tok::Begin) Expected(Tok::Begin);
    Next();
    std::vector<StmtPtr> body = ParseStatementList();
    Expect(Tok::End);
    checker_.EndBody();
    // Runs only when the whole body has been parsed and checked. It needs an emitter, unlike
    // ParseMainBlock.
    emitter_->EmitFunction(function, body);
}

// statements -> { statement [ ';' ] }   (until a closing keyword)
std::vector<StmtPtr> Parser::ParseStatementList() {
    std::vector<StmtPtr> list;
    for (;;) {
        switch (tok_.kind) {
            // Extra semicolons are skipped, and none is demanded between two statements; only
            // ParseBranch insists on a proper end.
            case Tok::Semicolon: Next(); continue;
            // The closing keyword stays in tok_, and the caller checks that it is the right one.
            // ParseStatement would answer these tokens with an empty statement without moving on,
            // so the loop would not end if they got that far.
            case Tok::End: case Tok::Until: case Tok::Except: case Tok::Finally: return list;
            case Tok::Eof: Fail("Unexpected end of file");
            case Tok::Else: Fail("Identifier expected");  // as after "if C then S; else"
            default: list.push_back(ParseStatement());
        }
    }
}

// branch -> statement, followed by ';' or a closing keyword
StmtPtr Parser::ParseBranch() {
    StmtPtr s = ParseStatement();
    // The closing token is not consumed. In "if a then b else c" ParseIf still finds the 'else',
    // whereas in "if a then b; else c" it finds the semicolon and ends the statement.
    if (!ClosesStatement(tok_.kind)) Expected(Tok::Semicolon);
    return s;
}

// statement -> compound | if | while | repeat | for | case | try | exit | break | continue
//            | designator ':=' expr | call | (empty)
StmtPtr Parser::ParseStatement() {
    Depth depth(*this);
    Pos pos = tok_.pos;
    switch (tok_.kind) {
        case Tok::Begin: {
            Next();
            auto s = checker_.arena().NewStmt(SK::Compound, pos);
            s->body = ParseStatementList();
            Expect(Tok::End);
            return s;
        }
        case Tok::If: return ParseIf();
        case Tok::While: return ParseWhile();
        case Tok::Repeat: return ParseRepeat();
        case Tok::For: return ParseFor();
        case Tok::Case: return ParseCase();
        case Tok::Try: return ParseTry();
        case Tok::With: return ParseWith();
        case Tok::Semicolon: case Tok::Else: case Tok::End: case Tok::Until: case Tok::Except: case Tok::Finally:
            // Nothing is consumed, which makes "if a then ;" an If with an empty branch.
            return checker_.arena().NewStmt(SK::Empty, pos);
        case Tok::Ident:
            // These three are not keywords but identifiers matched by their upper-case form, so no
            // statement can begin with a variable or routine of that name.
            if (tok_.upper == "EXIT" || tok_.upper == "BREAK" || tok_.upper == "CONTINUE") {
                SK k = tok_.upper == "EXIT" ? SK::Exit : tok_.upper == "BREAK" ? SK::Break : SK::Continue;
                Next();
                // loops_ is raised only while the body of a loop is parsed; Exit is allowed
                // anywhere.
                if (k != SK::Exit && loops_ == 0) ThrowCompileError(pos, "Not inside a loop");
                if (tok_.kind == Tok::LParen) {
                    Next();
                    // An argument is always refused, but it is parsed first, so an error inside it
                    // is reported in preference to this one.
                    ParseExpr();
                    Fail("Variable Expected");
                }
                return checker_.arena().NewStmt(k, pos);
            }
            return ParseSimpleStatement();
        default: Fail("Syntax error");
    }
}

// if -> 'if' expr 'then' branch [ 'else' branch ]
StmtPtr Parser::ParseIf() {
    auto s = checker_.arena().NewStmt(SK::If, tok_.pos);
    Next();
    s->value = checker_.Condition(ParseCheckedExpr(), tok_.pos);
    Expect(Tok::Then);
    s->then = ParseBranch();
    // In nested ifs the innermost ParseIf sees the 'else' first, so it belongs to the nearest
    // 'if'.
    if (tok_.kind == Tok::Else) {
        Next();
        s->otherwise = ParseBranch();
    }
    return s;
}

// while -> 'while' expr 'do' branch
StmtPtr Parser::ParseWhile() {
    auto s = checker_.arena().NewStmt(SK::While, tok_.pos);
    Next();
    s->value = checker_.Condition(ParseCheckedExpr(), tok_.pos);
    Expect(Tok::Do);
    ++loops_;
    s->then = ParseBranch();
    --loops_;
    return s;
}

// repeat -> 'repeat' statements 'until' expr
StmtPtr Parser::ParseRepeat() {
    auto s = checker_.arena().NewStmt(SK::Repeat, tok_.pos);
    Next();
    // Must be lowered again on the way out; otherwise Break would be accepted behind the loop.
    ++loops_;
    s->body = ParseStatementList();
    --loops_;
    Expect(Tok::Until);
    s->value = checker_.Condition(ParseCheckedExpr(), tok_.pos);
    return s;
}

// for -> 'for' ident ':=' expr ( 'to' | 'downto' ) expr 'do' branch
StmtPtr Parser::ParseFor() {
    auto s = checker_.arena().NewStmt(SK::For, tok_.pos);
    Next();
    if (tok_.kind != Tok::Ident) Fail("Identifier expected");
    // The node is built here and not by ParseDesignator, so an element or a field cannot be the
    // loop variable: in "a[1] := 0" the bracket fails the test for ':='.
    auto name = checker_.arena().NewExpr(EK::Name, tok_.pos);
    name->sval = tok_.text;
    name->upper = tok_.upper;
    Next();
    s->target = checker_.Check(std::move(name), tok_.pos);
    // Check has turned the name into what it refers to, which must be a local or global variable
    // of an ordinal type.
    if ((s->target->k != EK::Local && s->target->k != EK::Global) || !s->target->type->IsOrdinal()) {
        Fail("Variable Expected");
    }
    Expect(Tok::Assign);
    s->value = checker_.Coerce(ParseCheckedExpr(), s->target->type, tok_.pos);
    // down changes only for 'downto'; the Next() below moves past either word.
    if (tok_.kind == Tok::Downto) s->down = true;
    else if (tok_.kind != Tok::To) Expected(Tok::To);
    Next();
    s->limit = checker_.Coerce(ParseCheckedExpr(), s->target->type, tok_.pos);
    Expect(Tok::Do);
    ++loops_;
    s->then = ParseBranch();
    --loops_;
    return s;
}

// with -> 'with' designator { ',' designator } 'do' branch
StmtPtr Parser::ParseWith() {
    auto s = checker_.arena().NewStmt(SK::With, tok_.pos);
    Next();
    for (;;) {
        if (tok_.kind != Tok::Ident) Fail("Identifier expected");
        // ParseDesignator does not reset the count itself, as it also runs in the middle of larger
        // expressions.
        exprNodes_ = 0;
        ExprPtr record = checker_.Check(ParseDesignator(), tok_.pos);
        // Opened before the next designator is checked, so in "with a, b do" b can already be a
        // field of a. refSlots and records grow together and share their index.
        s->refSlots.push_back(checker_.BeginWith(*record, tok_.pos));
        s->records.push_back(std::move(record));
        if (tok_.kind != Tok::Comma) break;
        Next();
    }
    Expect(Tok::Do);
    s->then = ParseBranch();
    // Closes as many records as were opened: 2 for "with a, b do".
    checker_.EndWith(s->records.size());
    return s;
}

// case -> 'case' expr 'of' { label { ',' label } ':' branch [ ';' ] } [ 'else' statements ] 'end'
// label -> const [ '..' const ]   (a string selector takes string constants, without ranges)
StmtPtr Parser::ParseCase() {
    auto s = checker_.arena().NewStmt(SK::Case, tok_.pos);
    Next();
    s->value = ParseCheckedExpr();
    // A character literal or constant selects as a Char does, ranges of labels included.
    if (IsCharConst(*s->value)) s->value = checker_.Coerce(std::move(s->value), BuiltinType(TypeKind::Char), tok_.pos);
    const Type* t = s->value->type;
    bool text = t->IsString();
    // The selector decides how labels are stored: strings go into arm.labels, ordinals into
    // arm.ranges.
    if (!t->IsOrdinal() && !text) ThrowCompileError(tok_.pos, "Type mismatch");
    Expect(Tok::Of);
    // A value may label one arm only; the labels so far, to find a second one.
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    std::vector<std::string> seenText;
    while (tok_.kind != Tok::End && tok_.kind != Tok::Else) {
        CaseArm arm;
        for (;;) {
            Pos labelPos = tok_.pos;
            if (text) {
                exprNodes_ = 0;
                arm.labels.push_back(checker_.ConstOfType(ParseExpr(), t, tok_.pos));
                for (const std::string& other : seenText) {
                    // The texts are compared exactly, so 'a' and 'A' are two different labels.
                    if (other == arm.labels.back()->sval) ThrowCompileError(labelPos, "Duplicate case label");
                }
                seenText.push_back(arm.labels.back()->sval);
                if (tok_.kind != Tok::Comma) break;
                Next();
                continue;
            }
            std::int64_t lo = checker_.ConstOrdinal(ParseExpr(), t, tok_.pos);
            // A single label is kept as a range of one value, 7 as 7..7, so the overlap test below
            // has one form.
            std::int64_t hi = lo;
            if (tok_.kind == Tok::DotDot) {
                Next();
                hi = checker_.ConstOrdinal(ParseExpr(), t, tok_.pos);
            }
            for (const auto& other : seen) {
                // Two ranges overlap when each starts no later than the other ends. After 1..5 the
                // label 5..9 fails, as 5 <= 5 and 1 <= 9; the label 6 passes, as 6 <= 5 is false.
                if (lo <= other.second && other.first <= hi) ThrowCompileError(labelPos, "Duplicate case label");
            }
            seen.emplace_back(lo, hi);
            arm.ranges.emplace_back(lo, hi);
            if (tok_.kind != Tok::Comma) break;
            Next();
        }
        Expect(Tok::Colon);
        arm.body = ParseBranch();
        s->arms.push_back(std::move(arm));
        // Taking the semicolon here lets an 'else' follow it, which then belongs to the case.
        if (tok_.kind == Tok::Semicolon) Next();
    }
    if (tok_.kind == Tok::Else) {
        Next();
        // Kept apart from body, because an 'else' without statements leaves the same empty list as
        // no 'else' at all.
        s->hasElse = true;
        s->body = ParseStatementList();
    }
    Expect(Tok::End);
    return s;
}

// try -> 'try' statements ( 'except' statements | 'finally' statements ) 'end'
StmtPtr Parser::ParseTry() {
    Pos pos = tok_.pos;
    Next();
    std::vector<StmtPtr> body = ParseStatementList();
    SK k;
    if (tok_.kind == Tok::Except) k = SK::TryExcept;
    else if (tok_.kind == Tok::Finally) k = SK::TryFinally;
    else Fail("'EXCEPT' expected");
    Next();
    // Made only now, because the keyword behind the first block decides the kind; pos still points
    // to 'try'.
    auto s = checker_.arena().NewStmt(k, pos);
    s->body = std::move(body);
    int loops = loops_;
    s->handler = ParseStatementList();
    loops_ = loops;
    Expect(Tok::End);
    return s;
}

// simple -> designator ':=' expr | designator   (a call)
StmtPtr Parser::ParseSimpleStatement() {
    Pos pos = tok_.pos;
    exprNodes_ = 0;
    ExprPtr e = ParseDesignator();
    // Only the token behind the designator tells an assignment from a call, so the designator is
    // parsed before either node is made.
    if (tok_.kind == Tok::Assign) {
        auto s = checker_.arena().NewStmt(SK::Assign, pos);
        s->target = checker_.Check(std::move(e), tok_.pos);
        // Checked before the right side is parsed, so a fault in the target is reported first.
        checker_.RequireAssignable(*s->target, tok_.pos);
        Next();
        s->value = checker_.Coerce(ParseCheckedExpr(), s->target->type, tok_.pos);
        return s;
    }
    auto s = checker_.arena().NewStmt(SK::Call, pos);
    s->value = checker_.Check(std::move(e), tok_.pos);
    // Decided after Check, since a call may be written without parentheses and then looks like a
    // plain name to the parser.
    checker_.RequireCall(*s->value, tok_.pos);
    return s;
}

// Starts a new count of nodes, so it is for whole expressions only; operands, indexes and
// arguments use ParseExpr, which goes on counting.
ExprPtr Parser::ParseCheckedExpr() {
    exprNodes_ = 0;
    ExprPtr e = ParseExpr();
    return checker_.Check(std::move(e), tok_.pos);
}

// expr -> simple [ relop simple ]; simple -> term { addop term }; term -> factor { mulop factor }
ExprPtr Parser::ParseExpr() { return ParseBinary(1); }

// Each level reads its operands one level higher, so tighter operators end up deeper in the tree.
// In 1 + 2 * 3 level 2 reads 1, sees the plus, and its right operand comes back from level 3 as 2
// * 3.
ExprPtr Parser::ParseBinary(int level) {
    if (level > 3) return ParseFactor();
    ExprPtr left = ParseBinary(level + 1);
    while (Level(tok_.kind) == level) {
        // The loop deepens the tree without any recursion, so long chains are held back by this
        // count.
        if (++exprNodes_ > kMaxExprNodes) Fail("Expression too complex");
        auto e = checker_.arena().NewExpr(EK::Binary, tok_.pos);
        e->op = tok_.kind;
        Next();
        // The tree so far becomes the left operand, which groups from the left: 8 - 3 - 2 is (8 -
        // 3) - 2, giving 3.
        e->a = std::move(left);
        e->b = ParseBinary(level + 1);
        left = std::move(e);
    }
    return left;
}

// factor -> int | float | string | brackets | '(' expr ')' | 'not' factor | '-' factor | '+' factor
//         | designator
ExprPtr Parser::ParseFactor() {
    Depth depth(*this);
    Pos pos = tok_.pos;
    switch (tok_.kind) {
        case Tok::Int: {
            auto e = checker_.arena().NewExpr(EK::Int, pos);
            e->ival = tok_.value;
            Next();
            return e;
        }
        case Tok::Str: {
            auto e = checker_.arena().NewExpr(EK::Str, pos);
            // Moving the text out is fine, because Lexer::Next clears the buffer before it fills
            // it again.
            e->sval = std::move(tok_.text);
            Next();
            return e;
        }
        case Tok::Float: {
            auto e = checker_.arena().NewExpr(EK::Float, pos);
            e->fval = tok_.fvalue;
            Next();
            return e;
        }
        case Tok::LBracket: {
            // brackets -> '[' [ element { ',' element } ] ']'; element -> expr [ '..' expr ]
            auto e = checker_.arena().NewExpr(EK::Brackets, pos);
            Next();
            // Accepts empty brackets, and a comma right before the closing one.
            while (tok_.kind != Tok::RBracket) {
                if (++exprNodes_ > kMaxExprNodes) Fail("Expression too complex");
                ExprPtr item = ParseExpr();
                if (tok_.kind == Tok::DotDot) {
                    auto range = checker_.arena().NewExpr(EK::Binary, tok_.pos);
                    // A range is held as a Binary node with '..' as its operator. Level gives 0
                    // for that token, so ParseExpr stops in front of it.
                    range->op = Tok::DotDot;
                    Next();
                    range->a = std::move(item);
                    range->b = ParseExpr();
                    item = std::move(range);
                }
                e->args.push_back(std::move(item));
                if (tok_.kind != Tok::Comma) break;
                Next();
            }
            Expect(Tok::RBracket);
            return e;
        }
        case Tok::LParen: {
            Next();
            // Parentheses leave no node of their own; they only shape the tree.
            ExprPtr e = ParseExpr();
            Expect(Tok::RParen);
            return e;
        }
        case Tok::Not: case Tok::Minus: case Tok::Plus: {
            auto e = checker_.arena().NewExpr(EK::Unary, pos);
            e->op = tok_.kind;
            Next();
            // The operand is a single factor, so signs and 'not' bind tighter than binary
            // operators: "not a = b" means (not a) = b.
            e->a = ParseFactor();
            return e;
        }
        case Tok::Ident: return ParseDesignator();
        default: Fail("Syntax error");
    }
}

// designator -> ident [ '(' args ')' ] { '[' expr { ',' expr } ']' | '.' ident }
ExprPtr Parser::ParseDesignator() {
    // Callers make sure that tok_ is an identifier; it is not tested here.
    auto e = checker_.arena().NewExpr(EK::Name, tok_.pos);
    e->sval = tok_.text;
    e->upper = tok_.upper;
    Next();
    if (tok_.kind == Tok::LParen) {
        // Only the leading name can take arguments: f(x)[1].y is one designator, but a parenthesis
        // behind an index or a field ends it.
        e->k = EK::Call;
        e->parens = true;
        ParseArgs(*e);
    }
    for (;;) {
        if (tok_.kind == Tok::LBracket) {
            Next();
            for (;;) {
                if (++exprNodes_ > kMaxExprNodes) Fail("Expression too complex");
                auto ix = checker_.arena().NewExpr(EK::Index, tok_.pos);
                // Every index wraps what was built so far, so a[i, j] gives the same tree as
                // a[i][j], matching the nested array types made by ParseType.
                ix->a = std::move(e);
                ix->b = ParseExpr();
                e = std::move(ix);
                if (tok_.kind != Tok::Comma) break;
                Next();
            }
            Expect(Tok::RBracket);
        } else if (tok_.kind == Tok::Dot) {
            Next();
            if (++exprNodes_ > kMaxExprNodes) Fail("Expression too complex");
            auto f = checker_.arena().NewExpr(EK::Field, tok_.pos);
            f->sval = tok_.text;
            f->upper = tok_.upper;
            // A keyword is no identifier, so a field cannot be reached by a name such as End.
            if (tok_.kind != Tok::Ident) Fail("Identifier expected");
            Next();
            f->a = std::move(e);
            e = std::move(f);
        } else {
            return e;
        }
    }
}

// args -> '(' [ expr { ',' expr } ] ')'
void Parser::ParseArgs(Expr& call) {
    // Moves past the opening parenthesis, which the caller has already seen.
    Next();
    if (tok_.kind == Tok::RParen) {
        Next();
        return;
    }
    for (;;) {
        call.args.push_back(ParseExpr());
        if (tok_.kind == Tok::Comma) {
            // An expression must follow the comma, so f(a,) fails at the closing parenthesis.
            Next();
            continue;
        }
        if (tok_.kind == Tok::RParen) {
            Next();
            return;
        }
        Expected(Tok::Comma);
    }
}

}  // namespace script
