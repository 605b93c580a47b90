// The checker's typing of built-in calls: one small function per signature kind (builtins.h).
#include "core/script/checker.h"

namespace script {
namespace {

// Types the calls of built-in routines: checks the number of arguments, converts them and sets the
// result type. BindBuiltin stores the routine's id in the node's index, then calls the typing
// function named by the routine's row in SCRIPT_BUILTINS. BuiltinArgs binds the arguments and
// sizes byRef, so it has to run before an argument's type is read or a byRef entry is set; a type
// name given to BoundOrLength is the exception. Flags such as kBiWide are added to index by OR,
// which keeps the id. Some typing functions return a constant in place of the call.
const Type* T(TypeKind k) { return BuiltinType(k); }

}  // namespace

void Checker::BuiltinArgs(Expr& e, std::size_t n, Pos after) {
    if (e.args.size() != n) ThrowCompileError(after, "Invalid number of parameters");
    // Binds the arguments but leaves them in their own types; converting them is up to the caller,
    // which also sets byRef for an argument that is changed in place.
    for (auto& a : e.args) a = Check(std::move(a), after);
    e.byRef.assign(n, false);
}

const Type* Checker::StringArg(ExprPtr& a, Pos after) {
    // A Variant becomes a String here, so it never selects the wide form.
    if (a->type->kind == TypeKind::Variant) a = Coerce(std::move(a), T(TypeKind::String), after);
    if (!IsStringish(a->type)) Mismatch(after);
    // A WideString stays one and everything else becomes String. The argument is replaced in
    // place, and the returned type is the one it now has.
    const Type* t = T(a->type->kind == TypeKind::WideString ? TypeKind::WideString : TypeKind::String);
    a = Coerce(std::move(a), t, after);
    return t;
}

void Checker::IntegerArg(ExprPtr& a, const Type* t, Pos after) {
    // Other types, Float among them, are refused before Coerce is asked. The type t is what the
    // argument ends up as, for example Int64 for an Integer passed to TypeCopy.
    if (!a->type->IsInteger() && a->type->kind != TypeKind::Variant) Mismatch(after);
    a = Coerce(std::move(a), t, after);
}

// Both strings converted to WideString when either is one; sets the wide variant.
void Checker::TwoStringArgs(Expr& e, Pos after) {
    // Each side is settled by itself before the common type is known, so an argument can be
    // converted twice: a Variant beside a WideString becomes a String and then a WideString.
    const Type* a = StringArg(e.args[0], after);
    const Type* b = StringArg(e.args[1], after);
    const Type* t = (a->kind == TypeKind::WideString || b->kind == TypeKind::WideString) ? T(TypeKind::WideString) : T(TypeKind::String);
    e.args[0] = Coerce(std::move(e.args[0]), t, after);
    e.args[1] = Coerce(std::move(e.args[1]), t, after);
    if (t->kind == TypeKind::WideString) e.index |= kBiWide;
}

ExprPtr Checker::TypeSameString(ExprPtr e, const Type*, Pos after) {
    BuiltinArgs(*e, 1, after);
    // The result follows the argument and not the row: a WideString gives a WideString, and
    // BindBuiltin then sets kBiWide from that type.
    e->type = StringArg(e->args[0], after);
    return e;
}

ExprPtr Checker::TypeOneString(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->type = result;
    // Here the row's type rules both ways: the argument is converted to the type of the result.
    e->args[0] = Coerce(std::move(e->args[0]), e->type, after);
    return e;
}

ExprPtr Checker::TypeCopy(ExprPtr e, const Type*, Pos after) {
    BuiltinArgs(*e, 3, after);
    // The result has the type of the source string, so a part of a WideString stays wide.
    e->type = StringArg(e->args[0], after);
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    IntegerArg(e->args[2], T(TypeKind::Int64), after);
    return e;
}

ExprPtr Checker::TypeTwoStrings(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 2, after);
    TwoStringArgs(*e, after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeDelete(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 3, after);
    // The string is changed in place, so it must be a variable that already is a string.
    // Converting it would yield a temporary value, and the change would never reach the variable.
    RequireAssignable(*e->args[0], after);
    if (!e->args[0]->type->IsString()) Mismatch(after);
    // The result type does not show how wide the changed string is, so the flag is set here and
    // not left to BindBuiltin.
    if (e->args[0]->type->kind == TypeKind::WideString) e->index |= kBiWide;
    e->byRef[0] = true;
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    IntegerArg(e->args[2], T(TypeKind::Int64), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeInsert(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 3, after);
    RequireAssignable(*e->args[1], after);
    if (!e->args[1]->type->IsString()) Mismatch(after);
    if (e->args[1]->type->kind == TypeKind::WideString) e->index |= kBiWide;
    // The target, which is the second argument, decides the width: a String put into a WideString
    // is widened, and a WideString put into a String is narrowed.
    e->args[0] = Coerce(std::move(e->args[0]), e->args[1]->type, after);
    e->byRef[1] = true;
    IntegerArg(e->args[2], T(TypeKind::Int64), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeCharCount(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 2, after);
    // Check types a literal as String, so a one-character literal has to be converted to Char
    // here.
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Char), after);
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypePad(ExprPtr e, const Type*, Pos after) {
    BuiltinArgs(*e, 2, after);
    // As in TypeCopy, the width of the result follows the string argument and the row's result
    // type is not used.
    e->type = StringArg(e->args[0], after);
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    return e;
}

ExprPtr Checker::TypeIntegerToText(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    IntegerArg(e->args[0], T(TypeKind::Int64), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeIntToHex(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 2, after);
    IntegerArg(e->args[0], T(TypeKind::Int64), after);
    // Unlike the value before it, this argument is passed as an Integer and not as an Int64.
    IntegerArg(e->args[1], T(TypeKind::Integer), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeTextToInteger(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::String), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeTextToIntegerDef(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 2, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::String), after);
    e->type = result;
    // The second argument is converted to the type of the result, so e->type must be set first.
    IntegerArg(e->args[1], e->type, after);
    return e;
}

ExprPtr Checker::TypeChr(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    IntegerArg(e->args[0], T(TypeKind::Int64), after);
    e->type = result;
    // A constant folds to its low eight bits: Chr(321) gives 65, as 321 - 256 = 65, and Chr(-1)
    // gives 255.
    if (e->args[0]->k == EK::Const) return MakeConst(e->pos, e->type, static_cast<std::uint8_t>(e->args[0]->ival), "");
    return e;
}

ExprPtr Checker::TypeOrd(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    // A one-character literal is still a String at this point, which is not ordinal. As a Char it
    // passes the test below, so Ord('A') can fold to 65.
    if (IsCharConst(*e->args[0])) e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Char), after);
    if (!e->args[0]->type->IsOrdinal()) Mismatch(after);
    // An Int64 keeps its width so that no bits are lost; other ordinals take the row's result
    // type.
    e->type = e->args[0]->type->kind == TypeKind::Int64 ? T(TypeKind::Int64) : result;
    if (e->args[0]->k == EK::Const) return MakeConst(e->pos, e->type, e->args[0]->ival, "");
    return e;
}

// The argument's type, wrapping at its bounds (Pred of a Byte 0 is 255).
ExprPtr Checker::OrdinalStep(ExprPtr e, Pos after) {
    BuiltinArgs(*e, 1, after);
    const Type* t = e->args[0]->type;
    if (!t->IsOrdinal()) Mismatch(after);
    // Unlike Ord, the result keeps the argument's type, so Succ of an enumeration value belongs to
    // that enumeration. Nothing is folded: Succ(1) stays a call and is refused where a constant is
    // required.
    e->type = t;
    return e;
}

ExprPtr Checker::TypeSucc(ExprPtr e, const Type*, Pos after) { return OrdinalStep(std::move(e), after); }
ExprPtr Checker::TypePred(ExprPtr e, const Type*, Pos after) { return OrdinalStep(std::move(e), after); }

ExprPtr Checker::TypeAbs(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    const Type* t = e->args[0]->type;
    if (t->IsFloat()) {
        e->type = t;
        // The flag marks the floating-point form; without it the call stands for the integer form,
        // which Currency uses as well.
        e->index |= kBiFloat;
        return e;
    }
    if (t->kind == TypeKind::Currency) {  // the integer body on the scaled value
        e->type = t;
        return e;
    }
    if (!t->IsInteger()) Mismatch(after);
    // An Int64 stays an Int64, while narrower integers take the row's result type.
    e->type = t->kind == TypeKind::Int64 ? T(TypeKind::Int64) : result;
    return e;
}

ExprPtr Checker::TypeFloatToText(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Float), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeTextToFloat(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::String), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeFloatToInteger(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Float), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeFloatFunction(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    // Whatever number type Coerce accepts arrives as Float, so the argument's own type needs no
    // flag.
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Float), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeVariantQuery(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    // The query works on a Variant, so a value of another type is first converted to one, where
    // Coerce allows it.
    e->args[0] = Coerce(std::move(e->args[0]), T(TypeKind::Variant), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeIncludeExclude(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 2, after);
    RequireAssignable(*e->args[0], after);
    if (e->args[0]->type->kind != TypeKind::Set) Mismatch(after);
    // The element comes first on the stack, the set's reference last.
    std::swap(e->args[0], e->args[1]);
    // After the swap args[0] is the element and args[1] the set, so the element type and the
    // by-reference mark are taken at index 1. The checks above ran in source order, with the set
    // still first.
    e->args[0] = SetElement(std::move(e->args[0]), e->args[1]->type->elem, after);
    e->byRef[1] = true;
    e->type = result;
    return e;
}

ExprPtr Checker::TypeOdd(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    if (!e->args[0]->type->IsInteger()) Mismatch(after);
    e->type = result;
    return e;
}

ExprPtr Checker::OrdinalStepInPlace(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 1, after);
    RequireAssignable(*e->args[0], after);
    const Type* t = e->args[0]->type;
    // Boolean is the one ordinal left out, and a Variant is let in although its type is known only
    // at run time. The argument is not converted, because the step is applied to the variable
    // itself.
    if ((!t->IsOrdinal() || t->kind == TypeKind::Boolean) && t->kind != TypeKind::Variant) Mismatch(after);
    e->byRef[0] = true;
    e->type = result;
    return e;
}

ExprPtr Checker::TypeInc(ExprPtr e, const Type* result, Pos after) { return OrdinalStepInPlace(std::move(e), result, after); }
ExprPtr Checker::TypeDec(ExprPtr e, const Type* result, Pos after) { return OrdinalStepInPlace(std::move(e), result, after); }

// Low, High, Length and GetArrayLength: a constant where the type fixes it (an ordinal type, a static
// array; Low of a string or dynamic array), otherwise the body on the string or array.
ExprPtr Checker::BoundOrLength(ExprPtr e, Measure m, const Type* result, Pos after) {
    // Must come before BuiltinArgs, since Check throws on a bare type name. With any other number
    // of arguments than one this gives null, and BuiltinArgs reports the count.
    const Type* named = e->args.size() == 1 ? TypeNameOf(*e->args[0]) : nullptr;
    if (named) e->args[0]->type = named;  // Low(Integer), High(TDay): only the type matters
    else BuiltinArgs(*e, 1, after);
    const Type* t = e->args[0]->type;
    e->type = result;
    // The type alone gives the answer, so the argument is dropped and never evaluated: High of a
    // Byte variable is the constant 255, itself typed Byte.
    if (t->IsOrdinal() && (m == Measure::Low || m == Measure::High)) {
        std::int64_t lo, hi;
        OrdinalRange(t, &lo, &hi);
        return MakeConst(e->pos, t, m == Measure::Low ? lo : hi, "");
    }
    // A type name has no value to measure at run time, so beyond the ordinals only a static array
    // type can be answered.
    if (named && t->kind != TypeKind::StaticArray) Mismatch(after);
    if (t->kind == TypeKind::StaticArray) {
        // For array[3..7], low is 3 and count is 5, so Low gives 3, High gives 3 + 5 - 1 = 7 and
        // the length is 5.
        if (m == Measure::Low) return MakeConst(e->pos, result, t->low, "");
        if (m == Measure::High) return MakeConst(e->pos, result, t->low + t->count - 1, "");
        return MakeConst(e->pos, result, t->count, "");
    }
    if (t->kind == TypeKind::DynArray) {
        // A dynamic array starts at 0 whatever its length; High and the length depend on the value
        // and stay calls.
        if (m == Measure::Low) return MakeConst(e->pos, result, 0, "");
        e->index |= kBiArray;
    } else if (m == Measure::ArrayLength) {
        // GetArrayLength takes arrays only, so a string that Length would accept is refused here.
        Mismatch(after);
    } else if (IsStringish(t)) {
        // Strings are indexed from 1, so Low needs no look at the value, and an empty string gives
        // 1 too.
        if (m == Measure::Low) return MakeConst(e->pos, result, 1, "");
        if (StringArg(e->args[0], after)->kind == TypeKind::WideString) e->index |= kBiWide;
    } else {
        Mismatch(after);
    }
    return e;
}

ExprPtr Checker::TypeLengthOf(ExprPtr e, const Type* result, Pos after) {
    return BoundOrLength(std::move(e), Measure::Length, result, after);
}
ExprPtr Checker::TypeArrayLengthOf(ExprPtr e, const Type* result, Pos after) {
    return BoundOrLength(std::move(e), Measure::ArrayLength, result, after);
}
ExprPtr Checker::TypeLowOf(ExprPtr e, const Type* result, Pos after) {
    return BoundOrLength(std::move(e), Measure::Low, result, after);
}
ExprPtr Checker::TypeHighOf(ExprPtr e, const Type* result, Pos after) {
    return BoundOrLength(std::move(e), Measure::High, result, after);
}

ExprPtr Checker::TypeSetArrayLength(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 2, after);
    RequireAssignable(*e->args[0], after);
    // Only a dynamic array can be resized; a static one has its count fixed by the type.
    if (e->args[0]->type->kind != TypeKind::DynArray) Mismatch(after);
    e->byRef[0] = true;
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeSetLength(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 2, after);
    RequireAssignable(*e->args[0], after);
    TypeKind k = e->args[0]->type->kind;
    // The flag tells the forms apart, as the result type cannot: kBiArray for a dynamic array,
    // kBiWide for a WideString and none for a String. The variable is resized in place, so its
    // type must match without conversion.
    if (k == TypeKind::DynArray) e->index |= kBiArray;
    else if (k == TypeKind::WideString) e->index |= kBiWide;
    else if (k != TypeKind::String) Mismatch(after);
    e->byRef[0] = true;
    IntegerArg(e->args[1], T(TypeKind::Int64), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeRaiseException(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 2, after);
    // The error kind is a plain Integer, which is also the type BindName gives to the error
    // constants.
    IntegerArg(e->args[0], T(TypeKind::Integer), after);
    e->args[1] = Coerce(std::move(e->args[1]), T(TypeKind::String), after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypeNoArguments(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 0, after);
    e->type = result;
    return e;
}

ExprPtr Checker::TypePi(ExprPtr e, const Type*, Pos after) {
    BuiltinArgs(*e, 0, after);
    // Folded at once, so Pi can be used in constant expressions and leaves no call behind; an
    // argument is still refused by the count above.
    return FloatConst(e->pos, 3.14159265358979323846);
}

ExprPtr Checker::TypeExceptionToString(ExprPtr e, const Type* result, Pos after) {
    BuiltinArgs(*e, 2, after);
    IntegerArg(e->args[0], T(TypeKind::Integer), after);
    e->args[1] = Coerce(std::move(e->args[1]), T(TypeKind::String), after);
    e->type = result;
    return e;
}

ExprPtr Checker::BindBuiltin(ExprPtr e, Bi id, Pos after) {
    // Has to happen before the typing function runs, since that adds its flags to this value and a
    // later assignment would wipe them out.
    e->index = static_cast<std::int32_t>(id);
    // Made from the rows: each row's kind names its typing function and its result a TypeKind. The
    // switch only picks the two, which the compiler turns into tables, and one call follows: a call in
    // each case made the code of the move and the cleanup of the expression once per row.
    using Typing = ExprPtr (Checker::*)(ExprPtr, const Type*, Pos);
    Typing typing = nullptr;
    TypeKind resultKind = TypeKind::Void;
    switch (id) {
#define SCRIPT_BI_TYPE(name, sig, result, body) \
    case Bi::name:                              \
        typing = &Checker::Type##sig;           \
        resultKind = TypeKind::result;          \
        break;
        SCRIPT_BUILTINS(SCRIPT_BI_TYPE)
#undef SCRIPT_BI_TYPE
    }
    // Each typing function gets the row's result type, but those whose result depends on the
    // argument, such as TypeCopy, ignore it.
    e = (this->*typing)(std::move(e), T(resultKind), after);
    // The test relies on typing functions leaving the node's kind at Call unless they return a new
    // constant, so one that changed it would skip the two steps below.
    if (e->k != EK::Call) return e;  // folded to a constant
    // Covers the routines that return a WideString. Those that change or measure one set the flag
    // themselves, because their result type does not show it.
    if (e->type->kind == TypeKind::WideString) e->index |= kBiWide;
    e->k = EK::CallBuiltin;
    return e;
}

}  // namespace script
