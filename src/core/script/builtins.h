// The engine's standard routines (UpperCase, Copy, RaiseException, ...), defined once in one table.
//
// Each row gives a built-in's name (which is also its id in Bi), its signature kind and its body: a name
// and a function, as a script library's table has them, so that adding a built-in takes one row and one
// body. The checker types a call by the signature kind, with one small function per kind
// (checker_builtins.cpp); the interpreter calls the body named by the row (Machine::Builtin, a switch
// made from the rows in builtins.cpp). The bodies live in namespace builtin, one file per kind of value
// they work on (builtins_strings.cpp, builtins_numbers.cpp, builtins_arrays.cpp,
// builtins_exceptions.cpp, builtins_conversions.cpp, builtins_sets.cpp, builtins_variants.cpp), and
// built-ins that do the same share one (Int64ToStr runs IntToStr). Many built-ins accept String or
// WideString, or any array: the checker passes the chosen variant to the body in the high bits of the
// id, so the bodies never inspect types. Arguments passed by reference (the string of Delete and Insert,
// the array of SetArrayLength) come last on the stack, after the others. Built-ins compiled to
// instructions (Ord, Chr, Succ, Pred, Inc, Dec) or to constants (Pi, Low) have the body NoBody.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace script {

// X(Name, signature kind, body)
#define SCRIPT_BUILTINS(X)                                     \
    X(UpperCase, SameString, UpperCase)                        \
    X(LowerCase, SameString, LowerCase)                        \
    X(AnsiUpperCase, SameString, AnsiUpperCase)                \
    X(AnsiLowerCase, SameString, AnsiLowerCase)                \
    X(Trim, SameString, Trim)                                  \
    X(TrimLeft, SameString, TrimLeft)                          \
    X(TrimRight, SameString, TrimRight)                        \
    X(WideUpperCase, WideString, AnsiUpperCase)                \
    X(WideLowerCase, WideString, AnsiLowerCase)                \
    X(Copy, Copy, Copy)                                        \
    X(Pos, TwoStrings, Pos)                                    \
    X(CompareText, TwoStrings, CompareText)                    \
    X(CompareStr, TwoStrings, CompareStr)                      \
    X(SameText, TwoStrings, SameText)                          \
    X(Delete, Delete, Delete)                                  \
    X(Insert, Insert, Insert)                                  \
    X(StringOfChar, CharCount, StringOfChar)                   \
    X(Replicate, CharCount, StringOfChar)                      \
    X(PadL, Pad, PadL)                                         \
    X(PadR, Pad, PadR)                                         \
    X(PadZ, Pad, PadZ)                                         \
    X(IntToStr, IntegerToText, IntToStr)                       \
    X(Int64ToStr, IntegerToText, IntToStr)                     \
    X(IntToHex, IntToHex, IntToHex)                            \
    X(StrToInt, TextToInteger, StrToInt)                       \
    X(StrToInt64, TextToInteger, StrToInt64)                   \
    X(StrToIntDef, TextToIntegerDef, StrToIntDef)              \
    X(StrToInt64Def, TextToIntegerDef, StrToInt64Def)          \
    X(Chr, Chr, NoBody)                                        \
    X(Ord, Ord, NoBody)                                        \
    X(FloatToStr, FloatToText, FloatToStr)                     \
    X(StrToFloat, TextToFloat, StrToFloat)                     \
    X(Trunc, FloatToInteger, Trunc)                            \
    X(Round, FloatToInteger, Round)                            \
    X(Int, FloatFunction, Int)                                 \
    X(Sqrt, FloatFunction, Sqrt)                               \
    X(Sin, FloatFunction, Sin)                                 \
    X(Cos, FloatFunction, Cos)                                 \
    X(Pi, NoArguments, NoBody)                                 \
    X(Include, IncludeExclude, Include)                        \
    X(Exclude, IncludeExclude, Exclude)                        \
    X(VarType, VariantQuery, VarType)                          \
    X(VarIsNull, VariantQuery, VarIsNull)                      \
    X(VarIsEmpty, VariantQuery, VarIsEmpty)                    \
    X(Null, NoArguments, Null)                                 \
    X(Unassigned, NoArguments, Unassigned)                     \
    X(Succ, SuccPred, NoBody)                                  \
    X(Pred, SuccPred, NoBody)                                  \
    X(Abs, Abs, Abs)                                           \
    X(Odd, Odd, Odd)                                           \
    X(Inc, IncDec, NoBody)                                     \
    X(Dec, IncDec, NoBody)                                     \
    X(Length, LengthOf, Length)                                \
    X(GetArrayLength, LengthOf, Length)                        \
    X(Low, LengthOf, NoBody)                                   \
    X(High, LengthOf, High)                                    \
    X(SetArrayLength, SetArrayLength, SetArrayLength)          \
    X(SetLength, SetLength, SetLength)                         \
    X(RaiseException, RaiseException, RaiseException)          \
    X(ExceptionType, NoArguments, ExceptionType)               \
    X(ExceptionParam, NoArguments, ExceptionParam)             \
    X(RaiseLastException, NoArguments, RaiseLastException)     \
    X(ExceptionToString, ExceptionToString, ExceptionToString)

enum class Bi : std::int32_t {
#define SCRIPT_BI_ENUM(name, sig, body) name,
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

struct BuiltinInfo {
    std::string_view name;
    Bi id;
    BiSig sig;
};

constexpr BuiltinInfo kBuiltins[] = {
#define SCRIPT_BI_INFO(name, sig, body) {#name, Bi::name, BiSig::sig},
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
