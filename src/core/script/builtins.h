// The engine's standard routines (UpperCase, Copy, RaiseException, ...), defined once in one table.
//
// Each row gives a built-in's name (which is also its id in Bi), its signature kind, its result type and
// its body: a name and a function, as a script library's table has them, so that adding a built-in
// takes one row and one body. Everything else is made from the rows: the checker types a call by the
// row's kind and result, with one small function per kind (checker_builtins.cpp); the interpreter calls
// the body named by the row and charges its work by the kind (Machine::Builtin, a switch made from the
// rows in interpreter_builtins.cpp). This header and builtins.cpp depend on nothing of the engine.
// The bodies live in namespace builtin, one file per kind of value they work on (builtins_strings.cpp,
// builtins_numbers.cpp, builtins_arrays.cpp, builtins_exceptions.cpp, builtins_conversions.cpp,
// builtins_sets.cpp, builtins_variants.cpp), and built-ins that do the same share one (Int64ToStr runs
// IntToStr). Many built-ins accept String or WideString, or any array: the checker passes the chosen
// variant to the body in the high bits of the id, so the bodies never inspect types. Arguments passed
// by reference (the string of Delete and Insert, the array of SetArrayLength) come last on the stack,
// after the others. Built-ins compiled to instructions (Ord, Chr, Succ, Pred, Inc, Dec) or to
// constants (Pi, Low) have the body NoBody.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace script {

// X(Name, signature kind, result, body). The result is a TypeKind's name: the type of the call's value
// (Void for a procedure); kinds that follow their argument (SameString, Copy, Pad, Ord, Succ, Pred,
// Abs) widen it to the argument's type.
#define SCRIPT_BUILTINS(X)                                            \
    X(UpperCase, SameString, String, UpperCase)                   \
    X(LowerCase, SameString, String, LowerCase)                   \
    X(AnsiUpperCase, SameString, String, AnsiUpperCase)           \
    X(AnsiLowerCase, SameString, String, AnsiLowerCase)           \
    X(Trim, SameString, String, Trim)                             \
    X(TrimLeft, SameString, String, TrimLeft)                     \
    X(TrimRight, SameString, String, TrimRight)                   \
    X(WideUpperCase, OneString, WideString, AnsiUpperCase)        \
    X(WideLowerCase, OneString, WideString, AnsiLowerCase)        \
    X(Copy, Copy, String, Copy)                                   \
    X(Pos, TwoStrings, Integer, Pos)                              \
    X(CompareText, TwoStrings, Integer, CompareText)              \
    X(CompareStr, TwoStrings, Integer, CompareStr)                \
    X(SameText, TwoStrings, Boolean, SameText)                    \
    X(Delete, Delete, Void, Delete)                               \
    X(Insert, Insert, Void, Insert)                               \
    X(StringOfChar, CharCount, String, StringOfChar)              \
    X(Replicate, CharCount, String, StringOfChar)                 \
    X(PadL, Pad, String, PadL)                                    \
    X(PadR, Pad, String, PadR)                                    \
    X(PadZ, Pad, String, PadZ)                                    \
    X(IntToStr, IntegerToText, String, IntToStr)                  \
    X(Int64ToStr, IntegerToText, String, IntToStr)                \
    X(IntToHex, IntToHex, String, IntToHex)                       \
    X(StrToInt, TextToInteger, Integer, StrToInt)                 \
    X(StrToInt64, TextToInteger, Int64, StrToInt64)               \
    X(StrToIntDef, TextToIntegerDef, Integer, StrToIntDef)        \
    X(StrToInt64Def, TextToIntegerDef, Int64, StrToInt64Def)      \
    X(Chr, Chr, Char, NoBody)                                     \
    X(Ord, Ord, Integer, NoBody)                                  \
    X(FloatToStr, FloatToText, String, FloatToStr)                \
    X(StrToFloat, TextToFloat, Float, StrToFloat)                 \
    X(Trunc, FloatToInteger, Int64, Trunc)                        \
    X(Round, FloatToInteger, Int64, Round)                        \
    X(Int, FloatFunction, Float, Int)                             \
    X(Sqrt, FloatFunction, Float, Sqrt)                           \
    X(Sin, FloatFunction, Float, Sin)                             \
    X(Cos, FloatFunction, Float, Cos)                             \
    X(Pi, Pi, Float, NoBody)                                      \
    X(Include, IncludeExclude, Void, Include)                     \
    X(Exclude, IncludeExclude, Void, Exclude)                     \
    X(VarType, VariantQuery, Integer, VarType)                    \
    X(VarIsNull, VariantQuery, Boolean, VarIsNull)                \
    X(VarIsEmpty, VariantQuery, Boolean, VarIsEmpty)              \
    X(Null, NoArguments, Variant, Null)                           \
    X(Unassigned, NoArguments, Variant, Unassigned)               \
    X(Succ, Succ, Integer, NoBody)                                \
    X(Pred, Pred, Integer, NoBody)                                \
    X(Abs, Abs, Integer, Abs)                                     \
    X(Odd, Odd, Boolean, Odd)                                     \
    X(Inc, Inc, Void, NoBody)                                     \
    X(Dec, Dec, Void, NoBody)                                     \
    X(Length, LengthOf, Integer, Length)                          \
    X(GetArrayLength, ArrayLengthOf, Integer, Length)             \
    X(Low, LowOf, Integer, NoBody)                                \
    X(High, HighOf, Integer, High)                                \
    X(SetArrayLength, SetArrayLength, Void, SetArrayLength)       \
    X(SetLength, SetLength, Void, SetLength)                      \
    X(RaiseException, RaiseException, Void, RaiseException)       \
    X(ExceptionType, NoArguments, Integer, ExceptionType)         \
    X(ExceptionParam, NoArguments, String, ExceptionParam)        \
    X(RaiseLastException, NoArguments, Void, RaiseLastException)  \
    X(ExceptionToString, ExceptionToString, String, ExceptionToString)

enum class Bi : std::int32_t {
#define SCRIPT_BI_ENUM(name, sig, result, body) name,
    SCRIPT_BUILTINS(SCRIPT_BI_ENUM)
#undef SCRIPT_BI_ENUM
};

// How the checker types a call: one function per kind, Checker::Type<kind>, chosen by a switch made
// from the rows (checker_builtins.cpp), so a kind without its function does not compile. The emitter
// compiles the kinds Chr, Ord, Succ, Pred, Inc, Dec and Pi to instructions.
enum class BiSig : std::uint8_t {
    SameString,        // (S): the same string type
    OneString,         // (S): converted to the row's result (WideString)
    Copy,              // (S, Index, Count): the same string type
    TwoStrings,        // (S1, S2), both converted to the wider of the two
    Delete,            // (var S, Index, Count)
    Insert,            // (Source, var S, Index)
    CharCount,         // (Char, Count)
    Pad,               // (S, Count): the same string type
    IntegerToText,     // (Int64)
    IntToHex,          // (Int64, Digits)
    TextToInteger,     // (String)
    TextToIntegerDef,  // (String, Default of the result's type)
    Chr,               // (Integer)
    Ord,               // (ordinal): Integer (Int64 for Int64)
    Succ,              // (ordinal): the same type, wrapping at its bounds
    Pred,              // (ordinal): the same type, wrapping at its bounds
    Abs,               // (integer, Float or Currency): the same type
    Odd,               // (integer)
    Inc,               // (var ordinal)
    Dec,               // (var ordinal)
    LengthOf,          // (string or array)
    ArrayLengthOf,     // (array)
    LowOf,             // (string, array or ordinal type): a constant
    HighOf,            // (string, array or ordinal type)
    SetArrayLength,    // (var dynamic array, Count)
    SetLength,         // (var string or dynamic array, Count)
    RaiseException,    // (Kind, Message)
    NoArguments,       // ()
    Pi,                // (): a constant
    ExceptionToString, // (Kind, Param)
    FloatToText,       // (Float)
    TextToFloat,       // (String)
    FloatToInteger,    // (Float)
    FloatFunction,     // (Float)
    IncludeExclude,    // (var set, element)
    VariantQuery,      // (Variant)
};

struct BuiltinInfo {
    std::string_view name;
    Bi id;
    BiSig sig;
};

constexpr BuiltinInfo kBuiltins[] = {
#define SCRIPT_BI_INFO(name, sig, result, body) {#name, Bi::name, BiSig::sig},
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
