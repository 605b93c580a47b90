// Bodies of the exception built-ins; they read the machine's stack of handled exceptions.
#include "core/script/builtin_bodies.h"

namespace script {

Slot Machine::ExceptionBuiltin(Bi b, Slot* a) {
    switch (b) {
        case Bi::RaiseException: throw ScriptFault{static_cast<ErrorCode>(a[0].i), StrOf(a[1])};
        case Bi::ExceptionType:
            return IntSlot(static_cast<std::int32_t>(handled_.empty() ? ErrorCode::NoError : handled_.back().code));
        case Bi::ExceptionParam: return StrSlot(handled_.empty() ? std::string() : handled_.back().param);
        case Bi::ExceptionToString: return StrSlot(StrOf(a[1]));
        case Bi::RaiseLastException:
            if (!handled_.empty()) std::rethrow_exception(handled_.back().error);
            return Slot{};
        default: break;
    }
    Fault(ErrorCode::InternalError, "Unknown built-in routine");
}

}  // namespace script
