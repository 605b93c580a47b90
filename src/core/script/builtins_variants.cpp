// Bodies of the Variant built-ins: VarType, VarIsNull, VarIsEmpty, Null and Unassigned.
#include "core/script/builtin_bodies.h"
#include "core/script/variant.h"

namespace script {

Slot builtin::VarType(Machine&, std::int32_t, Slot* a) { return IntSlot(VarTypeOf(a[0])); }
Slot builtin::VarIsNull(Machine&, std::int32_t, Slot* a) { return IntSlot(VarTypeOf(a[0]) == kVarNull); }
Slot builtin::VarIsEmpty(Machine&, std::int32_t, Slot* a) { return IntSlot(VarTypeOf(a[0]) == kVarEmpty); }

Slot builtin::Null(Machine&, std::int32_t, Slot*) {
    Slot r;
    r.o = NewVar(kVarNull);
    return r;
}

Slot builtin::Unassigned(Machine&, std::int32_t, Slot*) { return Slot{}; }

}  // namespace script
