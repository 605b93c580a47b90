// Every failed deletion of a counted GDI object while a GdiFailureRecorder lives is recorded instead of
// answered the build's own way, so that a test can check that none happened, or that one did.
#pragma once

#include <string>
#include <vector>

#include "win/gui/gdi_count.h"

namespace testutil {

class GdiFailureRecorder {
public:
    GdiFailureRecorder() : previous_(gui::SetGdiFailureHandler(&Record)) { Recorded().clear(); }
    ~GdiFailureRecorder() { gui::SetGdiFailureHandler(previous_); }
    GdiFailureRecorder(const GdiFailureRecorder&) = delete;
    GdiFailureRecorder& operator=(const GdiFailureRecorder&) = delete;

    const std::vector<std::string>& Failures() const { return Recorded(); }

private:
    // The handler is a plain function: the failures live where it can reach them.
    static std::vector<std::string>& Recorded() {
        static std::vector<std::string> failures;
        return failures;
    }
    static void Record(const char* what) { Recorded().push_back(what); }

    gui::GdiFailureHandler previous_;
};

}  // namespace testutil
