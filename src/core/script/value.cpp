/*
 * Makes, copies, resizes and frees the interpreter's heap values while keeping the memory account
 * in step with them. Creation charges the account first and FreeObj refunds by the object's size
 * at its death, so the two agree only while size changes in between are accounted for too. The
 * Unique functions give a slot an object of its own before its value is changed, and the Append
 * functions build on them. Making defaults, cloning and growing undo their partial work when
 * memory runs out and pass the exception on.
 */
#include "core/script/value.h"

#include <memory>

namespace script {

const std::string kNoText;
const std::u16string kNoWideText;

void FreeObj(Obj* o) {
    switch (o->kind) {
        case ObjKind::Str: {
            auto* s = static_cast<StrObj*>(o);
            RefundMemory(StrBytes(s->s.size()));
            delete s;
            break;
        }
        case ObjKind::WStr: {
            auto* s = static_cast<WStrObj*>(o);
            RefundMemory(WStrBytes(s->s.size()));
            delete s;
            break;
        }
        case ObjKind::Agg: {
            auto* a = static_cast<AggObj*>(o);
            // Covers only this aggregate's own slots: the delete releases the elements, and those
            // that die refund themselves through their own FreeObj.
            RefundMemory(AggBytes(a->elems.size()));
            delete a;
            break;
        }
        case ObjKind::Set: RefundMemory(sizeof(SetObj)); delete static_cast<SetObj*>(o); break;
        // DeleteVariant refunds the charge itself, so a refund here would count it twice.
        case ObjKind::Var: DeleteVariant(o); break;
    }
}

AggObj* NewAgg(const Type* t, std::size_t n) {
    std::uint64_t bytes = AggBytes(n);
    // Stays outside the try: a charge that throws has added nothing, so the catch must not refund
    // it.
    ChargeMemory(bytes);
    try {
        // Owns the object until its slots exist, so a failed resize deletes it without FreeObj and
        // the catch makes the only refund.
        std::unique_ptr<AggObj> a(new AggObj(t));
        a->elems.resize(n);
        return a.release();
    } catch (...) {
        RefundMemory(bytes);
        throw;
    }
}

SetObj* NewSet() { return NewCharged<SetObj>(sizeof(SetObj)); }

// Saturates, so that an estimate for a huge array stays above any ceiling instead of wrapping.
static std::uint64_t Times(std::uint64_t n, std::uint64_t each) {
    // Dividing tests for the overflow without causing it; the zero check guards the division.
    return each != 0 && n > UINT64_MAX / each ? UINT64_MAX : n * each;
}
static std::uint64_t Plus(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Adds up what MakeDefault would charge, without allocating, so that ResizeAgg can test a growth
// beforehand; the two must change together. An array of 3 records with 2 integer fields gives
// AggBytes(3) + 3 * AggBytes(2): the integers add nothing more, as their slots are counted in
// AggBytes.
std::uint64_t DefaultBytes(const Type* t) {
    switch (t->kind) {
        case TypeKind::DynArray: return AggBytes(0);
        case TypeKind::StaticArray: {
            auto n = static_cast<std::uint64_t>(t->count);
            return Plus(AggBytes(n), Times(n, DefaultBytes(t->elem)));
        }
        case TypeKind::Record: {
            std::uint64_t bytes = AggBytes(t->fields.size());
            for (const Field& f : t->fields) bytes = Plus(bytes, DefaultBytes(f.type));
            return bytes;
        }
        default: return 0;
    }
}

Slot MakeDefault(const Type* t) {
    Slot s;
    if (!t->IsAggregate()) return s;
    std::size_t n = t->kind == TypeKind::StaticArray ? static_cast<std::size_t>(t->count)
                    : t->kind == TypeKind::Record    ? t->fields.size()
                                                     : 0;
    // A dynamic array has n = 0 but still gets an object, which UniqueAgg relies on when it reads
    // the count without a null check.
    AggObj* a = NewAgg(t, n);
    try {
        if (t->kind == TypeKind::StaticArray) {
            if (t->elem->IsAggregate()) {
                for (Slot& e : a->elems) e = MakeDefault(t->elem);
            }
        } else if (t->kind == TypeKind::Record) {
            for (std::size_t i = 0; i < n; ++i) a->elems[i] = MakeDefault(t->fields[i].type);
        }
    } catch (...) {
        FreeObj(a);  // the elements made so far go with it; the rest are empty
        throw;
    }
    s.o = a;
    return s;
}

AggObj* CloneAgg(const AggObj* a, std::size_t keep) {
    std::size_t n = a->elems.size() < keep ? a->elems.size() : keep;
    AggObj* c = NewAgg(a->type, n);
    try {
        for (std::size_t i = 0; i < n; ++i) {
            const Slot& from = a->elems[i];
            Slot& e = c->elems[i];
            // A nested static array or record needs its own copy; anything else is shared. An
            // empty slot takes the second branch too, where Retain ignores the null.
            if (from.o && from.o->kind == ObjKind::Agg && static_cast<AggObj*>(from.o)->type->kind != TypeKind::DynArray) {
                e.o = CloneAgg(static_cast<AggObj*>(from.o));
            } else {
                e.o = from.o;
                Retain(e.o);
            }
            e.i = from.i;
        }
    } catch (...) {
        // Slots not reached yet are still empty, so this releases just what was copied.
        FreeObj(c);
        throw;
    }
    return c;
}

void ResizeAgg(AggObj* a, std::int64_t n) {
    auto count = static_cast<std::size_t>(n);
    std::size_t old = a->elems.size();
    if (count <= old) {
        // Slot has no destructor, so the dropped elements must be released before the vector
        // forgets them.
        for (std::size_t i = count; i < old; ++i) Release(a->elems[i].o);
        a->elems.resize(count);
        RefundMemory(AggBytes(old - count) - AggBytes(0));
        return;
    }
    const Type* elem = a->type->elem;
    // Taking off AggBytes(0) removes the header and leaves the slots: growing from 2 to 5 elements
    // charges 3 slots of 16 bytes, 48 in all.
    std::uint64_t slotBytes = AggBytes(count - old) - AggBytes(0);
    // The whole growth is checked first, so that an array that cannot fit fails before it allocates.
    EnsureMemory(Plus(slotBytes, Times(count - old, DefaultBytes(elem))));
    ChargeMemory(slotBytes);
    try {
        // Grows geometrically, as resize would, so that growing by one element at a time stays linear.
        if (count > a->elems.capacity()) a->elems.reserve(count > 2 * old ? count : 2 * old);
        if (elem->IsAggregate()) {
            while (a->elems.size() < count) a->elems.push_back(MakeDefault(elem));
        } else {
            a->elems.resize(count);
        }
    } catch (...) {
        // The new elements refund their own memory as they are released; the charge for the slots
        // then goes back whole.
        for (std::size_t i = old; i < a->elems.size(); ++i) Release(a->elems[i].o);
        a->elems.resize(old);
        RefundMemory(slotBytes);
        throw;
    }
}

AggObj* UniqueAgg(Slot& s, std::size_t keep) {
    if (s.o->refs > 1) {
        // Cloning comes before the release, so a clone that throws leaves the slot as it was. An
        // unshared array comes back whole whatever `keep` says, so the caller still has to cut it.
        AggObj* c = CloneAgg(static_cast<AggObj*>(s.o), keep);
        Release(s.o);
        s.o = c;
    }
    return static_cast<AggObj*>(s.o);
}

StrObj* UniqueStr(Slot& s) {
    if (!s.o) {
        s.o = NewCharged<StrObj>(StrBytes(0));
    } else if (s.o->refs > 1) {
        // Refers into the shared object, so the copy has to be made before the slot lets go of it.
        const std::string& text = static_cast<StrObj*>(s.o)->s;
        auto* c = NewCharged<StrObj>(StrBytes(text.size()), text);
        Release(s.o);
        s.o = c;
    }
    return static_cast<StrObj*>(s.o);
}

SetObj* UniqueSet(Slot& s) {
    if (!s.o) {
        s.o = NewSet();
    } else if (s.o->refs > 1) {
        SetObj* c = NewSet();
        std::memcpy(c->bits, static_cast<SetObj*>(s.o)->bits, sizeof c->bits);
        Release(s.o);
        s.o = c;
    }
    return static_cast<SetObj*>(s.o);
}

WStrObj* UniqueWStr(Slot& s) {
    if (!s.o) {
        s.o = NewCharged<WStrObj>(WStrBytes(0));
    } else if (s.o->refs > 1) {
        const std::u16string& text = static_cast<WStrObj*>(s.o)->s;
        auto* c = NewCharged<WStrObj>(WStrBytes(text.size()), text);
        Release(s.o);
        s.o = c;
    }
    return static_cast<WStrObj*>(s.o);
}

void AppendStr(Slot& s, const std::string& more) {
    // The growth is exact, so EditText has nothing left to refund after the edit.
    EditText(UniqueStr(s), more.size(), [&](std::string& t) { t += more; });
}

void AppendWStr(Slot& s, const std::u16string& more) {
    EditText(UniqueWStr(s), more.size(), [&](std::u16string& t) { t += more; });
}

}  // namespace script
