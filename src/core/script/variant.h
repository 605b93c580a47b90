// Variant values: what a Variant holds, and the conversions and operators between Variants and the
// other types, apart from the interpreter's dispatch loop.
//
// A Variant slot holds a shared, immutable VarObj, or nothing for Unassigned. A VarObj keeps its
// variant type (the VarType codes of the run-time library: varNull 1, varInteger 3, varSingle 4,
// varDouble 5, varCurrency 6, varOleStr 8, varBoolean 11, varLongWord 19, varInt64 20, varString 256)
// and its value. As a number, True is -1. Arithmetic on two numbers stays integer unless one is a Float
// or the operator is "/"; an integer result is an Int64 when an operand is one, else the narrowest of
// Integer and Int64 that holds it. div and mod round floats to integers first. "+" on two strings joins
// them; a string meeting a number in arithmetic is read as a Double (div and mod read integer text as an
// integer). and, or, xor and not are logical on Booleans (and the texts True and False), bitwise on
// integers; shl and shr shift integers. Null in arithmetic gives Null; in a comparison Null equals only
// Null and is below every other value. Unassigned in a comparison equals only Unassigned and is below
// every other value but Null; in arithmetic it counts as 0, or as the empty string beside a string.
// Converting Null, or text that is no number, is a run-time error.
#pragma once

#include <cstdint>
#include <string>

#include "core/script/lexer.h"
#include "core/script/value.h"
#include "core/text/codepage.h"

namespace script {

constexpr std::int32_t kVarEmpty = 0, kVarNull = 1, kVarInteger = 3, kVarSingle = 4, kVarDouble = 5,
                       kVarCurrency = 6, kVarOleStr = 8, kVarBoolean = 11, kVarLongWord = 19, kVarInt64 = 20,
                       kVarString = 256;

struct VarObj : Obj {
    std::int32_t vt;
    std::int64_t i = 0;  // integers, Booleans and varCurrency (times 10000)
    double d = 0;        // varDouble and varSingle
    std::string s;       // varString and varOleStr (as 8-bit text of the code page)
    explicit VarObj(std::int32_t type) : Obj(ObjKind::Var), vt(type) {}
    VarObj(std::int32_t type, std::string text) : Obj(ObjKind::Var), vt(type), s(std::move(text)) {}
};

// A new Variant of the type, charged to the current memory account; its text, if any, is given here,
// since a Variant never changes once made.
VarObj* NewVar(std::int32_t type, std::string text = {});

inline std::int32_t VarTypeOf(const Slot& v) { return v.o ? static_cast<VarObj*>(v.o)->vt : kVarEmpty; }
// The length of the text a Variant holds (0 for other values and for no Variant).
inline std::size_t VariantTextSize(const Obj* o) { return o ? static_cast<const VarObj*>(o)->s.size() : 0; }

// A Variant holding the value of a slot of type `from`.
Obj* ToVariant(TypeKind from, const Slot& value, const text::CodePage& codePage);
// The value of a Variant as type `to` (a slot of that type, owning its object); throws ScriptFault.
Slot FromVariant(TypeKind to, const Slot& value, const text::CodePage& codePage);
// a op b for two Variants (+ - * / div mod and or xor shl shr, and the relations, which give a Boolean
// slot).
Slot VariantBinary(Tok op, const Slot& a, const Slot& b, const text::CodePage& codePage);
Slot VariantNegate(const Slot& a, const text::CodePage& codePage);
Slot VariantNot(const Slot& a, const text::CodePage& codePage);
// Looks up the VarType constants (varEmpty, varInteger, ...) by upper-case name.
bool FindVarTypeConstant(const std::string& upper, std::int32_t* value);

}  // namespace script
