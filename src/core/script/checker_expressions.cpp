// The checker's expressions: implicit conversions (Coerce), casts, unary and binary operators on
// integers, Floats, strings and Variants, and the folding of constant expressions.
#include <cmath>

#include "core/script/checker.h"
#include "core/script/currency.h"

namespace script {
namespace {

// Gives each expression its type and, where the operands are constants, its value. The Bind
// functions check their operands first, bring them to a common type through Coerce, set the node's
// type and pass it to Fold. Coerce rewrites a constant in place or as a new constant, and
// otherwise wraps the expression in a Conv node or returns it unchanged. Fold relies on that
// order: it picks the arithmetic from the left operand's type and the node's own type, so both
// must be settled before it runs. Type errors end in Mismatch, and arithmetic errors in
// ThrowCompileError.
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

// Result kind of integer arithmetic on two operands.
TypeKind ArithKind(TypeKind a, TypeKind b) {
    if (a == TypeKind::Int64 || b == TypeKind::Int64) return TypeKind::Int64;
    // Two Cardinals stay Cardinal, so this test must come before the next one, which sends a
    // Cardinal mixed with a smaller or signed kind to Int64, where both ranges fit.
    if (a == TypeKind::Cardinal && b == TypeKind::Cardinal) return TypeKind::Cardinal;
    if (a == TypeKind::Cardinal || b == TypeKind::Cardinal) return TypeKind::Int64;
    // Small kinds compute as Integer: a Byte 200 plus a Byte 100 is 300, not 44.
    return TypeKind::Integer;
}

// Works on 64 bits and lets Normalize reduce the result to the kind at the end. Sums, differences
// and products go through unsigned values because signed overflow is undefined in C++, while
// unsigned arithmetic wraps.
std::int64_t ApplyInt(Tok op, TypeKind kind, std::int64_t a, std::int64_t b, Pos at) {
    std::uint64_t ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
    std::int64_t r = 0;
    switch (op) {
        case Tok::Plus: r = static_cast<std::int64_t>(ua + ub); break;
        case Tok::Minus: r = static_cast<std::int64_t>(ua - ub); break;
        case Tok::Star: r = static_cast<std::int64_t>(ua * ub); break;
        case Tok::Div:
        case Tok::Mod:
            if (b == 0) ThrowCompileError(at, "Division by zero");
            // The lowest Int64 divided by -1 overflows a signed division, so -1 is handled by a
            // wrapping negation, with remainder 0. Other divisors truncate toward zero: -7 div 2
            // is -3 and -7 mod 2 is -1.
            if (b == -1) r = op == Tok::Div ? static_cast<std::int64_t>(0 - ua) : 0;
            else r = op == Tok::Div ? a / b : a % b;
            break;
        case Tok::And: r = a & b; break;
        case Tok::Or: r = a | b; break;
        case Tok::Xor: r = a ^ b; break;
        case Tok::Shl:
            // The count is masked because C++ leaves a shift by the full width or more undefined.
            // An Integer 1 shl 33 shifts by 33 and 31 = 1 and gives 2.
            r = kind == TypeKind::Int64 ? static_cast<std::int64_t>(ua << (b & 63))
                                        : static_cast<std::int64_t>(static_cast<std::uint32_t>(ua) << (b & 31));
            break;
        case Tok::Shr:
            // A logical shift, filling with zeros. The cast to 32 bits first drops the sign bits
            // of the 64-bit copy: an Integer -1 shr 28 is 15.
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
            // Tested before dividing, so that a zero divisor gets its own message instead of the
            // overflow one below.
            if (b == 0) ThrowCompileError(at, "Division by zero");
            r = a / b;
            break;
        default: break;
    }
    // Keeps infinities and NaN out of folded constants: 1e308 * 10 is an error here.
    if (!std::isfinite(r)) ThrowCompileError(at, "Floating point overflow");
    return r;
}

// Both operands are Currency values in their integer form, as constants hold them in ival. The
// helpers report failure through their result, which becomes a compile error.
std::int64_t ApplyCurrency(Tok op, std::int64_t a, std::int64_t b, Pos at) {
    std::int64_t r = 0;
    bool ok = true;
    switch (op) {
        case Tok::Plus: ok = CurrencyAdd(a, b, &r); break;
        case Tok::Minus: ok = CurrencySub(a, b, &r); break;
        case Tok::Star: ok = CurrencyMul(a, b, &r); break;
        case Tok::Slash:
            if (b == 0) ThrowCompileError(at, "Division by zero");
            ok = CurrencyDiv(a, b, &r);
            break;
        default: break;
    }
    if (!ok) ThrowCompileError(at, "Floating point overflow");
    return r;
}

// The kind of a shift's result, whose width also takes the count modulo 32 or 64: the left operand's
// own for Cardinal and Int64, Integer for the other integers (a Byte or Word shifts as an Integer, so
// `B shl 8` keeps its bits).
TypeKind ShiftKind(TypeKind left) {
    return left == TypeKind::Int64 || left == TypeKind::Cardinal ? left : TypeKind::Integer;
}

// The type in which two numbers meet when either is not an integer: a Double or Single with anything
// but a Single computes in Double (so a Currency meeting a Double or Single loses none of their
// digits), two Singles or a Single and an integer in Single, a Currency with an integer in Currency.
// Comparisons never use Single.
// Two integers divided by "/" meet in Double.
const Type* RealMeeting(const Type* a, const Type* b, bool relation) {
    bool currency = a->kind == TypeKind::Currency || b->kind == TypeKind::Currency;
    // Covers two Currencies as well as a Currency with an integer, and applies to comparisons too.
    if (currency && !a->IsFloat() && !b->IsFloat()) return BuiltinType(TypeKind::Currency);
    // One Single is enough, provided that no Currency or Float takes part. Two integers fail this
    // test and so end up in Float.
    bool single = !currency && (a->kind == TypeKind::Single || b->kind == TypeKind::Single) &&
                  a->kind != TypeKind::Float && b->kind != TypeKind::Float;
    return BuiltinType(single && !relation ? TypeKind::Single : TypeKind::Float);
}

}  // namespace

// The value goes into fval and ival stays 0, so code that reads a constant must look at its type
// first. A null type means Float.
ExprPtr Checker::FloatConst(Pos pos, double v, const Type* t) const {
    auto c = MakeConst(pos, t ? t : BuiltinType(TypeKind::Float), 0, "");
    c->fval = v;
    return c;
}

// Expects a number and a real target, which Coerce has checked. A constant is converted at once,
// so a value out of range is a compile error; anything else gets a Conv node.
ExprPtr Checker::CoerceReal(ExprPtr e, const Type* to, Pos at) {
    const Type* from = e->type;
    if (e->k != EK::Const) {
        auto c = arena_.NewExpr(EK::Conv, e->pos);
        c->type = to;
        c->a = std::move(e);
        return c;
    }
    if (to->kind == TypeKind::Currency) {
        // Starts as the source's ival, so a Currency source passes through unchanged.
        std::int64_t c = e->ival;
        bool ok = from->kind == TypeKind::Currency || (from->IsInteger() ? CurrencyFromInt(e->ival, &c)
                                                                          : CurrencyFromDouble(e->fval, &c));
        if (!ok) ThrowCompileError(at, "Floating point overflow");
        return MakeConst(e->pos, to, c, "");
    }
    // An integer beyond 2^53 may lose its last digits here: 9007199254740993 becomes
    // 9007199254740992. A Currency must go through its own conversion, since its ival is not the
    // plain number.
    double v = from->IsInteger() ? static_cast<double>(e->ival)
               : from->kind == TypeKind::Currency ? CurrencyToDouble(e->ival) : e->fval;
    // Rounds the constant itself, so that fval holds just what a Single can hold.
    if (to->kind == TypeKind::Single && !RoundToSingle(v, &v)) ThrowCompileError(at, "Floating point overflow");
    return FloatConst(e->pos, v, to);
}

ExprPtr Checker::Coerce(ExprPtr e, const Type* to, Pos at) {
    const Type* from = e->type;
    if (!from || from->kind == TypeKind::Void) Mismatch(at);
    // Must precede the same-type shortcut: a literal still needs its elements converted one by
    // one, and a set literal may have to become an array.
    if (e->k == EK::SetOf || e->k == EK::ArrayOf) return CoerceBrackets(std::move(e), to, at);
    if (from == to) return e;
    bool scalar = from->IsOrdinal() || from->IsReal() || from->IsString();
    bool target = to->IsOrdinal() || to->IsReal() || to->IsString();
    // Constants get a Conv node here too; nothing is folded into or out of a Variant.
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
            // A constant is reduced to the target's width without an error: 300 as a Byte becomes
            // 44.
            e->ival = Normalize(to->kind, e->ival);
            e->type = to;
            return e;
        }
        // A widening needs no node, and the expression keeps its own narrower type. Callers can't
        // assume that the result's type is the one asked for: a Byte variable coerced to Integer
        // is still typed Byte.
        if (Within(from->kind, to->kind)) return e;
        return conv(std::move(e));
    }
    if (to->IsReal() && from->IsNumber()) return CoerceReal(std::move(e), to, at);
    switch (to->kind) {
        case TypeKind::Boolean:
            if (from->kind == TypeKind::Boolean) return e;
            break;
        case TypeKind::Set:
            if (from->kind == TypeKind::Set && SameType(from, to)) return e;
            break;
        case TypeKind::Char:
            if (from->kind == TypeKind::Char) return e;
            // The cast to an unsigned byte keeps characters above 127 positive: byte E9 becomes
            // 233, not -23.
            if (IsCharConst(*e)) return MakeConst(e->pos, to, static_cast<std::uint8_t>(e->sval[0]), "");
            break;
        case TypeKind::String:
            if (from->kind == TypeKind::Char) {
                if (e->k == EK::Const) return MakeConst(e->pos, to, 0, std::string(1, static_cast<char>(e->ival)));
                return conv(std::move(e));
            }
            // Applies to constants as well, so a WideString constant turned into a String is no
            // longer a constant for Fold.
            if (from->kind == TypeKind::WideString) return conv(std::move(e));
            break;
        case TypeKind::WideString:
            if (from->kind == TypeKind::String || from->kind == TypeKind::Char) {
                // Only the type changes; sval keeps the narrow bytes, which lets Fold join and
                // compare wide constants like narrow ones.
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
    // Each case that breaks out of the switch arrives here. No value is returned after it, so the
    // function relies on Mismatch not returning.
    Mismatch(at);
}

// TypeName(x): an ordinal as another ordinal type (TLevel(2), Char(65), Byte(300)); otherwise the implicit
// conversions only.
ExprPtr Checker::BindCast(ExprPtr e, const Type* to, Pos after) {
    if (e->args.size() != 1) ThrowCompileError(after, "Invalid number of parameters");
    ExprPtr a = Check(std::move(e->args[0]), after);
    // A one-character literal is a string until now; making it a Char gives it an ordinal value,
    // so Byte('A') folds to 65.
    if (IsCharConst(*a) && to->IsOrdinal()) a = Coerce(std::move(a), BuiltinType(TypeKind::Char), after);
    if (to->IsOrdinal() && a->type->IsOrdinal()) {
        // The result stays a constant and can be folded further.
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
        // On an integer the result has the operand's type: not of a Cardinal 0 is 4294967295, of a Byte
        // 0 is 255.
        if (t->kind == TypeKind::Boolean || t->IsInteger()) e->type = t;
        else if (t->kind == TypeKind::Variant) {
            // The operator on a Variant is left to run time, so Fold is skipped.
            e->type = t;
            return e;
        } else Mismatch(after);
    } else if (t->IsFloat() || t->kind == TypeKind::Variant) {
        e->type = t;
        if (e->op == Tok::Plus) return std::move(e->a);
        // Negated here because Fold's unary branch reads ival, which is 0 in a Float constant.
        // Zero is special-cased so that -0.0 folds to plain 0.0.
        if (e->a->k == EK::Const && t->IsFloat()) return FloatConst(e->pos, e->a->fval == 0 ? 0.0 : -e->a->fval, t);
        return e;
    } else if (t->kind == TypeKind::Currency) {
        e->type = t;
        if (e->op == Tok::Plus) return std::move(e->a);
    } else {
        if (!t->IsInteger()) Mismatch(after);
        // Negation needs room for the sign: a Byte computes as Integer and a Cardinal as Int64, so
        // minus 4000000000 stays exact.
        TypeKind k = ArithKind(t->kind, TypeKind::Integer);
        if (e->op == Tok::Minus && t->kind == TypeKind::Cardinal) k = TypeKind::Int64;
        e->type = BuiltinType(k);
        if (e->op == Tok::Plus) {
            ExprPtr inner = std::move(e->a);
            // The plus node is dropped. A constant takes the promoted type, while any other
            // operand keeps the type it was bound with.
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
    // "in" and the set operators go first, since a set beside a Variant would otherwise reach the
    // Variant branch, whose coercion is meant for scalars.
    if (op == Tok::In) return BindIn(std::move(e), after);
    if (ta->kind == TypeKind::Set || tb->kind == TypeKind::Set) return BindSetOp(std::move(e), after);
    if (ta->kind == TypeKind::Variant || tb->kind == TypeKind::Variant) {
        // Variant operators decide at run time; the other operand becomes a Variant.
        const Type* tv = BuiltinType(TypeKind::Variant);
        e->a = Coerce(std::move(e->a), tv, after);
        e->b = Coerce(std::move(e->b), tv, after);
        e->type = IsRelational(op) ? BuiltinType(TypeKind::Boolean) : tv;
        return e;
    }
    bool reals = ta->IsNumber() && tb->IsNumber() && (ta->IsReal() || tb->IsReal());
    if (reals || (op == Tok::Slash && ta->IsNumber() && tb->IsNumber())) {
        // "/" always divides as Double at least, also on two integers.
        if (op != Tok::Plus && op != Tok::Minus && op != Tok::Star && op != Tok::Slash && !IsRelational(op)) Mismatch(after);
        // For 7 / 2 both sides become Float and the result is 3.5. In a comparison this type is
        // only the operands'; the node itself is Boolean.
        const Type* t = RealMeeting(ta, tb, IsRelational(op));
        e->a = Coerce(std::move(e->a), t, after);
        e->b = Coerce(std::move(e->b), t, after);
        e->type = IsRelational(op) ? BuiltinType(TypeKind::Boolean) : t;
        return Fold(std::move(e), after);
    }
    if (IsRelational(op)) {
        e->type = BuiltinType(TypeKind::Boolean);
        // No coercion is needed: Fold compares the 64-bit values, so a Cardinal 4294967295 is
        // greater than an Integer -1.
        if (ta->IsInteger() && tb->IsInteger()) return Fold(std::move(e), after);
        // Enumerations match by identity: two separate ones never compare, even with equal
        // ordinals.
        if (ta->kind == TypeKind::Enum && ta == tb) return Fold(std::move(e), after);
        if (ta->kind == TypeKind::Boolean && tb->kind == TypeKind::Boolean) {
            if (op != Tok::Eq && op != Tok::Ne) Mismatch(after);
            return Fold(std::move(e), after);
        }
        // A one-character literal beside a Char becomes a Char, so the two compare by ordinal and
        // not as strings. The types are read again below because either side may have changed.
        if (ta->kind == TypeKind::Char && IsCharConst(*e->b)) e->b = Coerce(std::move(e->b), ta, after);
        if (tb->kind == TypeKind::Char && IsCharConst(*e->a)) e->a = Coerce(std::move(e->a), tb, after);
        ta = e->a->type;
        tb = e->b->type;
        if (ta->kind == TypeKind::Char && tb->kind == TypeKind::Char) return Fold(std::move(e), after);
        if (IsStringish(ta) && IsStringish(tb)) {
            // One WideString operand is enough to make the comparison wide.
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
            // Leaves the switch for the integer result type at the end.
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
            // Two Booleans give a Boolean, two integers a bitwise result; a mix of the two is a
            // mismatch.
            if (ta->kind == TypeKind::Boolean && tb->kind == TypeKind::Boolean) {
                e->type = ta;
                return Fold(std::move(e), after);
            }
            if (!ta->IsInteger() || !tb->IsInteger()) Mismatch(after);
            break;
        case Tok::Shl: case Tok::Shr:
            if (!ta->IsInteger() || !tb->IsInteger()) Mismatch(after);
            // Only the left operand sets the width: an Int64 count doesn't widen an Integer shift.
            e->type = BuiltinType(ShiftKind(ta->kind));
            return Fold(std::move(e), after);
        default:
            Mismatch(after);
    }
    // The operands keep their own kinds; the node's type alone says in which width to compute.
    e->type = BuiltinType(ArithKind(ta->kind, tb->kind));
    return Fold(std::move(e), after);
}

// Returns the node unchanged unless its operands are all constants. Otherwise a new constant of
// the node's type, at the node's position, takes its place.
ExprPtr Checker::Fold(ExprPtr e, Pos after) {
    if (e->k == EK::Unary) {
        if (e->a->k != EK::Const) return e;
        std::int64_t v = e->a->ival;
        if (e->type->kind == TypeKind::Boolean) return MakeConst(e->pos, e->type, !v, "");
        // Subtracting from an unsigned 0 avoids signed overflow on the lowest Int64. A Currency is
        // negated here too, through its integer form.
        std::int64_t r = e->op == Tok::Not ? ~v : static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v));
        return MakeConst(e->pos, e->type, Normalize(e->type->kind, r), "");
    }
    if (e->a->k != EK::Const || e->b->k != EK::Const) return e;
    const Expr& a = *e->a;
    const Expr& b = *e->b;
    Tok op = e->op;
    // The operand's type is tested, not the node's, because a comparison's node is Boolean. The
    // left side speaks for both, since BindBinary has coerced them to one type.
    if (a.type->IsFloat()) {
        if (IsRelational(op)) {
            int c = a.fval < b.fval ? -1 : (a.fval > b.fval ? 1 : 0);
            return MakeConst(e->pos, e->type, RelationHolds(op, c), "");
        }
        double r = ApplyFloat(op, a.fval, b.fval, after);
        // Single arithmetic is done in double and rounded once at the end, so a result may be
        // finite above and still overflow here.
        if (e->type->kind == TypeKind::Single && !RoundToSingle(r, &r)) ThrowCompileError(after, "Floating point overflow");
        return FloatConst(e->pos, r, e->type);
    }
    if (a.type->kind == TypeKind::Currency && !IsRelational(op)) {
        return MakeConst(e->pos, e->type, ApplyCurrency(op, a.ival, b.ival, after), "");
    }
    if (IsRelational(op)) {
        int c;
        // Strings compare byte by byte, with bytes taken as unsigned. Integers, Chars, Booleans,
        // enumerations and Currencies all compare by ival.
        if (a.type->IsString()) c = a.sval.compare(b.sval);
        else c = a.ival < b.ival ? -1 : (a.ival > b.ival ? 1 : 0);
        return MakeConst(e->pos, e->type, RelationHolds(op, c), "");
    }
    if (e->type->IsString()) return MakeConst(e->pos, e->type, 0, a.sval + b.sval);
    if (e->type->kind == TypeKind::Boolean) {
        // The last alternative is xor, the one other operator that BindBinary lets through with a
        // Boolean result at this point.
        bool r = op == Tok::And ? (a.ival && b.ival) : op == Tok::Or ? (a.ival || b.ival) : (a.ival != b.ival);
        return MakeConst(e->pos, e->type, r, "");
    }
    // What remains is integer arithmetic and shifts, computed in the kind that BindBinary chose.
    return MakeConst(e->pos, e->type, ApplyInt(op, e->type->kind, a.ival, b.ival, after), "");
}

}  // namespace script
