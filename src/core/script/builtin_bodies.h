// The run-time bodies of the built-ins, one function each as the rows of builtins.h name them, and the
// small helpers they share. Each body receives the machine (its code page, the exception being
// handled), the CallBuiltin id with the variant bits (kBiWide, kBiArray, kBiFloat) and the argument
// slots; it returns the result slot and throws ScriptFault for a run-time error.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/script/builtins.h"
#include "core/script/interpreter.h"
#include "core/script/value.h"
#include "core/text/codepage.h"

namespace script {

namespace builtin {
#define SCRIPT_BI_BODY(name, sig, result, body) Slot body(Machine& m, std::int32_t id, Slot* a);
SCRIPT_BUILTINS(SCRIPT_BI_BODY)
#undef SCRIPT_BI_BODY
}  // namespace builtin

// A float result: a value that is not finite (an overflow, a root of a negative number) is an error.
Slot FloatSlot(double v);
// Float text in the run-time library's general format: 15 significant digits, E notation below 1E-5
// and from 1E15 on ("1E15", "-2.5E-7"); negative zero is "0".
std::string FormatFloat(double v);
// Float text as StrToFloat reads it; false when the text is no number.
bool ParseFloat(const std::string& s, double* out);
// Integer text as StrToInt64 reads it; false when the text is no integer.
bool ParseIntText(const std::string& s, std::int64_t* out);

inline Slot StrSlot(std::string s) {
    Slot r;
    r.o = NewStr(std::move(s));
    return r;
}
inline Slot WStrSlot(std::u16string s) {
    Slot r;
    r.o = NewWStr(std::move(s));
    return r;
}
inline Slot IntSlot(std::int64_t v) {
    Slot r;
    r.i = v;
    return r;
}

}  // namespace script
