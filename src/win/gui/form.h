// TTntForm: a top-level window built in code, owned by the application window.
//
// Bounds are the outer window, in the screen's pixels; ClientWidth/ClientHeight give and set the client
// area in layout pixels (graphics.h), and the anchored children follow every change of it. The size that
// counts is the one the system gave: the form reads it back after every change, so its children are
// anchored to the real window. A form is never larger than the work area of its monitor and is moved
// inside it when it would stick out. The border is fixed (single frame or dialog frame), so the user
// cannot resize; code can. KeyPreview gives the form's OnKeyDown every key before the focused control,
// and Tab / Shift+Tab move the focus through the tab order of nested containers. A form shown modally
// disables the other windows of the program until it is closed.
#pragma once

#include "win/gui/control.h"

namespace gui {

enum class TBorderStyle { bsSingle, bsDialog };
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TTntForm : public TWinControl {
public:
    explicit TTntForm(TBorderStyle border = TBorderStyle::bsSingle, bool minimizeBox = true);
    ~TTntForm() override;

    bool IsForm() const override { return true; }

    void ClientSize(int& width, int& height) const override;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    void SetBounds(int left, int top, int width, int height) override;

    // The smallest outer size, in the screen's pixels.
    int MinWidth = 0;
    int MinHeight = 0;
    // Sets them for a smallest client area, in layout pixels, with the frame the system draws.
    void SetMinClientSize(int width, int height);
    // The work area that bounds the form: its monitor's, unless one is given (tests give one).
    RECT WorkArea() const;
    void SetWorkArea(const RECT& area);
    // Whether the form is kept inside the work area (on by default). A form whose stored layout is
    // written against a size of its own turns it off while it places its controls, so that they are
    // placed in a window of that size; turned on again, the form fits and its anchored controls follow.
    void SetFitsWorkArea(bool fits);

    bool KeyPreview = false;
    bool CenterOnFirstShow = true;  // poScreenCenter

    void SetCaption(const std::u16string& caption) override;

    void Show();
    int ShowModal();
    // Visible true shows the form, false hides it (without closing it).
    void SetVisible(bool visible) override;
    // Closes the form: ends the application for the main form, ends the modal loop for a modal one,
    // and hides any other.
    void Close();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

    // Moves the focus to the next (or previous) tab stop after `current`, wrapping around.
    void SelectNext(TWinControl* current, bool forward);
    // The focusable controls in tab order, depth first through nested containers.
    std::vector<TWinControl*> TabOrderList() const;
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control) { activeControl_ = control; }

    // The form's preview of a key, before the focused control sees it.
    bool PreviewKeyDown(WORD& key, TShiftState shift);

    TNotifyEvent OnDestroy;  // once, from DoDestroy (or when the session ends)

    // Runs OnDestroy once; the destructor of a derived form calls it while the form is still whole.
    void DoDestroy();

protected:
    void CreateParams(CreateParamsW& params) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void ReadBackBounds() override;

private:
    void FrameSize(int& dw, int& dh) const;
    void CenterOnScreen();

    TBorderStyle border_;
    bool minimizeBox_;
    bool shownOnce_ = false;
    bool destroyed_ = false;
    bool inModalLoop_ = false;
    bool settingBounds_ = false;
    bool hasWorkArea_ = false;
    bool fitsWorkArea_ = true;
    RECT workArea_{};
    int modalResult_ = mrNone;
    TWinControl* activeControl_ = nullptr;
};

}  // namespace gui
