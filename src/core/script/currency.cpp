#include "core/script/currency.h"

#include <cmath>

namespace script {
namespace {

// An unsigned 128-bit number; the compilers of the 32-bit build have no built-in type for it.
struct U128 {
    std::uint64_t hi = 0, lo = 0;
};

U128 Mul64(std::uint64_t a, std::uint64_t b) {
    std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return U128{p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (p00 & 0xFFFFFFFFu) | (mid << 32)};
}

U128 Increment(U128 v) {
    if (++v.lo == 0) ++v.hi;
    return v;
}

// n / d rounded half to even; d is at most 2^63.
U128 DivRound(U128 n, std::uint64_t d) {
    U128 q;
    std::uint64_t r = 0;
    for (int i = 127; i >= 0; --i) {
        std::uint64_t bit = (i >= 64 ? n.hi >> (i - 64) : n.lo >> i) & 1;
        r = (r << 1) | bit;  // r < d <= 2^63 before the shift, so no bit is lost
        if (r >= d) {
            r -= d;
            if (i >= 64) q.hi |= std::uint64_t(1) << (i - 64);
            else q.lo |= std::uint64_t(1) << i;
        }
    }
    if (2 * r > d || (2 * r == d && (q.lo & 1))) q = Increment(q);
    return q;
}

U128 Shr(U128 n, int k) {  // 0 <= k < 128
    if (k == 0) return n;
    if (k >= 64) return U128{0, n.hi >> (k - 64)};
    return U128{n.hi >> k, (n.lo >> k) | (n.hi << (64 - k))};
}

U128 LowBits(U128 n, int k) {  // 0 < k < 128
    if (k >= 64) return U128{k == 64 ? 0 : n.hi & ((std::uint64_t(1) << (k - 64)) - 1), n.lo};
    return U128{0, n.lo & ((std::uint64_t(1) << k) - 1)};
}

U128 Bit(int k) { return k >= 64 ? U128{std::uint64_t(1) << (k - 64), 0} : U128{0, std::uint64_t(1) << k}; }

// n / 2^k rounded half to even, 0 < k < 128.
U128 ShiftRound(U128 n, int k) {
    U128 q = Shr(n, k), rem = LowBits(n, k), half = Bit(k - 1);
    bool above = rem.hi != half.hi ? rem.hi > half.hi : rem.lo > half.lo;
    bool tie = rem.hi == half.hi && rem.lo == half.lo;
    if (above || (tie && (q.lo & 1))) q = Increment(q);
    return q;
}

std::uint64_t Magnitude(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

// Applies the sign to a magnitude; false when it leaves the Int64 range.
bool Signed(U128 m, bool negative, std::int64_t* out) {
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : static_cast<std::uint64_t>(INT64_MAX);
    if (m.hi != 0 || m.lo > limit) return false;
    *out = negative ? static_cast<std::int64_t>(0 - m.lo) : static_cast<std::int64_t>(m.lo);
    return true;
}

// a * b / d, rounded half to even.
bool MulDivRound(std::int64_t a, std::int64_t b, std::int64_t d, std::int64_t* out) {
    bool negative = ((a < 0) != (b < 0)) != (d < 0);
    return Signed(DivRound(Mul64(Magnitude(a), Magnitude(b)), Magnitude(d)), negative, out);
}

}  // namespace

bool CurrencyFromInt(std::int64_t v, std::int64_t* out) {
    return !__builtin_mul_overflow(v, kCurrencyScale, out);
}

bool CurrencyFromDouble(double v, std::int64_t* out) {
    if (!std::isfinite(v)) return false;
    if (v == 0) {
        *out = 0;
        return true;
    }
    // |v| = m * 2^shift exactly, m an integer of 53 bits.
    int e;
    double f = std::frexp(std::fabs(v), &e);
    auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
    int shift = e - 53;
    if (shift >= 0) return false;  // |v| >= 2^52: far beyond the range
    U128 scaled = Mul64(m, static_cast<std::uint64_t>(kCurrencyScale));  // below 2^67
    U128 q = -shift >= 128 ? U128{} : ShiftRound(scaled, -shift);
    return Signed(q, v < 0, out);
}

double CurrencyToDouble(std::int64_t c) { return static_cast<double>(c) / static_cast<double>(kCurrencyScale); }

bool CurrencyAdd(std::int64_t a, std::int64_t b, std::int64_t* out) { return !__builtin_add_overflow(a, b, out); }
bool CurrencySub(std::int64_t a, std::int64_t b, std::int64_t* out) { return !__builtin_sub_overflow(a, b, out); }
bool CurrencyMul(std::int64_t a, std::int64_t b, std::int64_t* out) { return MulDivRound(a, b, kCurrencyScale, out); }
bool CurrencyDiv(std::int64_t a, std::int64_t b, std::int64_t* out) { return MulDivRound(a, kCurrencyScale, b, out); }

bool RoundToSingle(double v, double* out) {
    // From FLT_MAX plus half its last step on, the nearest Single is infinity.
    if (!(std::fabs(v) < 0x1.ffffffp127)) return false;
    *out = static_cast<double>(static_cast<float>(v));
    return true;
}

}  // namespace script
