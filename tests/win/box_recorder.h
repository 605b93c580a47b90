// Every box shown while a BoxRecorder lives is recorded and answered with OK instead of shown, so a
// test can check what a user would read and the code under test goes on.
#pragma once

#include <windows.h>

#include <vector>

#include "win/gui/message_box.h"

namespace testutil {

class BoxRecorder {
public:
    BoxRecorder()
        : guard_([this](const gui::BoxRequest& r) {
              boxes.push_back(r);
              return IDOK;
          }) {}
    std::vector<gui::BoxRequest> boxes;

private:
    gui::ScopedBoxHandler guard_;
};

}  // namespace testutil
