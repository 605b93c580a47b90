#include "core/text/float_text.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace text {

namespace {

constexpr std::uint32_t kBase = 1000000000;  // 10^9: limbs print as nine decimal digits
constexpr std::uint64_t kSignificandBit = std::uint64_t{1} << 52;
constexpr std::uint64_t kInfinityBits = 0x7FF0000000000000;

// A non-negative integer in base 10^9, least significant limb first, without high zero limbs. Only
// what the two conversions need: multiplying by powers of 2, 5 and 10, and comparing.
class Big {
public:
    explicit Big(std::uint64_t v = 0) {
        for (; v != 0; v /= kBase) limbs_.push_back(static_cast<std::uint32_t>(v % kBase));
    }
    // From decimal digits, the most significant first.
    static Big FromDigits(std::string_view digits) {
        Big b;
        for (std::size_t end = digits.size(); end > 0;) {
            std::size_t start = end >= 9 ? end - 9 : 0;
            std::uint32_t limb = 0;
            for (std::size_t i = start; i < end; ++i) limb = limb * 10 + static_cast<std::uint32_t>(digits[i] - '0');
            b.limbs_.push_back(limb);
            end = start;
        }
        b.Trim();
        return b;
    }
    void MulPow2(long n) {
        for (; n >= 29; n -= 29) MulSmall(std::uint32_t{1} << 29);
        MulSmall(std::uint32_t{1} << n);
    }
    void MulPow5(long n) {
        for (; n >= 13; n -= 13) MulSmall(1220703125);  // 5^13, the largest power of 5 below 2^32
        std::uint32_t rest = 1;
        for (; n > 0; --n) rest *= 5;
        MulSmall(rest);
    }
    void MulPow10(long n) {
        if (limbs_.empty()) return;
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(n / 9), 0);
        std::uint32_t rest = 1;
        for (long i = n % 9; i > 0; --i) rest *= 10;
        MulSmall(rest);
    }
    std::string Digits() const {
        if (limbs_.empty()) return "0";
        std::string out = std::to_string(limbs_.back());
        for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
            std::string limb = std::to_string(limbs_[i]);
            out.append(9 - limb.size(), '0');
            out += limb;
        }
        return out;
    }
    friend int Compare(const Big& a, const Big& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    void MulSmall(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            std::uint64_t p = std::uint64_t{limb} * m + carry;  // < 2^32 * 10^9 + 2^33: fits
            limb = static_cast<std::uint32_t>(p % kBase);
            carry = p / kBase;
        }
        for (; carry != 0; carry /= kBase) limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
        Trim();
    }
    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

    std::vector<std::uint32_t> limbs_;
};

std::uint64_t BitsOf(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

double DoubleOf(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A positive finite double's bits as significand * 2^exponent.
void Decompose(std::uint64_t bits, std::uint64_t* significand, long* exponent) {
    const auto biased = static_cast<long>(bits >> 52);
    *significand = bits & (kSignificandBit - 1);
    if (biased == 0) {
        *exponent = -1074;
    } else {
        *significand |= kSignificandBit;
        *exponent = biased - 1075;
    }
}

// Compares digits * 10^exp10 with m * 2^exp2, exactly.
int CompareExact(const Big& digits, long exp10, std::uint64_t m, long exp2) {
    Big a = digits;
    Big b(m);
    if (exp10 >= 0) a.MulPow10(exp10);
    else b.MulPow10(-exp10);
    if (exp2 >= 0) b.MulPow2(exp2);
    else a.MulPow2(-exp2);
    return Compare(a, b);
}

}  // namespace

namespace {

// All the decimal digits of a finite, non-zero |value| (exact: a double is a finite binary fraction),
// and the decimal exponent of the first one.
DecimalDigits ExactDigits(double value) {
    std::uint64_t m;
    long e;
    Decompose(BitsOf(value) & ~(std::uint64_t{1} << 63), &m, &e);
    // value = m * 2^e exactly: an integer times 10^q whose decimal digits are the value's.
    Big n(m);
    long q = 0;
    if (e >= 0) {
        n.MulPow2(e);
    } else {
        n.MulPow5(-e);
        q = e;
    }
    std::string s = n.Digits();
    int exponent = static_cast<int>(static_cast<long>(s.size()) - 1 + q);
    return {std::move(s), exponent};
}

// The exact digits rounded to `digits` significant ones.
DecimalDigits RoundDigits(const DecimalDigits& exact, int digits, Ties ties) {
    std::string s = exact.digits;
    int exponent = exact.exponent;
    const auto wanted = static_cast<std::size_t>(digits);
    if (s.size() <= wanted) {
        s.append(wanted - s.size(), '0');
        return {s, exponent};
    }
    const char next = s[wanted];
    bool up = next > '5' || (next == '5' && (s.find_first_not_of('0', wanted + 1) != std::string::npos ||
                                             ties == Ties::AwayFromZero || (s[wanted - 1] - '0') % 2 == 1));
    s.resize(wanted);
    if (up) {
        std::size_t i = wanted;
        while (i > 0 && s[i - 1] == '9') s[--i] = '0';
        if (i == 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++exponent;
        } else {
            ++s[i - 1];
        }
    }
    return {s, exponent};
}

}  // namespace

DecimalDigits SignificantDigits(double value, int digits, Ties ties) {
    return RoundDigits(ExactDigits(value), digits, ties);
}

DecimalDigits ShortestDigits(double value) {
    const double magnitude = value < 0 ? -value : value;
    const DecimalDigits exact = ExactDigits(magnitude);
    // The shortest digits that read back, padded with zeros to 15, are the 15 nearest: a double's
    // neighbours lie closer together than steps of 15 digits. So 15, 16 or 17 digits decide.
    DecimalDigits d;
    for (int digits = 15; digits <= 17; ++digits) {
        d = RoundDigits(exact, digits, Ties::ToEven);
        double back = 0;
        ParseDecimal(d.digits + "e" + std::to_string(d.exponent - digits + 1), &back);
        if (back == magnitude) break;
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

bool ParseDecimal(std::string_view text, double* out) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    auto isDigit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
    std::string digits;
    long exp10 = 0;
    std::size_t count = 0;
    for (; isDigit(i); ++i, ++count) digits += text[i];
    if (i < n && text[i] == '.') {
        for (++i; isDigit(i); ++i, ++count, --exp10) digits += text[i];
    }
    if (count == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        if (!isDigit(i)) return false;
        long written = 0;
        for (; isDigit(i); ++i) written = written < 100000 ? written * 10 + (text[i] - '0') : written;
        exp10 += negativeExponent ? -written : written;
    }
    if (i != n) return false;

    const double sign = negative ? -1.0 : 1.0;
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits.empty()) {
        *out = sign * 0.0;
        return true;
    }
    while (digits.back() == '0') {
        digits.pop_back();
        ++exp10;
    }
    // 10^(total - 1) <= value < 10^total.
    const long total = static_cast<long>(digits.size()) + exp10;
    if (total > 310) {
        *out = sign * DoubleOf(kInfinityBits);
        return true;
    }
    if (total < -324) {  // below half the smallest double
        *out = sign * 0.0;
        return true;
    }

    // A first guess from the leading digits, then exact comparisons with the midpoints to the
    // neighbours move it to the nearest double.
    const std::size_t used = digits.size() < 19 ? digits.size() : 19;
    std::uint64_t lead = 0;
    for (std::size_t k = 0; k < used; ++k) lead = lead * 10 + static_cast<std::uint64_t>(digits[k] - '0');
    long double guess = static_cast<long double>(lead);
    for (long scale = exp10 + static_cast<long>(digits.size() - used); scale != 0;) {
        if (scale > 0) {
            guess *= 10;
            --scale;
        } else {
            guess /= 10;
            ++scale;
        }
    }
    std::uint64_t bits = BitsOf(static_cast<double>(guess));
    if (bits > kInfinityBits) bits = kInfinityBits;
    const Big value = Big::FromDigits(digits);
    for (;;) {
        if (bits == kInfinityBits) {
            // Halfway between the largest double, (2^53 - 1) * 2^971, and 2^1024; a tie goes to infinity.
            if (CompareExact(value, exp10, (std::uint64_t{1} << 54) - 1, 970) < 0) {
                --bits;
                continue;
            }
            break;
        }
        std::uint64_t m;
        long e;
        Decompose(bits, &m, &e);
        const int above = CompareExact(value, exp10, 2 * m + 1, e - 1);
        if (above > 0) {
            ++bits;
            continue;
        }
        if (above == 0) {
            bits += bits & 1;  // ties to the even neighbour
            break;
        }
        if (bits == 0) break;
        // Below a power of two the neighbour underneath is half as far away.
        const bool narrowBelow = m == kSignificandBit && (bits >> 52) > 1;
        const int below = narrowBelow ? CompareExact(value, exp10, 4 * m - 1, e - 2)
                                      : CompareExact(value, exp10, 2 * m - 1, e - 1);
        if (below < 0) {
            --bits;
            continue;
        }
        if (below == 0) bits -= bits & 1;
        break;
    }
    *out = sign * DoubleOf(bits);
    return true;
}

}  // namespace text
