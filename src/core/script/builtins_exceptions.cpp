// Bodies of the exception built-ins; all but RaiseException read the exception that the machine's
// innermost except block handles.
#include "core/script/builtin_bodies.h"

namespace script {

Slot builtin::RaiseException(Machine&, std::int32_t, Slot* a) {
    throw ScriptFault{static_cast<ErrorCode>(a[0].i), StrOf(a[1])};
}

Slot builtin::ExceptionType(Machine& m, std::int32_t, Slot*) {
    const Machine::Handled* h = m.HandledException();
    return IntSlot(static_cast<std::int32_t>(h ? h->code : ErrorCode::NoError));
}

Slot builtin::ExceptionParam(Machine& m, std::int32_t, Slot*) {
    const Machine::Handled* h = m.HandledException();
    return StrSlot(h ? h->param : std::string());
}

Slot builtin::ExceptionToString(Machine&, std::int32_t, Slot* a) { return StrSlot(StrOf(a[1])); }

// Outside an except block there is nothing to raise again.
Slot builtin::RaiseLastException(Machine& m, std::int32_t, Slot*) {
    if (const Machine::Handled* h = m.HandledException()) std::rethrow_exception(h->error);
    return Slot{};
}

}  // namespace script
