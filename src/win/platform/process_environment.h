// The process environment for placeholder expansion (GetEnvironmentVariableW).
#pragma once

#include "core/config/placeholders.h"

namespace platform {

class ProcessEnvironment final : public config::Environment {
public:
    // Empty when the variable is not set or empty; raises OsError when the system fails to give a
    // value that it said exists.
    std::u16string GetEnvVar(std::u16string_view name) const override;
};

// The process-wide instance.
const config::Environment& Environment();

}  // namespace platform
