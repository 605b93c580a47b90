// The built-in table's look-up by name and the error constants; what runs a call is the interpreter's
// (interpreter_builtins.cpp).
#include "core/script/builtins.h"

#include "core/script/engine.h"
#include "core/text/wide.h"

namespace script {
namespace {

struct ErrorName {
    std::string_view name;  // without its "er"
    ErrorCode code;
};

constexpr ErrorName kErrorNames[] = {
#define SCRIPT_ERROR_NAME(name, value) {#name, ErrorCode::name},
    SCRIPT_ERROR_CODES(SCRIPT_ERROR_NAME)
#undef SCRIPT_ERROR_NAME
};

bool SameUpper(std::string_view name, std::string_view upper) {
    return name.size() == upper.size() && text::AsciiUpper(name) == upper;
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
    std::string_view name = std::string_view(upper).substr(2);
    for (const ErrorName& e : kErrorNames) {
        if (SameUpper(e.name, name)) {
            *value = static_cast<std::int32_t>(e.code);
            return true;
        }
    }
    return false;
}

}  // namespace script
