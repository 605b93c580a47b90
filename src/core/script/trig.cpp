#include "core/script/trig.h"

#include <cmath>
#include <cstdint>

namespace script {
namespace {

// The bits of 2/pi after the binary point, the first bit the highest of the first word: enough for the
// largest double (exponent 971) and the 192 bits below it that the reduction reads.
constexpr std::uint32_t kTwoOverPi[] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20,
};

constexpr double kPiOver2Hi = 1.5707963267948966;      // pi/2 rounded to a double
constexpr double kPiOver2Lo = 6.123233995736766e-17;   // pi/2 - kPiOver2Hi
constexpr double kPiOver4 = 0.78539816339744830962;

// The 32 bits of 2/pi from bit k on (bit 1 the first after the point).
std::uint32_t TwoOverPiBits(int k) {
    int p = k - 1;
    int word = p / 32, shift = p % 32;
    std::uint32_t v = kTwoOverPi[word] << shift;
    if (shift) v |= kTwoOverPi[word + 1] >> (32 - shift);
    return v;
}

// `count` (at most 64) bits of the 256-bit number `n` (32-bit limbs, the lowest first) from bit `pos` up.
std::uint64_t BitsAt(const std::uint32_t* n, int pos, int count) {
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i) {
        int b = pos + i;
        v = (v << 1) | ((n[b / 32] >> (b % 32)) & 1);
    }
    return v;
}

// a * b = hi + lo exactly (Veltkamp's split and Dekker's product; no fused multiply-add needed).
void TwoProduct(double a, double b, double* hi, double* lo) {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    double p = a * b;
    double ta = kSplit * a, tb = kSplit * b;
    double ah = ta - (ta - a), al = a - ah;
    double bh = tb - (tb - b), bl = b - bh;
    *hi = p;
    *lo = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// |x| = (q + f) * pi/2 with q an integer and |f| <= 1/2: returns q mod 4 and f * pi/2 as hi + lo.
// x is finite and above pi/4.
int Reduce(double x, double* hi, double* lo) {
    int e2;
    double frac = std::frexp(x, &e2);
    auto m = static_cast<std::uint64_t>(std::ldexp(frac, 53));  // x = m * 2^e, m of 53 bits
    int e = e2 - 53;
    // Bits of 2/pi above k0 add multiples of 4 to x * 2/pi; 192 bits from k0 on leave an error far
    // below the 128 bits of the fraction that are kept.
    int k0 = e - 1 > 1 ? e - 1 : 1;
    std::uint32_t w[6];
    for (int j = 0; j < 6; ++j) w[j] = TwoOverPiBits(k0 + 32 * (5 - j));  // w[0] the lowest limb
    const std::uint32_t mw[2] = {static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(m >> 32)};
    std::uint32_t p[8] = {};
    for (int i = 0; i < 2; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < 6; ++j) {
            std::uint64_t t = static_cast<std::uint64_t>(mw[i]) * w[j] + p[i + j] + carry;
            p[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        p[i + 6] += static_cast<std::uint32_t>(carry);
    }
    // x * 2/pi = p / 2^s.
    int s = k0 + 191 - e;
    int q = static_cast<int>(BitsAt(p, s, 2));
    std::uint64_t fHi = BitsAt(p, s - 64, 64), fLo = BitsAt(p, s - 128, 64);
    bool negative = (fHi >> 63) != 0;
    if (negative) {  // f >= 1/2: one quarter more, and f - 1
        q = (q + 1) & 3;
        fLo = ~fLo + 1;
        fHi = ~fHi + (fLo == 0 ? 1 : 0);
    }
    if (fHi == 0 && fLo == 0) {
        *hi = *lo = 0;
        return q;
    }
    // The fraction's leading 106 bits as two doubles.
    int lz = 0;
    if (fHi == 0) {
        fHi = fLo;
        fLo = 0;
        lz = 64;
    }
    while (!(fHi >> 63)) {
        fHi = (fHi << 1) | (fLo >> 63);
        fLo <<= 1;
        ++lz;
    }
    double f1 = std::ldexp(static_cast<double>(fHi >> 11), -53 - lz);
    double f2 = std::ldexp(static_cast<double>(((fHi & 0x7FF) << 42) | (fLo >> 22)), -106 - lz);
    if (negative) {
        f1 = -f1;
        f2 = -f2;
    }
    double p1, p2;
    TwoProduct(f1, kPiOver2Hi, &p1, &p2);
    double t = p2 + f1 * kPiOver2Lo + f2 * kPiOver2Hi;
    *hi = p1 + t;
    *lo = t - (*hi - p1);
    return q;
}

}  // namespace

double Sine(double x) {
    if (!std::isfinite(x) || std::fabs(x) <= kPiOver4) return std::sin(x);
    double hi, lo;
    int q = Reduce(std::fabs(x), &hi, &lo);
    double s = std::sin(hi) + lo * std::cos(hi), c = std::cos(hi) - lo * std::sin(hi);
    double r = q == 0 ? s : q == 1 ? c : q == 2 ? -s : -c;
    return x < 0 ? -r : r;
}

double Cosine(double x) {
    if (!std::isfinite(x) || std::fabs(x) <= kPiOver4) return std::cos(x);
    double hi, lo;
    int q = Reduce(std::fabs(x), &hi, &lo);
    double s = std::sin(hi) + lo * std::cos(hi), c = std::cos(hi) - lo * std::sin(hi);
    return q == 0 ? c : q == 1 ? -s : q == 2 ? -c : s;
}

}  // namespace script
