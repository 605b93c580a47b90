#include "win/gui/message_box.h"

#include <utility>

#include "win/gui/compile_error_box.h"

namespace gui {
namespace {

BoxHandler& Handler() {
    static BoxHandler handler;
    return handler;
}

RealDialogShower& DialogShower() {
    static RealDialogShower shower;
    return shower;
}

int ShowForReal(const BoxRequest& r) {
    switch (r.kind) {
    case BoxKind::MessageBoxA:
        return MessageBoxA(r.owner, r.textA.c_str(), r.captionA.c_str(), r.style);
    case BoxKind::MessageBoxW:
        return MessageBoxW(r.owner, r.text.c_str(), r.caption.c_str(), r.style);
    case BoxKind::MessageDialog:
    case BoxKind::ErrorBox:
        if (DialogShower()) return DialogShower()(r);
        return MessageBoxW(r.owner, r.text.c_str(), r.caption.c_str(),
                           r.style | (r.kind == BoxKind::ErrorBox ? MB_ICONERROR : 0));
    case BoxKind::CompileErrorDialog:
        return ShowCompileErrorDialog(r);
    }
    return 0;
}

}  // namespace

int ShowBox(const BoxRequest& request) {
    if (Handler()) return Handler()(request);
    return ShowForReal(request);
}

int ShowMessageBoxA(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    return ShowBoxA(BoxKind::MessageBoxA, owner, text, caption, style);
}

int ShowBoxA(BoxKind kind, HWND owner, const std::string& text, const std::string& caption, UINT style) {
    BoxRequest r;
    r.kind = kind;
    r.owner = owner;
    r.textA = text;
    r.captionA = caption;
    r.style = style;
    return ShowBox(r);
}

int ShowMessageBoxW(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
    BoxRequest r;
    r.kind = BoxKind::MessageBoxW;
    r.owner = owner;
    r.text = text;
    r.caption = caption;
    r.style = style;
    return ShowBox(r);
}

ScopedBoxHandler::ScopedBoxHandler(BoxHandler handler) : previous_(std::move(Handler())) {
    Handler() = std::move(handler);
}

ScopedBoxHandler::~ScopedBoxHandler() { Handler() = std::move(previous_); }

void SetRealDialogShower(RealDialogShower shower) { DialogShower() = std::move(shower); }

}  // namespace gui
