// Bodies of the number built-ins that are not compiled to instructions: Abs, Odd and the Float functions.
#include <cmath>

#include "core/script/builtin_bodies.h"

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

Slot NumberBuiltin(Bi b, std::int32_t id, Slot* a) {
    switch (b) {
        case Bi::Abs:
            if (id & kBiFloat) return FloatSlot(std::fabs(FloatOf(a[0])));
            return IntSlot(a[0].i < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a[0].i)) : a[0].i);
        case Bi::Trunc: return ToInteger(std::trunc(FloatOf(a[0])));
        case Bi::Round: return ToInteger(std::nearbyint(FloatOf(a[0])));  // half to even
        case Bi::Int: return FloatSlot(std::trunc(FloatOf(a[0])));
        case Bi::Sqrt: return FloatSlot(std::sqrt(FloatOf(a[0])));
        case Bi::Sin: return FloatSlot(std::sin(FloatOf(a[0])));
        case Bi::Cos: return FloatSlot(std::cos(FloatOf(a[0])));
        case Bi::Odd: return IntSlot(a[0].i & 1);
        default: break;
    }
    Fault(ErrorCode::InternalError, "Unknown built-in routine");
}

}  // namespace script
