#include "core/script/emitter.h"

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

void Emitter::EmitWithEffect(Op op, int stackDelta) {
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

std::size_t Emitter::EmitJump(Op op) {
    std::size_t operand;
    if ((op == Op::Jz || op == Op::Jnz) && FuseCompareJump(0, &operand, op == Op::Jnz)) return operand;
    Emit(op, 0);
    return Here() - 1;
}

// [LoadL a] [PushInt k | LoadL b] [Eq..Ge] [Jz t]  ->  [IfccLK a k t | IfccLL a b t]; for Jnz the
// relation is inverted.
bool Emitter::FuseCompareJump(std::int32_t target, std::size_t* operand, bool jumpWhenTrue) {
    std::size_t n = starts_.size();
    if (n < 3) return false;
    std::size_t s0 = starts_[n - 3], s1 = starts_[n - 2], s2 = starts_[n - 1];
    auto& c = *code_;
    if (label_ > s0 || s2 + 1 != Here()) return false;
    auto o0 = static_cast<Op>(c[s0]), o1 = static_cast<Op>(c[s1]), o2 = static_cast<Op>(c[s2]);
    if (o0 != Op::LoadL || (o1 != Op::PushInt && o1 != Op::LoadL)) return false;
    if (o2 < Op::Eq || o2 > Op::Ge) return false;
    std::int32_t a = c[s0 + 1], b = c[s1 + 1];
    int rel = static_cast<int>(o2) - static_cast<int>(Op::Eq);  // Eq Ne Lt Le Gt Ge
    if (jumpWhenTrue) {
        static const int kInverse[] = {1, 0, 5, 4, 3, 2};
        rel = kInverse[rel];
    }
    Op fused = static_cast<Op>(static_cast<int>(o1 == Op::PushInt ? Op::IfEqLK : Op::IfEqLL) + rel);
    c.resize(s0);
    DropPositionsAfter(s0);
    starts_.resize(n - 3);
    depth_ -= 1;  // the three instructions pushed one value, which the jump would have taken
    Emit(fused, a, b, target);
    *operand = Here() - 1;
    return true;
}

// [PushInt k] [Add32 | Sub32 | Mul32 | Div32 | Mod32]  ->  [AddK32 +-k | MulK32 k | DivK32 k | ModK32 k]
bool Emitter::FuseConstantOperand(Op op) {
    std::size_t n = starts_.size();
    if (n < 1) return false;
    std::size_t s1 = starts_[n - 1];
    auto& c = *code_;
    if (label_ > s1 || s1 + 2 != Here() || static_cast<Op>(c[s1]) != Op::PushInt) return false;
    std::int32_t k = c[s1 + 1];
    Op fused;
    switch (op) {
        case Op::Add32: fused = Op::AddK32; break;
        case Op::Sub32:
            if (k == INT32_MIN) return false;
            fused = Op::AddK32;
            k = -k;
            break;
        case Op::Mul32: fused = Op::MulK32; break;
        case Op::Div32: case Op::Mod32:
            if (k == 0 || k == -1) return false;  // the division by zero error and the wrap stay in Div32
            fused = op == Op::Div32 ? Op::DivK32 : Op::ModK32;
            break;
        default: return false;
    }
    c.resize(s1);
    DropPositionsAfter(s1);
    starts_.resize(n - 1);
    depth_ -= 1;
    Emit(fused, k);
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
    if (static_cast<Op>(c[s1]) == Op::PushConst && s1 + 2 == Here()) k = c[s1 + 1];
    else if (static_cast<Op>(c[s1]) == Op::PushNull && s1 + 1 == Here()) k = -1;
    else return false;
    std::int32_t a = c[s0 + 1];
    c.resize(s0);
    DropPositionsAfter(s0);
    starts_.resize(n - 2);
    depth_ -= 2;
    Emit(Op::CmpSLK, a, k, static_cast<std::int32_t>(rel));
    return true;
}

// [LoadL a] [PushInt k] [Add32 | Sub32]  ->  [AddLK32 a +-k]
bool Emitter::FuseAddConstant(Op op) {
    std::size_t n = starts_.size();
    if (n < 2) return false;
    std::size_t s0 = starts_[n - 2], s1 = starts_[n - 1];
    auto& c = *code_;
    if (label_ > s0 || s1 + 2 != Here()) return false;
    if (static_cast<Op>(c[s0]) != Op::LoadL || static_cast<Op>(c[s1]) != Op::PushInt) return false;
    std::int32_t a = c[s0 + 1], k = c[s1 + 1];
    if (op == Op::Sub32) {
        if (k == INT32_MIN) return false;
        k = -k;
    }
    c.resize(s0);
    DropPositionsAfter(s0);
    starts_.resize(n - 2);
    depth_ -= 2;
    Emit(Op::AddLK32, a, k);
    return true;
}

void Emitter::DropPositionsAfter(std::size_t pc) {
    auto& p = fn_->positions;
    while (!p.empty() && p.back().first > pc) p.pop_back();
}

void Emitter::Mark(Pos pos) {
    auto& p = fn_->positions;
    auto pc = static_cast<std::uint32_t>(Here());
    if (!p.empty() && p.back().first == pc) p.back().second = pos;
    else p.emplace_back(pc, pos);
}

void Emitter::EmitFunction(std::uint32_t index, const std::vector<StmtPtr>& body) {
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
    Mark(fn_->pos);
    EmitStmts(body);
    Emit(Op::Ret);
    fn_->maxStack = static_cast<std::uint32_t>(maxDepth_) + 1;
    fn_->defined = true;
    fn_ = nullptr;
    code_ = nullptr;
}

void Emitter::EmitStmts(const std::vector<StmtPtr>& list) {
    for (const auto& s : list) EmitStmt(*s);
}

void Emitter::EmitStmt(const Stmt& s) {
    if (s.k != SK::Empty && s.k != SK::Compound) Mark(s.pos);
    switch (s.k) {
        case SK::Empty: break;
        case SK::Compound: EmitStmts(s.body); break;
        case SK::Assign: EmitAssign(*s.target, *s.value); break;
        case SK::Call:
            EmitExpr(*s.value);
            if (s.value->type->kind != TypeKind::Void) Emit(Op::Pop);
            break;
        case SK::If: {
            EmitExpr(*s.value);
            std::size_t toElse = EmitJump(Op::Jz);
            EmitStmt(*s.then);
            if (s.otherwise) {
                std::size_t toEnd = EmitJump(Op::Jmp);
                Patch(toElse);
                EmitStmt(*s.otherwise);
                Patch(toEnd);
            } else {
                Patch(toElse);
            }
            break;
        }
        case SK::While: {
            std::size_t top = Here();
            label_ = top;
            EmitExpr(*s.value);
            std::size_t toEnd = EmitJump(Op::Jz);
            loops_.push_back(Loop{{}, {}, ctx_.size()});
            EmitStmt(*s.then);
            Emit(Op::Jmp, static_cast<std::int32_t>(top));
            Patch(toEnd);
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
            for (std::size_t c : loops_.back().continues) Patch(c);
            Emit(Op::Step);
            EmitExpr(*s.value);
            std::size_t back;
            if (!FuseCompareJump(static_cast<std::int32_t>(top), &back, false)) Emit(Op::Jz, static_cast<std::int32_t>(top));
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
            std::size_t at = EmitJump(Op::Jmp);
            (s.k == SK::Break ? loops_.back().breaks : loops_.back().continues).push_back(at);
            break;
        }
    }
}

// Leaves every try block and handler above toDepth, innermost first: finally parts run inline.
void Emitter::EmitJumpOut(std::size_t toDepth) {
    std::vector<Ctx> saved = ctx_;
    for (std::size_t i = saved.size(); i-- > toDepth;) {
        ctx_.resize(i);
        switch (saved[i].kind) {
            case CtxKind::TryExcept: Emit(Op::PopTry); break;
            case CtxKind::Except: Emit(Op::EndExcept); break;
            case CtxKind::Finally: Emit(Op::DropPending); break;
            case CtxKind::TryFinally: {
                Emit(Op::PopTry);
                Emit(Op::FinallyNormal);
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
    if (v >= INT32_MIN && v <= INT32_MAX) Emit(Op::PushInt, static_cast<std::int32_t>(v));
    else Emit(Op::PushInt64, static_cast<std::int32_t>(v), static_cast<std::int32_t>(v >> 32));
}

void Emitter::EmitFor(const Stmt& s) {
    const Expr& var = *s.target;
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
    label_ = body;
    loops_.push_back(Loop{{}, {}, ctx_.size()});
    EmitStmt(*s.then);
    for (std::size_t c : loops_.back().continues) Patch(c);
    bool fast = var.k == EK::Local && !var.isRef;
    if (fast) {
        Emit(s.down ? Op::ForDown : Op::ForUp, var.index, limit, static_cast<std::int32_t>(body));
    } else {
        // flag := var <> limit; var := var +/- 1; if flag then loop
        EmitExpr(var);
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

void Emitter::EmitCase(const Stmt& s) {
    auto sel = static_cast<std::int32_t>(fn_->slotCount++);
    if (s.value->type->IsString()) {
        EmitStringCase(s, sel);
        return;
    }
    EmitExpr(*s.value);
    Emit(Op::StoreL, sel);
    EmitCaseArms(s, [&](const CaseArm& arm, std::vector<std::size_t>& toArm) {
        for (auto [lo, hi] : arm.ranges) {
            Emit(Op::LoadL, sel);
            EmitPushInt(lo);
            if (lo == hi) {
                Emit(Op::Eq);
                toArm.push_back(EmitJump(Op::Jnz));
            } else {
                Emit(Op::Lt);
                std::size_t below = EmitJump(Op::Jnz);
                Emit(Op::LoadL, sel);
                EmitPushInt(hi);
                Emit(Op::Le);
                toArm.push_back(EmitJump(Op::Jnz));
                Patch(below);
            }
        }
    });
}

// A case on a String or WideString: the selector compared with each label in turn.
void Emitter::EmitStringCase(const Stmt& s, std::int32_t sel) {
    bool wide = s.value->type->kind == TypeKind::WideString;
    fn_->objectSlots = true;
    EmitExpr(*s.value);
    Emit(Op::StoreLO, sel);
    EmitCaseArms(s, [&](const CaseArm& arm, std::vector<std::size_t>& toArm) {
        for (const ExprPtr& label : arm.labels) {
            Emit(Op::LoadLO, sel);
            EmitConst(*label);
            Emit(wide ? Op::CmpW : Op::CmpS, static_cast<std::int32_t>(Tok::Eq));
            toArm.push_back(EmitJump(Op::Jnz));
        }
    });
}

void Emitter::EmitCaseArms(const Stmt& s, const CaseLabelTest& testLabels) {
    std::vector<std::size_t> toEnd;
    for (const CaseArm& arm : s.arms) {
        std::vector<std::size_t> toArm;
        testLabels(arm, toArm);
        std::size_t toNext = EmitJump(Op::Jmp);
        for (std::size_t j : toArm) Patch(j);
        EmitStmt(*arm.body);
        toEnd.push_back(EmitJump(Op::Jmp));
        Patch(toNext);
    }
    if (s.hasElse) EmitStmts(s.body);
    for (std::size_t j : toEnd) Patch(j);
}

bool Emitter::EmitAppend(const Expr& target, const Expr& value) {
    if (target.type->kind != TypeKind::String) return false;
    if (target.k != EK::Local && target.k != EK::Global) return false;
    std::vector<const Expr*> parts;
    const Expr* left = &value;
    while (left->k == EK::Binary && left->op == Tok::Plus && left->type->kind == TypeKind::String) {
        parts.push_back(left->b.get());
        left = left->a.get();
    }
    if (parts.empty() || !SameVar(*left, target)) return false;
    for (const Expr* p : parts) {
        if (!IsPure(*p) || ReadsVar(*p, target)) return false;
    }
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
    bool obj = t.type->IsShared() || t.type->IsAggregate();
    if (t.k == EK::Local && !t.isRef) {
        Emit(obj ? Op::StoreLO : Op::StoreL, t.index);
    } else if (t.k == EK::Global) {
        Emit(obj ? Op::StoreGO : Op::StoreG, t.index);
    } else {
        EmitAddr(t);
        Mark(t.pos);
        Emit(obj ? Op::StoreIO : Op::StoreI);
    }
}

void Emitter::EmitAddr(const Expr& e) {
    switch (e.k) {
        case EK::Local:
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
        std::memcpy(&v, &e.fval, sizeof v);
        Emit(Op::PushInt64, static_cast<std::int32_t>(v), static_cast<std::int32_t>(v >> 32));
        return;
    }
    EmitPushInt(v);
}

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
    if (to == TypeKind::Single && from != TypeKind::Single) Emit(Op::F2S);
}

void Emitter::EmitBinary(const Expr& e) {
    Tok op = e.op;
    const Type* ta = e.a->type;
    if (e.type->kind == TypeKind::Boolean && (op == Tok::And || op == Tok::Or)) {
        EmitExpr(*e.a);
        std::size_t skip = EmitJump(op == Tok::And ? Op::JzKeep : Op::JnzKeep);
        EmitExpr(*e.b);
        Patch(skip);
        return;
    }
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
        if (e.type->kind == TypeKind::Single) Emit(Op::F2S);
        return;
    }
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
            if (w != 0 || !(FuseAddConstant(Op::Add32) || FuseConstantOperand(Op::Add32))) Emit(kAdd[w]);
            break;
        case Tok::Minus:
            if (w != 0 || !(FuseAddConstant(Op::Sub32) || FuseConstantOperand(Op::Sub32))) Emit(kSub[w]);
            break;
        case Tok::Star:
            if (w != 0 || !FuseConstantOperand(Op::Mul32)) Emit(kMul[w]);
            break;
        case Tok::Div:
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
    int delta = -static_cast<int>(e.args.size()) + (e.type->kind == TypeKind::Void ? 0 : 1);
    EmitWithEffect(e.k == EK::CallScript ? Op::Call : Op::CallHost, delta);
    code_->push_back(e.index);
}

void Emitter::EmitBuiltin(const Expr& e) {
    auto id = static_cast<Bi>(e.index & 0xFFFF);
    BiSig kind = InfoOf(id).sig;
    // The kinds compiled to instructions rather than a call of a body.
    switch (kind) {
        case BiSig::Ord:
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
            Emit(Op::Add64);
            if (e.type->kind != TypeKind::Int64) Emit(Op::Norm, static_cast<std::int32_t>(e.type->kind));
            return;
        case BiSig::Inc:
        case BiSig::Dec: {
            const Expr& t = *e.args[0];
            EmitExpr(t);
            if (t.type->kind == TypeKind::Variant) {
                Emit(Op::PushInt, kind == BiSig::Inc ? 1 : -1);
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
    code_->push_back(n | (hasResult ? 0x100 : 0));
    // The integer body works on Int64: a narrower result wraps to its type.
    if (kind == BiSig::Abs && e.type->IsInteger() && e.type->kind != TypeKind::Int64) Emit(Op::Norm, static_cast<std::int32_t>(e.type->kind));
}

}  // namespace script
