#include "core/script/currency.h"

#include <cmath>
#include <string>

#include "core/text/float_text.h"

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
    if (std::fabs(v) >= 0x1p63 / kCurrencyScale) return false;  // far beyond the range
    // The product in double is within |p| * 2^-52 of the decimal's (half a step of v, times 10000, and
    // the product's own rounding): away from a half, it rounds the same way.
    double p = v * static_cast<double>(kCurrencyScale);
    double below = std::floor(p);
    if (std::fabs(p) < 0x1p50 && std::fabs(p - below - 0.5) > std::fabs(p) * 0x1p-50) {
        *out = static_cast<std::int64_t>(std::nearbyint(p));  // the default rounding: half to even
        return true;
    }
    // Near a half: the decimal's digits decide, d1.d2d3... * 10^exponent, times 10000.
    text::DecimalDigits d = text::ShortestDigits(v);
    int whole = d.exponent + 5;  // digits before the point of the scaled value
    if (whole > 19) return false;
    std::uint64_t m = 0;
    for (int i = 0; i < whole; ++i) {
        m = m * 10 + static_cast<std::uint64_t>(i < static_cast<int>(d.digits.size()) ? d.digits[i] - '0' : 0);
    }
    if (whole >= 0 && whole < static_cast<int>(d.digits.size())) {
        std::string rest = d.digits.substr(static_cast<std::size_t>(whole));
        bool above = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
        bool tie = rest[0] == '5' && !above;
        if (above || (tie && (m & 1))) ++m;
    }  // else below a tenth of a step: 0
    return Signed(U128{0, m}, v < 0, out);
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
