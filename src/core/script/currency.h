// Currency: a fixed-point number with four decimals, held as the value times 10000 in an Int64, and
// Single: a Float rounded to 32-bit precision. The checker folds constants and the interpreter computes
// with the same functions, so a constant expression and the same expression at run time agree.
//
// Every Currency result is exact and then rounded half to even to four decimals (products and quotients
// are computed on 128 bits); a result outside the Int64 range is an overflow (false).
#pragma once

#include <cstdint>

namespace script {

constexpr std::int64_t kCurrencyScale = 10000;

bool CurrencyFromInt(std::int64_t v, std::int64_t* out);
// Rounds v * 10000 half to even, v taken as the decimal number that the double stands for (the shortest
// that reads back as it): 0.00015, a double a little below that decimal, is a tie and gives 0.0002, as
// its text promises. False when v is not finite or out of range.
bool CurrencyFromDouble(double v, std::int64_t* out);
double CurrencyToDouble(std::int64_t c);
bool CurrencyAdd(std::int64_t a, std::int64_t b, std::int64_t* out);
bool CurrencySub(std::int64_t a, std::int64_t b, std::int64_t* out);
bool CurrencyMul(std::int64_t a, std::int64_t b, std::int64_t* out);
// b must not be 0.
bool CurrencyDiv(std::int64_t a, std::int64_t b, std::int64_t* out);

// A double rounded to the nearest Single; false when it is beyond Single's range.
bool RoundToSingle(double v, double* out);

}  // namespace script
