// Bodies of the number built-ins that are not compiled to instructions: Abs, Odd and the Float functions.
#include <cmath>

#include "core/script/builtin_bodies.h"
#include "core/script/trig.h"

namespace script {
namespace {

// Trunc and Round: a Float that does not fit Int64 is an error.
Slot ToInteger(double v) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) {
        Fault(ErrorCode::MathError, "Invalid floating point operation");
    }
    return IntSlot(static_cast<std::int64_t>(v));
}

}  // namespace

Slot FloatSlot(double v) {
    if (!std::isfinite(v)) Fault(ErrorCode::MathError, "Invalid floating point operation");
    Slot r;
    r.i = FloatBits(v == 0 ? 0.0 : v);  // no negative zero
    return r;
}

Slot builtin::Abs(Machine&, std::int32_t id, Slot* a) {
    if (id & kBiFloat) return FloatSlot(std::fabs(FloatOf(a[0])));
    return IntSlot(a[0].i < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a[0].i)) : a[0].i);
}

Slot builtin::Odd(Machine&, std::int32_t, Slot* a) { return IntSlot(a[0].i & 1); }
Slot builtin::Trunc(Machine&, std::int32_t, Slot* a) { return ToInteger(std::trunc(FloatOf(a[0]))); }
// Half to even.
Slot builtin::Round(Machine&, std::int32_t, Slot* a) { return ToInteger(std::nearbyint(FloatOf(a[0]))); }
Slot builtin::Int(Machine&, std::int32_t, Slot* a) { return FloatSlot(std::trunc(FloatOf(a[0]))); }
Slot builtin::Sqrt(Machine&, std::int32_t, Slot* a) { return FloatSlot(std::sqrt(FloatOf(a[0]))); }
Slot builtin::Sin(Machine&, std::int32_t, Slot* a) { return FloatSlot(Sine(FloatOf(a[0]))); }
Slot builtin::Cos(Machine&, std::int32_t, Slot* a) { return FloatSlot(Cosine(FloatOf(a[0]))); }

}  // namespace script
