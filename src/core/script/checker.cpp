#include "core/script/checker.h"

#include "core/script/variant.h"

#include <cmath>
#include <limits>

namespace script {
namespace {

struct Range {
    std::int64_t lo, hi;
};

Range RangeOf(TypeKind k) {
    switch (k) {
        case TypeKind::Byte: return {0, 255};
        case TypeKind::ShortInt: return {-128, 127};
        case TypeKind::Word: return {0, 65535};
        case TypeKind::SmallInt: return {-32768, 32767};
        case TypeKind::Integer: return {INT32_MIN, INT32_MAX};
        case TypeKind::Cardinal: return {0, UINT32_MAX};
        default: return {INT64_MIN, INT64_MAX};
    }
}

bool Within(TypeKind from, TypeKind to) {
    Range a = RangeOf(from), b = RangeOf(to);
    return a.lo >= b.lo && a.hi <= b.hi;
}

bool SameType(const Type* a, const Type* b) {
    if (a == b) return true;
    if (!a || !b || a->kind != b->kind) return false;
    switch (a->kind) {
        case TypeKind::DynArray: return SameType(a->elem, b->elem);
        case TypeKind::StaticArray: return a->low == b->low && a->count == b->count && SameType(a->elem, b->elem);
        case TypeKind::Record: return false;
        case TypeKind::Enum: return false;  // each declaration is a type of its own
        case TypeKind::Set: return !a->elem || !b->elem || a->elem == b->elem;
        default: return true;  // scalar kinds have one Type each
    }
}

// Result kind of integer arithmetic on two operands.
TypeKind ArithKind(TypeKind a, TypeKind b) {
    if (a == TypeKind::Int64 || b == TypeKind::Int64) return TypeKind::Int64;
    if (a == TypeKind::Cardinal && b == TypeKind::Cardinal) return TypeKind::Cardinal;
    if (a == TypeKind::Cardinal || b == TypeKind::Cardinal) return TypeKind::Int64;
    return TypeKind::Integer;
}

std::int64_t ApplyInt(Tok op, TypeKind kind, std::int64_t a, std::int64_t b, Pos at) {
    std::uint64_t ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
    std::int64_t r = 0;
    switch (op) {
        case Tok::Plus: r = static_cast<std::int64_t>(ua + ub); break;
        case Tok::Minus: r = static_cast<std::int64_t>(ua - ub); break;
        case Tok::Star: r = static_cast<std::int64_t>(ua * ub); break;
        case Tok::Div:
        case Tok::Mod:
            if (b == 0) throw CompileError{at, "Division by zero"};
            if (b == -1) r = op == Tok::Div ? static_cast<std::int64_t>(0 - ua) : 0;
            else r = op == Tok::Div ? a / b : a % b;
            break;
        case Tok::And: r = a & b; break;
        case Tok::Or: r = a | b; break;
        case Tok::Xor: r = a ^ b; break;
        case Tok::Shl:
            r = kind == TypeKind::Int64 ? static_cast<std::int64_t>(ua << (b & 63))
                                        : static_cast<std::int64_t>(static_cast<std::uint32_t>(ua) << (b & 31));
            break;
        case Tok::Shr:
            r = kind == TypeKind::Int64 ? static_cast<std::int64_t>(ua >> (b & 63))
                                        : static_cast<std::int64_t>(static_cast<std::uint32_t>(ua) >> (b & 31));
            break;
        default: break;
    }
    return Normalize(kind, r);
}

double ApplyFloat(Tok op, double a, double b, Pos at) {
    double r = 0;
    switch (op) {
        case Tok::Plus: r = a + b; break;
        case Tok::Minus: r = a - b; break;
        case Tok::Star: r = a * b; break;
        case Tok::Slash:
            if (b == 0) throw CompileError{at, "Division by zero"};
            r = a / b;
            break;
        default: break;
    }
    if (!std::isfinite(r)) throw CompileError{at, "Floating point overflow"};
    return r;
}

bool Compare(Tok op, int c) {
    switch (op) {
        case Tok::Eq: return c == 0;
        case Tok::Ne: return c != 0;
        case Tok::Lt: return c < 0;
        case Tok::Le: return c <= 0;
        case Tok::Gt: return c > 0;
        default: return c >= 0;
    }
}

// a..b inside brackets.
bool IsRange(const Expr& e) { return e.k == EK::Binary && e.op == Tok::DotDot; }

bool IsRelational(Tok t) {
    return t == Tok::Eq || t == Tok::Ne || t == Tok::Lt || t == Tok::Le || t == Tok::Gt || t == Tok::Ge;
}

}  // namespace

void Checker::Mismatch(Pos at) const { throw CompileError{at, "Type mismatch"}; }

const Checker::Symbol* Checker::Find(const std::string& upper) const {
    if (function_ >= 0) {
        auto it = locals_.find(upper);
        if (it != locals_.end()) return &it->second;
    }
    auto it = globals_.find(upper);
    return it != globals_.end() ? &it->second : nullptr;
}

void Checker::CheckNotDuplicate(const std::string& name, const std::string& upper, Pos pos, bool local) const {
    auto dup = [&] { throw CompileError{pos, "Duplicate identifier '" + name + "'"}; };
    if (local) {
        if (locals_.count(upper)) dup();
        auto g = globals_.find(upper);
        if (g != globals_.end() && g->second.kind != SymKind::GlobalVar) dup();
        Bi id;
        if (FindBuiltin(upper, &id) || FindBuiltinType(upper)) dup();
        return;
    }
    auto g = globals_.find(upper);
    if (g != globals_.end() && g->second.kind != SymKind::Host) dup();
    if (FindBuiltinType(upper)) dup();
}

void Checker::DeclareConst(const std::string& name, Pos pos, ExprPtr value, Pos after) {
    std::string upper = AsciiUpper(name);
    CheckNotDuplicate(name, upper, pos, function_ >= 0);
    value = Check(std::move(value), after);
    if (value->k != EK::Const) throw CompileError{after, "Constant expression expected"};
    Symbol s{SymKind::Const};
    s.type = value->type;
    s.ival = value->ival;
    s.sval = value->sval;
    (function_ >= 0 ? locals_ : globals_)[upper] = std::move(s);
}

void Checker::DeclareEnumValue(const std::string& name, Pos pos, const Type* type, std::int64_t value) {
    std::string upper = AsciiUpper(name);
    CheckNotDuplicate(name, upper, pos, function_ >= 0);
    Symbol s{SymKind::Const, type};
    s.ival = value;
    (function_ >= 0 ? locals_ : globals_)[upper] = std::move(s);
}

std::int32_t Checker::BeginWith(const Expr& record, Pos at) {
    if (record.type->kind != TypeKind::Record) throw CompileError{at, "Class type expected"};
    RequireAssignable(record, at);
    auto slot = static_cast<std::int32_t>(slots_++);
    withs_.push_back(With{record.type, slot});
    return slot;
}

void Checker::EndWith(std::size_t count) { withs_.resize(withs_.size() - count); }

ExprPtr Checker::ConstOfType(ExprPtr e, const Type* t, Pos at) {
    e = Coerce(Check(std::move(e), at), t, at);
    if (e->k != EK::Const) throw CompileError{at, "Constant expression expected"};
    return e;
}

const Type* Checker::SetTypeOf(const Type* elem) {
    auto it = setTypes_.find(elem);
    if (it != setTypes_.end()) return it->second;
    Type t{TypeKind::Set, elem ? "set of " + elem->name : "set"};
    t.elem = elem;
    const Type* st = program_.NewType(std::move(t));
    setTypes_[elem] = st;
    return st;
}

const Type* Checker::TypeNameOf(const Expr& e) const {
    if (e.k != EK::Name) return nullptr;
    const Symbol* s = Find(e.upper);
    if (s) return s->kind == SymKind::Type ? s->type : nullptr;
    return FindBuiltinType(e.upper);
}

void Checker::DeclareVar(const std::string& name, Pos pos, const Type* type) {
    std::string upper = AsciiUpper(name);
    CheckNotDuplicate(name, upper, pos, function_ >= 0);
    if (function_ >= 0) {
        Symbol s{SymKind::LocalVar, type, static_cast<std::int32_t>(slots_)};
        if (type->IsAggregate()) program_.functions[function_].aggregateSlots.emplace_back(slots_, type);
        ++slots_;
        locals_[upper] = s;
    } else {
        Symbol s{SymKind::GlobalVar, type, static_cast<std::int32_t>(program_.globals.size())};
        program_.globals.push_back(type);
        globals_[upper] = s;
    }
}

void Checker::DeclareType(const std::string& name, Pos pos, const Type* type) {
    std::string upper = AsciiUpper(name);
    CheckNotDuplicate(name, upper, pos, function_ >= 0);
    (function_ >= 0 ? locals_ : globals_)[upper] = Symbol{SymKind::Type, type};
}

const Type* Checker::LookupType(const std::string& name, Pos pos) const {
    std::string upper = AsciiUpper(name);
    const Symbol* s = Find(upper);
    if (s && s->kind == SymKind::Type) return s->type;
    if (!s) {
        if (const Type* t = FindBuiltinType(upper)) return t;
    }
    throw CompileError{pos, "Unknown type '" + name + "'"};
}

void Checker::DeclareHost(Signature sig, HostFunction fn) {
    Symbol s{SymKind::Host, sig.result, static_cast<std::int32_t>(program_.hosts.size())};
    globals_[sig.upper] = s;
    program_.hosts.push_back(HostRoutine{std::move(sig), std::move(fn)});
}

std::uint32_t Checker::DeclareRoutine(Signature sig, Pos pos, bool forward) {
    auto it = globals_.find(sig.upper);
    if (it != globals_.end() && it->second.kind == SymKind::Function && !forward) {
        Function& f = program_.functions[it->second.index];
        if (!f.defined && f.code.empty() && f.sig.params.size() == sig.params.size()) {
            return static_cast<std::uint32_t>(it->second.index);
        }
    }
    CheckNotDuplicate(sig.name, sig.upper, pos, false);
    auto index = static_cast<std::uint32_t>(program_.functions.size());
    if (program_.functions.capacity() == program_.functions.size()) {
        program_.functions.reserve(program_.functions.size() * 2 + 32);
        program_.routines.reserve(program_.functions.size() * 2 + 32);
    }
    Routine r;
    r.Name = sig.name;
    r.ParamCount = sig.params.size();
    r.Index = index;
    if (!sig.result) r.Result = ResultKind::None;
    else {
        switch (sig.result->kind) {
            case TypeKind::Boolean: r.Result = ResultKind::Boolean; break;
            case TypeKind::String: r.Result = ResultKind::String; break;
            case TypeKind::WideString: r.Result = ResultKind::WideString; break;
            case TypeKind::Char: r.Result = ResultKind::Char; break;
            default: r.Result = sig.result->IsInteger() ? ResultKind::Integer : ResultKind::Other;
        }
    }
    program_.routineIndex[sig.upper] = static_cast<std::uint32_t>(program_.routines.size());
    program_.routines.push_back(r);
    Symbol s{SymKind::Function, sig.result, static_cast<std::int32_t>(index)};
    globals_[sig.upper] = s;
    Function f;
    f.sig = std::move(sig);
    f.pos = pos;
    program_.functions.push_back(std::move(f));
    return index;
}

std::uint32_t Checker::DeclareMain(Pos pos) {
    Function f;
    f.sig.name = "(main)";
    f.pos = pos;
    program_.functions.push_back(std::move(f));
    return static_cast<std::uint32_t>(program_.functions.size() - 1);
}

const Function* Checker::UndefinedForward() const {
    for (const Function& f : program_.functions) {
        if (!f.defined && f.sig.name != "(main)") return &f;
    }
    return nullptr;
}

void Checker::BeginBody(std::uint32_t function) {
    function_ = static_cast<std::int32_t>(function);
    locals_.clear();
    Function& f = program_.functions[function];
    f.aggregateSlots.clear();
    slots_ = 0;
    for (const Param& p : f.sig.params) {
        std::string upper = AsciiUpper(p.name);
        Symbol s{SymKind::LocalVar, p.type, static_cast<std::int32_t>(slots_++), p.byRef};
        locals_[upper] = s;
    }
    if (f.sig.result) {
        f.resultSlot = slots_;
        locals_["RESULT"] = Symbol{SymKind::LocalVar, f.sig.result, static_cast<std::int32_t>(slots_)};
        if (f.sig.result->IsAggregate()) f.aggregateSlots.emplace_back(slots_, f.sig.result);
        ++slots_;
    }
}

void Checker::EndBody() {
    withs_.clear();
    program_.functions[function_].slotCount = slots_;
    function_ = -1;
    locals_.clear();
}

ExprPtr Checker::MakeConst(Pos pos, const Type* t, std::int64_t ival, std::string sval) const {
    auto c = arena_.NewExpr(EK::Const, pos);
    c->type = t;
    c->ival = ival;
    c->sval = std::move(sval);
    return c;
}

ExprPtr Checker::FloatConst(Pos pos, double v) const {
    auto c = MakeConst(pos, BuiltinType(TypeKind::Float), 0, "");
    c->fval = v;
    return c;
}

ExprPtr Checker::Coerce(ExprPtr e, const Type* to, Pos at) {
    const Type* from = e->type;
    if (!from || from->kind == TypeKind::Void) Mismatch(at);
    if (e->k == EK::SetOf || e->k == EK::ArrayOf) return CoerceBrackets(std::move(e), to, at);
    if (from == to) return e;
    bool scalar = from->IsOrdinal() || from->kind == TypeKind::Float || from->IsString();
    bool target = to->IsOrdinal() || to->kind == TypeKind::Float || to->IsString();
    if ((to->kind == TypeKind::Variant && scalar) || (from->kind == TypeKind::Variant && target)) {
        auto c = arena_.NewExpr(EK::Conv, e->pos);
        c->type = to;
        c->a = std::move(e);
        return c;
    }
    auto conv = [&](ExprPtr inner) {
        auto c = arena_.NewExpr(EK::Conv, inner->pos);
        c->type = to;
        c->a = std::move(inner);
        return c;
    };
    if (to->IsInteger() && from->IsInteger()) {
        if (e->k == EK::Const) {
            e->ival = Normalize(to->kind, e->ival);
            e->type = to;
            return e;
        }
        if (Within(from->kind, to->kind)) return e;
        return conv(std::move(e));
    }
    switch (to->kind) {
        case TypeKind::Boolean:
            if (from->kind == TypeKind::Boolean) return e;
            break;
        case TypeKind::Float:
            if (from->IsInteger()) {
                if (e->k == EK::Const) return FloatConst(e->pos, static_cast<double>(e->ival));
                return conv(std::move(e));
            }
            break;
        case TypeKind::Set:
            if (from->kind == TypeKind::Set && SameType(from, to)) return e;
            break;
        case TypeKind::Char:
            if (from->kind == TypeKind::Char) return e;
            if (IsCharConst(*e)) return MakeConst(e->pos, to, static_cast<std::uint8_t>(e->sval[0]), "");
            break;
        case TypeKind::String:
            if (from->kind == TypeKind::Char) {
                if (e->k == EK::Const) return MakeConst(e->pos, to, 0, std::string(1, static_cast<char>(e->ival)));
                return conv(std::move(e));
            }
            if (from->kind == TypeKind::WideString) return conv(std::move(e));
            break;
        case TypeKind::WideString:
            if (from->kind == TypeKind::String || from->kind == TypeKind::Char) {
                if (e->k == EK::Const) {
                    std::string s = from->kind == TypeKind::Char ? std::string(1, static_cast<char>(e->ival)) : e->sval;
                    return MakeConst(e->pos, to, 0, std::move(s));  // converted by the emitter
                }
                return conv(std::move(e));
            }
            break;
        default:
            if (to->IsAggregate() && SameType(from, to)) return e;
            break;
    }
    Mismatch(at);
}

// Whether a value of type t may be an element of a set of elem (nullptr: the empty set's, any ordinal).
bool Checker::FitsSet(const Expr& x, const Type* elem) const {
    const Type* t = x.type;
    if (!elem) return t->IsOrdinal() || IsCharConst(x);
    switch (elem->kind) {
        case TypeKind::Enum: return t == elem;
        case TypeKind::Char: return t->kind == TypeKind::Char || IsCharConst(x);
        default: return t->IsInteger();
    }
}

ExprPtr Checker::SetElement(ExprPtr x, const Type* elem, Pos at) {
    if (!FitsSet(*x, elem)) Mismatch(at);
    if (IsCharConst(*x)) return Coerce(std::move(x), BuiltinType(TypeKind::Char), at);
    if (x->type->IsInteger()) return Coerce(std::move(x), BuiltinType(TypeKind::Int64), at);
    return x;
}

ExprPtr Checker::CoerceBrackets(ExprPtr e, const Type* to, Pos at) {
    if (to->kind == TypeKind::Set) {
        if (e->k != EK::SetOf) Mismatch(at);
        for (auto& x : e->args) {
            if (IsRange(*x)) {
                x->a = SetElement(std::move(x->a), to->elem, at);
                x->b = SetElement(std::move(x->b), to->elem, at);
            } else {
                x = SetElement(std::move(x), to->elem, at);
            }
        }
        e->type = to;
        return e;
    }
    if (to->kind == TypeKind::DynArray) {
        for (auto& x : e->args) {
            if (IsRange(*x)) Mismatch(at);
            x = Coerce(std::move(x), to->elem, at);
        }
        e->k = EK::ArrayOf;
        e->type = to;
        return e;
    }
    Mismatch(at);
}

// [a, b, c..d]: a set when every element is ordinal, else an open array of the first element's type.
ExprPtr Checker::BindBrackets(ExprPtr e, Pos after) {
    const Type* elem = nullptr;
    bool ordinal = true;
    for (auto& x : e->args) {
        if (IsRange(*x)) {
            x->a = Check(std::move(x->a), after);
            x->b = Check(std::move(x->b), after);
            if (!FitsSet(*x->a, nullptr) || !FitsSet(*x->b, nullptr)) Mismatch(after);
        } else {
            x = Check(std::move(x), after);
            if (!FitsSet(*x, nullptr)) ordinal = false;
        }
    }
    if (e->args.empty()) {
        e->k = EK::SetOf;
        e->type = SetTypeOf(nullptr);
        return e;
    }
    const Expr& first = IsRange(*e->args[0]) ? *e->args[0]->a : *e->args[0];
    if (ordinal) {
        if (first.type->kind == TypeKind::Enum) elem = first.type;
        else if (first.type->kind == TypeKind::Char || IsCharConst(first)) elem = BuiltinType(TypeKind::Char);
        else if (first.type->IsInteger()) elem = BuiltinType(TypeKind::Byte);
    }
    if (elem) {
        bool fits = true;
        for (auto& x : e->args) {
            const Expr& v = IsRange(*x) ? *x->a : *x;
            if (!FitsSet(v, elem)) fits = false;
        }
        if (fits) {
            e->k = EK::SetOf;
            return CoerceBrackets(std::move(e), SetTypeOf(elem), after);
        }
    }
    for (auto& x : e->args) {
        if (IsRange(*x)) Mismatch(after);
    }
    Type t{TypeKind::DynArray, "array of " + first.type->name};
    t.elem = first.type;
    e->k = EK::ArrayOf;
    e->type = program_.NewType(std::move(t));
    return e;
}

ExprPtr Checker::Condition(ExprPtr e, Pos at) {
    if (e->type && e->type->kind == TypeKind::Variant) e = Coerce(std::move(e), BuiltinType(TypeKind::Boolean), at);
    RequireBoolean(*e, at);
    return e;
}

void Checker::RequireBoolean(const Expr& e, Pos at) const {
    if (!e.type || e.type->kind != TypeKind::Boolean) Mismatch(at);
}

void Checker::RequireAssignable(const Expr& t, Pos at) const {
    switch (t.k) {
        case EK::Local:
        case EK::Global: return;
        case EK::ElemIndex:
        case EK::FieldOf:
        case EK::StrIndex: RequireAssignable(*t.a, at); return;
        default: throw CompileError{at, "Variable Expected"};
    }
}

void Checker::RequireCall(const Expr& e, Pos at) const {
    if (e.k != EK::CallScript && e.k != EK::CallHost && e.k != EK::CallBuiltin) {
        throw CompileError{at, "Identifier expected"};
    }
}

std::int64_t Checker::ConstOrdinal(ExprPtr e, const Type* want, Pos at) {
    e = Check(std::move(e), at);
    if (want) e = Coerce(std::move(e), want, at);
    if (e->k != EK::Const || !e->type->IsOrdinal()) throw CompileError{at, "Constant expression expected"};
    return e->ival;
}

ExprPtr Checker::Check(ExprPtr e, Pos after) {
    switch (e->k) {
        case EK::Int:
            e->k = EK::Const;
            e->type = BuiltinType(e->ival >= INT32_MIN && e->ival <= INT32_MAX ? TypeKind::Integer : TypeKind::Int64);
            return e;
        case EK::Str:
            e->k = EK::Const;
            e->type = BuiltinType(TypeKind::String);
            return e;
        case EK::Float:
            e->k = EK::Const;
            e->type = BuiltinType(TypeKind::Float);
            return e;
        case EK::Brackets: return BindBrackets(std::move(e), after);
        case EK::Name: return BindName(std::move(e), after);
        case EK::Call: return BindCall(std::move(e), after);
        case EK::Index: {
            e->a = Check(std::move(e->a), after);
            const Type* bt = e->a->type;
            e->b = Coerce(Check(std::move(e->b), after), BuiltinType(TypeKind::Int64), after);
            if (bt->IsString()) {
                e->k = EK::StrIndex;
                e->type = BuiltinType(TypeKind::Char);
            } else if (bt->IsArray()) {
                e->k = EK::ElemIndex;
                e->type = bt->elem;
            } else {
                throw CompileError{after, "Array type expected"};
            }
            return e;
        }
        case EK::Field: {
            e->a = Check(std::move(e->a), after);
            const Type* bt = e->a->type;
            if (bt->kind != TypeKind::Record) throw CompileError{e->pos, "Record type expected"};
            for (size_t i = 0; i < bt->fields.size(); ++i) {
                if (bt->fields[i].upper == e->upper) {
                    e->k = EK::FieldOf;
                    e->index = static_cast<std::int32_t>(i);
                    e->type = bt->fields[i].type;
                    return e;
                }
            }
            throw CompileError{e->pos, "Unknown identifier '" + e->sval + "'"};
        }
        case EK::Unary: return BindUnary(std::move(e), after);
        case EK::Binary: return BindBinary(std::move(e), after);
        default: return e;  // already bound
    }
}

ExprPtr Checker::BindName(ExprPtr e, Pos after) {
    // Fields of the records of enclosing with statements come first, innermost first.
    for (std::size_t w = withs_.size(); w-- > 0;) {
        const Type* rt = withs_[w].record;
        for (std::size_t i = 0; i < rt->fields.size(); ++i) {
            if (rt->fields[i].upper != e->upper) continue;
            auto ref = arena_.NewExpr(EK::Local, e->pos);
            ref->index = withs_[w].slot;
            ref->isRef = true;
            ref->type = rt;
            e->k = EK::FieldOf;
            e->a = std::move(ref);
            e->index = static_cast<std::int32_t>(i);
            e->type = rt->fields[i].type;
            return e;
        }
    }
    const Symbol* s = Find(e->upper);
    if (!s) {
        std::int32_t v;
        if (e->upper == "TRUE" || e->upper == "FALSE")
            return MakeConst(e->pos, BuiltinType(TypeKind::Boolean), e->upper == "TRUE", "");
        if (e->upper == "MAXINT") return MakeConst(e->pos, BuiltinType(TypeKind::Integer), INT32_MAX, "");
        if (FindErrorConstant(e->upper, &v) || FindVarTypeConstant(e->upper, &v)) {
            return MakeConst(e->pos, BuiltinType(TypeKind::Integer), v, "");
        }
        Bi id;
        if (FindBuiltin(e->upper, &id)) {
            e->k = EK::Call;
            return BindCall(std::move(e), after);
        }
        throw CompileError{e->pos, "Unknown identifier '" + e->sval + "'"};
    }
    switch (s->kind) {
        case SymKind::Const:
            e->k = EK::Const;
            e->type = s->type;
            e->ival = s->ival;
            e->sval = s->sval;
            return e;
        case SymKind::LocalVar:
            e->k = EK::Local;
            e->index = s->index;
            e->isRef = s->isRef;
            e->type = s->type;
            return e;
        case SymKind::GlobalVar:
            e->k = EK::Global;
            e->index = s->index;
            e->type = s->type;
            return e;
        case SymKind::Function:
        case SymKind::Host:
            e->k = EK::Call;
            return BindCall(std::move(e), after);
        case SymKind::Type: break;
    }
    throw CompileError{e->pos, "Unknown identifier '" + e->sval + "'"};
}

void Checker::BindArgs(Expr& call, const Signature& sig, Pos after) {
    if (call.args.size() != sig.params.size()) throw CompileError{after, "Invalid number of parameters"};
    call.byRef.assign(call.args.size(), false);
    for (size_t i = 0; i < call.args.size(); ++i) {
        const Param& p = sig.params[i];
        ExprPtr a = Check(std::move(call.args[i]), after);
        if (p.byRef) {
            RequireAssignable(*a, after);
            if (!SameType(a->type, p.type)) Mismatch(after);
            call.byRef[i] = true;
        } else {
            a = Coerce(std::move(a), p.type, after);
        }
        call.args[i] = std::move(a);
    }
    call.type = sig.result ? sig.result : BuiltinType(TypeKind::Void);
}

ExprPtr Checker::BindCall(ExprPtr e, Pos after) {
    const Symbol* s = Find(e->upper);
    if (s && s->kind == SymKind::Function) {
        e->k = EK::CallScript;
        e->index = s->index;
        BindArgs(*e, program_.functions[s->index].sig, after);
        return e;
    }
    if (s && s->kind == SymKind::Host) {
        e->k = EK::CallHost;
        e->index = s->index;
        BindArgs(*e, program_.hosts[s->index].sig, after);
        return e;
    }
    const Type* cast = s ? (s->kind == SymKind::Type ? s->type : nullptr) : FindBuiltinType(e->upper);
    if (cast) return BindCast(std::move(e), cast, after);
    Bi id;
    if (!s && FindBuiltin(e->upper, &id)) return BindBuiltin(std::move(e), id, after);
    if (!s) throw CompileError{e->pos, "Unknown identifier '" + e->sval + "'"};
    throw CompileError{after, "Identifier expected"};
}

// TypeName(x): an ordinal as another ordinal type (TLevel(2), Char(65), Byte(300)); otherwise the implicit
// conversions only.
ExprPtr Checker::BindCast(ExprPtr e, const Type* to, Pos after) {
    if (e->args.size() != 1) throw CompileError{after, "Invalid number of parameters"};
    ExprPtr a = Check(std::move(e->args[0]), after);
    if (IsCharConst(*a) && to->IsOrdinal()) a = Coerce(std::move(a), BuiltinType(TypeKind::Char), after);
    if (to->IsOrdinal() && a->type->IsOrdinal()) {
        if (a->k == EK::Const) return MakeConst(a->pos, to, Normalize(to->kind, a->ival), "");
        auto c = arena_.NewExpr(EK::Conv, a->pos);
        c->type = to;
        c->a = std::move(a);
        return c;
    }
    return Coerce(std::move(a), to, after);
}

ExprPtr Checker::BindUnary(ExprPtr e, Pos after) {
    e->a = Check(std::move(e->a), after);
    const Type* t = e->a->type;
    if (e->op == Tok::Not) {
        if (t->kind == TypeKind::Boolean) e->type = t;
        else if (t->IsInteger()) e->type = BuiltinType(ArithKind(t->kind, TypeKind::Integer));
        else Mismatch(after);
    } else if (t->kind == TypeKind::Float || t->kind == TypeKind::Variant) {
        e->type = t;
        if (e->op == Tok::Plus) return std::move(e->a);
        if (e->a->k == EK::Const && t->kind == TypeKind::Float) return FloatConst(e->pos, -e->a->fval);
        return e;
    } else {
        if (!t->IsInteger()) Mismatch(after);
        TypeKind k = ArithKind(t->kind, TypeKind::Integer);
        if (e->op == Tok::Minus && t->kind == TypeKind::Cardinal) k = TypeKind::Int64;
        e->type = BuiltinType(k);
        if (e->op == Tok::Plus) {
            ExprPtr inner = std::move(e->a);
            inner->type = inner->k == EK::Const ? e->type : inner->type;
            return inner;
        }
    }
    return Fold(std::move(e), after);
}

ExprPtr Checker::BindBinary(ExprPtr e, Pos after) {
    e->a = Check(std::move(e->a), after);
    e->b = Check(std::move(e->b), after);
    const Type* ta = e->a->type;
    const Type* tb = e->b->type;
    if (ta->kind == TypeKind::Void || tb->kind == TypeKind::Void) Mismatch(after);
    Tok op = e->op;
    if (op == Tok::In) return BindIn(std::move(e), after);
    if (ta->kind == TypeKind::Set || tb->kind == TypeKind::Set) return BindSetOp(std::move(e), after);
    if (ta->kind == TypeKind::Variant || tb->kind == TypeKind::Variant) {
        // Variant operators decide at run time; the other operand becomes a Variant.
        if (op == Tok::And || op == Tok::Or || op == Tok::Xor || op == Tok::Shl || op == Tok::Shr) Mismatch(after);
        const Type* tv = BuiltinType(TypeKind::Variant);
        e->a = Coerce(std::move(e->a), tv, after);
        e->b = Coerce(std::move(e->b), tv, after);
        e->type = IsRelational(op) ? BuiltinType(TypeKind::Boolean) : tv;
        return e;
    }
    const Type* tFloat = BuiltinType(TypeKind::Float);
    bool floats = ta->IsNumber() && tb->IsNumber() && (ta->kind == TypeKind::Float || tb->kind == TypeKind::Float);
    if (floats || (op == Tok::Slash && ta->IsNumber() && tb->IsNumber())) {
        // Floating point; "/" always divides as floating point, also on two integers.
        if (op != Tok::Plus && op != Tok::Minus && op != Tok::Star && op != Tok::Slash && !IsRelational(op)) Mismatch(after);
        e->a = Coerce(std::move(e->a), tFloat, after);
        e->b = Coerce(std::move(e->b), tFloat, after);
        e->type = IsRelational(op) ? BuiltinType(TypeKind::Boolean) : tFloat;
        return Fold(std::move(e), after);
    }
    if (IsRelational(op)) {
        e->type = BuiltinType(TypeKind::Boolean);
        if (ta->IsInteger() && tb->IsInteger()) return Fold(std::move(e), after);
        if (ta->kind == TypeKind::Enum && ta == tb) return Fold(std::move(e), after);
        if (ta->kind == TypeKind::Boolean && tb->kind == TypeKind::Boolean) {
            if (op != Tok::Eq && op != Tok::Ne) Mismatch(after);
            return Fold(std::move(e), after);
        }
        if (ta->kind == TypeKind::Char && IsCharConst(*e->b)) e->b = Coerce(std::move(e->b), ta, after);
        if (tb->kind == TypeKind::Char && IsCharConst(*e->a)) e->a = Coerce(std::move(e->a), tb, after);
        ta = e->a->type;
        tb = e->b->type;
        if (ta->kind == TypeKind::Char && tb->kind == TypeKind::Char) return Fold(std::move(e), after);
        if (IsStringish(ta) && IsStringish(tb)) {
            const Type* t = (ta->kind == TypeKind::WideString || tb->kind == TypeKind::WideString)
                                ? BuiltinType(TypeKind::WideString) : BuiltinType(TypeKind::String);
            e->a = Coerce(std::move(e->a), t, after);
            e->b = Coerce(std::move(e->b), t, after);
            return Fold(std::move(e), after);
        }
        Mismatch(after);
    }
    switch (op) {
        case Tok::Plus:
            if (ta->IsInteger() && tb->IsInteger()) break;
            if (IsStringish(ta) && IsStringish(tb)) {
                const Type* t = (ta->kind == TypeKind::WideString || tb->kind == TypeKind::WideString)
                                    ? BuiltinType(TypeKind::WideString) : BuiltinType(TypeKind::String);
                e->a = Coerce(std::move(e->a), t, after);
                e->b = Coerce(std::move(e->b), t, after);
                e->type = t;
                return Fold(std::move(e), after);
            }
            Mismatch(after);
        case Tok::Minus: case Tok::Star: case Tok::Div: case Tok::Mod:
            if (!ta->IsInteger() || !tb->IsInteger()) Mismatch(after);
            break;
        case Tok::And: case Tok::Or: case Tok::Xor:
            if (ta->kind == TypeKind::Boolean && tb->kind == TypeKind::Boolean) {
                e->type = ta;
                return Fold(std::move(e), after);
            }
            if (!ta->IsInteger() || !tb->IsInteger()) Mismatch(after);
            break;
        case Tok::Shl: case Tok::Shr:
            if (!ta->IsInteger() || !tb->IsInteger()) Mismatch(after);
            e->type = BuiltinType(ArithKind(ta->kind, TypeKind::Integer));
            return Fold(std::move(e), after);
        default:
            Mismatch(after);
    }
    e->type = BuiltinType(ArithKind(ta->kind, tb->kind));
    return Fold(std::move(e), after);
}

// x in S: an ordinal that fits the set's elements.
ExprPtr Checker::BindIn(ExprPtr e, Pos after) {
    e->type = BuiltinType(TypeKind::Boolean);
    if (e->b->type->kind != TypeKind::Set) Mismatch(after);
    if (e->b->k == EK::SetOf && e->b->type->elem && !FitsSet(*e->a, e->b->type->elem)) {
        // A literal takes its element type from the left side ('x' in [65, 66] stays a mismatch).
        if (!FitsSet(*e->a, nullptr)) Mismatch(after);
        const Type* elem = e->a->type->IsInteger() ? BuiltinType(TypeKind::Byte)
                           : IsCharConst(*e->a) ? BuiltinType(TypeKind::Char) : e->a->type;
        e->b = Coerce(std::move(e->b), SetTypeOf(elem), after);
    }
    e->a = SetElement(std::move(e->a), e->b->type->elem, after);
    return e;
}

// Set operators: + - * (union, difference, intersection) and = <> <= >= (equality, subset, superset).
ExprPtr Checker::BindSetOp(ExprPtr e, Pos after) {
    const Type* ta = e->a->type;
    const Type* tb = e->b->type;
    if (ta->kind != TypeKind::Set || tb->kind != TypeKind::Set) Mismatch(after);
    Tok op = e->op;
    if (op != Tok::Plus && op != Tok::Minus && op != Tok::Star && op != Tok::Eq && op != Tok::Ne && op != Tok::Le &&
        op != Tok::Ge) {
        Mismatch(after);
    }
    const Type* t = ta->elem ? ta : tb;
    if (!SameType(ta, tb)) {
        // A literal of integers meets a set of Byte or of an enumeration only through its elements.
        if (e->a->k == EK::SetOf) e->a = Coerce(std::move(e->a), tb, after);
        else if (e->b->k == EK::SetOf) e->b = Coerce(std::move(e->b), ta, after);
        else Mismatch(after);
        t = e->a->type->elem ? e->a->type : e->b->type;
    } else {
        if (e->a->k == EK::SetOf) e->a = Coerce(std::move(e->a), t, after);
        if (e->b->k == EK::SetOf) e->b = Coerce(std::move(e->b), t, after);
    }
    e->type = IsRelational(op) ? BuiltinType(TypeKind::Boolean) : t;
    return e;
}

ExprPtr Checker::Fold(ExprPtr e, Pos after) {
    if (e->k == EK::Unary) {
        if (e->a->k != EK::Const) return e;
        std::int64_t v = e->a->ival;
        if (e->type->kind == TypeKind::Boolean) return MakeConst(e->pos, e->type, !v, "");
        std::int64_t r = e->op == Tok::Not ? ~v : static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v));
        return MakeConst(e->pos, e->type, Normalize(e->type->kind, r), "");
    }
    if (e->a->k != EK::Const || e->b->k != EK::Const) return e;
    const Expr& a = *e->a;
    const Expr& b = *e->b;
    Tok op = e->op;
    if (a.type->kind == TypeKind::Float) {
        if (IsRelational(op)) {
            int c = a.fval < b.fval ? -1 : (a.fval > b.fval ? 1 : 0);
            return MakeConst(e->pos, e->type, Compare(op, c), "");
        }
        return FloatConst(e->pos, ApplyFloat(op, a.fval, b.fval, after));
    }
    if (IsRelational(op)) {
        int c;
        if (a.type->IsString()) c = a.sval.compare(b.sval);
        else c = a.ival < b.ival ? -1 : (a.ival > b.ival ? 1 : 0);
        return MakeConst(e->pos, e->type, Compare(op, c), "");
    }
    if (e->type->IsString()) return MakeConst(e->pos, e->type, 0, a.sval + b.sval);
    if (e->type->kind == TypeKind::Boolean) {
        bool r = op == Tok::And ? (a.ival && b.ival) : op == Tok::Or ? (a.ival || b.ival) : (a.ival != b.ival);
        return MakeConst(e->pos, e->type, r, "");
    }
    return MakeConst(e->pos, e->type, ApplyInt(op, e->type->kind, a.ival, b.ival, after), "");
}

}  // namespace script
