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
//
// Memory: every object is charged to the MemoryAccount of the running call before it is allocated and
// refunded when it dies, by a size that the object itself tells (a string by its characters, an array
// or record by its slots, plus a header each). So every change of a string's length or an array's size
// goes through the helpers below, which charge the growth first and refund the shrinking after.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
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

// The memory ceiling of one engine: what its live values hold. A charge past the ceiling throws
// std::bad_alloc, as a failed allocation does, so that the interpreter reports both alike.
class MemoryAccount {
public:
    // 0: no ceiling.
    void SetLimit(std::uint64_t bytes) { limit_ = bytes == 0 ? UINT64_MAX : bytes; }
    std::uint64_t Limit() const { return limit_ == UINT64_MAX ? 0 : limit_; }
    std::uint64_t Used() const { return used_; }
    bool Fits(std::uint64_t bytes) const { return used_ <= limit_ && bytes <= limit_ - used_; }
    void Charge(std::uint64_t bytes) {
        if (!Fits(bytes)) throw std::bad_alloc();
        used_ += bytes;
    }
    void Refund(std::uint64_t bytes) { used_ = bytes < used_ ? used_ - bytes : 0; }
    void Clear() { used_ = 0; }

private:
    std::uint64_t used_ = 0;
    std::uint64_t limit_ = UINT64_MAX;
};

// The account of the call running on this thread, so that the value helpers and the built-ins need no
// engine at hand; null outside calls, where nothing is charged (the program's constants).
inline thread_local MemoryAccount* currentMemory = nullptr;

inline void ChargeMemory(std::uint64_t bytes) {
    if (MemoryAccount* m = currentMemory) m->Charge(bytes);
}
inline void RefundMemory(std::uint64_t bytes) {
    if (MemoryAccount* m = currentMemory) m->Refund(bytes);
}
// Throws std::bad_alloc when `bytes` more would pass the ceiling, charging nothing: for work whose
// result is made elsewhere and charged there, checked before its buffers are allocated.
inline void EnsureMemory(std::uint64_t bytes) {
    if (MemoryAccount* m = currentMemory; m && !m->Fits(bytes)) throw std::bad_alloc();
}

// Makes `account` the current one for the scope (null: none).
class MemoryScope {
public:
    explicit MemoryScope(MemoryAccount* account) : saved_(currentMemory) { currentMemory = account; }
    ~MemoryScope() { currentMemory = saved_; }
    MemoryScope(const MemoryScope&) = delete;
    MemoryScope& operator=(const MemoryScope&) = delete;

private:
    MemoryAccount* saved_;
};

// What each kind of object is charged.
constexpr std::uint64_t StrBytes(std::uint64_t chars) { return sizeof(StrObj) + chars; }
constexpr std::uint64_t WStrBytes(std::uint64_t chars) { return sizeof(WStrObj) + 2 * chars; }
constexpr std::uint64_t AggBytes(std::uint64_t slots) { return sizeof(AggObj) + slots * sizeof(Slot); }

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

// Charges `bytes`, then makes the object; a failed allocation takes the charge back.
template <typename T, typename... Args>
T* NewCharged(std::uint64_t bytes, Args&&... args) {
    ChargeMemory(bytes);
    try {
        return new T(std::forward<Args>(args)...);
    } catch (...) {
        RefundMemory(bytes);
        throw;
    }
}

// A new value of the type with every element at its default (aggregates recursively); for scalars and
// strings an empty slot.
Slot MakeDefault(const Type* t);
// A copy of an aggregate's first `keep` elements (all by default): static arrays and records inside are
// copied deeply, strings and dynamic arrays inside are shared.
AggObj* CloneAgg(const AggObj* a, std::size_t keep = SIZE_MAX);
// The dynamic array of the slot, copied first when another holder shares it; a copy made to be cut
// down to `keep` elements copies only those.
AggObj* UniqueAgg(Slot& s, std::size_t keep = SIZE_MAX);
// Resizes a dynamic array, new elements at their default. When memory runs out the array keeps its
// old elements, so no element is ever left without its value.
void ResizeAgg(AggObj* a, std::int64_t n);
// A new aggregate of `n` empty slots.
AggObj* NewAgg(const Type* t, std::size_t n);
SetObj* NewSet();
// What a new value of the type holds at its default (0 for scalars and strings).
std::uint64_t DefaultBytes(const Type* t);

// The text of an empty slot. Objects of the file, not statics of the functions below: those would check
// a guard at every one of their many inlined uses.
extern const std::string kNoText;
extern const std::u16string kNoWideText;

inline const std::string& StrOf(const Slot& s) { return s.o ? static_cast<StrObj*>(s.o)->s : kNoText; }
inline const std::u16string& WStrOf(const Slot& s) { return s.o ? static_cast<WStrObj*>(s.o)->s : kNoWideText; }
inline Obj* NewStr(std::string v) {
    return v.empty() ? nullptr : NewCharged<StrObj>(StrBytes(v.size()), std::move(v));
}
inline Obj* NewWStr(std::u16string v) {
    return v.empty() ? nullptr : NewCharged<WStrObj>(WStrBytes(v.size()), std::move(v));
}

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
// Appends to the string of the slot (made its own first).
void AppendStr(Slot& s, const std::string& more);
void AppendWStr(Slot& s, const std::u16string& more);
// Changes a string in place through `edit`, charging `growth` more characters before and refunding
// what it did not use after.
template <typename StrT, typename Edit>
void EditText(StrT* o, std::uint64_t growth, Edit edit) {
    constexpr std::uint64_t unit = sizeof(typename decltype(o->s)::value_type);
    std::uint64_t before = o->s.size();
    ChargeMemory(growth * unit);
    try {
        edit(o->s);
    } catch (...) {
        RefundMemory(growth * unit);
        throw;
    }
    RefundMemory((before + growth - o->s.size()) * unit);
}

}  // namespace script
