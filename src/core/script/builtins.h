// The engine's standard routines (UpperCase, Copy, RaiseException, ...): names and ids for the checker,
// run-time bodies for the interpreter.
//
// The table is constant and shared by all engines. The checker types each call itself (many built-ins
// accept String or WideString, or any array); it passes the chosen variant to the interpreter in the
// high bits of the id, so the bodies never inspect types. Arguments passed by reference (the string of
// Delete and Insert, the array of SetArrayLength) come last on the stack, after the others.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace script {

enum class Bi : std::int32_t {
    UpperCase, LowerCase, AnsiUpperCase, AnsiLowerCase, Trim, TrimLeft, TrimRight,
    IntToStr, StrToInt, StrToIntDef, StrToInt64, StrToInt64Def, IntToHex,
    Copy, Pos, Length, Delete, Insert, Chr, Ord, Inc, Dec, Succ, Pred, Abs, Odd,
    SetArrayLength, GetArrayLength, Low, High,
    RaiseException, ExceptionType, ExceptionParam, ExceptionToString, RaiseLastException,
    StringOfChar, Replicate, PadL, PadR, PadZ,
};

// Variant bits of a CallBuiltin id.
constexpr std::int32_t kBiWide = 0x10000;   // operates on WideString
constexpr std::int32_t kBiArray = 0x20000;  // operates on an array (Length, Low, High)

// Looks a built-in routine up by its upper-case name; false when there is none.
bool FindBuiltin(const std::string& upper, Bi* id);

// The error kinds of RaiseException and ExceptionType (values of the reference's TPSError).
struct ErrorConstant {
    std::string_view upper;
    std::int32_t value;
};
constexpr std::int32_t kErDivideByZero = 15;
constexpr std::int32_t kErOutOfRange = 10;
constexpr std::int32_t kErException = 20;
constexpr std::int32_t kErCustomError = 24;
constexpr std::int32_t kErOutOfStackRange = 11;
bool FindErrorConstant(const std::string& upper, std::int32_t* value);

}  // namespace script
