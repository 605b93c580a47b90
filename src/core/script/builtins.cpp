// The built-in table's look-up by name, the error constants, and the dispatch of a call to the body of
// its kin.
#include "core/script/builtins.h"

#include "core/script/builtin_bodies.h"
#include "core/script/interpreter.h"

namespace script {
namespace {

constexpr ErrorConstant kErrors[] = {
    {"ERNOERROR", 0}, {"ERCANNOTIMPORT", 1}, {"ERINVALIDTYPE", 2}, {"ERINTERNALERROR", 3},
    {"ERINVALIDHEADER", 4}, {"ERINVALIDOPCODE", 5}, {"ERINVALIDOPCODEPARAMETER", 6}, {"ERNOMAINPROC", 7},
    {"EROUTOFGLOBALVARSRANGE", 8}, {"EROUTOFPROCRANGE", 9}, {"EROUTOFRANGE", 10}, {"EROUTOFSTACKRANGE", 11},
    {"ERTYPEMISMATCH", 12}, {"ERUNEXPECTEDEOF", 13}, {"ERVERSIONERROR", 14}, {"ERDIVIDEBYZERO", 15},
    {"ERMATHERROR", 16}, {"ERCOULDNOTCALLPROC", 17}, {"EROUTOFRECORDRANGE", 18}, {"EROUTOFMEMORY", 19},
    {"EREXCEPTION", 20}, {"ERNULLPOINTEREXCEPTION", 21}, {"ERNULLVARIANTERROR", 22},
    {"ERINTERFACENOTSUPPORTED", 23}, {"ERCUSTOMERROR", 24},
};

bool SameUpper(std::string_view name, const std::string& upper) {
    if (name.size() != upper.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != upper[i]) return false;
    }
    return true;
}

}  // namespace

bool FindBuiltin(const std::string& upper, Bi* id) {
    for (const BuiltinInfo& b : kBuiltins) {
        if (SameUpper(b.name, upper)) {
            *id = b.id;
            return true;
        }
    }
    return false;
}

bool FindErrorConstant(const std::string& upper, std::int32_t* value) {
    if (upper.size() < 3 || upper[0] != 'E' || upper[1] != 'R') return false;
    for (const ErrorConstant& e : kErrors) {
        if (e.upper.size() == upper.size() && upper == e.upper) {
            *value = e.value;
            return true;
        }
    }
    return false;
}

Slot Machine::Builtin(std::int32_t id, Slot* a, int argc) {
    (void)argc;
    auto b = static_cast<Bi>(id & 0xFFFF);
    switch (InfoOf(b).kin) {
        case BiKin::Strings: return StringBuiltin(b, id, a, codePage_);
        case BiKin::Numbers: return NumberBuiltin(b, id, a);
        case BiKin::Arrays: return ArrayBuiltin(b, id, a);
        case BiKin::Exceptions: return ExceptionBuiltin(b, a);
        case BiKin::Conversions: return ConversionBuiltin(b, id, a);
        case BiKin::Sets: return SetBuiltin(b, id, a);
        case BiKin::Variants: return VariantBuiltin(b, id, a);
    }
    Fault(3, "Unknown built-in routine");
}

}  // namespace script
