// Emitter: turns a checked routine body into bytecode (bytecode.h).
//
// It reads bound trees only and never reports errors of the script. It allocates temporaries (for-loop
// limits, case selectors that are not locals) as extra frame slots, tracks the operand stack depth so
// that every frame has a known extent, keeps a position for every statement and every instruction that
// can fail, and turns the few patterns that matter for speed into fused instructions: `S := S + X`
// appends in place, counted loops over a local run on ForUp/ForDown, a comparison that decides a jump
// becomes one IfccLK/IfccLL/IfccK, a local and a constant under + - * div mod one AddLK32..ModLK32 (and
// a local set from a local plus a constant one AddLKL32); a peephole over the last instructions, never
// across a jump target. Conditions are compiled to jumps (and, or and not included, so that each
// comparison in them fuses), and a case over close integer labels jumps through a table (Switch). A jump
// out of try blocks (break, continue, exit) runs the finally parts on the way, so break leaves the loop,
// not only the try.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "core/hash_map.h"
#include "core/script/ast.h"
#include "core/script/program.h"
#include "core/text/codepage.h"

namespace script {

class Emitter {
public:
    Emitter(Program& program, const text::CodePage& codePage) : program_(program), codePage_(codePage) {}
    Program& program() { return program_; }
    void EmitFunction(std::uint32_t index, const std::vector<StmtPtr>& body);

private:
    enum class CtxKind : std::uint8_t { TryExcept, TryFinally, Except, Finally };
    struct Ctx {
        CtxKind kind;
        const std::vector<StmtPtr>* finallyBody;
    };
    struct Loop {
        std::vector<std::size_t> breaks, continues;
        std::size_t ctxDepth;
    };

    // An instruction and its operands; the stack depth follows the instruction table.
    void Emit(Op op);
    void Emit(Op op, std::int32_t a);
    void Emit(Op op, std::int32_t a, std::int32_t b);
    void Emit(Op op, std::int32_t a, std::int32_t b, std::int32_t c);
    // The opcode of a call, whose effect on the stack depends on the callee.
    void EmitWithEffect(Op op, int stackDelta);
    std::size_t Here() const { return code_->size(); }
    std::size_t EmitJump(Op op);  // returns the operand's index to patch
    void Patch(std::size_t at) {
        (*code_)[at] = static_cast<std::int32_t>(Here());
        label_ = Here();
    }
    void PatchAll(const std::vector<std::size_t>& jumps) {
        for (std::size_t at : jumps) Patch(at);
    }
    // Peephole: the last instructions, when no jump lands between them, become one fused instruction.
    bool FuseCompareJump(std::int32_t target, std::size_t* operand, bool jumpWhenTrue);
    bool FuseAddStore(std::int32_t slot);
    bool FuseConstantOperand(Op op);
    bool FuseStringCompare(Tok rel);
    void Mark(Pos pos);
    // Takes the last `count` instructions (and their positions) back, before a fused one replaces them.
    void DropLast(std::size_t count);

    void EmitStmts(const std::vector<StmtPtr>& list);
    void EmitStmt(const Stmt& s);
    void EmitAssign(const Expr& target, const Expr& value);
    bool EmitAppend(const Expr& target, const Expr& value);
    void EmitFor(const Stmt& s);
    void EmitBranch(const Expr& cond, bool when, std::vector<std::size_t>& jumps);
    void EmitCase(const Stmt& s);
    bool EmitCaseTable(const Stmt& s, std::int32_t sel);
    void EmitStringCase(const Stmt& s, std::int32_t sel);
    // Emits the tests of an arm's labels: a jump to the arm's body (into toArm) when one of them matches,
    // the last one's jump to the next arm (into toNext) when it does not.
    using CaseLabelTest =
        core::Delegate<void(const CaseArm&, std::vector<std::size_t>& toArm, std::vector<std::size_t>& toNext)>;
    // The arms of a case in turn, each after the tests of its labels, then the else part.
    void EmitCaseArms(const Stmt& s, const CaseLabelTest& testLabels);
    void EmitSetOp(const Expr& e);
    void EmitJumpOut(std::size_t toDepth);

    void EmitExpr(const Expr& e);
    void EmitAddr(const Expr& e);
    void EmitStore(const Expr& target);  // the value is on the stack
    void EmitCall(const Expr& e);
    void EmitBuiltin(const Expr& e);
    void EmitBinary(const Expr& e);
    void EmitRealConv(TypeKind from, TypeKind to);
    void EmitConst(const Expr& e);
    void EmitPushInt(std::int64_t v);

    Program& program_;
    const text::CodePage& codePage_;
    Function* fn_ = nullptr;
    std::vector<std::int32_t>* code_ = nullptr;
    std::vector<std::size_t> starts_;  // where the last few instructions start
    std::size_t label_ = 0;            // the latest position that a jump lands on
    int depth_ = 0;
    int maxDepth_ = 0;
    std::vector<Ctx> ctx_;
    std::vector<Loop> loops_;
    core::HashMap<std::string, std::int32_t> strConsts_;
    core::HashMap<std::string, std::int32_t> wideConsts_;
};

}  // namespace script
