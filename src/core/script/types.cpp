#include <new>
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

constexpr int kScalarCount = static_cast<int>(TypeKind::Currency) + 1;

// The types of the kinds, one each, in the order of TypeKind. They are made in zero-initialised storage at
// start-up and never destroyed (they own nothing): a constant array of them would be program data and a
// static one would need a destructor run at exit.
struct ScalarTypes {
    alignas(Type) unsigned char bytes[kScalarCount * sizeof(Type)];
    ScalarTypes() {
        for (int k = 0; k < kScalarCount; ++k) new (bytes + k * sizeof(Type)) Type(static_cast<TypeKind>(k));
    }
    const Type* At(TypeKind kind) const {
        return std::launder(reinterpret_cast<const Type*>(bytes)) + static_cast<int>(kind);
    }
};

const ScalarTypes kScalars;

}  // namespace

const Type* BuiltinType(TypeKind kind) { return kScalars.At(kind); }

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
