// The syntax tree of one routine body, as the parser builds it and the checker annotates it.
//
// The parser creates nodes of the "parsed" kinds; the checker replaces names and calls by "bound" kinds
// (a local slot, a global index, a routine index, a constant value), inserts conversions and sets every
// expression's type. The emitter reads only bound trees. Every node keeps the position of its first token.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/script/lexer.h"
#include "core/script/types.h"

namespace script {

enum class EK : std::uint8_t {
    // parsed
    Int, Str, Name, Call, Index, Field, Unary, Binary,
    Float,        // fval
    Brackets,     // [a, b, c..d]: a set or an open array, by context; args, with ranges as Binary DotDot
    // bound
    Const,        // ival (ordinal) or sval (String); type
    Local,        // index = slot; isRef when it holds a var parameter's reference
    Global,       // index
    CallScript,   // index = function
    CallHost,     // index = host routine
    CallBuiltin,  // index = builtin id
    Conv,         // a converted to type
    StrIndex,     // a[b] of a String or WideString
    ElemIndex,    // a[b] of an array
    FieldOf,      // a.field (index)
    SetOf,        // a set built from args (elements, or Binary DotDot ranges); type
    ArrayOf,      // an open array built from args; type
};

// Nodes live in a NodeArena for the length of one compile; a node pointer runs the node's destructor
// (its strings and lists) but leaves the memory to the arena, so building and dropping trees costs no
// allocator calls per node.
struct NodeDelete {
    template <typename T>
    void operator()(T* p) const { p->~T(); }
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr, NodeDelete>;

struct Expr {
    EK k;
    Pos pos;
    Tok op = Tok::Eof;
    std::int64_t ival = 0;
    double fval = 0;    // Float constants
    std::string sval;   // string value, or the name of Name / Call / Field
    std::string upper;  // upper-case name
    ExprPtr a, b;
    std::vector<ExprPtr> args;
    // Bound calls: argument passed as a reference. A byte a flag: the packed std::vector<bool> costs the
    // release program code of its own.
    std::vector<char> byRef;
    const Type* type = nullptr;
    std::int32_t index = 0;
    bool isRef = false;
    bool parens = false;  // Call: written with parentheses
    Expr(EK kind, Pos p) : k(kind), pos(p) {}
};

// A one-character String constant, which may stand for a Char.
inline bool IsCharConst(const Expr& e) {
    return e.k == EK::Const && e.type->kind == TypeKind::String && e.sval.size() == 1;
}

enum class SK : std::uint8_t {
    Empty, Assign, Call, Compound, If, While, Repeat, For, Case, TryExcept, TryFinally, Exit, Break, Continue,
    With,
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt, NodeDelete>;

struct CaseArm {
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    std::vector<ExprPtr> labels;  // a case on a string: constants of the selector's type
    StmtPtr body;
};

struct Stmt {
    SK k;
    Pos pos;
    ExprPtr target;  // Assign target, For variable
    ExprPtr value;   // Assign value, condition, Call expression, Case selector, For start
    ExprPtr limit;   // For end
    bool down = false;
    std::vector<StmtPtr> body;      // Compound, Repeat, Try bodies, Case else
    std::vector<StmtPtr> handler;   // except / finally part
    StmtPtr then, otherwise;        // If; While and For body in `then`
    std::vector<CaseArm> arms;
    std::vector<ExprPtr> records;       // With: the record designators, outermost first
    std::vector<std::int32_t> refSlots; // With: the slot that holds a reference to each record
    bool hasElse = false;
    Stmt(SK kind, Pos p) : k(kind), pos(p) {}
};

class NodeArena {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    ExprPtr NewExpr(EK k, Pos pos) { return ExprPtr(new (Allocate(sizeof(Expr))) Expr(k, pos)); }
    StmtPtr NewStmt(SK k, Pos pos) { return StmtPtr(new (Allocate(sizeof(Stmt))) Stmt(k, pos)); }

private:
    static constexpr std::size_t kChunk = 64 * 1024;
    void* Allocate(std::size_t n) {
        n = (n + 15) & ~static_cast<std::size_t>(15);
        if (chunks_.empty() || used_ + n > kChunk) {
            chunks_.push_back(std::unique_ptr<Chunk>(new Chunk));  // not zeroed
            used_ = 0;
        }
        void* p = chunks_.back()->bytes + used_;
        used_ += n;
        return p;
    }
    struct Chunk {
        alignas(16) unsigned char bytes[kChunk];
    };
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t used_ = 0;
};

}  // namespace script
