// Bodies of the set built-ins: Include and Exclude change the set variable in place.
#include "core/script/builtin_bodies.h"

namespace script {
namespace {

// An element outside 0..255 belongs to no set: both leave the set as it is.
bool IsElement(std::int64_t x) { return x >= 0 && x <= 255; }
std::uint64_t BitOf(std::int64_t x) { return std::uint64_t(1) << (x & 63); }

}  // namespace

Slot builtin::Include(Machine&, std::int32_t, Slot* a) {
    Slot* t = DerefSlot(a[1]);
    std::int64_t x = a[0].i;
    if (IsElement(x)) UniqueSet(*t)->bits[x >> 6] |= BitOf(x);
    return Slot{};
}

// An empty set stays without storage.
Slot builtin::Exclude(Machine&, std::int32_t, Slot* a) {
    Slot* t = DerefSlot(a[1]);
    std::int64_t x = a[0].i;
    if (IsElement(x) && t->o) UniqueSet(*t)->bits[x >> 6] &= ~BitOf(x);
    return Slot{};
}

}  // namespace script
