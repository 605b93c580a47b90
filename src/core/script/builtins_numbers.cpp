// Bodies of the number built-ins that are not compiled to instructions: Abs and Odd.
#include "core/script/builtin_bodies.h"

namespace script {

Slot NumberBuiltin(Bi b, std::int32_t id, Slot* a) {
    (void)id;
    switch (b) {
        case Bi::Abs: return IntSlot(a[0].i < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a[0].i)) : a[0].i);
        case Bi::Odd: return IntSlot(a[0].i & 1);
        default: break;
    }
    BuiltinFault(3, "Unknown built-in routine");
}

}  // namespace script
