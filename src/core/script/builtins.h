// The engine's standard routines (UpperCase, Copy, RaiseException, ...), defined once in one table.
//
// Each row gives a built-in's name (which is also its id in Bi), its signature kind and its kin. The
// checker types a call by the signature kind, with one small function per kind (checker_builtins.cpp);
// the interpreter runs the body by the kin, one file per kin (builtins_strings.cpp, builtins_numbers.cpp,
// builtins_arrays.cpp, builtins_exceptions.cpp, builtins_conversions.cpp, builtins_sets.cpp,
// builtins_variants.cpp). Many built-ins accept String
// or WideString, or any array: the checker passes the chosen variant to the interpreter in the high bits
// of the id, so the bodies never inspect types. Arguments passed by reference (the string of Delete and
// Insert, the array of SetArrayLength) come last on the stack, after the others. Some built-ins (Ord,
// Chr, Succ, Pred, Inc, Dec) are compiled to instructions and have no body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace script {

// X(Name, signature kind, kin)
#define SCRIPT_BUILTINS(X)                                  \
    X(UpperCase, SameString, Strings)                       \
    X(LowerCase, SameString, Strings)                       \
    X(AnsiUpperCase, SameString, Strings)                   \
    X(AnsiLowerCase, SameString, Strings)                   \
    X(Trim, SameString, Strings)                            \
    X(TrimLeft, SameString, Strings)                        \
    X(TrimRight, SameString, Strings)                       \
    X(WideUpperCase, WideString, Strings)                   \
    X(WideLowerCase, WideString, Strings)                   \
    X(Copy, Copy, Strings)                                  \
    X(Pos, TwoStrings, Strings)                             \
    X(CompareText, TwoStrings, Strings)                     \
    X(CompareStr, TwoStrings, Strings)                      \
    X(SameText, TwoStrings, Strings)                        \
    X(Delete, Delete, Strings)                              \
    X(Insert, Insert, Strings)                              \
    X(StringOfChar, CharCount, Strings)                     \
    X(Replicate, CharCount, Strings)                        \
    X(PadL, Pad, Strings)                                   \
    X(PadR, Pad, Strings)                                   \
    X(PadZ, Pad, Strings)                                   \
    X(IntToStr, IntegerToText, Conversions)                 \
    X(Int64ToStr, IntegerToText, Conversions)               \
    X(IntToHex, IntToHex, Conversions)                      \
    X(StrToInt, TextToInteger, Conversions)                 \
    X(StrToInt64, TextToInteger, Conversions)               \
    X(StrToIntDef, TextToIntegerDef, Conversions)           \
    X(StrToInt64Def, TextToIntegerDef, Conversions)         \
    X(Chr, Chr, Conversions)                                \
    X(Ord, Ord, Conversions)                                \
    X(FloatToStr, FloatToText, Conversions)                 \
    X(StrToFloat, TextToFloat, Conversions)                 \
    X(Trunc, FloatToInteger, Numbers)                       \
    X(Round, FloatToInteger, Numbers)                       \
    X(Int, FloatFunction, Numbers)                          \
    X(Sqrt, FloatFunction, Numbers)                         \
    X(Sin, FloatFunction, Numbers)                          \
    X(Cos, FloatFunction, Numbers)                          \
    X(Pi, NoArguments, Numbers)                             \
    X(Include, IncludeExclude, Sets)                        \
    X(Exclude, IncludeExclude, Sets)                        \
    X(VarType, VariantQuery, Variants)                      \
    X(VarIsNull, VariantQuery, Variants)                    \
    X(VarIsEmpty, VariantQuery, Variants)                   \
    X(Null, NoArguments, Variants)                          \
    X(Unassigned, NoArguments, Variants)                    \
    X(Succ, SuccPred, Numbers)                              \
    X(Pred, SuccPred, Numbers)                              \
    X(Abs, Abs, Numbers)                                    \
    X(Odd, Odd, Numbers)                                    \
    X(Inc, IncDec, Numbers)                                 \
    X(Dec, IncDec, Numbers)                                 \
    X(Length, LengthOf, Arrays)                             \
    X(GetArrayLength, LengthOf, Arrays)                     \
    X(Low, LengthOf, Arrays)                                \
    X(High, LengthOf, Arrays)                               \
    X(SetArrayLength, SetArrayLength, Arrays)               \
    X(SetLength, SetLength, Arrays)                         \
    X(RaiseException, RaiseException, Exceptions)          \
    X(ExceptionType, NoArguments, Exceptions)               \
    X(ExceptionParam, NoArguments, Exceptions)              \
    X(RaiseLastException, NoArguments, Exceptions)          \
    X(ExceptionToString, ExceptionToString, Exceptions)

enum class Bi : std::int32_t {
#define SCRIPT_BI_ENUM(name, sig, kin) name,
    SCRIPT_BUILTINS(SCRIPT_BI_ENUM)
#undef SCRIPT_BI_ENUM
};

// How the checker types a call: one function per kind.
enum class BiSig : std::uint8_t {
    SameString,        // (S): the same string type
    WideString,        // (W): WideString
    Copy,              // (S, Index, Count): the same string type
    TwoStrings,        // (S1, S2), both converted to the wider of the two; Integer (SameText: Boolean)
    Delete,            // (var S, Index, Count)
    Insert,            // (Source, var S, Index)
    CharCount,         // (Char, Count): String
    Pad,               // (S, Count): the same string type
    IntegerToText,     // (Int64): String
    IntToHex,          // (Int64, Digits): String
    TextToInteger,     // (String): Integer or Int64
    TextToIntegerDef,  // (String, Default): Integer or Int64
    Chr,               // (Integer): Char
    Ord,               // (ordinal): Integer (Int64 for Int64)
    SuccPred,          // (ordinal): the same type
    Abs,               // (integer)
    Odd,               // (integer): Boolean
    IncDec,            // (var ordinal)
    LengthOf,          // (string or array): Integer
    SetArrayLength,    // (var dynamic array, Count)
    SetLength,         // (var string or dynamic array, Count)
    RaiseException,    // (Kind, Message)
    NoArguments,       // (): by the routine
    ExceptionToString, // (Kind, Param): String
    FloatToText,       // (Float): String
    TextToFloat,       // (String): Float
    FloatToInteger,    // (Float): Int64
    FloatFunction,     // (Float): Float
    IncludeExclude,    // (var set, element)
    VariantQuery,      // (Variant): Integer (VarType) or Boolean
};

// Where the body lives: one file per kin.
enum class BiKin : std::uint8_t { Strings, Numbers, Arrays, Exceptions, Conversions, Sets, Variants };

struct BuiltinInfo {
    std::string_view name;
    Bi id;
    BiSig sig;
    BiKin kin;
};

constexpr BuiltinInfo kBuiltins[] = {
#define SCRIPT_BI_INFO(name, sig, kin) {#name, Bi::name, BiSig::sig, BiKin::kin},
    SCRIPT_BUILTINS(SCRIPT_BI_INFO)
#undef SCRIPT_BI_INFO
};

inline const BuiltinInfo& InfoOf(Bi id) { return kBuiltins[static_cast<int>(id)]; }

// Variant bits of a CallBuiltin id.
constexpr std::int32_t kBiWide = 0x10000;   // operates on WideString
constexpr std::int32_t kBiArray = 0x20000;  // operates on an array (Length, Low, High)
constexpr std::int32_t kBiFloat = 0x40000;  // operates on a Float (Abs)

// Looks a built-in routine up by its upper-case name; false when there is none.
bool FindBuiltin(const std::string& upper, Bi* id);

// The value of the script-visible error constant (erDivideByZero, ...) of this upper-case name; false
// when there is none.
bool FindErrorConstant(const std::string& upper, std::int32_t* value);

}  // namespace script
