#include "win/platform/process_environment.h"

#include <windows.h>

#include "win/platform/os_error.h"
#include "win/platform/wide_string.h"

namespace platform {

std::u16string ProcessEnvironment::GetEnvVar(std::u16string_view name) const {
    const std::u16string wname(name);
    DWORD size = GetEnvironmentVariableW(WideArg(wname), nullptr, 0);
    if (size == 0) return {};
    // The value may have grown between the two calls; ask again with the larger size then.
    for (;;) {
        std::u16string value(size, u'\0');
        SetLastError(ERROR_SUCCESS);
        DWORD got = GetEnvironmentVariableW(WideArg(wname), WideBuffer(value), size);
        if (got == 0) {
            DWORD error = GetLastError();
            if (error == ERROR_SUCCESS) return {};  // exists with an empty value
            throw OsError(error);
        }
        if (got < size) {
            value.resize(got);
            return value;
        }
        size = got;
    }
}

const config::Environment& Environment() {
    static const ProcessEnvironment instance;
    return instance;
}

}  // namespace platform
