// Bodies of the set built-ins: Include and Exclude change the set variable in place.
#include "core/script/builtin_bodies.h"

namespace script {

Slot SetBuiltin(Bi b, std::int32_t id, Slot* a) {
    (void)id;
    Slot* t = DerefSlot(a[1]);
    std::int64_t x = a[0].i;
    if (x < 0 || x > 255) return Slot{};  // not an element of any set
    std::uint64_t bit = std::uint64_t(1) << (x & 63);
    switch (b) {
        case Bi::Include: UniqueSet(*t)->bits[x >> 6] |= bit; return Slot{};
        case Bi::Exclude:
            if (t->o) UniqueSet(*t)->bits[x >> 6] &= ~bit;
            return Slot{};
        default: break;
    }
    Fault(ErrorCode::InternalError, "Unknown built-in routine");
}

}  // namespace script
