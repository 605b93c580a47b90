/*
 * Turns checked statement and expression trees into code for a stack machine: one vector of 32-bit
 * words per function, each opcode followed by its operands. EmitFunction points fn_ and code_ at
 * the target and resets the shared state; EmitStmt and EmitExpr then walk the tree and emit
 * operands before operators. The Fuse methods look back at the last instruction starts in starts_
 * and replace short sequences by one instruction, never across label_, where a jump may land.
 * Forward jumps are emitted with a placeholder operand and patched once their target is reached.
 * ctx_ and loops_ hold the open try blocks and loops, so that Exit, Break and Continue can leave
 * them in order.
 */
#include "core/script/emitter.h"

#include <algorithm>
#include <cstring>

#include "core/script/builtins.h"

namespace script {
namespace {

bool IsCall(EK k) { return k == EK::CallScript || k == EK::CallHost; }

// True when evaluating e calls no script or host routine (so it cannot change a variable).
bool IsPure(const Expr& e) {
    if (IsCall(e.k)) return false;
    if (e.a && !IsPure(*e.a)) return false;
    if (e.b && !IsPure(*e.b)) return false;
    for (const auto& a : e.args) {
        if (!IsPure(*a)) return false;
    }
    return true;
}

// Only plain variables can match. Two equal field or element expressions give false, since k and
// index alone do not tell which base they start from.
bool SameVar(const Expr& a, const Expr& b) {
    return a.k == b.k && a.index == b.index && a.isRef == b.isRef && (a.k == EK::Local || a.k == EK::Global);
}

bool ReadsVar(const Expr& e, const Expr& var) {
    if (SameVar(e, var)) return true;
    if (e.a && ReadsVar(*e.a, var)) return true;
    if (e.b && ReadsVar(*e.b, var)) return true;
    for (const auto& a : e.args) {
        if (ReadsVar(*a, var)) return true;
    }
    return false;
}

}  // namespace

// Appends only the opcode word; the caller pushes the operands after it. Call, CallHost,
// CallBuiltin and MakeArray come here directly, because their stack effect depends on the number
// of arguments and has no fixed entry in kStackEffect.
void Emitter::EmitWithEffect(Op op, int stackDelta) {
    // A short window of starts is enough: the longest sequence that is fused has three
    // instructions. After a fusion the window can hold fewer, so each Fuse method checks the size
    // first.
    if (starts_.size() == 4) starts_.erase(starts_.begin());
    starts_.push_back(Here());
    code_->push_back(static_cast<std::int32_t>(op));
    depth_ += stackDelta;
    if (depth_ > maxDepth_) maxDepth_ = depth_;
}
void Emitter::Emit(Op op) { EmitWithEffect(op, kStackEffect[static_cast<int>(op)]); }
void Emitter::Emit(Op op, std::int32_t a) {
    Emit(op);
    code_->push_back(a);
}
void Emitter::Emit(Op op, std::int32_t a, std::int32_t b) {
    Emit(op, a);
    code_->push_back(b);
}
void Emitter::Emit(Op op, std::int32_t a, std::int32_t b, std::int32_t c) {
    Emit(op, a, b);
    code_->push_back(c);
}

// Returns the index of the operand word that will hold the target, for Patch or for a direct write
// of a backward address.
std::size_t Emitter::EmitJump(Op op) {
    std::size_t operand;
    // The target is the last operand of each fused form too, so the caller patches the returned
    // word without knowing whether a fusion took place. The 0 is a placeholder.
    if ((op == Op::Jz || op == Op::Jnz) && FuseCompareJump(0, &operand, op == Op::Jnz)) return operand;
    Emit(op, 0);
    return Here() - 1;
}

// [LoadL a] [PushInt k | LoadL b] [Eq..Ge] [Jz t]  ->  [IfccLK a k t | IfccLL a b t], and any value
// against a constant, [PushInt k] [Eq..Ge] [Jz t]  ->  [IfccK k t]; for Jnz the relation is inverted.
bool Emitter::FuseCompareJump(std::int32_t target, std::size_t* operand, bool jumpWhenTrue) {
    std::size_t n = starts_.size();
    if (n < 2) return false;
    std::size_t s1 = starts_[n - 2], s2 = starts_[n - 1];
    auto& c = *code_;
    // A jump to s1 itself may stay, as the fused instruction starts there; one that lands after it
    // would find its instruction gone. The comparison has no operands, so it must be the very last
    // word.
    if (label_ > s1 || s2 + 1 != Here()) return false;
    auto o1 = static_cast<Op>(c[s1]), o2 = static_cast<Op>(c[s2]);
    if (o2 < Op::Eq || o2 > Op::Ge || (o1 != Op::PushInt && o1 != Op::LoadL)) return false;
    int rel = static_cast<int>(o2) - static_cast<int>(Op::Eq);  // Eq Ne Lt Le Gt Ge
    if (jumpWhenTrue) {
        // The fused instructions jump when their relation fails, as Jz does. Jnz on `a < 5`
        // therefore needs Ge: Lt is 2, kInverse[2] is 5, and the jump is taken when `a >= 5`
        // fails. This needs the six relations in the same order in all the opcode groups.
        static const int kInverse[] = {1, 0, 5, 4, 3, 2};
        rel = kInverse[rel];
    }
    std::int32_t b = c[s1 + 1];
    std::size_t s0 = n >= 3 ? starts_[n - 3] : 0;
    if (n >= 3 && label_ <= s0 && static_cast<Op>(c[s0]) == Op::LoadL) {
        std::int32_t a = c[s0 + 1];
        DropLast(3);
        depth_ -= 1;  // the three instructions pushed one value, which the jump would have taken
        Emit(static_cast<Op>(static_cast<int>(o1 == Op::PushInt ? Op::IfEqLK : Op::IfEqLL) + rel), a, b, target);
    } else {
        // A local on the right has a fused form only when the left operand is a local too;
        // otherwise nothing has been changed yet and the plain jump follows.
        if (o1 != Op::PushInt) return false;
        DropLast(2);
        // the value below stays pushed; the fused instruction takes it
        Emit(static_cast<Op>(static_cast<int>(Op::IfEqK) + rel), b, target);
    }
    *operand = Here() - 1;
    return true;
}

// [PushInt k] [Add32 | Sub32 | Mul32 | Div32 | Mod32]  ->  [AddK32 +-k | MulK32 k | DivK32 k | ModK32 k],
// and after [LoadL a] the instruction that also loads: [AddLK32 a +-k | MulLK32 a k | DivLK32 a k | ModLK32 a k].
bool Emitter::FuseConstantOperand(Op op) {
    std::size_t n = starts_.size();
    if (n < 1) return false;
    std::size_t s1 = starts_[n - 1];
    auto& c = *code_;
    // PushInt takes two words, so s1 + 2 must be the end of the code. With label_ after s1, a jump
    // could arrive with another value on the stack than k.
    if (label_ > s1 || s1 + 2 != Here() || static_cast<Op>(c[s1]) != Op::PushInt) return false;
    std::int32_t k = c[s1 + 1];
    int form;  // in the order of the fused instructions: add, multiply, divide, remainder
    switch (op) {
        case Op::Add32: form = 0; break;
        case Op::Sub32:
            // The negation of INT32_MIN does not fit 32 bits, so this subtraction stays a Sub32.
            // For others `x - 3` becomes an addition of -3.
            if (k == INT32_MIN) return false;
            form = 0;
            k = -k;
            break;
        case Op::Mul32: form = 1; break;
        case Op::Div32: case Op::Mod32:
            if (k == 0 || k == -1) return false;  // the division by zero error and the wrap stay in Div32
            form = op == Op::Div32 ? 2 : 3;
            break;
        default: return false;
    }
    std::size_t s0 = n >= 2 ? starts_[n - 2] : 0;
    // When a jump lands between the load and the constant, the load must stay, and only the
    // constant is folded into the operator below.
    if (n >= 2 && label_ <= s0 && s0 + 2 == s1 && static_cast<Op>(c[s0]) == Op::LoadL) {
        std::int32_t a = c[s0 + 1];
        DropLast(2);
        // LoadL and PushInt had raised the depth by two; it is taken back here, as DropLast leaves
        // depth_ alone. Emit then adds the effect of the fused instruction.
        depth_ -= 2;
        Emit(static_cast<Op>(static_cast<int>(Op::AddLK32) + form), a, k);
        return true;
    }
    DropLast(1);
    depth_ -= 1;
    Emit(static_cast<Op>(static_cast<int>(Op::AddK32) + form), k);
    return true;
}

// [LoadLO a] [PushConst k | PushNull] [CmpS rel]  ->  [CmpSLK a k rel]: a String variable against a
// literal, the commonest comparison of snippets, without taking and dropping two references.
bool Emitter::FuseStringCompare(Tok rel) {
    std::size_t n = starts_.size();
    if (n < 2) return false;
    std::size_t s0 = starts_[n - 2], s1 = starts_[n - 1];
    auto& c = *code_;
    if (label_ > s0 || static_cast<Op>(c[s0]) != Op::LoadLO) return false;
    std::int32_t k;
    // k is an index into the constants, which is never negative, so -1 is free to stand for
    // PushNull, the form in which EmitConst emits an empty literal.
    if (static_cast<Op>(c[s1]) == Op::PushConst && s1 + 2 == Here()) k = c[s1 + 1];
    else if (static_cast<Op>(c[s1]) == Op::PushNull && s1 + 1 == Here()) k = -1;
    else return false;
    std::int32_t a = c[s0 + 1];
    DropLast(2);
    depth_ -= 2;
    Emit(Op::CmpSLK, a, k, static_cast<std::int32_t>(rel));
    return true;
}

// [AddLK32 a k] [StoreL b]  ->  [AddLKL32 a k b]: a counter stepped, or a local set from another one.
bool Emitter::FuseAddStore(std::int32_t slot) {
    if (starts_.empty()) return false;
    std::size_t s0 = starts_.back();
    auto& c = *code_;
    // Requires AddLK32 with its two operands as the last three words. A Norm emitted in between,
    // for a narrower target, prevents the fusion. `i := i + 1` shrinks from seven words (LoadL i,
    // PushInt 1, Add32, StoreL i) to the four of AddLKL32 i 1 i.
    if (label_ > s0 || s0 + 3 != Here() || static_cast<Op>(c[s0]) != Op::AddLK32) return false;
    std::int32_t a = c[s0 + 1], k = c[s0 + 2];
    DropLast(1);
    depth_ -= 1;
    Emit(Op::AddLKL32, a, k, slot);
    return true;
}

// Takes the last count instructions out of the code, the start window and the position list. The
// count must not exceed starts_.size(). The caller corrects depth_ itself; maxDepth_ keeps its
// older, possibly higher value, which is still a valid upper bound.
void Emitter::DropLast(std::size_t count) {
    std::size_t pc = starts_[starts_.size() - count];
    code_->erase(code_->begin() + static_cast<std::ptrdiff_t>(pc), code_->end());
    starts_.erase(starts_.end() - static_cast<std::ptrdiff_t>(count), starts_.end());
    // Entries behind pc would describe words that no longer exist. One exactly at pc stays and now
    // belongs to the instruction that replaces the dropped ones.
    auto& p = fn_->positions;
    while (!p.empty() && p.back().first > pc) p.pop_back();
}

// Keeps the list sorted by address with one entry per address: a second mark before any code was
// emitted replaces the first. Call it right before the instruction it is for, since emitting
// operands can add marks of its own.
void Emitter::Mark(Pos pos) {
    auto& p = fn_->positions;
    auto pc = static_cast<std::uint32_t>(Here());
    if (!p.empty() && p.back().first == pc) p.back().second = pos;
    else p.emplace_back(pc, pos);
}

void Emitter::EmitFunction(std::uint32_t index, const std::vector<StmtPtr>& body) {
    // Both pointers are held for the whole body, so program_.functions must not move its elements
    // before they are cleared at the end.
    fn_ = &program_.functions[index];
    code_ = &fn_->code;
    code_->clear();
    code_->reserve(64);
    fn_->positions.clear();
    fn_->positions.reserve(16);
    depth_ = maxDepth_ = 0;
    starts_.clear();
    label_ = 0;
    ctx_.clear();
    loops_.clear();
    // Gives address 0 a position even when the body is empty; the first statement that marks
    // itself before any code replaces it.
    Mark(fn_->pos);
    EmitStmts(body);
    Emit(Op::Ret);
    // Read only after the body, as the deepest point is known then. The slots for loop limits and
    // case selectors are also added to slotCount while the body is emitted.
    fn_->maxStack = static_cast<std::uint32_t>(maxDepth_) + 1;
    fn_->defined = true;
    fn_ = nullptr;
    code_ = nullptr;
}

void Emitter::EmitStmts(const std::vector<StmtPtr>& list) {
    for (const auto& s : list) EmitStmt(*s);
}

void Emitter::EmitStmt(const Stmt& s) {
    // These two emit nothing of their own; the statements inside a compound mark themselves.
    if (s.k != SK::Empty && s.k != SK::Compound) Mark(s.pos);
    switch (s.k) {
        case SK::Empty: break;
        case SK::Compound: EmitStmts(s.body); break;
        case SK::Assign: EmitAssign(*s.target, *s.value); break;
        case SK::Call:
            EmitExpr(*s.value);
            // A function called as a statement leaves its result on the stack. Without the Pop,
            // each pass through a loop would leave one more.
            if (s.value->type->kind != TypeKind::Void) Emit(Op::Pop);
            break;
        case SK::If: {
            std::vector<std::size_t> toElse;
            EmitBranch(*s.value, false, toElse);
            EmitStmt(*s.then);
            if (s.otherwise) {
                // The jump over the else part has to be emitted before toElse is patched, so that
                // a false condition lands behind it, on the first instruction of the else part.
                std::size_t toEnd = EmitJump(Op::Jmp);
                PatchAll(toElse);
                EmitStmt(*s.otherwise);
                Patch(toEnd);
            } else {
                PatchAll(toElse);
            }
            break;
        }
        case SK::While: {
            std::size_t top = Here();
            // The jump at the loop's end lands here. Setting label_ keeps the condition's first
            // instructions from being fused with code before the loop, which runs only once.
            label_ = top;
            std::vector<std::size_t> toEnd;
            EmitBranch(*s.value, false, toEnd);
            // ctx_.size() is the number of try contexts around the loop; Break and Continue leave
            // just those opened beyond it.
            loops_.push_back(Loop{{}, {}, ctx_.size()});
            EmitStmt(*s.then);
            Emit(Op::Jmp, static_cast<std::int32_t>(top));
            PatchAll(toEnd);
            // Continue goes back to the condition, an address already known, so it is written
            // directly; Patch is for targets at the current end of the code.
            for (std::size_t c : loops_.back().continues) (*code_)[c] = static_cast<std::int32_t>(top);
            for (std::size_t b : loops_.back().breaks) Patch(b);
            loops_.pop_back();
            break;
        }
        case SK::Repeat: {
            std::size_t top = Here();
            label_ = top;
            loops_.push_back(Loop{{}, {}, ctx_.size()});
            EmitStmts(s.body);
            // Here Continue goes forward to the condition at the bottom. It is patched before Step
            // is emitted, so a continued pass runs through Step as well.
            for (std::size_t c : loops_.back().continues) Patch(c);
            Emit(Op::Step);
            std::vector<std::size_t> back;
            // The loop repeats while the condition is false. A condition with `and` or `or` can
            // yield several such jumps, and all of them go back to top.
            EmitBranch(*s.value, false, back);
            for (std::size_t b : back) (*code_)[b] = static_cast<std::int32_t>(top);
            for (std::size_t b : loops_.back().breaks) Patch(b);
            loops_.pop_back();
            break;
        }
        case SK::For: EmitFor(s); break;
        case SK::With:
            // Each record is found once; its fields are then reached through the reference.
            for (std::size_t i = 0; i < s.records.size(); ++i) {
                EmitAddr(*s.records[i]);
                Emit(Op::StoreLR, s.refSlots[i]);
            }
            EmitStmt(*s.then);
            break;
        case SK::Case: EmitCase(s); break;
        case SK::TryExcept: {
            std::size_t toHandler = EmitJump(Op::TryExcept);
            // The context tells EmitJumpOut what an early exit owes: PopTry from inside the body,
            // EndExcept from inside the handler. It must be on ctx_ exactly while the matching
            // part is emitted.
            ctx_.push_back(Ctx{CtxKind::TryExcept, nullptr});
            EmitStmts(s.body);
            ctx_.pop_back();
            Emit(Op::PopTry);
            std::size_t toEnd = EmitJump(Op::Jmp);
            Patch(toHandler);
            ctx_.push_back(Ctx{CtxKind::Except, nullptr});
            EmitStmts(s.handler);
            ctx_.pop_back();
            Emit(Op::EndExcept);
            Patch(toEnd);
            break;
        }
        case SK::TryFinally: {
            std::size_t toHandler = EmitJump(Op::TryFinally);
            ctx_.push_back(Ctx{CtxKind::TryFinally, &s.handler});
            EmitStmts(s.body);
            ctx_.pop_back();
            Emit(Op::PopTry);
            Emit(Op::FinallyNormal);
            // Patched after FinallyNormal, so an exception enters behind it while the normal path
            // runs through it. Both then share this one copy of the finally part; early exits get
            // their own copies from EmitJumpOut.
            Patch(toHandler);
            ctx_.push_back(Ctx{CtxKind::Finally, nullptr});
            EmitStmts(s.handler);
            ctx_.pop_back();
            Emit(Op::EndFinally);
            break;
        }
        case SK::Exit:
            EmitJumpOut(0);
            Emit(Op::Ret);
            break;
        case SK::Break:
        case SK::Continue: {
            Loop& loop = loops_.back();
            EmitJumpOut(loop.ctxDepth);
            // EmitJumpOut can emit finally parts that contain loops and so grow loops_. The
            // reference taken above is therefore not used again, and loops_.back() is read anew.
            std::size_t at = EmitJump(Op::Jmp);
            (s.k == SK::Break ? loops_.back().breaks : loops_.back().continues).push_back(at);
            break;
        }
    }
}

// Leaves every try block and handler above toDepth, innermost first: finally parts run inline.
void Emitter::EmitJumpOut(std::size_t toDepth) {
    // Only the jump leaves these contexts: the statements that follow it in the source are still
    // inside them, so ctx_ is restored at the end.
    std::vector<Ctx> saved = ctx_;
    for (std::size_t i = saved.size(); i-- > toDepth;) {
        // Removed before its code is emitted, so that an Exit within an inlined finally part does
        // not leave the same block again. With three contexts and toDepth 1, i takes the values 2
        // and 1, and the outermost stays.
        ctx_.pop_back();  // the context at i, innermost of those left
        switch (saved[i].kind) {
            case CtxKind::TryExcept: Emit(Op::PopTry); break;
            case CtxKind::Except: Emit(Op::EndExcept); break;
            case CtxKind::Finally: Emit(Op::DropPending); break;
            case CtxKind::TryFinally: {
                Emit(Op::PopTry);
                Emit(Op::FinallyNormal);
                // While the finally part is emitted inline, an Exit inside it has to drop the
                // pending state that FinallyNormal set up, just as in the regular copy.
                ctx_.push_back(Ctx{CtxKind::Finally, nullptr});
                EmitStmts(*saved[i].finallyBody);
                ctx_.pop_back();
                Emit(Op::EndFinally);
                break;
            }
        }
    }
    ctx_ = std::move(saved);
}

void Emitter::EmitPushInt(std::int64_t v) {
    // A larger value is split into its low word and then its high word: 4294967301, which is 2^32
    // + 5, gives the operands 5 and 1.
    if (v >= INT32_MIN && v <= INT32_MAX) Emit(Op::PushInt, static_cast<std::int32_t>(v));
    else Emit(Op::PushInt64, static_cast<std::int32_t>(v), static_cast<std::int32_t>(v >> 32));
}

void Emitter::EmitFor(const Stmt& s) {
    const Expr& var = *s.target;
    // The limit gets a slot of its own per loop, so nested loops do not share one. It is evaluated
    // once, after the start value is stored, so a limit that reads the loop variable sees that
    // start value.
    auto limit = static_cast<std::int32_t>(fn_->slotCount++);
    EmitExpr(*s.value);
    EmitStore(var);
    EmitExpr(*s.limit);
    Emit(Op::StoreL, limit);
    // Skip the loop when it would not run.
    EmitExpr(var);
    Emit(Op::LoadL, limit);
    Emit(s.down ? Op::Lt : Op::Gt);
    std::size_t toEnd = EmitJump(Op::Jnz);
    std::size_t body = Here();
    // The instruction at the loop's end jumps back here, so nothing before this point may be fused
    // with the body.
    label_ = body;
    loops_.push_back(Loop{{}, {}, ctx_.size()});
    EmitStmt(*s.then);
    for (std::size_t c : loops_.back().continues) Patch(c);
    // ForUp and ForDown name the variable by its slot, so they serve only a plain local; a global
    // or a variable held by reference takes the longer sequence.
    bool fast = var.k == EK::Local && !var.isRef;
    if (fast) {
        Emit(s.down ? Op::ForDown : Op::ForUp, var.index, limit, static_cast<std::int32_t>(body));
    } else {
        // flag := var <> limit; var := var +/- 1; if flag then loop
        EmitExpr(var);
        // The comparison comes before the step and its result waits on the stack below. With limit
        // 3 and the variable at 3 the flag is false, the variable becomes 4 and the loop ends,
        // even if 4 were outside the type.
        Emit(Op::LoadL, limit);
        Emit(Op::Ne);
        EmitExpr(var);
        Emit(Op::PushInt, s.down ? -1 : 1);
        Emit(Op::Add64);
        EmitStore(var);
        Emit(Op::Step);
        Emit(Op::Jnz, static_cast<std::int32_t>(body));
    }
    // The variable ends one past the limit, or at the limit when that is the type's last (first) value.
    std::int64_t lo, hi;
    // The limit is known only at run time, so the test is emitted as code. For a Byte and limit
    // 255 the step leads to 256, and the limit is stored back. A loop that never ran, or that was
    // left by Break, skips this and keeps the variable as it is.
    OrdinalRange(var.type, &lo, &hi);
    Emit(Op::LoadL, limit);
    EmitPushInt(s.down ? lo : hi);
    Emit(Op::Eq);
    std::size_t inside = EmitJump(Op::Jz);
    Emit(Op::LoadL, limit);
    EmitStore(var);
    Patch(inside);
    Patch(toEnd);
    for (std::size_t b : loops_.back().breaks) Patch(b);
    loops_.pop_back();
}

// The jumps of a condition, taken when `e` is `when`: `and`, `or` and `not` become jumps instead of
// Boolean values, so that every comparison in the condition can fuse with the jump it decides.
void Emitter::EmitBranch(const Expr& e, bool when, std::vector<std::size_t>& jumps) {
    // `not a` is true when a is false, so only the wanted outcome is flipped and no instruction is
    // emitted.
    if (e.type->kind == TypeKind::Boolean && e.k == EK::Unary && e.op == Tok::Not) {
        EmitBranch(*e.a, !when, jumps);
        return;
    }
    if (e.type->kind == TypeKind::Boolean && e.k == EK::Binary && (e.op == Tok::And || e.op == Tok::Or)) {
        // `a or b` is true when a is, `a and b` false when a is: then a alone may take the jump.
        if ((e.op == Tok::Or) == when) {
            EmitBranch(*e.a, when, jumps);
        } else {
            // For `a or b` with jumps on false, a true a settles the result, so it jumps over b to
            // the code that follows. Only b can then send control to the target.
            std::vector<std::size_t> decided;
            EmitBranch(*e.a, !when, decided);
            EmitBranch(*e.b, when, jumps);
            PatchAll(decided);
            return;
        }
        EmitBranch(*e.b, when, jumps);
        return;
    }
    EmitExpr(e);
    jumps.push_back(EmitJump(when ? Op::Jnz : Op::Jz));
}

void Emitter::EmitCase(const Stmt& s) {
    if (s.value->type->IsString()) {
        EmitStringCase(s, static_cast<std::int32_t>(fn_->slotCount++));
        return;
    }
    // A local variable is tested where it is: nothing runs between the tests that could change it.
    const Expr& v = *s.value;
    std::int32_t sel;
    if (v.k == EK::Local && !v.isRef) {
        sel = v.index;
    } else {
        // Any other selector is evaluated once into a slot of its own, however many labels are
        // tested.
        sel = static_cast<std::int32_t>(fn_->slotCount++);
        EmitExpr(v);
        Emit(Op::StoreL, sel);
    }
    // It emits nothing when it declines, so the tests below can start from the same point.
    if (EmitCaseTable(s, sel)) return;
    // sel rel k, jumping when that is `when`
    auto test = [&](Op rel, std::int64_t k, bool when) {
        Emit(Op::LoadL, sel);
        EmitPushInt(k);
        Emit(rel);
        return EmitJump(when ? Op::Jnz : Op::Jz);
    };
    EmitCaseArms(s, [&](const CaseArm& arm, std::vector<std::size_t>& toArm, std::vector<std::size_t>& toNext) {
        // All labels but the last jump to the arm on a match; the last jumps away on a mismatch,
        // so that a match falls into the body. For `1, 3..5`: equal to 1 goes to the arm, below 3
        // goes to the next arm, not up to 5 goes to the next arm, else the body runs.
        for (std::size_t i = 0; i < arm.ranges.size(); ++i) {
            auto [lo, hi] = arm.ranges[i];
            bool last = i + 1 == arm.ranges.size();
            if (lo == hi) {
                if (last) toNext.push_back(test(Op::Eq, lo, false));
                else toArm.push_back(test(Op::Eq, lo, true));
                continue;
            }
            std::size_t below = test(Op::Lt, lo, true);
            if (last) {
                toNext.push_back(below);
                toNext.push_back(test(Op::Le, hi, false));
            } else {
                toArm.push_back(test(Op::Le, hi, true));
                // A value below this range may still match a later label of the same arm, so it
                // goes on to the next test here.
                Patch(below);
            }
        }
    });
}

// A case whose labels cover enough of a short span of integers: one Switch through a table of arms in
// place of a test per label. Values of the span without a label go to the else part.
bool Emitter::EmitCaseTable(const Stmt& s, std::int32_t sel) {
    constexpr std::int64_t kMinLabels = 3, kSpanPerLabel = 8, kMaxSpan = 1024;
    std::int64_t lo = INT64_MAX, hi = INT64_MIN, labels = 0;
    for (const CaseArm& arm : s.arms) {
        for (auto [a, b] : arm.ranges) {
            if (a > b) continue;  // an empty range labels nothing
            lo = std::min(lo, a);
            hi = std::max(hi, b);
            ++labels;
        }
    }
    // A range counts as one label. Labels 1, 5 and 20 allow a distance below 24, so 19 gives a
    // table of 20 entries. The order of the tests matters: with no label at all lo and hi are
    // still the extremes, and the earlier tests keep hi - lo from overflowing.
    if (labels < kMinLabels || lo < INT32_MIN || hi > INT32_MAX || hi - lo >= std::min(kMaxSpan, labels * kSpanPerLabel)) {
        return false;
    }
    auto span = static_cast<std::int32_t>(hi - lo + 1);
    Emit(Op::Switch, sel, static_cast<std::int32_t>(lo), span);
    std::size_t table = Here();  // the else part's address, then one per value of the span
    // Addresses are never negative, so -1 marks the entries that no label has filled.
    code_->resize(table + 1 + static_cast<std::size_t>(span), -1);
    std::vector<std::size_t> toEnd;
    for (const CaseArm& arm : s.arms) {
        // Switch jumps to this address, so the arm's first instructions must not be fused with
        // what precedes them.
        label_ = Here();
        for (auto [a, b] : arm.ranges) {
            for (std::int64_t x = a; x <= b; ++x) (*code_)[table + 1 + static_cast<std::size_t>(x - lo)] = static_cast<std::int32_t>(Here());
        }
        EmitStmt(*arm.body);
        toEnd.push_back(EmitJump(Op::Jmp));
    }
    Patch(table);
    if (s.hasElse) EmitStmts(s.body);
    // Runs after Patch has set the else address, which it copies to each unlabelled value. With
    // labels 1, 2 and 4, the entry for 3 goes to the else part, or behind the case when there is
    // none.
    for (std::size_t k = table + 1; k <= table + static_cast<std::size_t>(span); ++k) {
        if ((*code_)[k] < 0) (*code_)[k] = (*code_)[table];
    }
    PatchAll(toEnd);
    return true;
}

// A case on a String or WideString: the selector compared with each label in turn.
void Emitter::EmitStringCase(const Stmt& s, std::int32_t sel) {
    bool wide = s.value->type->kind == TypeKind::WideString;
    fn_->objectSlots = true;
    EmitExpr(*s.value);
    Emit(Op::StoreLO, sel);
    EmitCaseArms(s, [&](const CaseArm& arm, std::vector<std::size_t>& toArm, std::vector<std::size_t>& toNext) {
        for (const ExprPtr& label : arm.labels) {
            Emit(Op::LoadLO, sel);
            EmitConst(*label);
            Emit(wide ? Op::CmpW : Op::CmpS, static_cast<std::int32_t>(Tok::Eq));
            // Compares addresses, not texts, so only the label in the last position counts as
            // last.
            if (&label == &arm.labels.back()) toNext.push_back(EmitJump(Op::Jz));
            else toArm.push_back(EmitJump(Op::Jnz));
        }
    });
}

// The frame shared by integer and string cases. testLabels must fall through into the body on a
// match and collect its other jumps in the two lists. Arms are tried in order, and the first that
// matches ends the case.
void Emitter::EmitCaseArms(const Stmt& s, const CaseLabelTest& testLabels) {
    std::vector<std::size_t> toEnd;
    for (const CaseArm& arm : s.arms) {
        std::vector<std::size_t> toArm, toNext;
        testLabels(arm, toArm, toNext);
        PatchAll(toArm);
        EmitStmt(*arm.body);
        toEnd.push_back(EmitJump(Op::Jmp));
        PatchAll(toNext);
    }
    if (s.hasElse) EmitStmts(s.body);
    PatchAll(toEnd);
}

bool Emitter::EmitAppend(const Expr& target, const Expr& value) {
    if (target.type->kind != TypeKind::String) return false;
    if (target.k != EK::Local && target.k != EK::Global) return false;
    std::vector<const Expr*> parts;
    const Expr* left = &value;
    // `s + a + b` is the tree (s + a) + b, so following the left side collects b and then a, and
    // ends at s.
    while (left->k == EK::Binary && left->op == Tok::Plus && left->type->kind == TypeKind::String) {
        parts.push_back(left->b.get());
        left = left->a.get();
    }
    // The chain must start with the target itself. No code has been emitted up to here, so
    // returning false leaves EmitAssign free to compile the plain assignment.
    if (parts.empty() || !SameVar(*left, target)) return false;
    // The parts are now evaluated between the appends instead of before the store. In `s := s + a
    // + s` the second s would already contain a, and a called routine could see s half built.
    for (const Expr* p : parts) {
        if (!IsPure(*p) || ReadsVar(*p, target)) return false;
    }
    // parts was filled from right to left, so it is walked backwards to append in source order.
    for (std::size_t i = parts.size(); i-- > 0;) {
        EmitExpr(*parts[i]);
        if (target.isRef) {
            Emit(Op::LoadRef, target.index);
            Emit(Op::AppendIS);
        } else {
            Emit(target.k == EK::Local ? Op::AppendLS : Op::AppendGS, target.index);
        }
    }
    return true;
}

void Emitter::EmitAssign(const Expr& target, const Expr& value) {
    if (EmitAppend(target, value)) return;
    if (target.k == EK::StrIndex) {
        EmitExpr(value);
        EmitExpr(*target.b);
        EmitAddr(*target.a);
        Mark(target.pos);
        Emit(target.a->type->kind == TypeKind::WideString ? Op::WStrSetChar : Op::StrSetChar);
        return;
    }
    EmitExpr(value);
    EmitStore(target);
}

void Emitter::EmitStore(const Expr& t) {
    // Strings and other shared values, as well as aggregates, need the object forms of the store
    // instructions; the plain forms move a single value.
    bool obj = t.type->IsShared() || t.type->IsAggregate();
    if (t.k == EK::Local && !t.isRef) {
        if (!obj && FuseAddStore(t.index)) return;
        Emit(obj ? Op::StoreLO : Op::StoreL, t.index);
    } else if (t.k == EK::Global) {
        Emit(obj ? Op::StoreGO : Op::StoreG, t.index);
    } else {
        // The value is already on the stack and the address goes above it. The mark follows
        // EmitAddr, which may have marked an index of its own.
        EmitAddr(t);
        Mark(t.pos);
        Emit(obj ? Op::StoreIO : Op::StoreI);
    }
}

// Leaves one address on the stack, built from the outermost variable inwards: `r.f[i]` gives AddrL
// r, FieldAddr f, the code of i, and Index.
void Emitter::EmitAddr(const Expr& e) {
    switch (e.k) {
        case EK::Local:
            // The slot of a by-reference local already holds an address, so it is loaded; AddrL
            // would give the address of the slot itself.
            Emit(e.isRef ? Op::LoadRef : Op::AddrL, e.index);
            break;
        case EK::Global: Emit(Op::AddrG, e.index); break;
        case EK::ElemIndex:
            EmitAddr(*e.a);
            EmitExpr(*e.b);
            Mark(e.pos);
            Emit(Op::Index);
            break;
        case EK::FieldOf:
            EmitAddr(*e.a);
            Emit(Op::FieldAddr, e.index);
            break;
        default: break;  // the checker allows nothing else
    }
}

void Emitter::EmitConst(const Expr& e) {
    if (e.type->IsString()) {
        if (e.sval.empty()) {
            Emit(Op::PushNull);
            return;
        }
        // The two kinds of string need separate pools, as the same text makes a different object
        // for each. EmitFunction does not clear the pools, so equal literals in different
        // functions share one constant.
        bool wide = e.type->kind == TypeKind::WideString;
        auto& pool = wide ? wideConsts_ : strConsts_;
        const std::int32_t* known = pool.Find(e.sval);
        std::int32_t k;
        if (known) {
            k = *known;
        } else {
            k = static_cast<std::int32_t>(program_.constants.size());
            program_.constants.push_back(wide ? static_cast<Obj*>(new WStrObj(codePage_.ToWide(e.sval)))
                                              : static_cast<Obj*>(new StrObj(e.sval)));
            pool.TryEmplace(e.sval, k);
        }
        Emit(Op::PushConst, k);
        return;
    }
    std::int64_t v = e.ival;
    if (e.type->IsFloat()) {
        // The bits of the Float travel as an integer: 1.0 is 0x3FF0000000000000 and is pushed as
        // low word 0 and high word 0x3FF00000.
        std::memcpy(&v, &e.fval, sizeof v);
        Emit(Op::PushInt64, static_cast<std::int32_t>(v), static_cast<std::int32_t>(v >> 32));
        return;
    }
    EmitPushInt(v);
}

// Leaves exactly one value on the stack, except for a call without a result. The surrounding code
// relies on this for its depth count.
void Emitter::EmitExpr(const Expr& e) {
    switch (e.k) {
        case EK::Const: EmitConst(e); break;
        case EK::Local:
            if (e.isRef) {
                Emit(Op::LoadRef, e.index);
                Emit(e.type->IsShared() ? Op::LoadIO : e.type->IsAggregate() ? Op::LoadIA : Op::LoadI);
            } else {
                Emit(e.type->IsShared() ? Op::LoadLO : e.type->IsAggregate() ? Op::LoadLA : Op::LoadL, e.index);
            }
            break;
        case EK::Global:
            Emit(e.type->IsShared() ? Op::LoadGO : e.type->IsAggregate() ? Op::LoadGA : Op::LoadG, e.index);
            break;
        case EK::ElemIndex:
        case EK::FieldOf:
            EmitAddr(e);
            Emit(e.type->IsShared() ? Op::LoadIO : e.type->IsAggregate() ? Op::LoadIA : Op::LoadI);
            break;
        case EK::StrIndex:
            EmitExpr(*e.a);
            EmitExpr(*e.b);
            Mark(e.pos);
            Emit(e.a->type->kind == TypeKind::WideString ? Op::WStrChar : Op::StrChar);
            break;
        case EK::Conv: {
            EmitExpr(*e.a);
            TypeKind from = e.a->type->kind, to = e.type->kind;
            // Variant has to be tested first: a Variant converted to Currency needs FromVar, which
            // looks at the stored kind, and would otherwise reach EmitRealConv.
            if (to == TypeKind::Variant) Emit(Op::ToVar, static_cast<std::int32_t>(from));
            else if (from == TypeKind::Variant) {
                Mark(e.pos);
                Emit(Op::FromVar, static_cast<std::int32_t>(to));
            } else if (e.type->IsReal()) {
                Mark(e.pos);  // a value beyond Single's or Currency's range is an error
                EmitRealConv(from, to);
            } else if (e.type->IsOrdinal()) Emit(Op::Norm, static_cast<std::int32_t>(to));
            else if (from == TypeKind::Char) Emit(to == TypeKind::String ? Op::C2S : Op::C2W);
            else if (from == TypeKind::String) Emit(Op::S2W);
            else if (from == TypeKind::WideString) Emit(Op::W2S);
            else if (to == TypeKind::DynArray) {
                // The operand is the index that the type gets in typeRefs through the push_back
                // below, so the size must be read before it.
                Emit(Op::ToDynArray, static_cast<std::int32_t>(program_.typeRefs.size()));
                program_.typeRefs.push_back(e.type);
            }
            break;
        }
        case EK::Unary:
            EmitExpr(*e.a);
            if (e.op == Tok::Not) {
                TypeKind k = e.type->kind;
                if (k == TypeKind::Variant) {
                    Mark(e.pos);
                    Emit(Op::VarNot);
                } else {
                    Emit(k == TypeKind::Boolean ? Op::BoolNot : k == TypeKind::Cardinal ? Op::BitNotU : Op::BitNot);
                    // The signed kinds stay in their range; the unsigned small ones are cut back to theirs.
                    if (k == TypeKind::Byte || k == TypeKind::Word) Emit(Op::Norm, static_cast<std::int32_t>(k));
                }
            } else if (e.type->IsFloat()) {
                Emit(Op::NegF);
            } else if (e.type->kind == TypeKind::Variant) {
                Emit(Op::VarNeg);
            } else {
                Emit(e.type->kind == TypeKind::Int64 || e.type->kind == TypeKind::Currency ? Op::Neg64 : Op::Neg32);
            }
            break;
        case EK::Binary: EmitBinary(e); break;
        case EK::SetOf:
            // Starts from the empty set and adds element by element: `[1, 3..5]` gives PushNull,
            // 1, SetAdd, 3, 5, SetAddRange.
            Emit(Op::PushNull);
            for (const auto& x : e.args) {
                if (x->k == EK::Binary && x->op == Tok::DotDot) {
                    EmitExpr(*x->a);
                    EmitExpr(*x->b);
                    Emit(Op::SetAddRange);
                } else {
                    EmitExpr(*x);
                    Emit(Op::SetAdd);
                }
            }
            break;
        case EK::ArrayOf: {
            for (const auto& x : e.args) EmitExpr(*x);
            auto n = static_cast<std::int32_t>(e.args.size());
            // Takes n values and leaves one array: three elements change the depth by -2. The
            // operands are pushed by hand, since Emit would apply the fixed effect from the table.
            EmitWithEffect(Op::MakeArray, 1 - n);
            code_->push_back(n);
            code_->push_back(static_cast<std::int32_t>(program_.typeRefs.size()));
            program_.typeRefs.push_back(e.type);
            break;
        }
        case EK::CallScript:
        case EK::CallHost: EmitCall(e); break;
        case EK::CallBuiltin: EmitBuiltin(e); break;
        default: break;
    }
}

// Between Double, Single, Currency and the integers; Single to Double needs nothing.
void Emitter::EmitRealConv(TypeKind from, TypeKind to) {
    if (to == TypeKind::Currency) {
        Emit(from == TypeKind::Float || from == TypeKind::Single ? Op::F2C : Op::I2C);
        return;
    }
    if (from == TypeKind::Currency) Emit(Op::C2F);
    else if (from != TypeKind::Float && from != TypeKind::Single) Emit(Op::I2F);
    // Whatever came before has produced a Float by now, so Currency to Single is C2F and then F2S,
    // and an integer takes I2F and F2S.
    if (to == TypeKind::Single && from != TypeKind::Single) Emit(Op::F2S);
}

void Emitter::EmitBinary(const Expr& e) {
    Tok op = e.op;
    const Type* ta = e.a->type;
    if (e.type->kind == TypeKind::Boolean && (op == Tok::And || op == Tok::Or)) {
        EmitExpr(*e.a);
        // Short circuit: the Keep jumps leave the left value on the stack as the result when it
        // decides, so b is not evaluated. Otherwise b's value takes its place.
        std::size_t skip = EmitJump(op == Tok::And ? Op::JzKeep : Op::JnzKeep);
        EmitExpr(*e.b);
        Patch(skip);
        return;
    }
    // Tested before the checks on the left operand's type, because that type is the element's here
    // and not the set's.
    if (op == Tok::In) {
        EmitExpr(*e.a);
        EmitExpr(*e.b);
        Emit(Op::SetIn);
        return;
    }
    if (ta->kind == TypeKind::Set) {
        EmitSetOp(e);
        return;
    }
    // From here on the left operand's type alone picks the instruction for arithmetic and
    // comparisons, so the right operand must already have been converted to match.
    if (ta->kind == TypeKind::Variant) {
        EmitExpr(*e.a);
        EmitExpr(*e.b);
        Mark(e.pos);
        Emit(Op::VarOp, static_cast<std::int32_t>(op));
        return;
    }
    EmitExpr(*e.a);
    EmitExpr(*e.b);
    if (ta->IsFloat()) {
        Mark(e.pos);  // overflow and division by zero are errors
        switch (op) {
            case Tok::Plus: Emit(Op::AddF); break;
            case Tok::Minus: Emit(Op::SubF); break;
            case Tok::Star: Emit(Op::MulF); break;
            case Tok::Slash: Emit(Op::DivF); break;
            case Tok::Eq: Emit(Op::EqF); break;
            case Tok::Ne: Emit(Op::NeF); break;
            case Tok::Lt: Emit(Op::LtF); break;
            case Tok::Le: Emit(Op::LeF); break;
            case Tok::Gt: Emit(Op::GtF); break;
            default: Emit(Op::GeF); break;
        }
        // Single arithmetic is done in Double and rounded afterwards. A comparison has a Boolean
        // type and so skips this.
        if (e.type->kind == TypeKind::Single) Emit(Op::F2S);
        return;
    }
    // Comparisons go on to the integer instructions below: both sides carry the same scale, so 1.5
    // < 2 is decided as 15000 < 20000.
    if (ta->kind == TypeKind::Currency && !IsRelational(op)) {
        Mark(e.pos);
        Emit(op == Tok::Plus ? Op::AddC : op == Tok::Minus ? Op::SubC : op == Tok::Star ? Op::MulC : Op::DivC);
        return;
    }
    switch (op) {
        case Tok::Eq: case Tok::Ne: case Tok::Lt: case Tok::Le: case Tok::Gt: case Tok::Ge:
            if (ta->kind == TypeKind::String) {
                if (!FuseStringCompare(op)) Emit(Op::CmpS, static_cast<std::int32_t>(op));
            }
            else if (ta->kind == TypeKind::WideString) Emit(Op::CmpW, static_cast<std::int32_t>(op));
            else {
                Op o = op == Tok::Eq ? Op::Eq : op == Tok::Ne ? Op::Ne : op == Tok::Lt ? Op::Lt
                     : op == Tok::Le ? Op::Le : op == Tok::Gt ? Op::Gt : Op::Ge;
                Emit(o);
            }
            return;
        default: break;
    }
    TypeKind k = e.type->kind;
    if (k == TypeKind::String) { Emit(Op::AddS); return; }
    if (k == TypeKind::WideString) { Emit(Op::AddW); return; }
    // The result type picks the column of the tables: 2 for Int64, 1 for Cardinal, 0 for the other
    // kinds.
    int w = k == TypeKind::Int64 ? 2 : k == TypeKind::Cardinal ? 1 : 0;
    static const Op kAdd[] = {Op::Add32, Op::AddU, Op::Add64};
    static const Op kSub[] = {Op::Sub32, Op::SubU, Op::Sub64};
    static const Op kMul[] = {Op::Mul32, Op::MulU, Op::Mul64};
    static const Op kDiv[] = {Op::Div32, Op::DivU, Op::Div64};
    static const Op kMod[] = {Op::Mod32, Op::ModU, Op::Mod64};
    static const Op kShl[] = {Op::Shl32, Op::ShlU, Op::Shl64};
    static const Op kShr[] = {Op::Shr32, Op::ShrU, Op::Shr64};
    switch (op) {
        case Tok::Plus:
            // The fused forms exist for column 0 only. The test of w comes first because a
            // successful fusion has already rewritten the code, and nothing more may be emitted.
            if (w != 0 || !FuseConstantOperand(Op::Add32)) Emit(kAdd[w]);
            break;
        case Tok::Minus:
            if (w != 0 || !FuseConstantOperand(Op::Sub32)) Emit(kSub[w]);
            break;
        case Tok::Star:
            if (w != 0 || !FuseConstantOperand(Op::Mul32)) Emit(kMul[w]);
            break;
        case Tok::Div:
            // The fused division needs no mark: its divisor is a constant other than 0 and -1, so
            // it cannot fail.
            if (w != 0 || !FuseConstantOperand(Op::Div32)) {
                Mark(e.pos);
                Emit(kDiv[w]);
            }
            break;
        case Tok::Mod:
            if (w != 0 || !FuseConstantOperand(Op::Mod32)) {
                Mark(e.pos);
                Emit(kMod[w]);
            }
            break;
        case Tok::Shl: Emit(kShl[w]); break;
        case Tok::Shr: Emit(kShr[w]); break;
        case Tok::And: Emit(Op::BitAnd); break;
        case Tok::Or: Emit(Op::BitOr); break;
        case Tok::Xor: Emit(Op::BitXor); break;
        default: break;
    }
}

// Set operators; >= is <= with the operands swapped, <> is = negated.
void Emitter::EmitSetOp(const Expr& e) {
    // `a >= b` holds when b is a subset of a, so b is pushed first and SetLe, the default below,
    // serves both relations.
    bool swap = e.op == Tok::Ge;
    EmitExpr(swap ? *e.b : *e.a);
    EmitExpr(swap ? *e.a : *e.b);
    switch (e.op) {
        case Tok::Plus: Emit(Op::SetUnion); break;
        case Tok::Minus: Emit(Op::SetDiff); break;
        case Tok::Star: Emit(Op::SetInter); break;
        case Tok::Eq: Emit(Op::SetEq); break;
        case Tok::Ne: Emit(Op::SetEq); Emit(Op::BoolNot); break;
        default: Emit(Op::SetLe); break;
    }
}

void Emitter::EmitCall(const Expr& e) {
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        if (e.byRef[i]) EmitAddr(*e.args[i]);
        else EmitExpr(*e.args[i]);
    }
    Mark(e.pos);
    // A function with two arguments takes two values and leaves one, a change of -1; a procedure
    // with two arguments gives -2.
    int delta = -static_cast<int>(e.args.size()) + (e.type->kind == TypeKind::Void ? 0 : 1);
    EmitWithEffect(e.k == EK::CallScript ? Op::Call : Op::CallHost, delta);
    code_->push_back(e.index);
}

void Emitter::EmitBuiltin(const Expr& e) {
    // Only the low 16 bits of the index name the builtin; the whole index still goes into the code
    // for CallBuiltin.
    auto id = static_cast<Bi>(e.index & 0xFFFF);
    BiSig kind = InfoOf(id).sig;
    // The kinds compiled to instructions rather than a call of a body.
    switch (kind) {
        case BiSig::Ord:
            // An ordinal is already held as its number, so Ord needs no instruction beyond its
            // argument.
            EmitExpr(*e.args[0]);
            return;
        case BiSig::Chr:
            EmitExpr(*e.args[0]);
            Emit(Op::Norm, static_cast<std::int32_t>(TypeKind::Char));
            return;
        case BiSig::Succ:
        case BiSig::Pred:
            EmitExpr(*e.args[0]);
            Emit(Op::PushInt, kind == BiSig::Succ ? 1 : -1);
            // Steps in 64 bits, where the neighbour of a narrower type's last value still fits:
            // the successor of Byte 255 is 256, which Norm then brings back into Byte.
            Emit(Op::Add64);
            if (e.type->kind != TypeKind::Int64) Emit(Op::Norm, static_cast<std::int32_t>(e.type->kind));
            return;
        case BiSig::Inc:
        case BiSig::Dec: {
            const Expr& t = *e.args[0];
            EmitExpr(t);
            if (t.type->kind == TypeKind::Variant) {
                Emit(Op::PushInt, kind == BiSig::Inc ? 1 : -1);
                // Both operands of VarOp must be Variants, so the step is wrapped as an Integer;
                // Dec adds -1 instead of subtracting.
                Emit(Op::ToVar, static_cast<std::int32_t>(TypeKind::Integer));
                Mark(e.pos);
                Emit(Op::VarOp, static_cast<std::int32_t>(Tok::Plus));
                EmitStore(t);
                return;
            }
            Emit(Op::PushInt, kind == BiSig::Inc ? 1 : -1);
            Emit(Op::Add64);
            if (t.type->kind != TypeKind::Int64) Emit(Op::Norm, static_cast<std::int32_t>(t.type->kind));
            EmitStore(t);
            return;
        }
        default: break;
    }
    // Values go first and addresses last, so no by-value argument's code runs between taking an
    // address and the call. The body therefore finds its arguments in this order, which can differ
    // from the source.
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        if (!e.byRef[i]) EmitExpr(*e.args[i]);
    }
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        if (e.byRef[i]) EmitAddr(*e.args[i]);
    }
    Mark(e.pos);
    int n = static_cast<int>(e.args.size());
    bool hasResult = e.type->kind != TypeKind::Void;
    EmitWithEffect(Op::CallBuiltin, -n + (hasResult ? 1 : 0));
    code_->push_back(e.index);
    // Packs the argument count and, in bit 0x100, whether there is a result: two arguments with a
    // result give 258. The count must stay below 256 to leave that bit free.
    code_->push_back(n | (hasResult ? 0x100 : 0));
    // The integer body works on Int64: a narrower result wraps to its type.
    if (kind == BiSig::Abs && e.type->IsInteger() && e.type->kind != TypeKind::Int64) Emit(Op::Norm, static_cast<std::int32_t>(e.type->kind));
}

}  // namespace script
