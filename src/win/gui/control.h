// The control tree: components owned by an owner that destroys them, controls shown by a parent.
//
// A TComponent owns the components created for it (Create<T>(owner)) and destroys them, newest first,
// when it goes. A TControl has a parent that shows it; its bounds, anchors, visibility, Tag, font,
// colour, cursor and caption are plain state, applied to the window system as they change. Controls
// that take the keyboard focus are TWinControls with a real child window; labels and pictures are
// TGraphicControls that their parent paints and hit-tests. Every window of the layer is served by one
// static window procedure that finds its object in the layer's map from window handle to control
// (entered at WM_NCCREATE, or when a system control is subclassed; left at WM_NCDESTROY; the window's
// user data is not used) and routes each message to a named method; no exception leaves that procedure.
//
// Mouse enter and leave follow the innermost control under the pointer: the control left is told
// first, then the control entered, and each passes the notification on to its parents
// (MouseEnterNotify / MouseLeaveNotify), which is what the focus-aware controls build their events on.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "win/gui/accessibility.h"
#include "win/gui/graphics.h"

namespace gui {

class TComponent;
class TControl;
class TWinControl;
class TTntForm;

using TNotifyEvent = core::Delegate<void(TComponent* sender)>;
using TKeyPressEvent = core::Delegate<void(TComponent* sender, char& key)>;

enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;
using TKeyEvent = core::Delegate<void(TComponent* sender, WORD& key, TShiftState shift)>;

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

enum class TCursor { crDefault = 0, crArrow = -2, crHourGlass = -11, crHandPoint = -21 };
HCURSOR CursorHandle(TCursor cursor);

class TComponent {
public:
    TComponent() = default;
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    std::u16string Name;
    int Tag = 0;

    // Takes ownership; the component is destroyed with this one.
    void InsertComponent(std::unique_ptr<TComponent> component);
    // Destroys an owned component now (with what it owns); nothing happens for one this does not own.
    void FreeComponent(TComponent* component);
    std::size_t ComponentCount() const { return components_.size(); }
    TComponent* Component(std::size_t i) const { return components_[i].get(); }

protected:
    // Destroys the owned components, newest first; a derived class calls it while it is still whole.
    void DestroyComponents();

private:
    TComponent* owner_ = nullptr;
    std::vector<std::unique_ptr<TComponent>> components_;
};

// For tests: the layer creates `count` more windows, then refuses every further one as the system does
// when a process has used up its window handles; a negative count lifts the limit. WindowsCreated
// counts the controls' windows created so far, so a test can aim the refusal at one of them.
void RefuseWindowsAfter(int count);
int WindowsCreated();

// Creates a component owned by `owner` (which may not be null) and returns it.
template <class T, class... Args>
T* Create(TComponent* owner, Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    owner->InsertComponent(std::move(component));
    return raw;
}

class TControl : public TComponent {
public:
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    TTntForm* ParentForm() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }

    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors) { anchors_ = anchors; }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    // Visible together with every parent up to the form.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    const std::u16string& Caption() const { return caption_; }
    virtual void SetCaption(const std::u16string& caption);

    // The font in effect: the parent's while ParentFont holds, else the control's own.
    const TFont& Font() const;
    virtual void SetFont(const TFont& font);
    void SetFontName(const std::u16string& name);
    void SetFontHeight(int height);
    void SetFontColor(TColor color);
    void SetFontStyle(bool bold, bool italic = false, bool underline = false);
    bool ParentFont() const { return parentFont_; }
    // The GDI font the caption is drawn with: Font() in a face that draws the caption's letters.
    HFONT CaptionFont() const;

    TColor Color() const;
    void SetColor(TColor color);

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }

    TNotifyEvent OnClick;

    // Runs OnClick through the application's error boundary.
    virtual void Click();

    // What the control is, asked where a plain C++ program would cast: the program is built without
    // run-time type information.
    virtual bool IsWinControl() const { return false; }
    virtual bool IsForm() const { return false; }
    virtual void Invalidate();

    // CM_MOUSEENTER / CM_MOUSELEAVE: the pointer entered or left `source`, this control or a child of
    // it. The inherited handling passes the notification on to the parent.
    virtual void MouseEnterNotify(TControl* source);
    virtual void MouseLeaveNotify(TControl* source);

    // Draws a graphic control on its parent's canvas, origin at the control's top-left corner.
    virtual void Paint(TCanvas&) {}

    // The top of the control in its parent's window: its Top less the parent's scroll position.
    int WindowTop() const;
    // Where the control lies in its parent's window, in the screen's pixels, `height` high (each edge
    // turned on the parent's grid, so that neighbours stay neighbours); a form's bounds as they are.
    RECT ScreenBounds(int height) const;

protected:
    // Tells a scrolling parent that the room the control takes has changed.
    void LayoutChanged();
    // Called when something the control's appearance or size depends on has changed.
    virtual void Changed() { Invalidate(); }
    virtual void FontChanged();
    // Client size change of a container: its anchored children follow.
    virtual void ParentFontChanged();

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAnchors anchors_ = akLeft | akTop;
    bool visible_ = true;
    bool enabled_ = true;
    std::u16string caption_;
    TFont font_;
    bool parentFont_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    TCursor cursor_ = TCursor::crDefault;

    friend class TWinControl;
};

// A control that its parent draws and hit-tests (labels, pictures).
class TGraphicControl : public TControl {};

struct CreateParamsW {
    const wchar_t* className = nullptr;  // null: the layer's own class
    DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    std::u16string caption;
};

class TWinControl : public TControl {
public:
    TWinControl();
    ~TWinControl() override;

    HWND Handle() const { return hwnd_; }
    bool HandleAllocated() const { return hwnd_ != nullptr; }
    bool IsWinControl() const override { return true; }

    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void Invalidate() override;

    const std::vector<TControl*>& Controls() const { return children_; }

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
    // Position among the parent's focusable children; setting it moves the control there.
    int TabOrder() const;
    void SetTabOrder(int order);
    const std::vector<TWinControl*>& TabList() const { return tabList_; }

    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();

    // The room for the children: the control's size less a vertical scroll bar while one shows.
    virtual void ClientSize(int& width, int& height) const;

    // Vertical scrolling of the children (scrolling.cpp). With AutoScroll on, a scroll bar shows
    // while the content (the lowest bottom of the visible children, or ContentHeight if that is more)
    // is higher than the control; the children keep their Top in content coordinates and their
    // windows move by the scroll position. The mouse wheel over the window, Page Up/Down and the
    // scroll bar scroll; a child that gets the focus is scrolled into view.
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool autoScroll);
    int ContentHeight() const { return contentHeight_; }
    void SetContentHeight(int height);
    bool VertScrollBarShown() const { return vertScrollBar_; }
    int VertScrollPos() const { return scrollPos_; }
    void SetVertScrollPos(int pos);
    // The height of the content: what scrolls when it is more than the client height.
    int ScrollRange() const;
    // Scrolls so that `control`, a descendant, is wholly in view (its top first when too high).
    void ScrollInView(const TControl* control);
    // Batch changes: the scroll bar is brought up to date when the last EnableAlign comes, and the child
    // windows that moved, changed size or were shown or hidden meanwhile are placed then, once each.
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    // The nearest container at or above this control that scrolls now (shows its scroll bar).
    TWinControl* ScrollingContainer();

    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;

    // What a screen reader is told about the control (accessibility.h).
    AccessibleInfo Accessible;

    // The innermost visible graphic child at a client point, else this control.
    TControl* ControlAtPos(POINT p);

    // Makes sure the window exists (and the windows of the children that can have one).
    void HandleNeeded();

    // The window procedure of the layer; public so that the one static procedure can reach it.
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
    // The control behind a window of the layer (made or subclassed by it), else null.
    static TWinControl* FromHandle(HWND hwnd);

protected:
    virtual void CreateParams(CreateParamsW& params);
    virtual void CreateHandle();
    void DestroyHandle();
    virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT DefaultHandler(UINT msg, WPARAM wp, LPARAM lp);

    // Painting into a buffered canvas: background, Paint, then the graphic children.
    virtual void PaintWindow(TCanvas& canvas);
    // The height of the window for a control height (a drop-down list needs room below its box).
    virtual int WindowHeight(int height) const { return height; }

    virtual void DoEnter() {}  // WM_SETFOCUS
    virtual void DoExit() {}   // WM_KILLFOCUS
    virtual bool KeyDown(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    // A message that the parent reflects back to the control that raised it (WM_DRAWITEM and so on).
    virtual bool Reflected(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    virtual void HandleCreated() {}

    void ParentFontChanged() override;
    void FontChanged() override;
    void AnchorChildren(int dw, int dh);

    // Subclasses a window of a system class: the layer's procedure runs first, the class's after.
    void SubclassSystemWindow();
    bool IsSystemControl() const { return systemProc_ != nullptr; }
    // A key that the control needs for itself now, so that the layer does not use it to scroll or
    // move the focus (an open drop-down list keeps its keys, and the mouse wheel, asked as key 0).
    virtual bool KeepsKey(WORD) const { return false; }
    // The form reads back the bounds that the system gave its window.
    virtual void ReadBackBounds() {}

    int id_ = 0;

private:
    void AddChild(TControl* child);
    void RemoveChild(TControl* child);
    bool HandleMouse(UINT msg, WPARAM wp, LPARAM lp);
    bool HandleSetCursor(HWND target, LPARAM lp);
    TWinControl* ChildById(int id);
    TWinControl* ChildByHandle(HWND hwnd);
    void OnPaintMessage();
    void UpdateScrollBar();
    // Moves and sizes the window to the control's bounds; `flags` as SetWindowPos takes them.
    void PlaceWindow(UINT flags);
    void PlaceChildWindows();
    // Whether this control's parent holds back the placement of its child windows (DisableAlign).
    bool ParentDefersPlacement() const;
    // Places the child windows whose placement was held back.
    void PlacePendingChildren();
    void ScrollBy(int delta);
    void OnVScroll(WORD request);
    bool OnMouseWheel(short delta, POINT screen);
    bool ScrollKey(WORD key, TShiftState shift);
    bool FocusKey(WORD key, TShiftState shift);
    void FocusIntoView();

    HWND hwnd_ = nullptr;
    WNDPROC systemProc_ = nullptr;
    std::vector<TControl*> children_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    TControl* pressed_ = nullptr;
    bool autoScroll_ = false;
    bool vertScrollBar_ = false;
    bool updatingScroll_ = false;
    int contentHeight_ = 0;
    int scrollPos_ = 0;
    int alignDisabled_ = 0;
    bool deferringPlacement_ = false;  // while the last EnableAlign decides the scroll bar
    bool painted_ = false;  // the first paint done
    bool placementPending_ = false;    // bounds or visibility changed while the parent held placement
    int wheelRemainder_ = 0;

    friend class TControl;
};

// Holds back a container's placement of its children for one scope (DisableAlign) and gives it back at
// the scope's end, an exception included (EnableAlign), so that a batch of changes is placed once.
class ScopedDisableAlign {
public:
    explicit ScopedDisableAlign(TWinControl& control) : control_(control) { control_.DisableAlign(); }
    ~ScopedDisableAlign() { control_.EnableAlign(); }
    ScopedDisableAlign(const ScopedDisableAlign&) = delete;
    ScopedDisableAlign& operator=(const ScopedDisableAlign&) = delete;

private:
    TWinControl& control_;
};

}  // namespace gui
