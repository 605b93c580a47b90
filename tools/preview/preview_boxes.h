// Boxes the preview shows in its strip instead: while a BoxDiversion lives, every modal box that the
// window's code asks for (the compile error box, the error box of a failed condition, the box of a start
// that failed) is written down and answered with OK, and no box opens. Outside one, boxes show as in
// Setup.exe. Diversions nest; a suspending one lets boxes through again (a message that a script shows
// while an outer start is diverted).
#pragma once

#include <string>
#include <vector>

#include "win/gui/message_box.h"

namespace preview {

// Puts the diversion in front of the real box of every kind; once, after the application is initialised
// (which installs its own showers of the message dialog and the error box).
void InstallBoxDiversion();

class BoxDiversion {
public:
    explicit BoxDiversion(bool divert = true);
    ~BoxDiversion();
    BoxDiversion(const BoxDiversion&) = delete;
    BoxDiversion& operator=(const BoxDiversion&) = delete;

    const std::vector<gui::BoxRequest>& Boxes() const { return boxes_; }
    // The text of a diverted box as one line, wide or 8-bit.
    static std::u16string Text(const gui::BoxRequest& box);

private:
    // The shower of every kind: records into the active diversion, or shows the real box.
    static int Show(const gui::BoxRequest& request);
    friend void InstallBoxDiversion();

    std::vector<gui::BoxRequest> boxes_;
    BoxDiversion* previous_;
    bool divert_;
};

}  // namespace preview
