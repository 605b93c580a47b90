#include "core/error.h"

namespace core {

// Out of line, so that the tables of both classes are made once, here.
Error::~Error() = default;
LogicError::~LogicError() = default;

}  // namespace core
