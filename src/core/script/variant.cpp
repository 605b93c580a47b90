/*
 * Implements the interpreter's Variant values: it wraps typed slots into counted Variant objects,
 * converts them back, and evaluates operators on them. VariantBinary settles Null, Unassigned and
 * text operands first, hands logical operators and shifts to BitwiseBinary, and brings what
 * remains through NumberOf to either integer or double arithmetic. Operators leave their operands
 * alone and build a new object for a Variant result, which matters because several slots may share
 * one object. NewVar charges the memory account and DeleteVariant refunds the same amount.
 * Conversions that cannot be done end in CannotConvert, which does not return.
 */
#include "core/script/variant.h"

#include <cmath>
#include <string_view>

#include "core/script/builtin_bodies.h"
#include "core/script/currency.h"

namespace script {
namespace {

struct VarTypeName {
    std::string_view upper;
    std::int32_t value;
};

// Names are stored in upper case because FindVarTypeConstant compares them exactly.
constexpr VarTypeName kVarTypes[] = {
    {"VAREMPTY", 0}, {"VARNULL", 1}, {"VARSMALLINT", 2}, {"VARINTEGER", 3}, {"VARSINGLE", 4},
    {"VARDOUBLE", 5}, {"VARCURRENCY", 6}, {"VARDATE", 7}, {"VAROLESTR", 8}, {"VARBOOLEAN", 11},
    {"VARVARIANT", 12}, {"VARSHORTINT", 16}, {"VARBYTE", 17}, {"VARWORD", 18}, {"VARLONGWORD", 19},
    {"VARINT64", 20}, {"VARSTRING", 256},
};

const char* VarTypeText(std::int32_t vt) {
    switch (vt) {
        case kVarEmpty: return "Empty";
        case kVarNull: return "Null";
        case kVarInteger: return "Integer";
        case kVarDouble: return "Double";
        case kVarSingle: return "Single";
        case kVarCurrency: return "Currency";
        case kVarOleStr: return "OleStr";
        case kVarBoolean: return "Boolean";
        case kVarLongWord: return "LongWord";
        case kVarInt64: return "Int64";
        // Takes kVarString and also any type that has no case above.
        default: return "String";
    }
}

const char* TypeText(TypeKind k) {
    switch (k) {
        case TypeKind::Boolean: return "Boolean";
        case TypeKind::Float: return "Double";
        case TypeKind::Single: return "Single";
        case TypeKind::Currency: return "Currency";
        case TypeKind::String: case TypeKind::Char: return "String";
        case TypeKind::WideString: return "OleStr";
        case TypeKind::Int64: return "Int64";
        default: return "Integer";
    }
}

// Being noreturn, it lets cases in NumberOf and TextOf end with this call and no return. A Null
// asked for as an Integer reads "Could not convert variant of type (Null) into type (Integer)".
[[noreturn]] void CannotConvert(std::int32_t vt, TypeKind to) {
    Fault(ErrorCode::CustomError,
          std::string("Could not convert variant of type (") + VarTypeText(vt) + ") into type (" + TypeText(to) + ")");
}

// An integer result: an Int64 when `int64` (an operand was one), else the narrowest of Integer and
// Int64 that holds it.
VarObj* NewInteger(std::int64_t v, bool int64 = false) {
    // 2147483647 becomes an Integer and 2147483648 an Int64; with `int64` set even 5 stays an
    // Int64.
    auto* r = NewVar(!int64 && v >= INT32_MIN && v <= INT32_MAX ? kVarInteger : kVarInt64);
    r->i = v;
    return r;
}

bool IsText(std::int32_t vt) { return vt == kVarString || vt == kVarOleStr; }

// A number of the variant: integer (Booleans and Unassigned included) or double; text is parsed.
struct Number {
    // Tells which of the two values below counts; the other is not to be read.
    bool isFloat = false;
    std::int64_t i = 0;
    double d = 0;
};

// `textAsDouble`: text is read as a Double even when it holds an integer, as arithmetic reads it.
Number NumberOf(const Slot& v, TypeKind want, bool textAsDouble = false) {
    Number n;
    if (!v.o) return n;
    const auto* o = static_cast<const VarObj*>(v.o);
    switch (o->vt) {
        // True counts as -1, all bits set, so True + 1 gives 0 and True and 6 gives 6.
        case kVarBoolean: n.i = o->i ? -1 : 0; return n;
        case kVarDouble: case kVarSingle: n.isFloat = true; n.d = o->d; return n;
        // Currency turns into a double here, so arithmetic on two Currency operands yields a
        // Double Variant.
        case kVarCurrency: n.isFloat = true; n.d = CurrencyToDouble(o->i); return n;
        case kVarString: case kVarOleStr: {
            // Trying the integer form first keeps digits that a double would drop:
            // 9007199254740993 has no exact double.
            if (!textAsDouble && ParseIntText(o->s, &n.i)) return n;
            if (ParseFloat(o->s, &n.d)) {
                n.isFloat = true;
                return n;
            }
            CannotConvert(o->vt, want);
        }
        case kVarNull: CannotConvert(o->vt, want);
        default: n.i = o->i; return n;
    }
}

double AsDouble(const Number& n) { return n.isFloat ? n.d : static_cast<double>(n.i); }

// A number as an integer, for div, mod, the logical operators and the shifts: a float is rounded half
// to even, as a conversion to an integer type rounds it.
std::int64_t IntegerOf(const Number& n) {
    if (!n.isFloat) return n.i;
    double d = std::nearbyint(n.d);
    // Written as a negated range test so that NaN fails it too. The upper bound is excluded
    // because 2^63 does not fit in an int64, and casting a value out of range is undefined.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) Fault(ErrorCode::CustomError, "Invalid variant operation");
    return static_cast<std::int64_t>(d);
}

// The Boolean a Variant holds for the logical operators: a Boolean, or the text True or False (in any
// case). False when it holds none.
bool LogicalOf(const Slot& v, bool* out) {
    // Writes *out only when it returns true. Numbers do not qualify, so True and 1 is worked out
    // bitwise as -1 & 1 and gives the Integer 1.
    std::int32_t vt = VarTypeOf(v);
    if (vt == kVarBoolean) {
        *out = static_cast<const VarObj*>(v.o)->i != 0;
        return true;
    }
    if (!IsText(vt)) return false;
    std::string s = AsciiUpper(static_cast<const VarObj*>(v.o)->s);
    if (s != "TRUE" && s != "FALSE") return false;
    *out = s == "TRUE";
    return true;
}

// and, or, xor, shl, shr: Booleans (or True/False texts, an Unassigned side being False) combine
// logically into a Boolean, anything else as integers (True is -1, a float is rounded) bitwise. A shift
// works on the left operand's width: 64 bits for an Int64, else 32 (unsigned for a LongWord), the count
// taken modulo the width.
Slot BitwiseBinary(Tok op, const Slot& a, const Slot& b) {
    Slot r;
    std::int32_t ta = VarTypeOf(a), tb = VarTypeOf(b);
    bool p = false, q = false;
    // An Unassigned side skips LogicalOf and keeps its initial false, so Unassigned or True gives
    // True. Two Unassigned sides are excluded and fall through to the integer path, where both
    // read as 0 and the result is an Integer.
    bool logical = op != Tok::Shl && op != Tok::Shr && (ta != kVarEmpty || tb != kVarEmpty) &&
                   (ta == kVarEmpty || LogicalOf(a, &p)) && (tb == kVarEmpty || LogicalOf(b, &q));
    if (logical) {
        auto* o = NewVar(kVarBoolean);
        o->i = op == Tok::And ? (p && q) : op == Tok::Or ? (p || q) : (p != q);
        r.o = o;
        return r;
    }
    std::int64_t x = IntegerOf(NumberOf(a, TypeKind::Integer)), y = IntegerOf(NumberOf(b, TypeKind::Integer));
    auto ux = static_cast<std::uint64_t>(x);
    if (op == Tok::Shl || op == Tok::Shr) {
        if (ta == kVarInt64) {
            // The shift runs on the unsigned value, so shr fills with zeros: an Int64 of -1 shr 1
            // gives 9223372036854775807. The mask turns a count of 65 into 1 and keeps the C++
            // shift defined.
            r.o = NewInteger(static_cast<std::int64_t>(op == Tok::Shl ? ux << (y & 63) : ux >> (y & 63)), true);
            return r;
        }
        auto u = static_cast<std::uint32_t>(ux);
        // Only the low 32 bits take part: 1 shl 33 gives 2, and an Integer of -1 shr 28 gives 15.
        std::uint32_t v = op == Tok::Shl ? u << (y & 31) : u >> (y & 31);
        if (ta == kVarLongWord) {
            auto* o = NewVar(kVarLongWord);
            o->i = v;
            r.o = o;
        } else {
            // Reading the 32 bits as signed makes 1 shl 31 give -2147483648 here, where a LongWord
            // left operand gives 2147483648.
            r.o = NewInteger(static_cast<std::int32_t>(v));
        }
        return r;
    }
    std::int64_t v = op == Tok::And ? (x & y) : op == Tok::Or ? (x | y) : (x ^ y);
    // Both sides were widened to 64 bits, so a LongWord of 4294967295 and -1 keeps its value and
    // comes out as an Int64, being too large for an Integer.
    r.o = NewInteger(v, ta == kVarInt64 || tb == kVarInt64);
    return r;
}

std::string TextOf(const Slot& v) {
    // Unassigned reads as empty text, which NewStr in turn stores as a null slot.
    if (!v.o) return std::string();
    const auto* o = static_cast<const VarObj*>(v.o);
    switch (o->vt) {
        case kVarString: case kVarOleStr: return o->s;
        case kVarDouble: case kVarSingle: return FormatFloat(o->d);
        case kVarCurrency: return FormatFloat(CurrencyToDouble(o->i));
        case kVarBoolean: return o->i ? "True" : "False";
        case kVarNull: CannotConvert(o->vt, TypeKind::String);
        default: return std::to_string(o->i);
    }
}

}  // namespace

VarObj* NewVar(std::int32_t type, std::string text) {
    // Reading the size beside std::move is fine in either order: the move is only a cast here, and
    // the text leaves `text` when NewCharged builds the object.
    return NewCharged<VarObj>(sizeof(VarObj) + text.size(), type, std::move(text));
}

void DeleteVariant(Obj* o) {
    auto* v = static_cast<VarObj*>(o);
    // Must match the charge in NewVar, so the text of a Variant must not change its length after
    // creation.
    RefundMemory(sizeof(VarObj) + v->s.size());
    delete v;
}

bool FindVarTypeConstant(const std::string& upper, std::int32_t* value) {
    // Turns away most other identifiers before the table is searched; the length test comes first
    // so that the three characters exist. *value is written only on a match.
    if (upper.size() < 4 || upper[0] != 'V' || upper[1] != 'A' || upper[2] != 'R') return false;
    for (const VarTypeName& v : kVarTypes) {
        if (v.upper == upper) {
            *value = v.value;
            return true;
        }
    }
    return false;
}

Obj* ToVariant(TypeKind from, const Slot& value, const text::CodePage& codePage) {
    VarObj* r;
    switch (from) {
        // The Variant object is shared, not copied, and the returned pointer is a counted
        // reference the caller owns. Unassigned stays null.
        case TypeKind::Variant: Retain(value.o); return value.o;
        case TypeKind::Boolean:
            r = NewVar(kVarBoolean);
            r->i = value.i != 0;
            return r;
        case TypeKind::Float:
        case TypeKind::Single:
            r = NewVar(from == TypeKind::Float ? kVarDouble : kVarSingle);
            // A Single also travels as the bits of a double; only the type tag tells the two
            // apart.
            r->d = FloatOf(value);
            return r;
        case TypeKind::Currency:
            r = NewVar(kVarCurrency);
            // The scaled integer is copied as it is, so no rounding takes place.
            r->i = value.i;
            return r;
        case TypeKind::Char:
            return NewVar(kVarString, std::string(1, static_cast<char>(value.i)));
        case TypeKind::String:
            // An empty String still gets a Variant object, which keeps it distinct from
            // Unassigned.
            return NewVar(kVarString, StrOf(value));
        case TypeKind::WideString:
            // The converted text is built before NewVar can charge for it, so the room is checked
            // first, by the length of the wide text. NewVar then charges the converted length.
            EnsureMemory(sizeof(VarObj) + WStrOf(value).size());
            return NewVar(kVarOleStr, codePage.FromWide(WStrOf(value)));
        case TypeKind::Cardinal:
            r = NewVar(kVarLongWord);
            r->i = value.i;
            return r;
        case TypeKind::Int64:
            r = NewVar(kVarInt64);
            r->i = value.i;
            return r;
        default:  // the other integers and enumerations
            r = NewVar(kVarInteger);
            r->i = value.i;
            return r;
    }
}

Slot FromVariant(TypeKind to, const Slot& value, const text::CodePage& codePage) {
    Slot r;
    std::int32_t vt = VarTypeOf(value);
    if (vt == kVarNull) CannotConvert(vt, to);
    switch (to) {
        case TypeKind::Variant: Retain(value.o); r.o = value.o; return r;
        case TypeKind::String: r.o = NewStr(TextOf(value)); return r;
        case TypeKind::WideString: r.o = NewWStr(codePage.ToWide(TextOf(value))); return r;
        case TypeKind::Char: {
            std::string s = TextOf(value);
            // Needs exactly one character: the Integer 7 gives the character 7, while 12 and
            // Unassigned, whose text is empty, fault.
            if (s.size() != 1) CannotConvert(vt, to);
            // Going through an unsigned byte keeps characters above 127 positive: byte 0xE9 gives
            // 233, not -23.
            r.i = static_cast<std::uint8_t>(s[0]);
            return r;
        }
        case TypeKind::Float: r.i = FloatBits(AsDouble(NumberOf(value, to))); return r;
        case TypeKind::Single: {
            double d;
            if (!RoundToSingle(AsDouble(NumberOf(value, to)), &d)) CannotConvert(vt, to);
            r.i = FloatBits(d);
            return r;
        }
        case TypeKind::Currency: {
            // Copies the scaled integer directly; the path below would take it through a double.
            if (vt == kVarCurrency) {
                r.i = static_cast<VarObj*>(value.o)->i;
                return r;
            }
            Number n = NumberOf(value, to);
            // Integers have their own conversion, so a large one does not lose digits in a double.
            // Either function reports failure by returning false.
            if (!(n.isFloat ? CurrencyFromDouble(n.d, &r.i) : CurrencyFromInt(n.i, &r.i))) CannotConvert(vt, to);
            return r;
        }
        case TypeKind::Boolean: {
            // Text must be True or False in any case: "1" faults here although the Integer 1
            // converts to True. For False r.i is already 0.
            if (IsText(vt)) {
                std::string s = AsciiUpper(static_cast<VarObj*>(value.o)->s);
                if (s == "TRUE") r.i = 1;
                else if (s != "FALSE") CannotConvert(vt, to);
                return r;
            }
            Number n = NumberOf(value, to);
            // Tests the number unrounded, so 0.5 is True.
            r.i = n.isFloat ? n.d != 0 : n.i != 0;
            return r;
        }
        default: {
            Number n = NumberOf(value, to);
            if (n.isFloat) {
                // Rounds halves to even, so 2.5 gives 2 and 3.5 gives 4. The range test that
                // follows also stops NaN before the cast.
                double d = std::nearbyint(n.d);
                if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) CannotConvert(vt, to);
                n.i = static_cast<std::int64_t>(d);
            }
            r.i = Normalize(to, n.i);
            return r;
        }
    }
}

// A relation leaves its answer in the payload `i` with a null `o`; other operators return a new
// Variant in `o`. The order of the cases matters: each one relies on those before it having dealt
// with Null, Unassigned or text.
Slot VariantBinary(Tok op, const Slot& a, const Slot& b, const text::CodePage& codePage) {
    (void)codePage;
    Slot r;
    std::int32_t ta = VarTypeOf(a), tb = VarTypeOf(b);
    bool relation = op == Tok::Eq || op == Tok::Ne || op == Tok::Lt || op == Tok::Le || op == Tok::Gt || op == Tok::Ge;
    // Null spreads through everything but relations. In a relation it ranks 0 against 1 for any
    // other value, so Null equals Null and is below 5, and also below Unassigned because this test
    // comes first.
    if (ta == kVarNull || tb == kVarNull) {
        if (!relation) {
            r.o = NewVar(kVarNull);
            return r;
        }
        r.i = RelationHolds(op, (ta == kVarNull ? 0 : 1) - (tb == kVarNull ? 0 : 1));
        return r;
    }
    // Limited to relations: in arithmetic Unassigned goes on and counts as 0.
    if (relation && (ta == kVarEmpty || tb == kVarEmpty)) {
        // Unassigned equals only Unassigned and is below every other value (Null aside).
        r.i = RelationHolds(op, (ta == kVarEmpty ? 0 : 1) - (tb == kVarEmpty ? 0 : 1));
        return r;
    }
    if (op == Tok::And || op == Tok::Or || op == Tok::Xor || op == Tok::Shl || op == Tok::Shr) {
        return BitwiseBinary(op, a, b);
    }
    // Two texts are joined or compared as text: "2" + "3" gives "23", and "10" is below "9". Other
    // operators fall through to numbers, so "5" - "3" gives the Double 2.
    if (IsText(ta) && IsText(tb)) {
        const std::string& x = static_cast<VarObj*>(a.o)->s;
        const std::string& y = static_cast<VarObj*>(b.o)->s;
        if (op == Tok::Plus) {
            if (x.size() + y.size() > kMaxStringLength) Fault(ErrorCode::OutOfMemory, "Out of memory: string too long");
            // The joined string is a temporary that exists before NewVar charges for it, so the
            // ceiling is checked before it is allocated.
            EnsureMemory(sizeof(VarObj) + x.size() + y.size());
            r.o = NewVar(kVarString, x + y);
            return r;
        }
        if (relation) {
            int c = x.compare(y);
            r.i = RelationHolds(op, c);
            return r;
        }
    }
    // Without this case "ab" + Unassigned would be read as a sum of numbers and fault; here it
    // gives "ab". Two Unassigned sides do not match and add up to the Integer 0.
    if (op == Tok::Plus && (IsText(ta) || IsText(tb)) && (ta == kVarEmpty || tb == kVarEmpty)) {
        r.o = NewVar(kVarString, TextOf(a) + TextOf(b));  // one side is Unassigned: no longer than the other
        return r;
    }
    // Text holding an integer stays one only for div and mod: "7" div 2 gives the Integer 3, while
    // "7" + 1 gives the Double 8.
    bool textAsDouble = op != Tok::Div && op != Tok::Mod;
    Number x = NumberOf(a, TypeKind::Float, textAsDouble), y = NumberOf(b, TypeKind::Float, textAsDouble);
    if (relation) {
        int c;
        // One float side makes both compare as doubles; two integers compare exactly in 64 bits.
        if (x.isFloat || y.isFloat) {
            double p = AsDouble(x), q = AsDouble(y);
            c = p < q ? -1 : p > q ? 1 : 0;
        } else {
            c = x.i < y.i ? -1 : x.i > y.i ? 1 : 0;
        }
        r.i = RelationHolds(op, c);
        return r;
    }
    // An integer result stays an Int64 when an operand is one, whatever its value.
    bool int64 = ta == kVarInt64 || tb == kVarInt64;
    if (op == Tok::Div || op == Tok::Mod) {
        // Floats are rounded to integers first.
        std::int64_t p = IntegerOf(x), q = IntegerOf(y);
        // Tested after the rounding, so 7 div 0.5 faults too, as 0.5 rounds to 0.
        if (q == 0) Fault(ErrorCode::DivideByZero, "Division by zero");
        // A divisor of -1 is handled apart because the smallest Int64 divided by it overflows in
        // C++. Negating as unsigned wraps instead, giving that same value back, and turns 7 into
        // -7; the remainder is 0 in any case. Other divisors truncate towards zero: -7 div 2 is -3
        // and -7 mod 2 is -1.
        std::int64_t v = q == -1 ? (op == Tok::Div ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(p)) : 0)
                                 : (op == Tok::Div ? p / q : p % q);
        r.o = NewInteger(v, int64);
        return r;
    }
    // The slash takes this path even for integers, so 6 / 3 gives the Double 2.
    if (x.isFloat || y.isFloat || op == Tok::Slash) {
        double p = AsDouble(x), q = AsDouble(y);
        double v = op == Tok::Plus ? p + q : op == Tok::Minus ? p - q : op == Tok::Star ? p * q : p / q;
        // Catches both infinities and NaN, so 0 / 0 faults as a division by zero and an
        // overflowing product as an invalid operation.
        if (!std::isfinite(v)) {
            Fault(ErrorCode::MathError, op == Tok::Slash && q == 0 ? "Floating point division by zero"
                                                                  : "Invalid floating point operation");
        }
        auto* o = NewVar(kVarDouble);
        // Turns a negative zero, such as 0.0 * -1 gives, into a plain zero.
        o->d = v == 0 ? 0.0 : v;
        r.o = o;
        return r;
    }
    // Unsigned arithmetic wraps where signed overflow would be undefined. Integer operands are
    // worked out in 64 bits, so 2147483647 + 1 gives the Int64 2147483648.
    auto ux = static_cast<std::uint64_t>(x.i), uy = static_cast<std::uint64_t>(y.i);
    std::uint64_t v = op == Tok::Plus ? ux + uy : op == Tok::Minus ? ux - uy : ux * uy;
    r.o = NewInteger(static_cast<std::int64_t>(v), int64);
    return r;
}

Slot VariantNot(const Slot& a, const text::CodePage& codePage) {
    (void)codePage;
    Slot r;
    std::int32_t vt = VarTypeOf(a);
    bool p;
    if (vt == kVarNull) {
        r.o = NewVar(kVarNull);
    } else if (LogicalOf(a, &p)) {
        auto* o = NewVar(kVarBoolean);
        o->i = !p;
        r.o = o;
    } else if (vt == kVarLongWord) {
        auto* o = NewVar(kVarLongWord);
        // The cut to 32 bits keeps the result in a LongWord's range: not 0 gives 4294967295
        // instead of -1.
        o->i = static_cast<std::uint32_t>(~static_cast<VarObj*>(a.o)->i);
        r.o = o;
    } else {
        // Unassigned counts as 0 and gives -1; 2.5 is rounded to 2 and gives -3.
        r.o = NewInteger(~IntegerOf(NumberOf(a, TypeKind::Integer)), vt == kVarInt64);
    }
    return r;
}

Slot VariantNegate(const Slot& a, const text::CodePage& codePage) {
    Slot zero;
    zero.o = NewInteger(0);
    // Subtracting from an Integer 0 takes over the rules of VariantBinary: Null stays Null, the
    // text "5" gives the Double -5, True gives 1, and an Int64 stays an Int64.
    Slot r = VariantBinary(Tok::Minus, zero, a, codePage);
    Release(zero.o);
    return r;
}

}  // namespace script
