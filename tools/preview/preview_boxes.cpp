/*
 * Stands between the GUI's modal boxes and the user: Show is installed as the shower of every box
 * kind and looks at one shared pointer, active. If that points to a diversion, the request is
 * stored there and answered with IDOK; if it is null, the shower saved at installation runs, or a
 * plain system box if none was saved. Constructors and destructors swap the pointer like a stack,
 * so diversions must end in reverse order of their creation.
 */
#include "preview_boxes.h"

#include <windows.h>

#include "win/platform/ansi_codepage.h"
#include "win/platform/wide_string.h"

namespace preview {

namespace {

BoxDiversion* active = nullptr;
gui::RealDialogShower realShowers[gui::kBoxKinds] = {};

int ShowSystemBox(const gui::BoxRequest& r) {
    switch (r.kind) {
    case gui::BoxKind::MessageBoxA:
    case gui::BoxKind::CompileErrorDialog:
        return MessageBoxA(r.owner, r.textA.c_str(), r.captionA.c_str(), r.style);
    default:
        return MessageBoxW(r.owner, platform::WideArg(r.text), platform::WideArg(r.caption), r.style);
    }
}

}  // namespace

int BoxDiversion::Show(const gui::BoxRequest& r) {
    const std::size_t kind = static_cast<std::size_t>(r.kind);
    if (!active) return realShowers[kind] ? realShowers[kind](r) : ShowSystemBox(r);
    active->boxes_.push_back(r);
    return IDOK;
}

void InstallBoxDiversion() {
    for (std::size_t kind = 0; kind < gui::kBoxKinds; ++kind) {
        gui::RealDialogShower previous = gui::SetRealDialogShower(static_cast<gui::BoxKind>(kind), &BoxDiversion::Show);
        // A second installation gets Show itself back; saving that would make Show call itself
        // without end.
        if (previous != &BoxDiversion::Show) realShowers[kind] = previous;
    }
}

// previous_ takes the old pointer before the body replaces it. A suspending instance sets null, so
// it records nothing itself.
BoxDiversion::BoxDiversion(bool divert) : previous_(active), divert_(divert) { active = divert_ ? this : nullptr; }

BoxDiversion::~BoxDiversion() { active = previous_; }

std::u16string BoxDiversion::Text(const gui::BoxRequest& box) {
    std::u16string text = box.text;
    if (box.kind == gui::BoxKind::MessageBoxA || box.kind == gui::BoxKind::CompileErrorDialog) {
        text = platform::Ansi().ToWide(box.textA);
    }
    // One line for the strip: line breaks become blanks, trailing ones go.
    for (char16_t& c : text) {
        // Each character is replaced singly, so "A\r\nB\r\n" ends as "A", two blanks and "B".
        if (c == u'\r' || c == u'\n') c = u' ';
    }
    while (!text.empty() && text.back() == u' ') text.pop_back();
    return text;
}

}  // namespace preview
