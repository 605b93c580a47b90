// Bodies of the Variant built-ins: VarType, VarIsNull, VarIsEmpty, Null and Unassigned.
#include "core/script/builtin_bodies.h"
#include "core/script/variant.h"

namespace script {

Slot VariantBuiltin(Bi b, std::int32_t id, Slot* a) {
    (void)id;
    switch (b) {
        case Bi::VarType: return IntSlot(VarTypeOf(a[0]));
        case Bi::VarIsNull: return IntSlot(VarTypeOf(a[0]) == kVarNull);
        case Bi::VarIsEmpty: return IntSlot(VarTypeOf(a[0]) == kVarEmpty);
        case Bi::Null: {
            Slot r;
            r.o = NewVar(kVarNull);
            return r;
        }
        case Bi::Unassigned: return Slot{};
        default: break;
    }
    Fault(ErrorCode::InternalError, "Unknown built-in routine");
}

}  // namespace script
