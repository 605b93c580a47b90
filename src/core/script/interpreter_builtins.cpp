// What runs a built-in's call: the switch from the row to its body, and the work it is charged under a
// step limit. Here rather than beside the table, so that the table depends on nothing of the machine.
#include "core/script/builtin_bodies.h"
#include "core/script/builtins.h"
#include "core/script/interpreter.h"

namespace script {
namespace {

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

// Built-ins that the emitter turns into instructions or the checker into constants: a call that reaches
// the interpreter is a fault of the engine, reported rather than run.
Slot builtin::NoBody(Machine&, std::int32_t, Slot*) { Fault(ErrorCode::InternalError, "Unknown built-in routine"); }

// A switch made from the rows rather than a table of pointers: the link-time optimiser folds the bodies
// into it, so that the 32-bit program does not pay a frame and an unwind record for each of them.
Slot Machine::Builtin(std::int32_t id, Slot* a) {
    switch (static_cast<Bi>(id & 0xFFFF)) {
#define SCRIPT_BI_CALL(name, sig, result, body) \
    case Bi::name: return builtin::body(*this, id, a);
        SCRIPT_BUILTINS(SCRIPT_BI_CALL)
#undef SCRIPT_BI_CALL
    }
    return builtin::NoBody(*this, id, a);
}

// What a built-in produced, what it rewrote in place (the by-reference argument, which comes last) and,
// for the kind that compares or searches two strings, what it read: the work that grows with the strings and arrays.
void Machine::ChargeBuiltin(Bi b, Slot* a, Slot& result) {
    std::size_t n = SizeOf(result.o);
    switch (InfoOf(b).sig) {
        case BiSig::Delete: case BiSig::Insert: n += SizeOf(DerefSlot(a[2])->o); break;
        case BiSig::TwoStrings: n += SizeOf(a[0].o) + SizeOf(a[1].o); break;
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
    BiSig kind = InfoOf(b).sig;
    if (kind != BiSig::SetLength && kind != BiSig::SetArrayLength) return;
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
