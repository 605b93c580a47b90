// The checker's typing of built-in calls: one small function per signature kind (builtins.h).
#include "core/script/checker.h"

namespace script {
namespace {

const Type* T(TypeKind k) { return BuiltinType(k); }

}  // namespace

void Checker::BuiltinArgs(Expr& e, std::size_t n, Pos after) {
    if (e.args.size() != n) ThrowCompileError(after, "Invalid number of parameters");
    for (auto& a : e.args) a = Check(std::move(a), after);
    e.byRef.assign(n, false);
}

const Type* Checker::StringArg(ExprPtr& a, Pos after) {
    if (a->type->kind == TypeKind::Variant) a = Coerce(std::move(a), T(TypeKind::String), after);
    if (!IsStringish(a->type)) Mismatch(after);
    const Type* t = T(a->type->kind == TypeKind::WideString ? TypeKind::WideString : TypeKind::String);
    a = Coerce(std::move(a), t, after);
    return t;
}

void Checker::IntegerArg(ExprPtr& a, const Type* t, Pos after) {
    if (!a->type->IsInteger() && a->type->kind != TypeKind::Variant) Mismatch(after);
    a = Coerce(std::move(a), t, after);
}

// Both strings converted to WideString when either is one; sets the wide variant.
void Checker::TwoStringArgs(Expr& e, Pos after) {
    const Type* a = StringArg(e.args[0], after);
    const Type* b = StringArg(e.args[1], after);
    const Type* t = (a->kind == TypeKind::WideString || b->kind == TypeKind::WideString) ? T(TypeKind::WideString) : T(TypeKind::String);
    e.args[0] = Coerce(std::move(e.args[0]), t, after);
    e.args[1] = Coerce(std::move(e.args[1]), t, after);
    if (t->kind == TypeKind::WideString) e.index |= kBiWide;
}

ExprPtr Checker::TypeSameString(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->type = StringArg(e->args[0], after);
    return e;
}

ExprPtr Checker::TypeWideString(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->type = T(TypeKind::WideString);
    e->args[0] = Coerce(std::move(e->args[0]), e->type, after);
    return e;
}

ExprPtr Checker::TypeCopy(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 3, after);
    e->type = StringArg(e->args[0], after);
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    IntegerArg(e->args[2], T(TypeKind::Int64), after);
    return e;
}

ExprPtr Checker::TypeTwoStrings(ExprPtr e, Bi id, Pos after) {
    BuiltinArgs(*e, 2, after);
    TwoStringArgs(*e, after);
    e->type = T(id == Bi::SameText ? TypeKind::Boolean : TypeKind::Integer);
    return e;
}

ExprPtr Checker::TypeDelete(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 3, after);
    RequireAssignable(*e->args[0], after);
    if (!e->args[0]->type->IsString()) Mismatch(after);
    if (e->args[0]->type->kind == TypeKind::WideString) e->index |= kBiWide;
    e->byRef[0] = true;
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    IntegerArg(e->args[2], T(TypeKind::Int64), after);
    e->type = T(TypeKind::Void);
    return e;
}

ExprPtr Checker::TypeInsert(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 3, after);
    RequireAssignable(*e->args[1], after);
    if (!e->args[1]->type->IsString()) Mismatch(after);
    if (e->args[1]->type->kind == TypeKind::WideString) e->index |= kBiWide;
    e->args[0] = Coerce(std::move(e->args[0]), e->args[1]->type, after);
    e->byRef[1] = true;
    IntegerArg(e->args[2], T(TypeKind::Int64), after);
    e->type = T(TypeKind::Void);
    return e;
}

ExprPtr Checker::TypeCharCount(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 2, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Char), after);
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    e->type = T(TypeKind::String);
    return e;
}

ExprPtr Checker::TypePad(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 2, after);
    e->type = StringArg(e->args[0], after);
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    return e;
}

ExprPtr Checker::TypeIntegerToText(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    IntegerArg(e->args[0], T(TypeKind::Int64), after);
    e->type = T(TypeKind::String);
    return e;
}

ExprPtr Checker::TypeIntToHex(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 2, after);
    IntegerArg(e->args[0], T(TypeKind::Int64), after);
    IntegerArg(e->args[1], T(TypeKind::Integer), after);
    e->type = T(TypeKind::String);
    return e;
}

ExprPtr Checker::TypeTextToInteger(ExprPtr e, Bi id, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::String), after);
    e->type = T(id == Bi::StrToInt ? TypeKind::Integer : TypeKind::Int64);
    return e;
}

ExprPtr Checker::TypeTextToIntegerDef(ExprPtr e, Bi id, Pos after) {
    BuiltinArgs(*e, 2, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::String), after);
    e->type = T(id == Bi::StrToIntDef ? TypeKind::Integer : TypeKind::Int64);
    IntegerArg(e->args[1], e->type, after);
    return e;
}

ExprPtr Checker::TypeChr(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    IntegerArg(e->args[0], T(TypeKind::Int64), after);
    e->type = T(TypeKind::Char);
    if (e->args[0]->k == EK::Const) return MakeConst(e->pos, e->type, static_cast<std::uint8_t>(e->args[0]->ival), "");
    return e;
}

ExprPtr Checker::TypeOrd(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    if (IsCharConst(*e->args[0])) e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Char), after);
    if (!e->args[0]->type->IsOrdinal()) Mismatch(after);
    e->type = T(e->args[0]->type->kind == TypeKind::Int64 ? TypeKind::Int64 : TypeKind::Integer);
    if (e->args[0]->k == EK::Const) return MakeConst(e->pos, e->type, e->args[0]->ival, "");
    return e;
}

// The argument's type, wrapping at its bounds (Pred of a Byte 0 is 255).
ExprPtr Checker::TypeSuccPred(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    const Type* t = e->args[0]->type;
    if (!t->IsOrdinal()) Mismatch(after);
    e->type = t;
    return e;
}

ExprPtr Checker::TypeAbs(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    const Type* t = e->args[0]->type;
    if (t->IsFloat()) {
        e->type = t;
        e->index |= kBiFloat;
        return e;
    }
    if (t->kind == TypeKind::Currency) {  // the integer body on the scaled value
        e->type = t;
        return e;
    }
    if (!t->IsInteger()) Mismatch(after);
    e->type = T(t->kind == TypeKind::Int64 ? TypeKind::Int64 : TypeKind::Integer);
    return e;
}

ExprPtr Checker::TypeFloatToText(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Float), after);
    e->type = T(TypeKind::String);
    return e;
}

ExprPtr Checker::TypeTextToFloat(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::String), after);
    e->type = T(TypeKind::Float);
    return e;
}

ExprPtr Checker::TypeFloatToInteger(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Float), after);
    e->type = T(TypeKind::Int64);
    return e;
}

ExprPtr Checker::TypeFloatFunction(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Float), after);
    e->type = T(TypeKind::Float);
    return e;
}

ExprPtr Checker::TypeVariantQuery(ExprPtr e, Bi id, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Variant), after);
    e->type = T(id == Bi::VarType ? TypeKind::Integer : TypeKind::Boolean);
    return e;
}

ExprPtr Checker::TypeIncludeExclude(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 2, after);
    RequireAssignable(*e->args[0], after);
    if (e->args[0]->type->kind != TypeKind::Set) Mismatch(after);
    // The element comes first on the stack, the set's reference last.
    std::swap(e->args[0], e->args[1]);
    e->args[0] = SetElement(std::move(e->args[0]), e->args[1]->type->elem, after);
    e->byRef[1] = true;
    e->type = T(TypeKind::Void);
    return e;
}

ExprPtr Checker::TypeOdd(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    if (!e->args[0]->type->IsInteger()) Mismatch(after);
    e->type = T(TypeKind::Boolean);
    return e;
}

ExprPtr Checker::TypeIncDec(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 1, after);
    RequireAssignable(*e->args[0], after);
    const Type* t = e->args[0]->type;
    if ((!t->IsOrdinal() || t->kind == TypeKind::Boolean) && t->kind != TypeKind::Variant) Mismatch(after);
    e->byRef[0] = true;
    e->type = T(TypeKind::Void);
    return e;
}

ExprPtr Checker::TypeLengthOf(ExprPtr e, Bi id, Pos after) {
    const Type* named = e->args.size() == 1 ? TypeNameOf(*e->args[0]) : nullptr;
    if (named) e->args[0]->type = named;  // Low(Integer), High(TDay): only the type matters
    else BuiltinArgs(*e, 1, after);
    const Type* t = e->args[0]->type;
    const Type* tInt = T(TypeKind::Integer);
    e->type = tInt;
    if (t->IsOrdinal() && (id == Bi::Low || id == Bi::High)) {
        std::int64_t lo, hi;
        OrdinalRange(t, &lo, &hi);
        return MakeConst(e->pos, t, id == Bi::Low ? lo : hi, "");
    }
    if (named && t->kind != TypeKind::StaticArray) Mismatch(after);
    if (t->kind == TypeKind::StaticArray) {
        if (id == Bi::Low) return MakeConst(e->pos, tInt, t->low, "");
        if (id == Bi::High) return MakeConst(e->pos, tInt, t->low + t->count - 1, "");
        return MakeConst(e->pos, tInt, t->count, "");
    }
    if (t->kind == TypeKind::DynArray) {
        if (id == Bi::Low) return MakeConst(e->pos, tInt, 0, "");
        e->index |= kBiArray;
    } else if (id == Bi::GetArrayLength) {
        Mismatch(after);
    } else if (IsStringish(t)) {
        if (id == Bi::Low) return MakeConst(e->pos, tInt, 1, "");
        if (StringArg(e->args[0], after)->kind == TypeKind::WideString) e->index |= kBiWide;
    } else {
        Mismatch(after);
    }
    return e;
}

ExprPtr Checker::TypeSetArrayLength(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 2, after);
    RequireAssignable(*e->args[0], after);
    if (e->args[0]->type->kind != TypeKind::DynArray) Mismatch(after);
    e->byRef[0] = true;
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    e->type = T(TypeKind::Void);
    return e;
}

ExprPtr Checker::TypeSetLength(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 2, after);
    RequireAssignable(*e->args[0], after);
    TypeKind k = e->args[0]->type->kind;
    if (k == TypeKind::DynArray) e->index |= kBiArray;
    else if (k == TypeKind::WideString) e->index |= kBiWide;
    else if (k != TypeKind::String) Mismatch(after);
    e->byRef[0] = true;
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    e->type = T(TypeKind::Void);
    return e;
}

ExprPtr Checker::TypeRaiseException(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 2, after);
    IntegerArg(e->args[0], T(TypeKind::Integer), after);
    e->args[1] = Coerce(std::move(e->args[1]), T(TypeKind::String), after);
    e->type = T(TypeKind::Void);
    return e;
}

ExprPtr Checker::TypeNoArguments(ExprPtr e, Bi id, Pos after) {
    BuiltinArgs(*e, 0, after);
    switch (id) {
        case Bi::ExceptionType: e->type = T(TypeKind::Integer); break;
        case Bi::ExceptionParam: e->type = T(TypeKind::String); break;
        case Bi::Pi: return FloatConst(e->pos, 3.14159265358979323846);
        case Bi::Null: case Bi::Unassigned: e->type = T(TypeKind::Variant); break;
        default: e->type = T(TypeKind::Void); break;
    }
    return e;
}

ExprPtr Checker::TypeExceptionToString(ExprPtr e, Bi, Pos after) {
    BuiltinArgs(*e, 2, after);
    IntegerArg(e->args[0], T(TypeKind::Integer), after);
    e->args[1] = Coerce(std::move(e->args[1]), T(TypeKind::String), after);
    e->type = T(TypeKind::String);
    return e;
}

ExprPtr Checker::BindBuiltin(ExprPtr e, Bi id, Pos after) {
    // In the order of BiSig.
    static constexpr BuiltinTyper kTypers[] = {
        &Checker::TypeSameString, &Checker::TypeWideString, &Checker::TypeCopy, &Checker::TypeTwoStrings,
        &Checker::TypeDelete, &Checker::TypeInsert, &Checker::TypeCharCount, &Checker::TypePad,
        &Checker::TypeIntegerToText, &Checker::TypeIntToHex, &Checker::TypeTextToInteger,
        &Checker::TypeTextToIntegerDef, &Checker::TypeChr, &Checker::TypeOrd, &Checker::TypeSuccPred,
        &Checker::TypeAbs, &Checker::TypeOdd, &Checker::TypeIncDec, &Checker::TypeLengthOf,
        &Checker::TypeSetArrayLength, &Checker::TypeSetLength, &Checker::TypeRaiseException,
        &Checker::TypeNoArguments, &Checker::TypeExceptionToString, &Checker::TypeFloatToText,
        &Checker::TypeTextToFloat, &Checker::TypeFloatToInteger, &Checker::TypeFloatFunction,
        &Checker::TypeIncludeExclude, &Checker::TypeVariantQuery,
    };
    static_assert(sizeof(kTypers) / sizeof(kTypers[0]) == static_cast<std::size_t>(BiSig::VariantQuery) + 1,
                  "one typing function per signature kind");
    e->index = static_cast<std::int32_t>(id);
    e = (this->*kTypers[static_cast<int>(InfoOf(id).sig)])(std::move(e), id, after);
    if (e->k != EK::Call) return e;  // folded to a constant
    if (e->type->kind == TypeKind::WideString) e->index |= kBiWide;
    e->k = EK::CallBuiltin;
    return e;
}

}  // namespace script
