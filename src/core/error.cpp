#include "core/error.h"

#include "core/delegate.h"

namespace core {

// Out of line, so that the tables of both classes are made once, here.
Error::~Error() = default;
LogicError::~LogicError() = default;

void ThrowEmptyDelegateCall() { throw LogicError("an empty delegate was called"); }

}  // namespace core
