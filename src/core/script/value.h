// Run-time values of the interpreter.
//
// A Slot is 16 bytes: a 64-bit payload (an integer, a Boolean, a Char, the bits of a Float, or a direct
// Slot* for a reference) and an owned pointer to a reference-counted heap object (a String, a WideString,
// a set, a Variant or an aggregate).
// Invariant: a slot's `o` is either null or one counted reference, and every slot above the operand stack
// top has a null `o`; so unwinding releases a frame by releasing every non-null `o` in its range, and
// integer operations never touch `o`.
//
// Strings are shared and copied on write: a store shares, a mutation of a string whose count is above one
// clones it first, so `S := S + 'x'` on an unshared S appends in place. The empty string is null.
// Static arrays and records are values: assignment copies them deeply. Dynamic arrays are references:
// assignment, value parameters and copies of the records that hold them share the elements, and resizing
// an array that is shared gives the resized one its own elements first. A reference to an element or
// field is the counted container plus an index, checked on every use, so a script that resizes an array
// while a reference to its element is alive cannot reach freed memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/script/types.h"

namespace script {

enum class ObjKind : std::uint8_t { Str, WStr, Agg, Set, Var };

struct Obj {
    std::int32_t refs = 1;
    ObjKind kind;
    explicit Obj(ObjKind k) : kind(k) {}
};

struct StrObj : Obj {
    std::string s;
    StrObj() : Obj(ObjKind::Str) {}
    explicit StrObj(std::string v) : Obj(ObjKind::Str), s(std::move(v)) {}
};

struct WStrObj : Obj {
    std::u16string s;
    WStrObj() : Obj(ObjKind::WStr) {}
    explicit WStrObj(std::u16string v) : Obj(ObjKind::WStr), s(std::move(v)) {}
};

// A set: one bit per ordinal value 0..255. Shared and copied on write like a string; the empty set is null.
struct SetObj : Obj {
    std::uint64_t bits[4] = {0, 0, 0, 0};
    SetObj() : Obj(ObjKind::Set) {}
};

struct Slot {
    std::int64_t i = 0;
    Obj* o = nullptr;
};

struct AggObj : Obj {
    const Type* type;  // StaticArray, DynArray or Record
    std::vector<Slot> elems;
    explicit AggObj(const Type* t) : Obj(ObjKind::Agg), type(t) {}
    ~AggObj();
};

inline void Retain(Obj* o) {
    if (o) ++o->refs;
}

// Deletes an object whose last reference is gone; out of line, so that Release stays small enough to
// inline in the interpreter's loop.
void FreeObj(Obj* o);
void DeleteVariant(Obj* o);  // variant.cpp

inline void Release(Obj* o) {
    if (o && --o->refs == 0) FreeObj(o);
}

inline void ClearSlot(Slot& s) {
    Release(s.o);
    s.o = nullptr;
    s.i = 0;
}

inline AggObj::~AggObj() {
    for (Slot& s : elems) Release(s.o);
}

// A new value of the type with every element at its default (aggregates recursively); for scalars and
// strings an empty slot.
Slot MakeDefault(const Type* t);
// A copy of an aggregate's elements: static arrays and records inside are copied deeply, strings and
// dynamic arrays inside are shared.
AggObj* CloneAgg(const AggObj* a);
// The dynamic array of the slot, copied first when another holder shares it.
AggObj* UniqueAgg(Slot& s);
// Resizes a dynamic array, new elements at their default.
void ResizeAgg(AggObj* a, std::int64_t n);

inline const std::string& StrOf(const Slot& s) {
    static const std::string empty;
    return s.o ? static_cast<StrObj*>(s.o)->s : empty;
}
inline const std::u16string& WStrOf(const Slot& s) {
    static const std::u16string empty;
    return s.o ? static_cast<WStrObj*>(s.o)->s : empty;
}
inline Obj* NewStr(std::string v) { return v.empty() ? nullptr : new StrObj(std::move(v)); }
inline Obj* NewWStr(std::u16string v) { return v.empty() ? nullptr : new WStrObj(std::move(v)); }

// A Float travels as the bits of a double in the slot's payload.
inline double FloatOf(const Slot& s) {
    double d;
    std::memcpy(&d, &s.i, sizeof d);
    return d;
}
inline std::int64_t FloatBits(double d) {
    std::int64_t i;
    std::memcpy(&i, &d, sizeof i);
    return i;
}

// The bits of a set slot (all clear for the empty set).
inline const std::uint64_t* SetBitsOf(const Slot& s) {
    static const std::uint64_t empty[4] = {0, 0, 0, 0};
    return s.o ? static_cast<SetObj*>(s.o)->bits : empty;
}

// A string object of the slot that only the slot references (cloned or created as needed).
StrObj* UniqueStr(Slot& s);
WStrObj* UniqueWStr(Slot& s);
SetObj* UniqueSet(Slot& s);

}  // namespace script
