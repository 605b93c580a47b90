// The checker's sets and bracket literals: [a, b, c..d] as a set or an open array, "in", and the set
// operators.
#include "core/script/checker.h"

namespace script {
namespace {

// a..b inside brackets.
bool IsRange(const Expr& e) { return e.k == EK::Binary && e.op == Tok::DotDot; }

}  // namespace

const Type* Checker::SetTypeOf(const Type* elem) {
    if (const Type* const* known = setTypes_.Find(elem)) return *known;
    Type t{TypeKind::Set};
    t.elem = elem;
    const Type* st = program_.NewType(std::move(t));
    setTypes_[elem] = st;
    return st;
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
    Type t{TypeKind::DynArray};
    t.elem = first.type;
    e->k = EK::ArrayOf;
    e->type = program_.NewType(std::move(t));
    return e;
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

}  // namespace script
