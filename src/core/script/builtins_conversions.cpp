// Bodies of the conversion built-ins between numbers and text: IntToStr, Int64ToStr, IntToHex, StrToInt
// and its kin. Chr and Ord are compiled to instructions.
#include <cmath>
#include <cstdlib>

#include "core/script/builtin_bodies.h"
#include "core/text/float_text.h"

namespace script {
namespace {

// Integer text as the run-time library reads it: blanks ahead, a sign, decimal digits or $hex; nothing after.
bool ParseInt(const std::string& s, std::int64_t lo, std::int64_t hi, std::int64_t* out) {
    // The text passes through in one direction: blanks, sign, base prefix, digits. The index i
    // only moves forward, so a sign after the prefix, as in "$-10", meets the digit loop and is
    // refused, while "-$10" gives -16.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    // The sign is consumed whichever it is, but only '-' sets neg; '+' leaves it false.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    bool hex = false;
    // Two hex prefixes are taken, $ and 0x. The second needs a character after the 0, so a plain
    // "0" stays decimal and keeps its digit for the loop.
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, blanks alone, a bare sign and a bare prefix such as "$" or "0x" end here, since
    // at least one digit is required.
    if (i >= s.size()) return false;
    // The magnitude is gathered unsigned and the sign applied afterwards, because the lowest Int64
    // has a magnitude of 2^63, one more than a signed 64-bit value can hold.
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        int d;
        char c = s[i];
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        unsigned base = hex ? 16 : 10;
        // Tested before multiplying, so that v * base + d stays at or below 2^63 and cannot wrap.
        // With v = 922337203685477580 in decimal, a next digit 8 gives a limit of
        // 922337203685477580 and passes, while 9 gives a limit of 922337203685477579 and fails.
        if (v > ((static_cast<std::uint64_t>(1) << 63) - static_cast<unsigned>(d)) / base) return false;
        v = v * base + static_cast<unsigned>(d);
    }
    std::int64_t r;
    // A magnitude of exactly 2^63 has no positive Int64 counterpart to negate, so INT64_MIN is
    // chosen directly.
    if (neg) r = v == (static_cast<std::uint64_t>(1) << 63) ? INT64_MIN : -static_cast<std::int64_t>(v);
    else {
        // The loop lets 2^63 through for the sake of negative numbers; without a minus sign it is
        // out of range.
        if (v > static_cast<std::uint64_t>(INT64_MAX)) return false;
        r = static_cast<std::int64_t>(v);
    }
    // For callers with the 32-bit upper limit, hex digits may spell a bit pattern: $FFFFFFFF is
    // 4294967295 and becomes -1, $80000000 becomes -2147483648. Decimal text of the same size gets
    // no such treatment and fails the range test below, so this step must come before it.
    if (hex && hi == INT32_MAX && r > INT32_MAX && r <= UINT32_MAX) r = static_cast<std::int32_t>(r);
    if (r < lo || r > hi) return false;
    *out = r;
    // The result is written only on success. Callers that leave their variable uninitialized may
    // read it only after a true return.
    return true;
}

}  // namespace

// The full Int64 range also switches off the 32-bit reading of hex: "$FFFFFFFF" is 4294967295
// here.
bool ParseIntText(const std::string& s, std::int64_t* out) { return ParseInt(s, INT64_MIN, INT64_MAX, out); }

// Gives the shortest form of the value's 15 rounded digits: special values first, then the digits
// without trailing zeros, laid out by the decimal exponent of the first digit as scientific text,
// a fraction below 1, or a number with a whole part.
std::string FormatFloat(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    // Catches negative zero as well, which therefore prints without a sign.
    if (v == 0) return "0";
    // 15 significant digits, a value halfway between two of them rounded away from zero.
    text::DecimalDigits significant = text::SignificantDigits(v, 15, text::Ties::AwayFromZero);
    const bool negative = v < 0;
    const int exponent = significant.exponent;
    std::string digits = std::move(significant.digits);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // Appended piece by piece into the one result: no temporary strings to make and free.
    std::string out = negative ? "-" : "";
    // Exponents from -5 to 14 are written out in full. So 0.00001 prints as such and 0.000001 as
    // 1E-6; 1E14 prints with its fourteen zeros and 1E15 stays 1E15.
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        // The point appears only when a digit follows it: 1E20, but 1.5E20.
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0.";
        // The zeros between the point and the first digit: 0.00125 has exponent -3 and digits
        // "125", so two zeros go in.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        // The number of digits ahead of the point. For 1200 the digits are "12" and whole is 4, so
        // two zeros are added back; for 12.5 the digits are "125" and whole is 2, which splits
        // them into "12" and "5".
        auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits;
            out.append(whole - digits.size(), '0');
        } else {
            out.append(digits, 0, whole);
            out += '.';
            out.append(digits, whole);
        }
    }
    return out;
}

// Checks the form of the text by hand and gives only the matched part to the decimal parser.
// Spaces are allowed at both ends, though tabs are not, and the point is '.' in each case.
bool ParseFloat(const std::string& s, double* out) {
    std::size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    std::size_t start = i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and a
    // bare sign do not.
    std::size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        // An exponent mark must be followed by a digit: "1E+5" passes, "1E" and "1E+" are refused.
        std::size_t exp = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    // Noted before the trailing spaces are skipped, so that they stay out of the part handed on.
    std::size_t end = i;
    while (i < n && s[i] == ' ') ++i;
    if (i != n) return false;
    return text::ParseDecimal(std::string_view(s).substr(start, end - start), out);
}

Slot builtin::IntToStr(Machine&, std::int32_t, Slot* a) { return StrSlot(std::to_string(a[0].i)); }

// The value is read as an unsigned 64-bit pattern, so a slot holding -1 gives sixteen F digits.
Slot builtin::IntToHex(Machine&, std::int32_t, Slot* a) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::uint64_t v = static_cast<std::uint64_t>(a[0].i);
    std::string s;
    // The body runs once even for zero, which gives "0" instead of empty text.
    do {
        s.insert(s.begin(), kDigits[v & 15]);
        v >>= 4;
    } while (v);
    // The second argument is a minimum width, capped at 64 characters: 255 with width 4 gives
    // 00FF. A width of zero or below adds nothing, and a number longer than the width is not cut.
    std::int64_t n = a[1].i < 64 ? a[1].i : 64;  // IntToHex digits
    while (static_cast<std::int64_t>(s.size()) < n) s.insert(s.begin(), '0');
    return StrSlot(std::move(s));
}

// StrToInt and StrToInt64 give -1 for text that is no number in their range, the Def forms their default.
Slot builtin::StrToInt(Machine&, std::int32_t, Slot* a) {
    std::int64_t v;
    // The text "-1" gives the same result as a failed parse; a script that must tell them apart
    // can use StrToIntDef with another default.
    return IntSlot(ParseInt(StrOf(a[0]), INT32_MIN, INT32_MAX, &v) ? v : -1);
}

Slot builtin::StrToIntDef(Machine&, std::int32_t, Slot* a) {
    std::int64_t v;
    return IntSlot(ParseInt(StrOf(a[0]), INT32_MIN, INT32_MAX, &v) ? v : a[1].i);
}

Slot builtin::StrToInt64(Machine&, std::int32_t, Slot* a) {
    std::int64_t v;
    return IntSlot(ParseIntText(StrOf(a[0]), &v) ? v : -1);
}

Slot builtin::StrToInt64Def(Machine&, std::int32_t, Slot* a) {
    std::int64_t v;
    return IntSlot(ParseIntText(StrOf(a[0]), &v) ? v : a[1].i);
}

Slot builtin::FloatToStr(Machine&, std::int32_t, Slot* a) { return StrSlot(FormatFloat(FloatOf(a[0]))); }

// Relies on Fault leaving by an exception, since v has no value when the parse fails. FloatSlot
// then refuses a value that is not finite and turns negative zero into zero.
Slot builtin::StrToFloat(Machine&, std::int32_t, Slot* a) {
    double v;
    if (!ParseFloat(StrOf(a[0]), &v)) {
        Fault(ErrorCode::CustomError, "'" + StrOf(a[0]) + "' is not a valid floating point value");
    }
    return FloatSlot(v);
}

}  // namespace script
