#include <string_view>

#include "core/script/types.h"

namespace script {
namespace {

struct Named {
    std::string_view upper;
    TypeKind kind;
};

constexpr Named kTypeNames[] = {
    {"BOOLEAN", TypeKind::Boolean}, {"CHAR", TypeKind::Char}, {"ANSICHAR", TypeKind::Char},
    {"BYTE", TypeKind::Byte}, {"SHORTINT", TypeKind::ShortInt}, {"WORD", TypeKind::Word},
    {"SMALLINT", TypeKind::SmallInt}, {"INTEGER", TypeKind::Integer}, {"LONGINT", TypeKind::Integer},
    {"CARDINAL", TypeKind::Cardinal}, {"LONGWORD", TypeKind::Cardinal}, {"DWORD", TypeKind::Cardinal},
    {"INT64", TypeKind::Int64}, {"STRING", TypeKind::String}, {"ANSISTRING", TypeKind::String},
    {"WIDESTRING", TypeKind::WideString}, {"UNICODESTRING", TypeKind::WideString},
    {"WIDECHAR", TypeKind::Char}, {"SINGLE", TypeKind::Single}, {"DOUBLE", TypeKind::Float},
    {"EXTENDED", TypeKind::Float}, {"CURRENCY", TypeKind::Currency}, {"REAL", TypeKind::Float},
    {"VARIANT", TypeKind::Variant},
};

const Type kScalars[] = {
    {TypeKind::Void, "(none)"},        {TypeKind::Boolean, "Boolean"}, {TypeKind::Char, "Char"},
    {TypeKind::Byte, "Byte"},          {TypeKind::ShortInt, "ShortInt"}, {TypeKind::Word, "Word"},
    {TypeKind::SmallInt, "SmallInt"},  {TypeKind::Integer, "Integer"}, {TypeKind::Cardinal, "Cardinal"},
    {TypeKind::Int64, "Int64"},        {TypeKind::String, "String"},   {TypeKind::WideString, "WideString"},
    {TypeKind::StaticArray, "array"},  {TypeKind::DynArray, "array"},  {TypeKind::Record, "record"},
    {TypeKind::Enum, "enumeration"},   {TypeKind::Float, "Double"},    {TypeKind::Set, "set"},
    {TypeKind::Variant, "Variant"},     {TypeKind::Single, "Single"},   {TypeKind::Currency, "Currency"},
};

}  // namespace

const Type* BuiltinType(TypeKind kind) { return &kScalars[static_cast<int>(kind)]; }

const Type* FindBuiltinType(const std::string& upper) {
    for (const Named& n : kTypeNames) {
        if (n.upper.size() == upper.size() && upper == n.upper) return BuiltinType(n.kind);
    }
    return nullptr;
}

// Whether a value of type b may stand where type a is declared, for var parameters and assignment of
// aggregates: records and enumerations by declaration, arrays and sets by their elements.
bool SameType(const Type* a, const Type* b) {
    if (a == b) return true;
    if (!a || !b || a->kind != b->kind) return false;
    switch (a->kind) {
        case TypeKind::DynArray: return SameType(a->elem, b->elem);
        case TypeKind::StaticArray: return a->low == b->low && a->count == b->count && SameType(a->elem, b->elem);
        case TypeKind::Record: return false;
        case TypeKind::Enum: return false;  // each declaration is a type of its own
        case TypeKind::Set: return !a->elem || !b->elem || a->elem == b->elem;
        default: return true;  // scalar kinds have one Type each
    }
}

}  // namespace script
