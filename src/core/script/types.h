// The static type model shared by the checker, the emitter and the interpreter.
//
// A Type is created once per compile and owned by the Program (or, for the built-in scalar types, is a
// static constant). Integer kinds all travel at run time as 64-bit values normalised to their range, so
// the interpreter needs only three arithmetic widths (I32, U32, I64); Byte, Word and the small signed
// kinds compute as Integer and are truncated when stored. Double and Extended are one 64-bit Float;
// a Single is a Float rounded to 32-bit precision whenever it is stored or computed; a Currency is
// fixed point, its payload the value times 10000.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace script {

enum class TypeKind : std::uint8_t {
    Void, Boolean, Char, Byte, ShortInt, Word, SmallInt, Integer, Cardinal, Int64,
    String, WideString, StaticArray, DynArray, Record,
    Enum,     // an enumeration: `count` values 0..count-1
    Float,    // Double and Extended: a double in the slot's payload
    Set,      // a set of `elem` (an enumeration, Char or Byte): a shared SetObj, empty when null
    Variant,  // a shared VarObj, Unassigned when null
    Single,   // a double in the payload that a Single can hold
    Currency, // the value times 10000 in the payload
};

struct Type;

struct Field {
    std::string name;   // as declared
    std::string upper;  // for lookup
    const Type* type;
};

struct Type {
    constexpr explicit Type(TypeKind k) : kind(k) {}
    TypeKind kind;
    // Arrays: element type; StaticArray: low bound and element count.
    const Type* elem = nullptr;
    std::int64_t low = 0;
    std::int64_t count = 0;
    // Records.
    std::vector<Field> fields;
    // Slots that a value of the type holds inline, nested static arrays and records included.
    std::int64_t slots = 1;

    bool IsInteger() const { return kind >= TypeKind::Byte && kind <= TypeKind::Int64; }
    bool IsOrdinal() const { return (kind >= TypeKind::Boolean && kind <= TypeKind::Int64) || kind == TypeKind::Enum; }
    // Double or Single: a double in the payload.
    bool IsFloat() const { return kind == TypeKind::Float || kind == TypeKind::Single; }
    // Numbers that are not integers.
    bool IsReal() const { return IsFloat() || kind == TypeKind::Currency; }
    bool IsNumber() const { return IsInteger() || IsReal(); }
    // Values held as a counted object that a load shares: strings, sets and Variants (immutable, copied on
    // write) and dynamic arrays (references: every holder sees the changes of the others).
    bool IsShared() const {
        return IsString() || kind == TypeKind::Set || kind == TypeKind::Variant || kind == TypeKind::DynArray;
    }
    bool IsString() const { return kind == TypeKind::String || kind == TypeKind::WideString; }
    bool IsAggregate() const {
        return kind == TypeKind::StaticArray || kind == TypeKind::DynArray || kind == TypeKind::Record;
    }
    bool IsArray() const { return kind == TypeKind::StaticArray || kind == TypeKind::DynArray; }
};

// String, WideString or Char: what string operations accept.
inline bool IsStringish(const Type* t) {
    return t->kind == TypeKind::String || t->kind == TypeKind::WideString || t->kind == TypeKind::Char;
}

// The most slots that one static array or record may hold; a larger type is a compile error.
constexpr std::int64_t kMaxTypeSlots = 1 << 20;
// The most elements of one dynamic array, and characters made by StringOfChar and the Pad routines.
constexpr std::int64_t kMaxDynamicLength = 1 << 24;
// The longest String or WideString that concatenation may build.
constexpr std::size_t kMaxStringLength = std::size_t(1) << 28;

// Types that take each other's values: the same declaration, or arrays and sets with the same elements.
bool SameType(const Type* a, const Type* b);

// The built-in scalar types.
const Type* BuiltinType(TypeKind kind);
// Looks a built-in type name up (upper-case); nullptr when it is none.
const Type* FindBuiltinType(const std::string& upper);

// The first and last value of an ordinal type.
inline void OrdinalRange(const Type* t, std::int64_t* lo, std::int64_t* hi) {
    switch (t->kind) {
        case TypeKind::Boolean: *lo = 0; *hi = 1; return;
        case TypeKind::Char: case TypeKind::Byte: *lo = 0; *hi = 255; return;
        case TypeKind::ShortInt: *lo = -128; *hi = 127; return;
        case TypeKind::Word: *lo = 0; *hi = 65535; return;
        case TypeKind::SmallInt: *lo = -32768; *hi = 32767; return;
        case TypeKind::Integer: *lo = INT32_MIN; *hi = INT32_MAX; return;
        case TypeKind::Cardinal: *lo = 0; *hi = UINT32_MAX; return;
        case TypeKind::Enum: *lo = 0; *hi = t->count - 1; return;
        default: *lo = INT64_MIN; *hi = INT64_MAX; return;
    }
}

// Normalises a 64-bit value to the range of an integer-like kind (wrapping).
inline std::int64_t Normalize(TypeKind kind, std::int64_t v) {
    switch (kind) {
        case TypeKind::Boolean: return v != 0;
        case TypeKind::Char:
        case TypeKind::Byte: return static_cast<std::uint8_t>(v);
        case TypeKind::ShortInt: return static_cast<std::int8_t>(v);
        case TypeKind::Word: return static_cast<std::uint16_t>(v);
        case TypeKind::SmallInt: return static_cast<std::int16_t>(v);
        case TypeKind::Integer: return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        case TypeKind::Cardinal: return static_cast<std::uint32_t>(v);
        case TypeKind::Enum: return static_cast<std::uint8_t>(v);  // held in a byte, as Pred and Succ show
        default: return v;
    }
}

}  // namespace script
