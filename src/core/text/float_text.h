// Exact conversions between doubles and decimal text, of our own: the C library's formatted printing
// and its decimal reader weigh about 40 KB in the release program, for the script language's two uses
// of them (FloatToStr and float literals / StrToFloat). Both round correctly, ties to even, as the C
// library does in its default rounding mode.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The first `digits` significant decimal digits of a finite, non-zero |value|, correctly rounded, and
// the decimal exponent of the first one: value ~ 0.d1d2... * 10^(exponent + 1), i.e. d1.d2d3... *
// 10^exponent. `digits` is 1 to 40; the digits come without sign or point. A value exactly halfway
// between two such numbers goes to the even one, as printf rounds, or away from zero (FloatToStr).
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};
enum class Ties { ToEven, AwayFromZero };
DecimalDigits SignificantDigits(double value, int digits, Ties ties = Ties::ToEven);

// The fewest significant digits (at most 17) that read back as the same double, for a finite,
// non-zero |value|: the decimal number that the double stands for.
DecimalDigits ShortestDigits(double value);

// The double nearest to a decimal number written as [+|-]digits[.digits][(e|E)[+|-]digits] (at least
// one digit before or after the point), ties to even; beyond the largest double it is infinity, below
// the smallest it is zero, with the sign. False, and *out unchanged, when the text is not of that form.
bool ParseDecimal(std::string_view text, double* out);

}  // namespace text
