// The built-in table's look-up by name, the error constants, and the dispatch of a call to its body.
#include "core/script/builtins.h"

#include "core/script/builtin_bodies.h"
#include "core/script/interpreter.h"

namespace script {
namespace {

struct ErrorName {
    std::string_view name;  // without its "er"
    ErrorCode code;
};

constexpr ErrorName kErrorNames[] = {
#define SCRIPT_ERROR_NAME(name, value) {#name, ErrorCode::name},
    SCRIPT_ERROR_CODES(SCRIPT_ERROR_NAME)
#undef SCRIPT_ERROR_NAME
};

bool SameUpper(std::string_view name, std::string_view upper) {
    if (name.size() != upper.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != upper[i]) return false;
    }
    return true;
}

// Characters of a string, elements of an array; 0 for anything else.
std::size_t SizeOf(const Obj* o) {
    if (!o) return 0;
    switch (o->kind) {
        case ObjKind::Str: return static_cast<const StrObj*>(o)->s.size();
        case ObjKind::WStr: return static_cast<const WStrObj*>(o)->s.size();
        case ObjKind::Agg: return static_cast<const AggObj*>(o)->elems.size();
        default: return 0;
    }
}

}  // namespace

bool FindBuiltin(const std::string& upper, Bi* id) {
    for (const BuiltinInfo& b : kBuiltins) {
        if (SameUpper(b.name, upper)) {
            *id = b.id;
            return true;
        }
    }
    return false;
}

bool FindErrorConstant(const std::string& upper, std::int32_t* value) {
    if (upper.size() < 3 || upper[0] != 'E' || upper[1] != 'R') return false;
    std::string_view name = std::string_view(upper).substr(2);
    for (const ErrorName& e : kErrorNames) {
        if (SameUpper(e.name, name)) {
            *value = static_cast<std::int32_t>(e.code);
            return true;
        }
    }
    return false;
}

// Built-ins that the emitter turns into instructions or the checker into constants: a call that reaches
// the interpreter is a fault of the engine, reported rather than run.
Slot builtin::NoBody(Machine&, std::int32_t, Slot*) { Fault(ErrorCode::InternalError, "Unknown built-in routine"); }

// A switch made from the rows rather than a table of pointers: the link-time optimiser folds the bodies
// into it, so that the 32-bit program does not pay a frame and an unwind record for each of them.
Slot Machine::Builtin(std::int32_t id, Slot* a) {
    switch (static_cast<Bi>(id & 0xFFFF)) {
#define SCRIPT_BI_CALL(name, sig, body) \
    case Bi::name: return builtin::body(*this, id, a);
        SCRIPT_BUILTINS(SCRIPT_BI_CALL)
#undef SCRIPT_BI_CALL
    }
    return builtin::NoBody(*this, id, a);
}

// What a built-in produced, what it rewrote in place (the by-reference argument, which comes last) and,
// for the comparisons and Pos, what it read: the work that grows with the strings and arrays.
void Machine::ChargeBuiltin(Bi b, Slot* a, Slot& result) {
    std::size_t n = SizeOf(result.o);
    switch (b) {
        case Bi::Delete: case Bi::Insert: n += SizeOf(DerefSlot(a[2])->o); break;
        case Bi::Pos: case Bi::CompareText: case Bi::CompareStr: case Bi::SameText:
            n += SizeOf(a[0].o) + SizeOf(a[1].o);
            break;
        default: break;
    }
    try {
        ChargeWork(n);
    } catch (...) {
        ClearSlot(result);
        throw;
    }
}

// SetLength and SetArrayLength: the new length, and for an array each new element's slots.
void Machine::ChargeBuiltinBefore(Bi b, Slot* a) {
    if (b != Bi::SetLength && b != Bi::SetArrayLength) return;
    std::uint64_t n = a[0].i > 0 ? static_cast<std::uint64_t>(a[0].i) : 0;
    if (n > kMaxDynamicLength) return;  // refused by the built-in itself
    const Obj* target = DerefSlot(a[1])->o;
    if (target && target->kind == ObjKind::Agg) {
        std::uint64_t old = static_cast<const AggObj*>(target)->elems.size();
        std::uint64_t slots = static_cast<std::uint64_t>(static_cast<const AggObj*>(target)->type->elem->slots);
        if (n > old) n += (n - old) * slots;  // at most 2^24 elements of 2^20 slots: no overflow
    }
    ChargeWork(static_cast<std::size_t>(n < SIZE_MAX ? n : SIZE_MAX));
}

}  // namespace script
