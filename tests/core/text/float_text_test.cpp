// The conversions of our own against the C library's (glibc's, exact in both directions), on the
// edges and on many random doubles.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/text/float_text.h"

namespace {

// What "%.{digits-1}e" prints, as digits and exponent.
text::DecimalDigits ByPrintf(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(v));
    std::string s(buf);
    // For 123.456 at 15 digits buf holds "1.23456000000000e+02": e is 16, so the leading digit and
    // the 14 after the point are joined, and atoi reads +02 as 2. At one digit there is no point,
    // e is 1, and the length 0 keeps the exponent out of the digits.
    std::size_t e = s.find('e');
    text::DecimalDigits d;
    d.digits = s.substr(0, 1) + s.substr(2, e > 2 ? e - 2 : 0);
    d.exponent = std::atoi(s.c_str() + e + 1);
    return d;
}

double FromBits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void ExpectSameDigits(double v) {
    for (int digits : {15, 17, 1}) {
        text::DecimalDigits ours = text::SignificantDigits(v, digits);
        text::DecimalDigits theirs = ByPrintf(v, digits);
        // A failed ASSERT leaves only this helper, so the caller's loop goes on with its next
        // value.
        ASSERT_EQ(ours.digits, theirs.digits) << "%." << digits - 1 << "e of " << theirs.digits << "e" << theirs.exponent;
        ASSERT_EQ(ours.exponent, theirs.exponent) << ours.digits;
    }
}

void ExpectSameParse(const std::string& text) {
    double ours = 12345;
    ASSERT_TRUE(text::ParseDecimal(text, &ours)) << text;
    double theirs = std::strtod(text.c_str(), nullptr);
    // Comparing bytes tells -0 from 0, which == would not.
    ASSERT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0) << text << ": " << ours << " against " << theirs;
}

TEST(FloatText, DigitsOfTheEdgesAndTiesAgreeWithPrintf) {
    // Exact ties go to the even digit: at 15 digits 123456789012345.5 ends in 6 and
    // 123456789012344.5 in 4. 9.999999999999999 carries all the way up, to a 1 with zeros and
    // exponent 1.
    const double cases[] = {1, 0.1, 1.0 / 3, 2.0 / 3, 123456789012345.5, 123456789012344.5, 0.5, 9.999999999999999,
                            999999999999999.9, 1e15, 1e-5, 123.456, DBL_MAX, DBL_MIN, DBL_TRUE_MIN,
                            FromBits(0x000FFFFFFFFFFFFF), 5e-324, 1e308, 4503599627370496.5, 0.3, 2.5, 3.5,
                            -7.25, 1e22, 1e23, 9007199254740993.0};
    for (double v : cases) {
        SCOPED_TRACE(v);
        ExpectSameDigits(v);
    }
}

TEST(FloatText, DigitsOfRandomDoublesAgreeWithPrintf) {
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 20000; ++i) {
        // Only the sign bit is cleared, so the exponent is random too; all ones there means
        // infinity or NaN, skipped below.
        double v = FromBits(random() & 0x7FFFFFFFFFFFFFFF);
        if (!std::isfinite(v) || v == 0) continue;
        ExpectSameDigits(v);
    }
}

TEST(FloatText, ParsingAgreesWithStrtodOnEdgesHalfwaysAndRandomText) {
    // Out-of-range text still counts as parsed: 1e309 has to give infinity and 1e-400 zero.
    // 9007199254740993 is an exact tie and goes to the even 9007199254740992.
    const char* cases[] = {"0", "-0", "0.0e5", "1", "-1.5", ".5", "5.", "1e308", "1.7976931348623157e308",
                           "1.7976931348623158e308", "1.7976931348623159e308", "1e309", "2.2250738585072014e-308",
                           "4.9406564584124654e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
                           "1e-400", "123456789012345678901234567890", "0.000000000000000000000000000001",
                           "9007199254740993", "9007199254740995", "1E+2", "1e-0", "00012.50000"};
    for (const char* text : cases) ExpectSameParse(text);

    std::mt19937_64 random(151226);
    char buf[80];
    for (int i = 0; i < 5000; ++i) {
        double v = FromBits(random() & 0x7FFFFFFFFFFFFFFF);
        if (!std::isfinite(v)) continue;
        std::snprintf(buf, sizeof buf, "%.17g", v);
        ExpectSameParse(buf);
        // Next to halfway to the next double: the midpoint to 41 digits.
        double next = std::nextafter(v, INFINITY);
        if (!std::isfinite(next)) continue;
        // Where long double has more significand bits than double, mid is exact, and dropping late
        // digits of its text could tip the rounding to the wrong neighbour.
        long double mid = (static_cast<long double>(v) + next) / 2;
        std::snprintf(buf, sizeof buf, "%.40Le", mid);
        ExpectSameParse(buf);
        std::snprintf(buf, sizeof buf, "%.12g", v);
        ExpectSameParse(buf);
    }
}

TEST(FloatText, TextThatIsNoNumberIsRefused) {
    // strtod would take "0x10", "inf", "nan" and " 1"; ParseDecimal has to refuse them and leave
    // the output untouched.
    for (const char* text : {"", "-", ".", "e5", "1e", "1e+", "1.2.3", "1x", " 1", "0x10", "inf", "nan", "1,5"}) {
        double v = 7;
        EXPECT_FALSE(text::ParseDecimal(text, &v)) << text;
        EXPECT_EQ(v, 7);
    }
}

}  // namespace
